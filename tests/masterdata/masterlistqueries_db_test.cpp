#include "masterdata/MasterListQueries.h"
#include "masterdata/MasterTables.h"

#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "support/ServicesFixture.h"

#include <gtest/gtest.h>

using namespace hv;

namespace {

// KOLEJ deliberately disagrees with ID: rooms 2, 3, 1, 4 have positions 1 to 4, so a list sorted
// by ID fails. Two rates are 0 and differ in ZWOL alone, which tests the tie.
const char *const kFixture = R"SQL(
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (2, 23, 'N');
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (3, 0, 'T');
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (4, 0, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (1, 1, 2, 'Pokój', 'P');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (2, 1, 1, 'Apartament', 'O');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (0, 1, 0, '-', 0, 0, 'N', 'N');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (1, 1, 3, '101', 2, 0, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (2, 1, 1, '102', 2, 0, 'T', 'N');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (3, 2, 2, '201', 3, 1, 'N', 'N');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (4, 2, 4, '202', 3, 1, 'N', 'T');
insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) values (2, 'Lato', 1, 7, 31, 8, 0);
insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) values (3, 'Wielkanoc', 15, 3, 20, 4, 0);
insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) values (4, 'Wakacje', 1, 7, 15, 7, 0);
insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) values (5, 'Sylwester', 28, 12, 31, 12, 0);
)SQL";

class MasterListQueriesTest : public test::ServicesFixture
{
protected:
    QString fixture() const override { return QString::fromUtf8(kFixture); }

    // The IDs a dataset lists, in order.
    static QList<qint64> ids(const fb::Dataset &ds)
    {
        QList<qint64> list;
        for (int r = 0; r < ds.rowCount(); ++r)
            list << ds.value(r, ds.idField()).toLongLong();
        return list;
    }
    // The dataset is local, so its IDs are copied out before it is destroyed on return.
    QList<qint64> listed(const QStringList &sql)
    {
        fb::Dataset ds(session.transaction());
        ds.setSql(sql);
        ds.open();
        return ids(ds);
    }
};

TEST_F(MasterListQueriesTest, EachListInItsOrder)
{
    EXPECT_EQ(listed(masterlists::rooms()), (QList<qint64>{0, 2, 3, 1, 4}));
    EXPECT_EQ(listed(masterlists::standards()), (QList<qint64>{2, 1}));
    EXPECT_EQ(listed(masterlists::standardNames()), (QList<qint64>{2, 1}));
    EXPECT_EQ(listed(masterlists::vatRates()), (QList<qint64>{2, 1, 4, 3}));   // exempt after 0 %
    // Season 1 is not among the inserts above, so it must already be in the database. Seasons 2
    // and 4 both start on 1 July, and 2 has to come first.
    EXPECT_EQ(listed(masterlists::seasons()), (QList<qint64>{1, 3, 2, 4, 5}));

    fb::Dataset names(session.transaction());
    names.setSql(masterlists::standardNames());
    names.open();
    EXPECT_EQ(names.fieldNames(), (QStringList{"ID", "NAZWA"}));
}

TEST_F(MasterListQueriesTest, RoomsToCleanFollowTheButtons)
{
    struct Case
    {
        bool notCleanedOnly;
        bool activeOnly;
        QList<qint64> expected;
    };
    // Rooms 2 and 3 have POSPRZATANY 'N', rooms 1 and 2 have AKTYWNY 'T', so both filters together
    // leave room 2.
    const Case cases[] = {
        {false, false, {2, 3, 1, 4}},   // every room but the placeholder 0
        {true, false, {2, 3}},
        {false, true, {2, 1}},
        {true, true, {2}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.notCleanedOnly << c.activeOnly);
        fb::Dataset ds(session.transaction());
        masterlists::openRoomsToClean(ds, {c.notCleanedOnly, c.activeOnly});
        EXPECT_EQ(ids(ds), c.expected);
        // Opening again (another filter) replaces the rows.
        masterlists::openRoomsToClean(ds, {false, false});
        EXPECT_EQ(ds.rowCount(), 4);
    }
}

// A list reads each column of its table, and nothing its table lacks: a
// column added to a table shows up here until its list describes it.
TEST_F(MasterListQueriesTest, EachDescriptionReadsEveryColumnOfItsTable)
{
    for (const TableDescription *t : {&tables::clients(), &tables::rooms(), &tables::standards(), &tables::vatRates()}) {
        SCOPED_TRACE(QString(t->table).toStdString());
        fb::Dataset all(session.transaction());
        all.setSql(QStringLiteral("select * from ") + t->table);
        all.open();
        QStringList tableColumns = all.fieldNames();
        QStringList read = t->selectedFields();
        tableColumns.sort();
        read.sort();
        EXPECT_EQ(read, tableColumns);
    }
}

} // namespace
