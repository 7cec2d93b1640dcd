#include "statistics/Occupancy.h"

#include "data/StaysCrossing.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QHash>

#include <tuple>

namespace hv::statistics {

namespace {

// The stays with at least one night in :Od..:Do, with their length N (a
// stay without nights has nothing to count). A missing amount or number of
// persons is null, which the sums leave out as they would a 0. Found as
// staysCrossing finds them; "POKOJ_ID + 0": grouped by room, the engine would
// walk the room index over every stay of the years.
QString staysIn(const QString &from, const QString &to)
{
    return QStringLiteral(
               "select POKOJ_ID + 0 as POKOJ_ID, DATA1, DATA2, OSOB, datediff(day from DATA1 to DATA2) as N, NETTO,"
               " BRUTTO\n"
               "from REZERWACJE\n"
               "where %1 and DATA2 > DATA1")
        .arg(staysCrossing(QString(), from, to, false));
}

// The nights of a stay inside the period that begins on :from and ends the
// day before :after.
QString nightsInside(const QString &from, const QString &after)
{
    return QStringLiteral("datediff(day from maxvalue(DATA1, cast(:%1 as date)) to minvalue(DATA2, cast(:%2 as date)))")
        .arg(from, after);
}

// The part of an amount falling on the k nights inside (k > 0): amount ÷ N
// per night (numeric ÷ integer is cut at four decimals, as Money divides),
// plus the last night's remainder when the period ends after it.
QString nightShare(const QString &amount, const QString &k, const QString &after)
{
    return QStringLiteral("%1 / N * %2 + iif(DATA2 <= :%3, %1 - %1 / N * N, 0)").arg(amount, k, after);
}

Money percent(qint64 part, qint64 whole)
{
    return whole > 0 ? Money::fromInt(part * 100) / whole : Money();
}

} // namespace

Money Figures::occupancy() const
{
    return percent(sold, available);
}

Money Figures::averageStay() const
{
    return arrivals > 0 ? Money::fromInt(arrivalNights) / arrivals : Money();
}

Money Figures::adr(Money revenue) const
{
    return sold > 0 ? revenue / sold : Money();
}

Money Figures::revpar(Money revenue) const
{
    return available > 0 ? revenue / available : Money();
}

Figures &Figures::operator+=(const Figures &o)
{
    rooms += o.rooms;
    available += o.available;
    sold += o.sold;
    guestNights += o.guestNights;
    arrivals += o.arrivals;
    arrivalNights += o.arrivalNights;
    net += o.net;
    gross += o.gross;
    return *this;
}

QList<Row> roomFigures(fb::Transaction &transaction, const QDate &from, const QDate &to)
{
    const qint64 days = from.daysTo(to) + 1;
    const QDate after = to.addDays(1);

    QHash<qint64, Figures> sold;
    {
        // Most stays lie wholly inside (W = 1): they count their nights and
        // amounts as they are; only the others are cut to the period.
        const QString k = QStringLiteral("iif(W = 1, N, K)");
        fb::Statement st(transaction, QStringLiteral(
            "select POKOJ_ID, sum(%1), sum(%1 * OSOB),\n"
            "  sum(iif(DATA1 >= :Od, 1, 0)), sum(iif(DATA1 >= :Od, N, 0)),\n"
            "  sum(iif(W = 1, NETTO, %2)), sum(iif(W = 1, BRUTTO, %3))\n"
            "from (select s.*, iif(DATA1 >= :Od and DATA2 <= :Po, 1, 0) as W, %4 as K from (%5) s) r\n"
            "group by POKOJ_ID")
            .arg(k, nightShare(QStringLiteral("NETTO"), QStringLiteral("K"), QStringLiteral("Po")),
                 nightShare(QStringLiteral("BRUTTO"), QStringLiteral("K"), QStringLiteral("Po")),
                 nightsInside(QStringLiteral("Od"), QStringLiteral("Po")),
                 staysIn(QStringLiteral("Od"), QStringLiteral("Do"))));
        st.setDate(QStringLiteral("Od"), from);
        st.setDate(QStringLiteral("Do"), to);
        st.setDate(QStringLiteral("Po"), after);
        st.execute();
        while (st.next()) {
            Figures &f = sold[st.toInt(0)];
            f.sold = st.toInt(1);
            f.guestNights = st.toInt(2);
            f.arrivals = st.toInt(3);
            f.arrivalNights = st.toInt(4);
            f.net = st.toMoney(5);
            f.gross = st.toMoney(6);
        }
    }

    QList<Row> rows;
    fb::Statement st(transaction, QStringLiteral(
        "select p.ID, p.NUMER, p.AKTYWNY, p.STANDARD_ID, s.NAZWA\n"
        "from POKOJE p join STANDARDY s on s.ID = p.STANDARD_ID\n"
        "order by s.KOLEJ, s.NAZWA, s.ID, p.KOLEJ, p.NUMER, p.ID"));
    st.execute();
    while (st.next()) {
        Row row;
        row.id = st.toInt(0);
        row.name = st.toString(1);
        row.active = st.toString(2) == QLatin1String("T");
        row.standardId = st.toInt(3);
        row.standard = st.toString(4);
        row.figures = sold.value(row.id);
        if (row.active) {
            row.figures.rooms = 1;
            row.figures.available = days;
        }
        // An inactive room is shown only for the stays it still had.
        if (row.active || sold.contains(row.id))
            rows.append(row);
    }
    return rows;
}

QList<Row> byStandard(const QList<Row> &rooms)
{
    QList<Row> rows;
    QHash<qint64, qsizetype> at;
    for (const Row &room : rooms) {
        auto it = at.find(room.standardId);
        if (it == at.end()) {
            Row row;
            row.id = room.standardId;
            row.name = room.standard;
            row.standardId = room.standardId;
            row.standard = room.standard;
            it = at.insert(room.standardId, rows.size());
            rows.append(row);
        }
        rows[*it].figures += room.figures;
    }
    return rows;
}

QList<DayOccupancy> dailyOccupancy(fb::Transaction &transaction, const QDate &from, const QDate &to)
{
    // A stay adds its room and its nightly rate (amount ÷ nights, cut) from
    // its first night inside; its departure takes both away and brings the
    // last night's remainder, which belongs to the day before. One read of the
    // period's stays, summed by (first night inside, departure): both changes
    // are taken from those sums here, and the days summed up in order.
    fb::Statement st(transaction, QStringLiteral(
        "select maxvalue(DATA1, cast(:Od as date)) as D, DATA2, count(*), sum(NETTO / N), sum(BRUTTO / N),\n"
        "  sum(NETTO - NETTO / N * N), sum(BRUTTO - BRUTTO / N * N)\n"
        "from (%1) s\n"
        "group by 1, 2")
        .arg(staysIn(QStringLiteral("Od"), QStringLiteral("Do"))));
    st.setDate(QStringLiteral("Od"), from);
    st.setDate(QStringLiteral("Do"), to);
    st.execute();
    struct Change { qint64 rooms = 0; Money rateNet, rateGross, lastNet, lastGross; };
    QHash<QDate, Change> change;
    const QDate after = to.addDays(1);
    while (st.next()) {
        const qint64 rooms = st.toInt(2);
        const Money rateNet = st.toMoney(3), rateGross = st.toMoney(4);
        Change &arrival = change[st.toDate(0)];
        arrival.rooms += rooms;
        arrival.rateNet += rateNet;
        arrival.rateGross += rateGross;
        const QDate departure = st.toDate(1);
        if (departure > after)
            continue;
        Change &leaving = change[departure];
        leaving.rooms -= rooms;
        leaving.rateNet -= rateNet;
        leaving.rateGross -= rateGross;
        leaving.lastNet += st.toMoney(5);
        leaving.lastGross += st.toMoney(6);
    }

    QList<DayOccupancy> days;
    days.reserve(from.daysTo(to) + 1);
    qint64 occupied = 0;
    Money rateNet, rateGross;
    for (QDate day = from; day <= to; day = day.addDays(1)) {
        const Change c = change.value(day);
        occupied += c.rooms;
        rateNet += c.rateNet;
        rateGross += c.rateGross;
        const Change next = change.value(day.addDays(1));
        days.append({day, occupied, rateNet + next.lastNet, rateGross + next.lastGross});
    }
    return days;
}

QList<MonthRevenue> monthlyRevenue(const QList<DayOccupancy> &days, int year)
{
    QList<MonthRevenue> months;
    for (int m = 1; m <= 12; ++m)
        months.append({m, Money(), Money()});
    for (const DayOccupancy &d : days) {
        if (d.day.year() != year)
            continue;
        months[d.day.month() - 1].net += d.net;
        months[d.day.month() - 1].gross += d.gross;
    }
    return months;
}

QList<MonthRevenue> monthlyRevenue(fb::Transaction &transaction, int year)
{
    return monthlyRevenue(dailyOccupancy(transaction, QDate(year, 1, 1), QDate(year, 12, 31)), year);
}

Money paymentsIn(fb::Transaction &transaction, const QDate &from, const QDate &to)
{
    fb::Statement st(transaction, QStringLiteral(
        "select coalesce(sum(KWOTA), 0) from WPLATY where DATA between :Od and :Do"));
    st.setDate(QStringLiteral("Od"), from);
    st.setDate(QStringLiteral("Do"), to);
    st.execute();
    const Money sum = st.next() ? st.toMoney(0) : Money();
    st.close();
    return sum;
}

std::pair<Money, qint64> owedFor(fb::Transaction &transaction, const QDate &from, const QDate &to)
{
    // Each booking once, at its last stay (by departure, then ID), when that
    // stay ends in the period; owed in grosze, as amountLeft counts it. "+ 0"
    // keeps the engine on the booking's own stays instead of every later departure.
    fb::Statement st(transaction, QStringLiteral(
        "select coalesce(sum(round(u.BRUTTO, 2) - round(coalesce(u.WPLAC, 0), 2)), 0), count(*)\n"
        "from REZERWACJE r join UNIA u on u.ID = r.UNIA_ID\n"
        "where r.DATA2 between :Od and :Do and round(u.BRUTTO, 2) > round(coalesce(u.WPLAC, 0), 2)\n"
        "  and not exists (select 1 from REZERWACJE l where l.UNIA_ID = r.UNIA_ID and l.ID <> r.ID\n"
        "                  and (l.DATA2 + 0 > r.DATA2 or (l.DATA2 + 0 = r.DATA2 and l.ID > r.ID)))"));
    st.setDate(QStringLiteral("Od"), from);
    st.setDate(QStringLiteral("Do"), to);
    st.execute();
    std::pair<Money, qint64> owed;
    if (st.next())
        owed = {st.toMoney(0), st.toInt(1)};
    st.close();
    return owed;
}

QString staysStatement()
{
    return staysIn(QStringLiteral("Od"), QStringLiteral("Do"));
}

Statistics compute(fb::Transaction &transaction, const QDate &from, const QDate &to, Breakdown breakdown)
{
    Statistics s;
    s.from = from;
    s.to = to;
    s.breakdown = breakdown;
    const QList<Row> rooms = roomFigures(transaction, from, to);
    s.standards = byStandard(rooms);
    s.rows = breakdown == Breakdown::Room ? rooms : s.standards;
    for (const Row &room : rooms)
        s.total += room.figures;
    s.paymentsReceived = paymentsIn(transaction, from, to);
    std::tie(s.owed, s.owingBookings) = owedFor(transaction, from, to);
    // One pass over the nights of the period and of its first day's year.
    s.year = from.year();
    const QDate first = qMin(from, QDate(s.year, 1, 1));
    const QDate last = qMax(to, QDate(s.year, 12, 31));
    const QList<DayOccupancy> days = dailyOccupancy(transaction, first, last);
    s.months = monthlyRevenue(days, s.year);
    if (s.dayCount() <= kMaxChartDays)
        s.days = days.mid(first.daysTo(from), s.dayCount());
    return s;
}

} // namespace hv::statistics
