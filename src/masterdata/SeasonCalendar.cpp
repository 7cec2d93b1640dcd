#include "masterdata/SeasonCalendar.h"

#include "core/schema/Schema.h"
#include "data/PolishFormat.h"

#include <QDate>
#include <QRandomGenerator>
#include <algorithm>

namespace hv {

namespace seasondate {

QString text(int day, int month)
{
    if (day == 0 || month == 0)
        return {};
    return QString::asprintf("%02d.%02d", day, month);
}

namespace {
// Reads up to two characters from the given position. A text that is too short yields an empty
// piece, which fails to convert and so gives 1.
int numberOr1(const QString &text, int from)
{
    bool ok = false;
    const int n = text.mid(from, 2).trimmed().toInt(&ok);
    return ok ? n : 1;
}
} // namespace

void read(const QString &text, int &day, int &month)
{
    day = numberOr1(text, 0);
    // In "05.03" the month starts at position 3, after two day digits and the separator. A text
    // without leading zeros, such as "5.3", does not fit these positions.
    month = numberOr1(text, 3);
}

QString dayName(const QString &text)
{
    int day = 1;
    int month = 1;
    read(text, day, month);
    // 2000 is a leap year, so "29.02" has a name while "30.02" gives an empty text.
    const QDate date(2000, month, day);
    if (!date.isValid())
        return {};
    return QString::asprintf("%02d ", day) + polish::locale().monthName(month, QLocale::LongFormat);
}

QString monthHeading(int month)
{
    const QString name = polish::locale().standaloneMonthName(month, QLocale::LongFormat);
    return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1);
}

} // namespace seasondate

// ---------------------------------------------------------------- calendar

SeasonCalendar::SeasonCalendar()
{
    clear();
}

int SeasonCalendar::daysInMonth(int month)
{
    return month >= 1 && month <= 12 ? QDate(2000, month, 1).daysInMonth() : 0;
}

bool SeasonCalendar::dayExists(const CalendarCell &cell)
{
    return cell.isValid() && cell.day <= daysInMonth(cell.month);
}

void SeasonCalendar::clear()
{
    // Index 60 is 30 February, (2 - 1) * 31 + 29, so it becomes kMissing, and so does index 61.
    // Index 59, 29 February, stays kEmpty.
    for (int i = 0; i < kMonths * kDays; ++i)
        m_cells[size_t(i)] = dayExists(CalendarCell::fromIndex(i)) ? kEmpty : kMissing;
    m_colors.clear();
    m_names.clear();
}

void SeasonCalendar::paint(const QList<Season> &seasonsInListOrder)
{
    clear();
    for (const Season &s : seasonsInListOrder) {
        m_colors.insert(s.id, s.color);
        m_names.insert(s.id, s.name);
    }
    for (const Season &s : seasonsInListOrder) {
        if (s.isBase())
            continue;
        // Months out of range paint nothing, as does a season ending before it begins.
        const int firstMonth = std::max(s.month1, 1);
        const int lastMonth = std::min(s.month2, kMonths);
        for (int m = firstMonth; m <= lastMonth; ++m) {
            const int from = std::max(m == s.month1 ? s.day1 : 1, 1);
            const int to = std::min(m == s.month2 ? s.day2 : daysInMonth(m), daysInMonth(m));
            for (int d = from; d <= to; ++d)
                m_cells[size_t(CalendarCell{m, d}.index())] = s.id;
        }
    }
}

qint64 SeasonCalendar::cell(const CalendarCell &c) const
{
    // A position off the grid is treated like a day that does not exist, which also guards the
    // array access.
    return c.isValid() ? m_cells[size_t(c.index())] : kMissing;
}

QString SeasonCalendar::cellText(const CalendarCell &c) const
{
    const qint64 v = cell(c);
    if (v == kMissing)
        return QStringLiteral("X");
    return v == kEmpty ? QString() : QString::number(v);
}

qint64 SeasonCalendar::seasonOf(const CalendarCell &c) const
{
    const qint64 v = cell(c);
    if (v == kMissing)
        return 0;
    return v == kEmpty ? schema::code::BaseSeasonId : v;
}

qint64 SeasonCalendar::numberIn(const CalendarCell &c) const
{
    const qint64 v = cell(c);
    // Folds both markers, kMissing and kEmpty, into 0.
    return v > 0 ? v : 0;
}

// ---------------------------------------------------------------- run

CalendarCell CalendarRun::first() const
{
    // The selection may have been dragged backwards, so the anchor can lie after the current cell.
    return m_anchor.index() <= m_current.index() ? m_anchor : m_current;
}

CalendarCell CalendarRun::last() const
{
    return m_anchor.index() <= m_current.index() ? m_current : m_anchor;
}

bool CalendarRun::contains(const CalendarCell &cell) const
{
    const int i = cell.index();
    // The validity check is needed because an index alone can mislead: day 32 of January has the
    // index of 1 February.
    return cell.isValid() && i >= first().index() && i <= last().index();
}

QList<CalendarCell> CalendarRun::cells() const
{
    QList<CalendarCell> out;
    for (int i = first().index(); i <= last().index(); ++i)
        out.append(CalendarCell::fromIndex(i));
    return out;
}

bool CalendarRun::holdsSeason(const SeasonCalendar &calendar) const
{
    for (const CalendarCell &c : cells())
        if (calendar.numberIn(c) != 0)
            return true;
    return false;
}

QStringList CalendarRun::seasonNames(const SeasonCalendar &calendar) const
{
    QStringList names;
    qint64 previous = 0;
    for (const CalendarCell &c : cells()) {
        const qint64 id = calendar.seasonOf(c);
        // A missing day leaves previous untouched, so a season running from February into March is
        // named once despite the gap.
        if (id == 0 || id == previous)
            continue;
        // Remembered even when the season has no name entry, so it still separates two stretches
        // of another season.
        previous = id;
        if (calendar.hasSeason(id))
            names.append(calendar.name(id));
    }
    return names;
}

CalendarRun::Dates CalendarRun::proposedDates() const
{
    const QList<CalendarCell> run = cells();
    // Searches from both ends for real days. A run from 30.02 to 03.03 therefore proposes 01.03 to
    // 03.03.
    auto firstExisting = std::find_if(run.cbegin(), run.cend(), &SeasonCalendar::dayExists);
    auto lastExisting = std::find_if(run.crbegin(), run.crend(), &SeasonCalendar::dayExists);
    CalendarCell from = firstExisting != run.cend() ? *firstExisting : first();
    CalendarCell to = lastExisting != run.crend() ? *lastExisting : last();
    // Matters when no real day was found: a run of 30.02 and 31.02 gives 29.02 for both dates.
    // Days that exist are unchanged.
    from.day = std::min(from.day, SeasonCalendar::daysInMonth(from.month));
    to.day = std::min(to.day, SeasonCalendar::daysInMonth(to.month));
    return {from.day, from.month, to.day, to.month};
}

// ---------------------------------------------------------------- drawing and actions

CalendarCellLook LookOf(const SeasonCalendar &calendar, const CalendarRun &run,
                        const CalendarCell &cell, const CalendarCell &focused)
{
    CalendarCellLook look;
    const qint64 v = calendar.cell(cell);
    look.missing = v == SeasonCalendar::kMissing;
    // Returns before the selection test, so a missing day is not shown as selected even inside the
    // run.
    if (look.missing)
        return look;
    look.selected = run.contains(cell);
    if (v > 0) {
        look.filled = true;
        look.color = calendar.color(v);
        // With the focus on an empty day seasonOf gives the base season, which is not painted, so
        // no cell gets the black outline.
        look.blackOutline = v == calendar.seasonOf(focused);
    }
    return look;
}

SeasonActionState SeasonActionsFor(bool calendarPage, qint64 n, bool runHoldsSeason)
{
    SeasonActionState s;
    // On the calendar page a new season may not start from a run that already touches a painted
    // one; the list page has no such limit.
    s.add = !calendarPage || !runHoldsSeason;
    // The base season can be edited but not removed, and 0, meaning no season, allows neither.
    s.remove = n > schema::code::BaseSeasonId;
    s.edit = n != 0;
    return s;
}

quint32 RandomLightColor(QRandomGenerator &random)
{
    const quint32 r = 127 + random.bounded(127);
    const quint32 g = 127 + random.bounded(127);
    const quint32 b = 127 + random.bounded(127);
    // Red goes into the lowest byte: 127, 200 and 253 give 0xFDC87F.
    return r | (g << 8) | (b << 16);
}

} // namespace hv
