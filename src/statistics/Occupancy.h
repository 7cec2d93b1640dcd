#pragma once

#include "data/Money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace hv {

namespace fb { class Transaction; }

// Occupancy and revenue figures of a period, counted by the database in a few
// aggregate statements (never a loop over stays here).
//
// Definitions, as the receptionist's guide states them:
// - available room-nights: the rooms active now × the days of the period (the
//   database keeps no history of a room's activity);
// - sold room-nights: the nights of every stay inside the period, whatever its
//   payment status; a stay crossing an edge counts only its nights inside;
// - a stay's net and gross amounts are spread evenly over its nights: each
//   night takes the amount ÷ nights cut at four decimals, the last night the
//   remainder, so the parts of a stay split between periods add up exactly;
// - arrivals and the average length of stay: stays arriving in the period
//   and their whole length.
namespace statistics {

enum class Breakdown { Standard, Room };

struct Figures
{
    qint64 rooms = 0;            // active rooms
    qint64 available = 0;        // room-nights
    qint64 sold = 0;             // room-nights
    qint64 guestNights = 0;      // persons × nights inside the period
    qint64 arrivals = 0;         // stays arriving in the period
    qint64 arrivalNights = 0;    // their whole length
    Money net, gross;            // room revenue of the period

    // Sold ÷ available in per cent, cut at four decimals; 0 without rooms.
    Money occupancy() const;
    // Whole length of the arriving stays ÷ arrivals; 0 without arrivals.
    Money averageStay() const;
    // Revenue ÷ sold room-nights (ADR) and ÷ available room-nights (RevPAR); 0 when nothing to divide by.
    Money adr(Money revenue) const;
    Money revpar(Money revenue) const;

    Figures &operator+=(const Figures &o);
};

// One row of the breakdown: a standard or a room.
struct Row
{
    qint64 id = 0;
    QString name;            // standard's name or room's number
    qint64 standardId = 0;   // rooms: their standard; standards: their own ID
    QString standard;        // the standard's name
    bool active = true;      // rooms only: AKTYWNY now
    Figures figures;
};

struct DayOccupancy
{
    QDate day;
    qint64 occupied = 0;     // rooms with a guest that night
    Money net, gross;        // the room revenue of that night
};

struct MonthRevenue
{
    int month = 0;           // 1..12
    Money net, gross;
};

struct Statistics
{
    QDate from, to;          // both included
    Breakdown breakdown = Breakdown::Standard;
    QList<Row> rows;         // by the chosen breakdown, in the lists' order
    QList<Row> standards;    // by standard, whatever the breakdown (the chart)
    Figures total;
    Money paymentsReceived;  // payments dated in the period
    Money owed;              // still owed on bookings whose stays all ended in the period
    qint64 owingBookings = 0;
    QList<DayOccupancy> days;     // every day of the period (at most kMaxChartDays)
    int year = 0;                 // the year of the monthly revenue: the period's first day's
    QList<MonthRevenue> months;   // 12 rows

    qint64 dayCount() const { return from.daysTo(to) + 1; }
};

// The longest period counted day by day for the chart.
inline constexpr int kMaxChartDays = 1830;

// The figures of from..to (both included; from <= to). Throws fb::Error.
Statistics compute(fb::Transaction &transaction, const QDate &from, const QDate &to, Breakdown breakdown);

// The parts of it, for the window's tests and the benchmark.
// Rooms with their standard and the period's figures per room (every room
// active now or with a stay in the period).
QList<Row> roomFigures(fb::Transaction &transaction, const QDate &from, const QDate &to);
// Rolls room rows up to their standards (in the rooms' order).
QList<Row> byStandard(const QList<Row> &rooms);
// Every night of from..to with its rooms taken and revenue, from the stays'
// arrivals and departures summed by day in one statement.
QList<DayOccupancy> dailyOccupancy(fb::Transaction &transaction, const QDate &from, const QDate &to);
// The nights of a year summed by month.
QList<MonthRevenue> monthlyRevenue(const QList<DayOccupancy> &days, int year);
QList<MonthRevenue> monthlyRevenue(fb::Transaction &transaction, int year);
Money paymentsIn(fb::Transaction &transaction, const QDate &from, const QDate &to);
// The amount and the number of bookings.
std::pair<Money, qint64> owedFor(fb::Transaction &transaction, const QDate &from, const QDate &to);
// The statement reading the stays of :Od..:Do that the figures above are
// summed from (the benchmark fetches its rows as they are).
QString staysStatement();

} // namespace statistics
} // namespace hv
