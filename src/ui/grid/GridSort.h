#pragma once

#include <QString>

namespace hv {

class ListGrid;

// The order after a click on the column of field, given the current order:
// "FIELD desc" when the current order is that field ascending, otherwise the
// field alone. So clicks on one column go ascending, descending, ascending.
QString NextSortOrder(const QString &field, const QString &currentOrder);

// The order text when it is one sortable column of the grid, optionally
// followed by "desc" (written back as the column's own name and " desc");
// anything else gives defaultOrder. List windows pass the "OrderBy" read
// from their settings through this before it reaches a statement.
QString CheckedGridOrder(const ListGrid &grid, const QString &order, const QString &defaultOrder);

// A click on the header of field: computes NextSortOrder, puts it as the
// "order by " line(s) of the grid's dataset statement, reopens an open
// dataset on the record that was current and marks the column in the
// header. A column the list cannot be ordered by, or a statement without an
// "order by " line, changes nothing and gives currentOrder back. When the reopen fails, the previous statement is put
// back (and reopened) and the hv::fb::Error is thrown on for the caller to
// report.
QString SortGridBy(ListGrid &grid, const QString &field, const QString &currentOrder);

} // namespace hv
