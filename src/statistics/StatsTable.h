#pragma once

#include "statistics/Occupancy.h"

#include <QList>
#include <QStringList>

namespace hv::statistics {

// The figures as text, one list of cells per row, for the window's table, the
// printout and the CSV file alike.
enum class TextStyle {
    Screen,     // amounts "1 234,50" (grouped), percentages "11,8"
    Plain,      // for spreadsheets: no grouping, decimal comma, two decimals ("1234,50", "11,83")
};

enum Column {
    ColName, ColRooms, ColAvailable, ColSold, ColOccupancy, ColGuestNights, ColArrivals, ColAverageStay,
    ColNet, ColGross, ColAdrNet, ColAdrGross, ColRevparNet, ColRevparGross, ColumnCount
};

// Column titles; the first names the breakdown ("Standard" or "Pokój").
QStringList headers(Breakdown breakdown);
// Field names of the print dataset, in the columns' order.
QStringList fieldNames();
// One row's cells.
QStringList cells(const Row &row, TextStyle style);
QStringList totalCells(const Figures &total, TextStyle style);   // "Razem"
// The whole table for a spreadsheet: the period, the headers, the rows, the
// total and the booking-level amounts (payments, still owed).
QList<QStringList> csvTable(const Statistics &stats);

} // namespace hv::statistics
