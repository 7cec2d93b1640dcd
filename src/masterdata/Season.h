#pragma once

#include "core/schema/Schema.h"

#include <QList>
#include <QString>

namespace hv {

namespace fb { class Statement; class Transaction; }

// One row of SEZONY: a period that comes back every year. Its days carry no
// year; where one must be a date it is a day of the leap year 2000. Null
// columns read as 0, a null KOLOR as white.
//
// Three windows turn these dates into "the season of a day", each by its own
// rule, and the rules differ on purpose where seasons overlap or run over the
// year's end:
//  - the chart's header (SeasonLookup): boundary entries, the last one in
//    list order not after the day wins; an inner season's end switches back
//    to the base season; a period over the year's end shows on no day;
//  - stay pricing (seasonOfNight): the first season in list order whose
//    period contains the day; a period over the year's end contains no day;
//  - the seasons window's calendar (SeasonCalendar::paint): seasons painted in
//    list order, so the later one shows; over the year's end paints nothing.
struct Season
{
    qint64 id = 0;
    QString name;               // NAZWA
    int day1 = 0, month1 = 0;   // DZIEN1, MIES1: first day
    int day2 = 0, month2 = 0;   // DZIEN2, MIES2: last day, inclusive
    quint32 color = 0xFFFFFF;   // KOLOR, 0x00BBGGRR

    // The base season covers every day no other season covers; its own
    // dates are not read by any rule.
    bool isBase() const { return id <= schema::code::BaseSeasonId; }
};

// The list order of seasons: MIES1, DZIEN1, ID.
bool seasonListOrder(const Season &a, const Season &b);

// Every season in list order (one select); throws fb::Error.
QList<Season> loadSeasons(fb::Transaction &transaction);
// The ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2 of a season, read from six
// columns of a statement starting at first (the colour is not touched).
void readSeasonDates(const fb::Statement &st, int first, Season &season);

} // namespace hv
