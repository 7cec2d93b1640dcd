#pragma once

#include <QString>

namespace hv {

class ListGrid;

// Type-to-find in the grid's current column. A key code from 32 to 512 is
// added to a candidate text, backspace (8) takes the last character off.
// A non-empty candidate moves to the first row whose cell text begins with
// it (letter case ignored) and becomes searchText in the letters of that
// cell; when no row matches, searchText stays as it was (the key is
// ignored). An empty candidate clears searchText. Returns whether
// searchText or the current row changed.
bool GridIncrementalSearch(ListGrid &grid, QString &searchText, int key);

} // namespace hv
