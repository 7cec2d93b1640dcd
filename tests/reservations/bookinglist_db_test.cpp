#include "reservations/BookingList.h"

#include "data/Codes.h"
#include "data/Money.h"
#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "support/BookingListRows.h"
#include "support/ServicesFixture.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace hv;

namespace {

class BookingListTest : public test::ServicesFixture
{
protected:
    QString fixture() const override { return QString::fromUtf8(test::kBookingListRows); }

    QList<qint64> listed(const BookingFilter &filter, const QString &order = BookingList::defaultOrder())
    {
        fb::Dataset ds(session.transaction());
        BookingList::open(ds, filter, order);
        QList<qint64> ids;
        for (int r = 0; r < ds.rowCount(); ++r)
            ids << ds.value(r, ds.idField()).toLongLong();
        return ids;
    }
};

// A null from leaves the date filter off, and to is then ignored. When from is given, to must be
// given too; both are ISO dates.
BookingFilter filterOf(qint64 clientId, const char *from, const char *to, QStringList statuses = {})
{
    BookingFilter f;
    f.clientId = clientId;
    f.datesOn = from != nullptr;
    if (from) {
        f.from = QDate::fromString(QString::fromLatin1(from), Qt::ISODate);
        f.to = QDate::fromString(QString::fromLatin1(to), Qt::ISODate);
    }
    f.statuses = std::move(statuses);
    return f;
}

TEST_F(BookingListTest, FiltersByClientDatesAndStatus)
{
    struct Case
    {
        const char *what;
        BookingFilter filter;
        QList<qint64> expected;
    };
    // Carries dates with the filter off. 4 May alone matches no booking, so getting all four back
    // proves that the dates were ignored.
    BookingFilter datesOff = filterOf(0, nullptr, nullptr);
    datesOff.from = QDate(2025, 5, 4);
    datesOff.to = QDate(2025, 5, 4);
    // Dates are compared with each room's stay, not with the whole span: booking 1 runs from 1 to
    // 12 May, yet 4 May alone misses it and 3 to 4 May finds it.
    const Case cases[] = {
        {"nothing: all by booking date", filterOf(0, nullptr, nullptr), {3, 2, 1, 4}},
        {"dates not ticked", datesOff, {3, 2, 1, 4}},
        {"client 1", filterOf(1, nullptr, nullptr), {1, 4}},
        {"client 2", filterOf(2, nullptr, nullptr), {3, 2}},
        {"client without bookings", filterOf(3, nullptr, nullptr), {}},
        {"May", filterOf(0, "2025-05-01", "2025-05-31"), {2, 1}},
        {"departure day counts", filterOf(0, "2025-05-03", "2025-05-04"), {1}},
        {"arrival day counts", filterOf(0, "2025-04-20", "2025-05-01"), {1}},
        {"between two rooms of a booking", filterOf(0, "2025-05-04", "2025-05-04"), {}},
        {"client and dates", filterOf(2, "2025-05-01", "2025-05-31"), {2}},
        {"status R", filterOf(0, nullptr, nullptr, {"R"}), {1, 4}},
        {"status R and Z", filterOf(0, nullptr, nullptr, {"R", "Z"}), {3, 1, 4}},
        {"status P, client 1", filterOf(1, nullptr, nullptr, {"P"}), {}},
        {"all three", filterOf(2, "2025-06-01", "2025-06-30", {"P", "Z"}), {3}},
        {"quote as a code", filterOf(0, nullptr, nullptr, {"'"}), {}},
        {"wildcards as codes", filterOf(0, nullptr, nullptr, {"%", "_"}), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(listed(c.filter), c.expected);
        // Values are parameters, never part of the statement.
        const QString sql = BookingList::query(c.filter, BookingList::defaultOrder()).sql.join(u'\n');
        // Looks for the code right after a quote, so a literal such as 'R is caught while the
        // letter R elsewhere in the SQL is not.
        for (const QString &code : c.filter.statuses)
            EXPECT_FALSE(sql.contains(u'\'' + code)) << qPrintable(sql);
        EXPECT_FALSE(sql.contains(QLatin1String("2025")));
    }
}

// A booking the period meets by one stay is listed once, with every column
// as the list without dates shows it (its other rooms' nights, guests and
// dates included), whichever stays cross the period's edges.
TEST_F(BookingListTest, ADatedRowIsTheWholeBookingAsTheUndatedListShowsIt)
{
    auto rows = [this](const BookingFilter &filter) {
        fb::Dataset ds(session.transaction());
        BookingList::open(ds, filter, QStringLiteral("ID"));
        QMap<qint64, QStringList> out;
        for (int r = 0; r < ds.rowCount(); ++r) {
            QStringList values;
            for (const QString &c : BookingList::columns())
                values << ds.value(r, ds.fieldIndex(c)).toString();
            out.insert(ds.value(r, ds.idField()).toLongLong(), values);
        }
        return out;
    };
    const QMap<qint64, QStringList> all = rows(filterOf(0, nullptr, nullptr));
    ASSERT_EQ(all.size(), 4);
    const struct { const char *from, *to; QList<qint64> expected; } periods[] = {
        {"2025-05-11", "2025-05-20", {1}},          // the second room's stay crosses the start
        {"2025-04-25", "2025-05-01", {1}},          // the first room's arrival is the last day
        {"2025-05-02", "2025-05-06", {1, 2}},       // two bookings' stays cross either edge
        {"2025-06-25", "2025-08-01", {3, 4}},       // a departure on the first day, an arrival on the last
        {"2025-01-01", "2025-12-31", {1, 2, 3, 4}}, // every stay, booking 1 once for its two
        {"2025-08-03", "2025-09-30", {}},
    };
    for (const auto &p : periods) {
        SCOPED_TRACE(std::string(p.from) + " .. " + p.to);
        const QMap<qint64, QStringList> dated = rows(filterOf(0, p.from, p.to));
        EXPECT_EQ(dated.keys(), p.expected);
        for (auto it = dated.cbegin(); it != dated.cend(); ++it)
            EXPECT_EQ(it.value(), all.value(it.key())) << it.key();
    }
}

TEST_F(BookingListTest, AStatusLongerThanACodeIsRefused)
{
    fb::Dataset ds(session.transaction());
    // Being a parameter, the text cannot alter the condition; it is too long for a code, so
    // opening fails and the dataset stays closed.
    EXPECT_THROW(BookingList::open(ds, filterOf(0, nullptr, nullptr, {"' or 1=1 --"}), BookingList::defaultOrder()),
                 fb::Error);
    EXPECT_FALSE(ds.isOpen());
}

TEST_F(BookingListTest, RowsSumTheBookingsRooms)
{
    fb::Dataset ds(session.transaction());
    BookingList::open(ds, filterOf(1, nullptr, nullptr), QStringLiteral("ID"));
    ASSERT_TRUE(ds.locate(1));
    EXPECT_EQ(ds.value(QStringLiteral("NAZWISKO")).toString(), QStringLiteral("O'Brien Anna"));
    // One row stands for both rooms, from the first arrival to the last departure, with the guests
    // added up.
    EXPECT_EQ(ds.value(QStringLiteral("DATA1")).toDate(), QDate(2025, 5, 1));
    EXPECT_EQ(ds.value(QStringLiteral("DATA2")).toDate(), QDate(2025, 5, 12));
    EXPECT_EQ(ds.value(QStringLiteral("OSOB")).toInt(), 5);
    EXPECT_EQ(ds.value(QStringLiteral("POKOI")).toInt(), 2);
}

// "Pozostało" is what the status rule counts (amountLeft): whole grosze of each.
TEST_F(BookingListTest, WhatIsLeftIsCountedInGroszeAsTheStatus)
{
    const struct { const char *gross, *paid; } cases[] = {
        {"269.3250", "269.33"}, {"269.3250", "269.32"}, {"269.3250", "27"}, {"499.9999", "500"},
        {"100.0050", "100.0049"}, {"-10.0050", "0"}, {"500", "600"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(c.gross, c.paid).toStdString());
        exec(QStringLiteral("update UNIA set BRUTTO = %1, WPLAC = %2 where ID = 1").arg(c.gross, c.paid));
        fb::Dataset ds(session.transaction());
        BookingList::open(ds, filterOf(1, nullptr, nullptr), QStringLiteral("ID"));
        ASSERT_TRUE(ds.locate(1));
        Money gross, paid;
        Money::fromDecimalText(QString::fromLatin1(c.gross), gross);
        Money::fromDecimalText(QString::fromLatin1(c.paid), paid);
        EXPECT_EQ(ds.value(QStringLiteral("POZOSTALO")).value<Money>(), amountLeft(gross, paid));
    }
}

// A single column with an optional desc is accepted in any letter case and written in capitals.
// Qualified names, lists and other text fall back to DATAZGLOSZ without an error.
TEST_F(BookingListTest, OrderIsAColumnOfTheListOrTheDefault)
{
    struct Case
    {
        const char *order;
        const char *used;
        QList<qint64> expected;
    };
    const Case cases[] = {
        {"DATAZGLOSZ", "DATAZGLOSZ", {3, 2, 1, 4}},
        {"id desc", "ID desc", {4, 3, 2, 1}},
        {"DATA1", "DATA1", {1, 2, 3, 4}},
        {"POZOSTALO desc", "POZOSTALO desc", {1, 2, 4, 3}},
        {"U.ID", "DATAZGLOSZ", {3, 2, 1, 4}},
        {"DATA1; delete from UNIA", "DATAZGLOSZ", {3, 2, 1, 4}},
        {"DATA1, ID", "DATAZGLOSZ", {3, 2, 1, 4}},
        {"_Numer", "DATAZGLOSZ", {3, 2, 1, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.order);
        const QString order = QString::fromLatin1(c.order);
        // The order clause is the last line of the statement, which lets the column really used be
        // compared exactly.
        EXPECT_EQ(BookingList::query(BookingFilter(), order).sql.last(), "order by " + QString::fromLatin1(c.used));
        EXPECT_EQ(listed(BookingFilter(), order), c.expected);
    }
    // The order text holding a delete was replaced by the default, so the four bookings are still
    // there.
    EXPECT_EQ(seen("select count(*) from UNIA"), QStringList{"4"});
}

} // namespace
