#pragma once

namespace hv {

class IniFile;
class ListGrid;

// Column layout of a list grid in the settings file, section
// grid.layoutSection() (window name + "_" + grid name): one key per column,
// named by its field and holding its width in pixels (0 = hidden); the key
// order records the column order.

// Puts the columns in the order of the section's keys (keys naming no
// column of the grid are passed over), then the ID column first, then
// LoadGridWidths with hiding on.
void LoadGridColumns(ListGrid &grid, const IniFile &ini);
// Reads each column's width (default: its current one) and applies a
// non-zero width unless the column is fixed. With hide, a column whose width
// is 0 and every fixed column is hidden, the others shown.
void LoadGridWidths(ListGrid &grid, const IniFile &ini, bool hide);
// Rewrites the section: every column not fixed, in grid order, with its
// width or 0 when hidden.
void SaveGridColumns(const ListGrid &grid, IniFile &ini);

} // namespace hv
