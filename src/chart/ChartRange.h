#pragma once

#include "reservations/NewReservationRequest.h"

#include <QDate>
#include <QList>

namespace hv {

class IniFile;

// What the chart has selected: the booking (and its client), the rooms and
// the first and last selected day. Filled by the chart view; read by the main
// window's commands.
struct ChartSelection
{
    qint64 bookingId = 0;          // UNIA.ID, 0 = none
    qint64 reservationId = 0;      // REZERWACJE.ID, 0 = none
    qint64 clientId = 0;           // the selected booking's client, 0 = none
    QList<qint64> roomIds;         // POKOJE.ID in selection order, active rooms only
    QDate firstDay;                // first selected day column (invalid = none)
    QDate lastDay;                 // last selected day column

    bool hasBooking() const { return bookingId != 0; }
    // A new booking needs no booking selected, at least one room and a day
    // selection spanning two or more day columns.
    bool allowsNewBooking() const;
};

// The chart's date window: its kind (individual or one to three whole
// months), the chart date the user is on and the first and last day shown,
// both inclusive. No widgets: the main window's pickers and the chart view
// only show it.
class ChartRange
{
public:
    enum Kind { Individual = 0, OneMonth = 1, TwoMonths = 2, ThreeMonths = 3 };

    static constexpr int kDefaultDaysBefore = 10;
    static constexpr int kDefaultDaysAfter = 30;
    // An individual range typed by hand stays within these many days after its start.
    static constexpr int kMinHandSpan = 6;
    static constexpr int kMaxHandSpan = 100;
    // Bounds of DniPrzed/DniPo, as the options window allows them.
    static constexpr int kMaxDaysAround = 100;

    static QString settingsSection() { return QStringLiteral("Grafik"); }

    // Chart date today, kind individual, the range computed from them.
    ChartRange();

    int kind() const { return m_kind; }
    // Sets the kind (values outside 0..3 count as individual) and recomputes
    // the range around the chart date.
    void setKind(int kind);

    int daysBefore() const { return m_daysBefore; }
    int daysAfter() const { return m_daysAfter; }
    // Both clamped to 0..kMaxDaysAround; the range is not recomputed here.
    void setDaysAround(int before, int after);

    const QDate &chartDate() const { return m_chartDate; }
    const QDate &start() const { return m_start; }
    const QDate &end() const { return m_end; }
    int dayCount() const;           // columns of the range: end - start + 1

    // Start and end from the chart date and the kind.
    void recompute();
    // Moves the chart date. Inside the range only the date changes (false);
    // outside it the range is recomputed around it (true).
    bool setChartDate(const QDate &date);
    // The chart date and the range as they are, without any rule (tests,
    // restoring a state).
    void setState(int kind, const QDate &chartDate, const QDate &start, const QDate &end);
    // A chart date outside the range becomes the range start, as a reload
    // does after a jump. True when it changed.
    bool keepChartDateInRange();

    // One of the six jumps: step -1/+1 one day, -2/+2 small, -3/+3 large.
    // Any other step throws std::invalid_argument.
    void move(int step);

    // A range picker changed by hand: the kind becomes individual and the
    // end is kept within start + kMinHandSpan .. start + kMaxHandSpan.
    void setStartByHand(const QDate &start);
    void setEndByHand(const QDate &end);

    ChartSelection &selection() { return m_selection; }
    const ChartSelection &selection() const { return m_selection; }
    void clearSelection() { m_selection = ChartSelection(); }
    // Selected rooms and the arrival and departure days; departure is the
    // day after the arrival when a single day column is selected.
    NewReservationRequest newReservationRequest() const;

    // "TypZakresu", "DniPrzed", "DniPo" of section "Grafik".
    void loadSettings(const IniFile &ini);
    void saveSettings(IniFile &ini) const;

    // Last day of date's month.
    static QDate monthEnd(const QDate &date);

private:
    void moveIndividual(int step);
    void applyHandRule();

    int m_kind = Individual;
    int m_daysBefore = kDefaultDaysBefore;
    int m_daysAfter = kDefaultDaysAfter;
    QDate m_chartDate;
    QDate m_start;
    QDate m_end;
    ChartSelection m_selection;
};

} // namespace hv
