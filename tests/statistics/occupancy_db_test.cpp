// Occupancy and revenue figures against a small hotel counted by hand.
#include "statistics/Occupancy.h"

#include "support/ServicesFixture.h"
#include "support/StatisticsFixture.h"

#include <gtest/gtest.h>

using namespace hv;
using namespace hv::statistics;

namespace {


// rooms|available|sold|guest-nights|arrivals|their nights|net|gross
QString text(const Figures &f)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(f.rooms).arg(f.available).arg(f.sold).arg(f.guestNights).arg(f.arrivals).arg(f.arrivalNights)
        .arg(f.net.toDecimalText(), f.gross.toDecimalText());
}

QStringList text(const QList<Row> &rows)
{
    QStringList out;
    for (const Row &r : rows)
        out << r.name + QLatin1Char(':') + text(r.figures);
    return out;
}

class OccupancyTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override { return QString::fromUtf8(hv::test::kStatisticsFixture); }
    fb::Transaction &tr() { return session.transaction(); }
    Statistics march(Breakdown b = Breakdown::Standard)
    {
        return compute(tr(), QDate(2025, 3, 1), QDate(2025, 3, 31), b);
    }
};

TEST_F(OccupancyTest, FiguresByRoomAndStandard)
{
    const Statistics byRoom = march(Breakdown::Room);
    // 203 is inactive without stays: not listed. 202 is inactive: no availability, its stay counts.
    EXPECT_EQ(text(byRoom.rows), (QStringList{
        "101:1|31|2|4|1|3|666.6666|720.0000",             // A: 30, 31 March
        "102:1|31|2|2|1|1|300.3334|324.3600",             // B 200 + E's last night 100.3334
        "201:1|31|5|15|1|5|1350.0000|1458.0000",           // C after its discount
        "202:0|0|2|4|1|2|400.0000|432.0000",               // D
    }));
    const Statistics byStandard = march(Breakdown::Standard);
    EXPECT_EQ(text(byStandard.rows), (QStringList{
        "Standard:2|62|4|6|2|4|967.0000|1044.3600",
        "Apartament:1|31|7|19|2|7|1750.0000|1890.0000",
    }));
    EXPECT_EQ(text(byStandard.standards), text(byStandard.rows));
    EXPECT_EQ(text(byRoom.standards), text(byStandard.rows));
    EXPECT_EQ(text(byRoom.total), "3|93|11|25|4|11|2717.0000|2934.3600");
    EXPECT_EQ(text(byStandard.total), text(byRoom.total));
}

TEST_F(OccupancyTest, RatiosOfTheTotal)
{
    const Figures t = march().total;
    EXPECT_EQ(t.occupancy().toDecimalText(), "11.8279");              // 1100 ÷ 93, cut
    EXPECT_EQ(t.averageStay().toDecimalText(), "2.7500");             // 11 nights ÷ 4 arrivals
    EXPECT_EQ(t.adr(t.net).toDecimalText(), "247.0000");              // 2717 ÷ 11
    EXPECT_EQ(t.adr(t.gross).toDecimalText(), "266.7600");            // 2934.36 ÷ 11
    EXPECT_EQ(t.revpar(t.net).toDecimalText(), "29.2150");            // 2717 ÷ 93
    EXPECT_EQ(t.revpar(t.gross).toDecimalText(), "31.5522");          // 2934.36 ÷ 93

    const Figures none;   // nothing to divide by
    EXPECT_TRUE(none.occupancy().isZero());
    EXPECT_TRUE(none.averageStay().isZero());
    EXPECT_TRUE(none.adr(Money::fromInt(5)).isZero());
    EXPECT_TRUE(none.revpar(Money::fromInt(5)).isZero());
}

TEST_F(OccupancyTest, PaymentsAndWhatIsStillOwed)
{
    const Statistics s = march();
    // 300 (1 March) + 1000 + 432 (31 March); 1 February and 1 April are outside.
    EXPECT_EQ(s.paymentsReceived.toDecimalText(), "1732.0000");
    // Booking 2 (1674 − 1000) and 4 (325.08) ended in March; 1 ends in April, 3 is paid.
    EXPECT_EQ(s.owed.toDecimalText(), "999.0800");
    EXPECT_EQ(s.owingBookings, 2);

    // April: booking 1 (1080 − 500) and 5 (216).
    const auto april = owedFor(tr(), QDate(2025, 4, 1), QDate(2025, 4, 30));
    EXPECT_EQ(april.first.toDecimalText(), "796.0000");
    EXPECT_EQ(april.second, 2);
}

TEST_F(OccupancyTest, AStaySplitBetweenMonthsAddsUpToItsAmount)
{
    const QList<MonthRevenue> months = monthlyRevenue(tr(), 2025);
    ASSERT_EQ(months.size(), 12);
    QStringList seen;
    for (const MonthRevenue &m : months)
        seen << QStringLiteral("%1:%2|%3").arg(m.month).arg(m.net.toDecimalText(), m.gross.toDecimalText());
    EXPECT_EQ(seen, (QStringList{
        "1:0.0000|0.0000",
        "2:300.6666|324.7200",          // G 100 + E's two nights 200.6666
        "3:2717.0000|2934.3600",
        "4:533.3334|576.0000",          // A's last night 333.3334 + F 200
        "5:0.0000|0.0000", "6:0.0000|0.0000", "7:0.0000|0.0000", "8:0.0000|0.0000",
        "9:0.0000|0.0000", "10:0.0000|0.0000", "11:0.0000|0.0000", "12:0.0000|0.0000",
    }));
    Money net, gross;
    for (const MonthRevenue &m : months) {
        net += m.net;
        gross += m.gross;
    }
    EXPECT_EQ(net.toDecimalText(), "3551.0000");        // every stay's own amount, nothing lost
    EXPECT_EQ(gross.toDecimalText(), "3835.0800");

    // Any cut of a stay adds up: E counted over single days.
    Money e;
    for (QDate d(2025, 2, 27); d < QDate(2025, 3, 2); d = d.addDays(1))
        e += byStandard(roomFigures(tr(), d, d)).value(0).figures.net;
    EXPECT_EQ(e.toDecimalText(), "301.0000");
}

TEST_F(OccupancyTest, OccupancyByDay)
{
    const QList<DayOccupancy> days = march().days;
    ASSERT_EQ(days.size(), 31);
    QList<qint64> occupied;
    for (const DayOccupancy &d : days)
        occupied << d.occupied;
    const QList<qint64> expected{
        1, 0, 0, 0, 1, 2, 1, 1, 1, 0,     // E's last night; C 5–9, B on the 6th
        0, 0, 0, 0, 0, 0, 0, 0, 0, 1,     // D from the 20th
        1, 0, 0, 0, 0, 0, 0, 0, 0, 1,     // A from the 30th
        1};
    EXPECT_EQ(occupied, expected);
    // Each night's revenue: E's last night carries its remainder, A's first two do not.
    EXPECT_EQ(days[0].net.toDecimalText(), "100.3334");
    EXPECT_EQ(days[5].net.toDecimalText(), "470.0000");     // B 200 + C 270
    EXPECT_EQ(days[29].net.toDecimalText(), "333.3333");
    EXPECT_EQ(days[30].gross.toDecimalText(), "360.0000");
    Money net;
    for (const DayOccupancy &d : days)
        net += d.net;
    EXPECT_EQ(net.toDecimalText(), "2717.0000");
    EXPECT_EQ(days.first().day, QDate(2025, 3, 1));
    EXPECT_EQ(days.last().day, QDate(2025, 3, 31));

    // March alone (E arriving before it, A leaving after it) and a single
    // day of A's stay agree with the same days cut from the year.
    for (const auto &[from, to] : {std::pair{QDate(2025, 3, 1), QDate(2025, 3, 31)},
                                   std::pair{QDate(2025, 3, 30), QDate(2025, 3, 30)}}) {
        const QList<DayOccupancy> alone = dailyOccupancy(tr(), from, to);
        ASSERT_EQ(alone.size(), from.daysTo(to) + 1);
        for (const DayOccupancy &d : alone) {
            const DayOccupancy &y = days[QDate(2025, 3, 1).daysTo(d.day)];
            EXPECT_EQ(d.day, y.day);
            EXPECT_EQ(d.occupied, y.occupied) << d.day.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(d.net, y.net) << d.day.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(d.gross, y.gross) << d.day.toString(Qt::ISODate).toStdString();
        }
    }
}

TEST_F(OccupancyTest, EdgesOfAPeriod)
{
    // One day: 6 March holds B and C.
    Statistics s = compute(tr(), QDate(2025, 3, 6), QDate(2025, 3, 6), Breakdown::Standard);
    EXPECT_EQ(text(s.total), "3|3|2|4|1|1|470.0000|507.6000");   // B 200/216 + C's night 270/291.6
    // A departure day is not a night: 2 April holds nothing of A.
    s = compute(tr(), QDate(2025, 4, 2), QDate(2025, 4, 9), Breakdown::Room);
    EXPECT_EQ(text(s.total), "3|24|0|0|0|0|0.0000|0.0000");
    EXPECT_EQ(s.rows.size(), 3);                 // inactive rooms without stays are left out
    EXPECT_EQ(s.year, 2025);
}

} // namespace
