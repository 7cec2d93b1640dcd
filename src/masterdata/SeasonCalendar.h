#pragma once

#include "masterdata/Season.h"

#include <QList>
#include <QHash>
#include <QString>
#include <QStringList>
#include <array>

class QRandomGenerator;

namespace hv {

// Seasons have no year; their days are those of the leap year 2000.
namespace seasondate {

// "%02d.%02d" of day and month, empty when either is 0 ("05.03").
QString text(int day, int month);
// Day from characters 1-2 and month from characters 4-5 of a day.month or
// dd.mm.yyyy text, each 1 where it is not a number.
void read(const QString &text, int &day, int &month);
// The day of a day.month text as "dd mmmm" in the year 2000 ("05 marca");
// empty when that day does not exist.
QString dayName(const QString &text);
// Full month name as a heading ("Styczeń").
QString monthHeading(int month);

} // namespace seasondate

// A day cell of the year calendar: month 1-12 (row), day 1-31 (column).
struct CalendarCell
{
    int month = 1;
    int day = 1;

    int index() const { return (month - 1) * 31 + (day - 1); }
    static CalendarCell fromIndex(int index) { return {index / 31 + 1, index % 31 + 1}; }
    bool isValid() const { return month >= 1 && month <= 12 && day >= 1 && day <= 31; }
    bool operator==(const CalendarCell &) const = default;
};

// The year calendar of the seasons window: 12 months by 31 days, each day
// holding the season painted on it. Seasons are painted in list order, so
// where two overlap the later one shows; the base season is never painted
// (an empty day belongs to it), and a season that would run over the year's
// end paints nothing. This is the calendar's own rule: pricing charges the
// earlier of overlapping seasons and the chart's header follows its boundary
// entries (see Season), so on overlapping days they may differ.
class SeasonCalendar
{
public:
    static constexpr int kMonths = 12;
    static constexpr int kDays = 31;
    static constexpr qint64 kMissing = -1;   // a day the month does not have ("X")
    static constexpr qint64 kEmpty = 0;

    SeasonCalendar();

    static int daysInMonth(int month);       // in the year 2000
    static bool dayExists(const CalendarCell &cell);

    // Repaints every cell and rebuilds the colour and name tables.
    void paint(const QList<Season> &seasonsInListOrder);
    void clear();

    // kMissing, kEmpty or the painted season's ID.
    qint64 cell(const CalendarCell &cell) const;
    // What the cell holds as text: "X", "" or the season's ID.
    QString cellText(const CalendarCell &cell) const;
    // The season a cell belongs to: the painted one, the base season for an
    // empty day, 0 for a day that does not exist.
    qint64 seasonOf(const CalendarCell &cell) const;
    // The number in the cell, 0 for an empty or non-existent day.
    qint64 numberIn(const CalendarCell &cell) const;

    bool hasSeason(qint64 id) const { return m_names.contains(id); }
    quint32 color(qint64 id) const { return m_colors.value(id, 0); }
    QString name(qint64 id) const { return m_names.value(id); }

private:
    std::array<qint64, kMonths * kDays> m_cells{};
    QHash<qint64, quint32> m_colors;
    QHash<qint64, QString> m_names;
};

// The selected run of days: every cell from the anchor to the current cell
// in reading order (along a month, then on to the next month).
class CalendarRun
{
public:
    CalendarRun() = default;
    CalendarRun(const CalendarCell &anchor, const CalendarCell &current) : m_anchor(anchor), m_current(current) {}

    const CalendarCell &anchor() const { return m_anchor; }
    const CalendarCell &current() const { return m_current; }
    CalendarCell first() const;
    CalendarCell last() const;
    bool contains(const CalendarCell &cell) const;
    QList<CalendarCell> cells() const;

    // Whether any cell of the run holds a season number.
    bool holdsSeason(const SeasonCalendar &calendar) const;
    // Names of the seasons met along the run, in order, a name repeated only
    // after another one came between; empty days count as the base season,
    // days that do not exist are skipped.
    QStringList seasonNames(const SeasonCalendar &calendar) const;

    // Dates proposed for a new season: the first and the last existing day
    // of the run (a run of missing days only gives the month's last day).
    struct Dates
    {
        int day1 = 1;
        int month1 = 1;
        int day2 = 1;
        int month2 = 1;
    };
    Dates proposedDates() const;

private:
    CalendarCell m_anchor;
    CalendarCell m_current;
};

// How one day cell is drawn.
struct CalendarCellLook
{
    bool missing = false;      // white with grey diagonal hatching
    bool selected = false;     // sky-blue background, else white
    bool filled = false;       // a season's colour, 2 pixels inside the edges
    quint32 color = 0;         // the fill, 0x00BBGGRR
    bool blackOutline = false; // the focused cell's season; grey otherwise
};

CalendarCellLook LookOf(const SeasonCalendar &calendar, const CalendarRun &run,
                        const CalendarCell &cell, const CalendarCell &focused);

// Which of "Dodaj", "Usuń", "Edytuj" may run. n is the current season's ID
// on the list page, the number in the focused cell on the calendar page.
struct SeasonActionState
{
    bool add = false;
    bool remove = false;
    bool edit = false;
};
SeasonActionState SeasonActionsFor(bool calendarPage, qint64 n, bool runHoldsSeason);

// A light colour for a new season: red, green and blue each 127 + 0..126.
quint32 RandomLightColor(QRandomGenerator &random);

} // namespace hv
