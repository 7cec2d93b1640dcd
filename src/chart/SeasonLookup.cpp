#include "chart/SeasonLookup.h"

#include <algorithm>

namespace hv {

namespace {
// Leap year, so that 29 February is a day like any other.
constexpr int kLookupYear = 2000;
}

void SeasonLookup::build(QList<Season> seasons)
{
    std::stable_sort(seasons.begin(), seasons.end(), seasonListOrder);
    m_entries.clear();
    if (seasons.isEmpty())
        return;
    const Season &base = seasons.first();
    for (const Season &s : seasons) {
        // The base season's own start is not a date: it covers the year from its first day.
        const int startKey = s.isBase() ? 0 : s.month1 * 100 + s.day1;
        m_entries.append({startKey, s.color, s.name});
        const QDate end(kLookupYear, s.month2, s.day2);
        if (!end.isValid())
            continue;   // no day of the year to switch back after
        const QDate after = end.addDays(1);
        if (after.year() == kLookupYear)
            m_entries.append({after.month() * 100 + after.day(), base.color, base.name});
    }
}

void SeasonLookup::load(fb::Transaction &transaction)
{
    build(loadSeasons(transaction));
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
