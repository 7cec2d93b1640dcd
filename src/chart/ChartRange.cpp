/*
 * Keeps the first and last day shown in step with a range kind and a chart date, and turns the
 * chart's selection into a reservation request. A kind derives both dates through recompute(),
 * while jumps and dates picked by hand change them directly and may turn the range individual.
 * Jumps leave the chart date where it was, so keepChartDateInRange() is the step that brings it
 * back inside afterwards. Settings hold the kind and the two day margins but no dates; loading
 * derives the dates again.
 */
#include "chart/ChartRange.h"

#include "data/base/IniFile.h"

#include <algorithm>
#include <stdexcept>

namespace hv {

namespace {
const QString kKeyKind = QStringLiteral("TypZakresu");
const QString kKeyBefore = QStringLiteral("DniPrzed");
const QString kKeyAfter = QStringLiteral("DniPo");

int validKind(int kind)
{
    return kind >= ChartRange::Individual && kind <= ChartRange::ThreeMonths ? kind : ChartRange::Individual;
}

QDate monthStart(const QDate &date)
{
    return QDate(date.year(), date.month(), 1);
}
} // namespace

bool ChartSelection::allowsNewBooking() const
{
    return bookingId == 0 && !roomIds.isEmpty() && firstDay.isValid() && lastDay.isValid()
           && firstDay < lastDay;
}

ChartRange::ChartRange()
    : m_chartDate(QDate::currentDate())
{
    recompute();
}

void ChartRange::setKind(int kind)
{
    m_kind = validKind(kind);
    recompute();
}

void ChartRange::setDaysAround(int before, int after)
{
    m_daysBefore = std::clamp(before, 0, kMaxDaysAround);
    m_daysAfter = std::clamp(after, 0, kMaxDaysAround);
}

int ChartRange::dayCount() const
{
    // Both ends count: 1 to 31 March are 30 days apart, plus 1 gives 31 columns. An invalid end
    // gives 0.
    return m_start.isValid() && m_end.isValid() ? int(m_start.daysTo(m_end)) + 1 : 0;
}

void ChartRange::recompute()
{
    switch (m_kind) {
    case OneMonth:
        m_start = monthStart(m_chartDate);
        m_end = monthEnd(m_chartDate);
        break;
    case TwoMonths:
        m_start = monthStart(m_chartDate);
        // Counted from the 1st, not from the chart date: for 31 January 2025 the range is 1
        // January to 28 February.
        m_end = monthEnd(m_start.addMonths(1));
        break;
    case ThreeMonths:
        m_start = monthStart(m_chartDate);
        m_end = monthEnd(m_start.addMonths(2));
        break;
    default:
        m_start = m_chartDate.addDays(-m_daysBefore);
        m_end = m_chartDate.addDays(m_daysAfter);
        break;
    }
}

bool ChartRange::setChartDate(const QDate &date)
{
    if (!date.isValid())
        return false;
    m_chartDate = date;
    // The new date is tested against the range as it stands, so a window that was moved or set by
    // hand survives a date change within it.
    if (date >= m_start && date <= m_end)
        return false;
    recompute();
    return true;
}

void ChartRange::setState(int kind, const QDate &chartDate, const QDate &start, const QDate &end)
{
    m_kind = validKind(kind);
    m_chartDate = chartDate;
    m_start = start;
    m_end = end;
}

bool ChartRange::keepChartDateInRange()
{
    if (m_chartDate >= m_start && m_chartDate <= m_end)
        return false;
    m_chartDate = m_start;
    return true;
}

void ChartRange::move(int step)
{
    if (step == 0 || step < -3 || step > 3)
        throw std::invalid_argument("ChartRange::move: step must be -3..-1 or 1..3");

    if (step == 1 || step == -1) {
        m_start = m_start.addDays(step);
        m_end = m_end.addDays(step);
        m_kind = Individual;
        return;
    }

    const bool large = step == 3 || step == -3;
    switch (m_kind) {
    case OneMonth:
        if (large) {
            // Integer division cuts 3 / 2 to 1 and -3 / 2 to -1, so a large jump is one month.
            m_start = m_start.addMonths(step / 2);
            m_end = monthEnd(m_start);
        } else {
            // Half a month has no whole-month meaning: the range turns individual.
            m_kind = Individual;
            // 1 to 31 March are 30 days apart, so a step of 2 gives 16 March to 15 April.
            moveIndividual(step);
        }
        break;
    case TwoMonths:
    case ThreeMonths: {
        int months = step / 2;
        // A large jump covers the whole range: 3 * 2 / 3 = 2 months for TwoMonths, 3 for
        // ThreeMonths. A small one is a single month.
        if (large)
            months = m_kind == TwoMonths ? step * 2 / 3 : step;
        m_start = m_start.addMonths(months);
        // addMonths() keeps the day number, so 28 February moves to 28 March; monthEnd() then
        // takes it to the 31st.
        m_end = monthEnd(m_end.addMonths(months));
        break;
    }
    default:
        moveIndividual(step);
        break;
    }
}

void ChartRange::moveIndividual(int step)
{
    // This is the distance, one less than the column count. For 10 to 20 March it is 10, so step 3
    // gives 20 to 30 March and the old last day stays in view as the new first one.
    qint64 n = m_start.daysTo(m_end);
    if (step == 2 || step == -2)
        n = n / step;            // half the range, towards zero, signed by the step
    else if (step == -3)
        n = -n;
    m_start = m_start.addDays(n);
    m_end = m_end.addDays(n);
}

void ChartRange::setStartByHand(const QDate &start)
{
    if (!start.isValid())
        return;
    m_start = start;
    applyHandRule();
}

void ChartRange::setEndByHand(const QDate &end)
{
    if (!end.isValid())
        return;
    m_end = end;
    applyHandRule();
}

void ChartRange::applyHandRule()
{
    m_kind = Individual;
    // Only the end gives way: with a start of 10 March, an end of 12 March, or one before the
    // start, becomes 16 March.
    if (m_end < m_start.addDays(kMinHandSpan))
        m_end = m_start.addDays(kMinHandSpan);
    if (m_end > m_start.addDays(kMaxHandSpan))
        m_end = m_start.addDays(kMaxHandSpan);
}

NewReservationRequest ChartRange::newReservationRequest() const
{
    NewReservationRequest request;
    request.roomIds = m_selection.roomIds;
    request.arrival = m_selection.firstDay;
    request.departure = m_selection.lastDay;
    if (request.arrival.isValid() && (!request.departure.isValid() || request.departure <= request.arrival))
        request.departure = request.arrival.addDays(1);
    return request;
}

void ChartRange::loadSettings(const IniFile &ini)
{
    const QString section = settingsSection();
    m_kind = validKind(ini.readInt(section, kKeyKind, Individual));
    // The margins must be in place before recompute(), which reads them for an individual range.
    setDaysAround(ini.readInt(section, kKeyBefore, kDefaultDaysBefore),
                  ini.readInt(section, kKeyAfter, kDefaultDaysAfter));
    recompute();
}

void ChartRange::saveSettings(IniFile &ini) const
{
    const QString section = settingsSection();
    ini.writeInt(section, kKeyKind, m_kind);
    ini.writeInt(section, kKeyBefore, m_daysBefore);
    ini.writeInt(section, kKeyAfter, m_daysAfter);
}

QDate ChartRange::monthEnd(const QDate &date)
{
    return QDate(date.year(), date.month(), date.daysInMonth());
}

} // namespace hv
