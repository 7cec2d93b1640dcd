/*
 * Tries each key on a copy of the search text and keeps the result only if the grid finds a
 * matching row and can move to it.
 */
#include "ui/grid/IncrementalSearch.h"

#include "ui/grid/ListGrid.h"

namespace hv {

bool GridIncrementalSearch(ListGrid &grid, QString &searchText, int key)
{
    QString candidate = searchText;
    if (key == 8)
        candidate.chop(1);
    else if (key >= 32 && key <= 512)
        candidate.append(QChar(key));
    else
        return false;

    if (candidate.isEmpty()) {
        const bool changed = !searchText.isEmpty();
        searchText.clear();
        grid.viewport()->update();
        return changed;
    }
    const int row = grid.findRow(candidate, 0, false);
    if (row < 0 || !grid.goToRow(row))
        return false;
    // Typing "ko" onto "Kowalski" stores "Ko".
    searchText = grid.cellText(row, grid.currentField()).left(candidate.size());
    grid.viewport()->update();
    return true;
}

} // namespace hv
