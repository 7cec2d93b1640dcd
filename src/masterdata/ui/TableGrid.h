#pragma once

#include "masterdata/TableDescription.h"
#include "ui/grid/GridColumn.h"

#include <QList>
#include <functional>

namespace hv {

// The grid columns of a list, made from its table description: the shown
// columns in order, a check-box column showing "Tak" for T. dress, when
// given, adds what only the window knows (painters, formats) to each column.
QList<GridColumn> gridColumns(const TableDescription &table,
                              const std::function<void(GridColumn &)> &dress = {});

} // namespace hv
