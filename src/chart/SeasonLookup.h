#pragma once

#include "masterdata/Season.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace hv {

namespace fb { class Transaction; }

// The list of season boundaries the chart colours its days by. Built from
// the seasons ordered by MIES1, DZIEN1, ID; the first of them is the base
// season. Each season adds a start entry (key "MMDD" of its first day, "0000"
// for an ID below 2), then, unless it ends on 31 December, an end entry on
// the day after its last day (counted in the leap year 2000) naming the base
// season. The entries stay in that order. A date takes the LAST entry in list
// order whose key is not after the date's month and day: so overlapping
// seasons resolve by the order of the entries, and an inner season's end
// switches back to the base season even inside an outer one. This is the
// chart's own rule: pricing takes the first season containing the day and
// the seasons window's calendar the last one painted (see Season), so on
// overlapping days the three may name different seasons.
class SeasonLookup
{
public:
    struct Entry
    {
        int key = 0;            // month * 100 + day
        quint32 color = 0xFFFFFF;   // 0x00BBGGRR
        QString name;
        bool operator==(const Entry &) const = default;
    };

    // Seasons in any order: they are sorted by MIES1, DZIEN1, ID first.
    void build(QList<Season> seasons);
    // Reads SEZONY (one query) and builds; throws hv::fb::Error.
    void load(fb::Transaction &transaction);
    void clear() { m_entries.clear(); }

    bool isEmpty() const { return m_entries.isEmpty(); }
    const QList<Entry> &entries() const { return m_entries; }
    // The entries as text, one "%02d%02d=%s;%s" line each (key, colour number, name).
    QStringList lines() const;

    // The entry for the date, nullptr when no entry's key is early enough
    // (only when there is no base season with ID 1).
    const Entry *find(const QDate &date) const;
    const Entry *find(int month, int day) const;

private:
    QList<Entry> m_entries;
};

} // namespace hv
