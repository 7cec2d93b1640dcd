// A dataset read in blocks: what it reads when, and locating and searching
// by statement without reading the rows before the record.

#include "data/fb/Dataset.h"
#include "data/fb/DatasetModel.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/TempDatabase.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::fb;

namespace {

constexpr int kRows = 300;
constexpr int kBlock = 20;

const char *kTables = R"(
create table FBT_LISTA (ID integer not null primary key, NAZWA varchar(32), GRUPA integer);
create generator GEN_FBT_LISTA_ID;
)";

QStringList listSql(const QString &order, bool filtered)
{
    QStringList sql{QStringLiteral("select ID, NAZWA, GRUPA"), QStringLiteral("from FBT_LISTA")};
    if (filtered)
        sql << QStringLiteral("where GRUPA <> :Bez");
    sql << QStringLiteral("order by ") + order;
    return sql;
}

class DatasetBlocksDb : public ::testing::Test
{
protected:
    DatasetBlocksDb()
        : db(test::TempDatabase::Options{true, QString::fromUtf8(kTables)})
        , tr(db.connection())
    {
        // Few names (long runs of equal values), both spellings of one, some nulls.
        static const char *const names[] = {"Nowak", "kowal", "Kowal", "Zając", "Adamczyk", "Łukasik", "Wróbel"};
        Statement insert(tr, QStringLiteral("insert into FBT_LISTA values (:ID, :NAZWA, :GRUPA)"));
        for (int id = 1; id <= kRows; ++id) {
            insert.setInt(QStringLiteral("ID"), id);
            if (id % 17 == 0)
                insert.setNull(QStringLiteral("NAZWA"));
            else
                insert.setString(QStringLiteral("NAZWA"), QString::fromUtf8(names[(id * 3) % 7]));
            insert.setInt(QStringLiteral("GRUPA"), id % 5);
            insert.execute();
        }
        tr.commitRetaining();
    }

    // Every row of the same select, read at once: what the list must show.
    std::vector<std::pair<qint64, QVariant>> allRows(const QStringList &sql, int field)
    {
        Dataset whole(tr);
        whole.setSql(sql);
        whole.setParam(QStringLiteral("Bez"), 3);
        whole.open();
        std::vector<std::pair<qint64, QVariant>> rows;
        for (int r = 0; r < whole.rowCount(); ++r)
            rows.emplace_back(whole.value(r, 0).toLongLong(), whole.value(r, field));
        return rows;
    }

    test::TempDatabase db;
    Transaction tr;
};

TEST_F(DatasetBlocksDb, ReadsBlockByBlockAsTheViewAsksAndKeepsTheCursorOverCommits)
{
    Dataset ds(tr);
    ds.setFetchBlock(kBlock);
    ds.setSql(listSql(QStringLiteral("ID"), false));
    DatasetModel model(&ds);
    ds.open();
    EXPECT_EQ(ds.rowCount(), kBlock);
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.fetchMore(QModelIndex());
    EXPECT_EQ(ds.rowCount(), 2 * kBlock);
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), kBlock);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 2 * kBlock - 1);

    // Commit retaining (every change in the shared transaction) keeps the cursor.
    tr.commitRetaining();
    ds.fetchMore();
    EXPECT_EQ(ds.value(3 * kBlock - 1, 0).toInt(), 3 * kBlock);

    // Moving on reads on; the last record is the list's last, not the last read.
    ds.setRecNo(3 * kBlock - 1);
    EXPECT_TRUE(ds.next());
    EXPECT_EQ(ds.currentId(), 3 * kBlock + 1);
    EXPECT_TRUE(ds.last());
    EXPECT_EQ(ds.currentId(), kRows);
    EXPECT_TRUE(ds.isFullyFetched());
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    EXPECT_EQ(model.rowCount(), kRows);

    // A new record at the end stops the reading until it is posted or cancelled.
    ds.setRecNo(0);
    ds.reopen();
    ds.append();
    EXPECT_FALSE(ds.canFetchMore());
    ds.cancel();
    EXPECT_TRUE(ds.canFetchMore());

    // Without a block every row is read at open, as before.
    Dataset whole(tr);
    whole.setSql(listSql(QStringLiteral("ID"), false));
    whole.open();
    EXPECT_EQ(whole.rowCount(), kRows);
    EXPECT_FALSE(whole.canFetchMore());
}

// For each order (ascending, descending, by position, with nulls and long
// runs of equal values) and with the list's filter: locating a record puts
// it current at its place in the list, reading no further than needed.
TEST_F(DatasetBlocksDb, LocatingCountsTheRowsBeforeTheRecordInTheListsOrder)
{
    struct Case { const char *order; int field; };
    const Case cases[] = {{"NAZWA", 1}, {"NAZWA desc", 1}, {"ID desc", 0}, {"3", 2}, {"FBT_LISTA.GRUPA desc", 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        const QStringList sql = listSql(QString::fromLatin1(c.order), true);
        const auto expected = allRows(sql, c.field);
        Dataset ds(tr);
        ds.setFetchBlock(kBlock);
        ds.setSql(sql);
        ds.setParam(QStringLiteral("Bez"), 3);
        ds.open();
        // A record far down, one with a null name, and one filtered out.
        for (qint64 id : {qint64(expected.at(expected.size() * 2 / 3).first), qint64(17), qint64(34), qint64(8)}) {
            SCOPED_TRACE(id);
            ds.reopen();
            const auto at = std::find_if(expected.begin(), expected.end(), [id](const auto &r) { return r.first == id; });
            if (at == expected.end()) {
                EXPECT_FALSE(ds.locate(id));   // GRUPA 3: not in the list
                continue;
            }
            ASSERT_TRUE(ds.locate(id));
            EXPECT_EQ(ds.currentId(), id);
            const int position = int(at - expected.begin());
            // Its place among the rows of equal value, which the list reads in one run.
            EXPECT_EQ(ds.value(c.field), at->second);
            int runStart = position;
            while (runStart > 0 && expected.at(runStart - 1).second == at->second)
                --runStart;
            EXPECT_GE(ds.recNo(), runStart);
            // The rows read are the list's first rows, in its order.
            for (int r = 0; r < ds.rowCount(); ++r)
                ASSERT_EQ(ds.value(r, c.field), expected.at(r).second) << "row " << r;
        }
    }
}

TEST_F(DatasetBlocksDb, LocatingReadsOnlyUpToTheRecordAndRefreshReturnsToIt)
{
    const QStringList sql = listSql(QStringLiteral("ID"), false);
    Dataset ds(tr);
    ds.setFetchBlock(kBlock);
    ds.setSql(sql);
    ds.open();
    ASSERT_TRUE(ds.locate(150));
    EXPECT_EQ(ds.recNo(), 149);
    EXPECT_LT(ds.rowCount(), 150 + kBlock + 1);
    EXPECT_FALSE(ds.locate(kRows + 1));
    EXPECT_EQ(ds.currentId(), 150);

    // Reopening (as after a reconnection) comes back to the record.
    DatasetModel model(&ds);
    QSignalSpy failed(&model, &DatasetModel::fetchFailed);
    EXPECT_TRUE(model.reopen());
    EXPECT_EQ(ds.currentId(), 150);
    EXPECT_LT(ds.rowCount(), kRows);
    EXPECT_EQ(failed.count(), 0);

    // A select that cannot run any more is told, not thrown into the view.
    ds.close();
    ds.setSql(QStringLiteral("select ID, NAZWA from FBT_LISTA_GONE order by ID"));
    EXPECT_FALSE(model.reopen());
    EXPECT_EQ(failed.count(), 1);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
}

TEST_F(DatasetBlocksDb, FindsTheFirstRecordBeginningWithTheTextByStatement)
{
    struct Case { const char *order; const char *field; const char *text; };
    const Case cases[] = {
        {"NAZWA", "NAZWA", "KOW"},     // any spelling, both "Kowal" and "kowal" count
        {"NAZWA", "NAZWA", "łuk"},
        {"NAZWA desc", "NAZWA", "kow"},
        {"ID desc", "NAZWA", "wr"},    // searching another column than the order's
        {"NAZWA", "ID", "29"},         // an integer column, by its text
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.order) + " / " + c.field + " / " + c.text);
        const QStringList sql = listSql(QString::fromLatin1(c.order), false);
        Dataset whole(tr);
        whole.setSql(sql);
        whole.open();
        const QString text = QString::fromUtf8(c.text);
        const int field = whole.fieldIndex(QString::fromLatin1(c.field));
        int first = -1;
        for (int r = 0; r < whole.rowCount() && first < 0; ++r)
            if (whole.value(r, field).toString().startsWith(text, Qt::CaseInsensitive))
                first = r;
        ASSERT_GE(first, 0);

        Dataset ds(tr);
        ds.setFetchBlock(kBlock);
        ds.setSql(sql);
        ds.open();
        const int row = ds.findStartingWith(QString::fromLatin1(c.field), text);
        ASSERT_GE(row, 0);
        EXPECT_TRUE(ds.value(row, field).toString().startsWith(text, Qt::CaseInsensitive));
        // The first match of the list: none before it, and its run of equal order values.
        for (int r = 0; r < row; ++r)
            EXPECT_FALSE(ds.value(r, field).toString().startsWith(text, Qt::CaseInsensitive)) << "row " << r;
        EXPECT_LE(ds.rowCount(), std::max(first + 1, kBlock) + 2 * kBlock + 20);
    }
    Dataset ds(tr);
    ds.setFetchBlock(kBlock);
    ds.setSql(listSql(QStringLiteral("NAZWA"), false));
    ds.open();
    EXPECT_EQ(ds.findStartingWith(QStringLiteral("NAZWA"), QStringLiteral("Xy")), -1);
    EXPECT_EQ(ds.rowCount(), kBlock);   // found nothing, read nothing
}

// Far jumps: a record, a match or the end more than a block past the rows
// read opens a window on the list from the first record of its order value
// on; the rows held are few, they are the list's rows at that place, and the
// list's start, the filter and the order are kept.
TEST_F(DatasetBlocksDb, AFarJumpHoldsAWindowAtTheTargetNotTheRowsBeforeIt)
{
    struct Case { const char *order; int field; const char *text; };
    const Case cases[] = {{"NAZWA", 1, "łuk"}, {"NAZWA desc", 1, "ada"}, {"ID desc", 0, "12"}, {"3", 2, "4"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        const QStringList sql = listSql(QString::fromLatin1(c.order), true);
        const auto expected = allRows(sql, c.field);
        const int total = int(expected.size());
        Dataset ds(tr);
        ds.setFetchBlock(kBlock);
        ds.setFarJumps(true);
        ds.setSql(sql);
        ds.setParam(QStringLiteral("Bez"), 3);
        ds.open();
        // The rows held are the list's own rows at their place.
        const auto heldRowsAreTheLists = [&] {
            for (int r = 0; r < ds.rowCount(); ++r)
                ASSERT_EQ(ds.value(r, c.field), expected.at(size_t(ds.rowsBefore() + r)).second) << "row " << r;
        };
        const auto runStart = [&](qint64 position) {
            while (position > 0 && expected.at(size_t(position - 1)).second == expected.at(size_t(position)).second)
                --position;
            return position;
        };

        // A record far down.
        const qint64 id = expected.at(size_t(total * 2 / 3)).first;
        ASSERT_TRUE(ds.locate(id));
        EXPECT_EQ(ds.currentId(), id);
        const qint64 position = std::find_if(expected.begin(), expected.end(), [id](const auto &r) { return r.first == id; })
                                - expected.begin();
        EXPECT_TRUE(ds.isWindow());
        EXPECT_EQ(ds.rowsBefore(), runStart(position));
        EXPECT_LT(ds.rowCount(), total / 2);
        heldRowsAreTheLists();
        // Reading on from there reads the list's next rows.
        ds.fetchMore();
        heldRowsAreTheLists();
        // Up past the window's first row: the rows before it, that row kept at its place.
        for (int step = 0; ds.isWindow() && step < total; ++step) {
            const qint64 was = ds.rowsBefore();
            const QVariant firstValue = ds.value(0, c.field);
            const int row = ds.readBack();
            ASSERT_GT(row, 0);
            EXPECT_EQ(ds.rowsBefore() + row, was);
            EXPECT_EQ(ds.recNo(), row);
            EXPECT_EQ(ds.value(row, c.field), firstValue);
            heldRowsAreTheLists();
        }
        EXPECT_FALSE(ds.isWindow());
        EXPECT_EQ(ds.readBack(), 0);

        // The end: its last block, not everything before it.
        ASSERT_TRUE(ds.last());
        EXPECT_EQ(ds.rowsBefore() + ds.rowCount(), total);
        EXPECT_EQ(ds.recNo(), ds.rowCount() - 1);
        EXPECT_GT(ds.rowsBefore(), 0);   // not read from the list's start
        heldRowsAreTheLists();

        // Places in the whole list, as a scroll bar dragged there asks for them:
        // far ones by their offset, near ones by reading on or back.
        EXPECT_EQ(ds.listCount(), total);
        const auto reach = [&](qint64 place) {
            SCOPED_TRACE(place);
            const int row = ds.goToPosition(place);
            ASSERT_GE(row, 0);
            EXPECT_EQ(ds.rowsBefore() + row, place);
            EXPECT_EQ(ds.recNo(), row);
            EXPECT_EQ(ds.value(row, c.field), expected.at(size_t(place)).second);
            EXPECT_LE(ds.rowCount(), total / 2) << "a window, not the rows before it";
            heldRowsAreTheLists();
        };
        for (const qint64 place : {qint64(total / 2), qint64(kBlock + 3), qint64(total - 1), qint64(total * 3 / 4)}) {
            reach(place);
            if (ds.rowsBefore() > 0)
                reach(ds.rowsBefore() - 1);   // the row just before the window: read back
        }
        reach(0);
        EXPECT_FALSE(ds.isWindow());
        EXPECT_EQ(ds.listCount(), total);
        ASSERT_TRUE(ds.last());

        // Searching from the start looks before the window too; F3 goes on after the match.
        const QString text = QString::fromUtf8(c.text);
        const auto firstMatch = [&](int from) {
            for (int r = from; r < total; ++r)
                if (expected.at(size_t(r)).second.toString().startsWith(text, Qt::CaseInsensitive))
                    return r;
            return -1;
        };
        const int expectedMatch = firstMatch(0);
        ASSERT_GE(expectedMatch, 0);
        // Not searching the ID column with the text: the field the case names.
        const QString fieldName = ds.field(c.field).info.name;
        const int row = ds.findStartingWith(fieldName, text, 0);
        ASSERT_GE(row, 0);
        EXPECT_EQ(ds.rowsBefore() + row, expectedMatch);
        heldRowsAreTheLists();
        const int next = ds.findStartingWith(fieldName, text, row + 1);
        EXPECT_EQ(next < 0 ? -1 : int(ds.rowsBefore() + next), firstMatch(expectedMatch + 1));
        heldRowsAreTheLists();

        // first() goes back to the list's start as opened.
        ASSERT_TRUE(ds.first());
        EXPECT_FALSE(ds.isWindow());
        EXPECT_EQ(ds.rowsBefore(), 0);
        EXPECT_EQ(ds.rowCount(), kBlock);
        heldRowsAreTheLists();
    }
}

TEST_F(DatasetBlocksDb, AWindowWritesItsRecordsAndRefreshReturnsToThem)
{
    Dataset ds(tr);
    ds.setFetchBlock(kBlock);
    ds.setFarJumps(true);
    ds.setSql(listSql(QStringLiteral("ID"), false));
    ds.open();
    ASSERT_TRUE(ds.locate(250));
    EXPECT_EQ(ds.rowsBefore(), 249);
    EXPECT_EQ(ds.recNo(), 0);
    EXPECT_EQ(ds.rowCount(), kRows - 249 < kBlock ? kRows - 249 : kBlock);
    ds.edit();
    ds.setValue(QStringLiteral("NAZWA"), QStringLiteral("Okno"));
    ds.post();
    Statement check(tr, QStringLiteral("select NAZWA from FBT_LISTA where ID = 250"));
    check.execute();
    ASSERT_TRUE(check.next());
    EXPECT_EQ(check.value(0).toString(), QStringLiteral("Okno"));
    check.close();

    // Reopened (as after a reconnection): the window at the record again.
    ds.refresh();
    EXPECT_EQ(ds.currentId(), 250);
    EXPECT_EQ(ds.rowsBefore(), 249);
    // Near the rows read it reads on as before, without a window.
    ds.first();
    ASSERT_TRUE(ds.locate(kBlock + 5));
    EXPECT_FALSE(ds.isWindow());
    EXPECT_EQ(ds.recNo(), kBlock + 4);
}

// "Next match" (F3): from the row after the current one on, every match in
// the list's order once, the last one followed by none.
TEST_F(DatasetBlocksDb, NextMatchesComeInTheListsOrder)
{
    for (const char *order : {"NAZWA", "NAZWA desc", "ID desc", "GRUPA"}) {
        SCOPED_TRACE(order);
        const QStringList sql = listSql(QString::fromLatin1(order), false);
        const QString text = QStringLiteral("kow");
        std::vector<QVariant> expected;
        for (const auto &row : allRows(sql, 1))
            if (row.second.toString().startsWith(text, Qt::CaseInsensitive))
                expected.push_back(row.first);
        Dataset ds(tr);
        ds.setFetchBlock(kBlock);
        ds.setSql(sql);
        ds.open();
        std::vector<QVariant> found;
        int previous = -1;
        for (int row = ds.findStartingWith(QStringLiteral("NAZWA"), text); row >= 0 && found.size() <= expected.size();
             row = ds.findStartingWith(QStringLiteral("NAZWA"), text, row + 1)) {
            EXPECT_GT(row, previous);
            previous = row;
            found.push_back(ds.value(row, 0).toLongLong());
        }
        // The same records, each once (a run of equal order values may come in another order).
        ASSERT_EQ(found.size(), expected.size());
        auto sorted = [](std::vector<QVariant> v) {
            std::sort(v.begin(), v.end(), [](const QVariant &a, const QVariant &b) { return a.toLongLong() < b.toLongLong(); });
            return v;
        };
        EXPECT_EQ(sorted(found), sorted(expected));
    }
}

} // namespace
