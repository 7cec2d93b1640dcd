#pragma once

#include "ui/grid/StickyMenu.h"

#include <QString>

namespace hv {

class ListGrid;

// Caption of the item that shows every column.
inline QString showAllColumnsText() { return QStringLiteral("Wszystkie"); }

// Fills menu (emptied first) with one check item per column that is not
// fixed, captioned with its header or else its field name, checked when the
// column is shown; toggling an item shows or hides its column. A separator
// and "Wszystkie" (ShowAllColumns) follow. The items carry their field name
// as data.
void FillColumnMenu(ListGrid &grid, QMenu &menu);
// Shows or hides a column and keeps the grid's current column when it is
// still shown. The last shown column cannot be hidden (returns false).
bool ToggleColumn(ListGrid &grid, const QString &field, bool visible);
// Checks every unchecked item of the menu, which shows its column.
void ShowAllColumns(ListGrid &grid, QMenu &menu);

// The column chooser of a list window ("Kolumny"): a sticky menu that fills
// itself from its grid each time it opens.
class ColumnMenu : public StickyMenu
{
    Q_OBJECT

public:
    explicit ColumnMenu(ListGrid *grid, QWidget *parent = nullptr);

    ListGrid *grid() const { return m_grid; }
    void refill();
    QAction *itemFor(const QString &field) const;   // nullptr when none
    QAction *showAllItem() const;

private:
    ListGrid *m_grid;
};

} // namespace hv
