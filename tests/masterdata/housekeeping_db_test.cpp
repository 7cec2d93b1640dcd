// Marking rooms cleaned or not cleaned: the main window's marking on the
// shared transaction and the reservation editor's check-out marking in its
// own transaction.
#include "masterdata/Housekeeping.h"
#include "data/DataServices.h"
#include "data/Session.h"
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include "support/QtPrinters.h"
#include "support/TempDataDir.h"
#include "support/ServicesFixture.h"
#include "support/TempDatabase.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>

using namespace hv;

namespace {

const char *kRooms = R"SQL(
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (1, 1, 1, 'Standard', 'P');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, AKTYWNY, POSPRZATANY) values (1, 1, 1, '1', 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, AKTYWNY, POSPRZATANY) values (2, 1, 2, '2', 'T', 'N');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, AKTYWNY, POSPRZATANY) values (3, 1, 3, '3', 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, AKTYWNY, POSPRZATANY) values (4, 1, 4, '4', 'N', 'N');
)SQL";

class HousekeepingTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override { return QString::fromUtf8(kRooms); }

    // POSPRZATANY of rooms 1..4 as committed, e.g. "TNTN".
    QString committedFlags()
    {
        fb::Connection other;
        other.open(db->path(), test::TempDatabase::connectParams());
        fb::Transaction tr(other);
        fb::Statement st(tr, QStringLiteral("select POSPRZATANY from POKOJE order by ID"));
        st.execute();
        QString flags;
        while (st.next())
            flags += st.toString(0).trimmed();
        return flags;
    }
    QString logText()
    {
        tdm->log().close();
        QFile f(dataDir.filePath(QStringLiteral("Halvora2.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace

TEST_F(HousekeepingTest, MarkingTheSelectedRoomsCommitsAtOnce)
{
    struct Case { QList<qint64> rooms; bool cleaned; QString flags; };
    const Case cases[] = {
        {{2, 4}, true, "TTTT"},
        {{1, 3, 4}, false, "NTNN"},
        {{2}, false, "NNNN"},
        {{1, 2, 3, 4, 99}, true, "TTTT"},   // a room gone meanwhile changes nothing else
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(markRoomsCleaned(c.rooms, c.cleaned)) << joinIds(c.rooms).toStdString();
        EXPECT_EQ(committedFlags(), c.flags) << joinIds(c.rooms).toStdString();
    }
    // No rooms: nothing runs.
    EXPECT_FALSE(markRoomsCleaned({}, false));
    EXPECT_EQ(committedFlags(), "TTTT");
}

TEST_F(HousekeepingTest, AMarkingThatFailsIsRolledBackAndReported)
{
    // Another workstation holds room 3 (no wait: a lock conflict at once).
    fb::Connection other;
    other.open(db->path(), test::TempDatabase::connectParams());
    fb::Transaction tr(other);
    fb::Statement lock(tr, QStringLiteral("update POKOJE set NUMER = '3a' where ID = 3"));
    lock.execute();

    EXPECT_FALSE(markRoomsCleaned({1, 3}, false));
    tr.rollback();
    EXPECT_EQ(committedFlags(), "TNTN");
    // Nothing was left pending in the shared transaction either.
    session.transaction().commitRetaining();
    EXPECT_EQ(committedFlags(), "TNTN");
    EXPECT_TRUE(logText().contains(QStringLiteral("[UP.USPPN.504]")));
}

TEST_F(HousekeepingTest, CheckOutMarksTheRoomOnlyWhenTheEditorCommits)
{
    // The reservation editor's own transaction.
    fb::Transaction editor(session.connection());
    editor.start();
    EXPECT_TRUE(markRoomNotCleaned(editor, 1));
    EXPECT_EQ(committedFlags(), "TNTN");
    editor.rollback();
    EXPECT_EQ(committedFlags(), "TNTN");

    fb::Transaction saved(session.connection());
    saved.start();
    EXPECT_TRUE(markRoomNotCleaned(saved, 3));
    saved.commit();
    EXPECT_EQ(committedFlags(), "TNNN");
}

TEST_F(HousekeepingTest, AFailedCheckOutMarkingIsReportedAndLeavesTheEditorsTransactionAlone)
{
    fb::Connection other;
    other.open(db->path(), test::TempDatabase::connectParams());
    fb::Transaction tr(other);
    fb::Statement lock(tr, QStringLiteral("update POKOJE set NUMER = '1a' where ID = 1"));
    lock.execute();

    fb::Transaction editor(session.connection());
    editor.start();
    fb::Statement earlier(editor, QStringLiteral("update POKOJE set OPIS = 'po gościu' where ID = 3"));
    earlier.execute();
    EXPECT_FALSE(markRoomNotCleaned(editor, 1));
    EXPECT_TRUE(logText().contains(QStringLiteral("[UR.UPJN.1189]")));
    // The editor's earlier work is still there to be saved.
    EXPECT_TRUE(editor.isActive());
    editor.commit();
    tr.rollback();
    fb::Statement st(session.transaction(), QStringLiteral("select OPIS, POSPRZATANY from POKOJE where ID = 3"));
    st.execute();
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.toString(0), QString::fromUtf8("po gościu"));
    EXPECT_EQ(committedFlags(), "TNTN");
}
