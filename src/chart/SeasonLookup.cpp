/*
 * Turns season rows into an ordered list of switch points and finds the one in force on a given
 * day, whatever the year. load() reads the rows and hands them to build(), which replaces the
 * whole list; both forms of find() work on that list. The pointers they return lead into it, so
 * they hold only until the next build(), load() or clear().
 */
#include "chart/SeasonLookup.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <algorithm>

namespace hv {

namespace {
// Leap year, so that 29 February is a day like any other.
constexpr int kLookupYear = 2000;
}

void SeasonLookup::build(QList<SeasonRecord> seasons)
{
    std::stable_sort(seasons.begin(), seasons.end(), [](const SeasonRecord &a, const SeasonRecord &b) {
        if (a.month1 != b.month1)
            return a.month1 < b.month1;
        if (a.day1 != b.day1)
            return a.day1 < b.day1;
        return a.id < b.id;
    });
    m_entries.clear();
    if (seasons.isEmpty())
        return;
    const SeasonRecord &base = seasons.first();
    for (const SeasonRecord &s : seasons) {
        // The base season's own start is not a date: it covers the year from its first day.
        const int startKey = s.id < 2 ? 0 : s.month1 * 100 + s.day1;
        m_entries.append({startKey, s.color, s.name});
        const QDate end(kLookupYear, s.month2, s.day2);
        if (!end.isValid())
            continue;   // no day of the year to switch back after
        // A season from 15 June to 31 August adds key 615, then 901 for the base season.
        const QDate after = end.addDays(1);
        // After 31 December comes a day in 2001, whose key 101 would override the season from 1
        // January on.
        if (after.year() == kLookupYear)
            m_entries.append({after.month() * 100 + after.day(), base.color, base.name});
    }
}

void SeasonLookup::load(fb::Transaction &transaction)
{
    fb::Statement st(transaction, QStringLiteral(
        "select ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR\n"
        "from SEZONY\n"
        "order by MIES1, DZIEN1, ID"));
    st.execute();
    QList<SeasonRecord> seasons;
    while (st.next()) {
        SeasonRecord s;
        s.id = st.toInt(0);
        s.name = st.toString(1);
        s.day1 = int(st.toInt(2));
        s.month1 = int(st.toInt(3));
        s.day2 = int(st.toInt(4));
        s.month2 = int(st.toInt(5));
        s.color = st.isNull(6) ? 0xFFFFFFu : quint32(st.toInt(6));
        seasons.append(s);
    }
    // Built only once all rows are read, so an error while reading leaves the old list in place.
    build(seasons);
}

QStringList SeasonLookup::lines() const
{
    QStringList out;
    out.reserve(m_entries.size());
    for (const Entry &e : m_entries)
        out.append(QString::asprintf("%02d%02d=", e.key / 100, e.key % 100) + QString::number(e.color)
                   + QLatin1Char(';') + e.name);
    return out;
}

const SeasonLookup::Entry *SeasonLookup::find(int month, int day) const
{
    const int key = month * 100 + day;
    const Entry *found = nullptr;
    // No early exit: overlapping seasons can make keys step back, and the last match counts. With
    // keys 0, 615 and 901, 15 July (715) takes 615.
    for (const Entry &e : m_entries)
        if (e.key <= key)
            found = &e;
    return found;
}

const SeasonLookup::Entry *SeasonLookup::find(const QDate &date) const
{
    return date.isValid() ? find(date.month(), date.day()) : nullptr;
}

} // namespace hv
