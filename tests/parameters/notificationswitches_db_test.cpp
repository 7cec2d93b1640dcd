// The notification switches: listed in ID order, set in the caller's unit.
#include "parameters/NotificationSwitches.h"

#include "data/UnitOfWork.h"
#include "data/fb/FbError.h"
#include "data/fb/Transaction.h"

#include "support/ServicesFixture.h"

#include <gtest/gtest.h>

using namespace hv;
using namespace hv::parameters;

namespace {

class NotificationSwitchesTest : public hv::test::ServicesFixture
{
protected:
    // Lists the switches as "ID|AKTYW". seen includes the session's own pending changes, committed
    // leaves them out, and the difference between the two is what the tests rely on.
    QStringList active(bool committedOnly)
    {
        const QString sql = QStringLiteral("select ID, AKTYW from POWIADOM order by ID");
        return committedOnly ? committed(sql) : seen(sql);
    }
};

TEST_F(NotificationSwitchesTest, AllRowsInIdOrder)
{
    exec(QStringLiteral("update POWIADOM set AKTYW = 'T' where ID = 2"));
    const QList<NotificationSwitch> rows = readNotificationSwitches(session.transaction());
    ASSERT_EQ(rows.size(), 4);
    // The supplied IDs run from 1 to 4 without a gap, so each has to be one more than its index.
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].id, i + 1);
    EXPECT_FALSE(rows[0].active);
    EXPECT_TRUE(rows[1].active);
    EXPECT_EQ(rows[0].name, "Nowa rezerwacja");
    EXPECT_EQ(rows[0].subject, "Potwierdzenie rezerwacji nr «REZERWACJA.NUMER»");
}

TEST_F(NotificationSwitchesTest, SwitchStaysPendingUntilTheUnitCommits)
{
    const QStringList before = active(true);
    {
        // Leaving this block without commit has to undo both changes.
        UnitOfWork unit(session);
        setNotificationActive(unit.transaction(), 1, true);
        setNotificationActive(unit.transaction(), 2, false);
        // Row 1 is already on for the session itself, while the committed state has not moved.
        EXPECT_EQ(active(false).value(0), "1|T");
        EXPECT_EQ(active(true), before);
    }   // left without commit
    EXPECT_EQ(active(false), before);
    {
        UnitOfWork unit(session);
        setNotificationActive(unit.transaction(), 3, true);
        unit.commit();
    }
    // Index 2 is the row with ID 3, as the list is in ID order.
    EXPECT_EQ(active(true).value(2), "3|T");
}

TEST_F(NotificationSwitchesTest, MissingRowIsAnError)
{
    UnitOfWork unit(session);
    // Setting a switch that has no row throws; it does not create one.
    EXPECT_THROW(setNotificationActive(unit.transaction(), 99, true), fb::Error);
}

} // namespace
