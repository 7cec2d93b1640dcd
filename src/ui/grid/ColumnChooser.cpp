/*
 * Builds a menu of check items that mirror the visibility of the grid's columns. An item's toggled
 * signal runs ToggleColumn, and showing all columns works by checking the items, so it takes the
 * same path. After a refused change the item is set back to what the grid really shows.
 */
#include "ui/grid/ColumnChooser.h"

#include "ui/grid/ListGrid.h"

#include <QPointer>

namespace hv {

void FillColumnMenu(ListGrid &grid, QMenu &menu)
{
    menu.clear();
    // The lambdas below run long after this function has returned, so they hold guarded pointers
    // that turn null when the grid or menu is destroyed.
    QPointer<ListGrid> target(&grid);
    for (const GridColumn &c : grid.gridColumns()) {
        if (c.fixed)
            continue;
        QAction *item = menu.addAction(c.caption.isEmpty() ? c.field : c.caption);
        item->setCheckable(true);
        item->setChecked(c.visible);
        item->setData(c.field);
        QObject::connect(item, &QAction::toggled, item, [target, item](bool checked) {
            if (target && !ToggleColumn(*target, item->data().toString(), checked)) {
                // Setting the check mark back would emit toggled again and call ToggleColumn a
                // second time.
                const QSignalBlocker block(item);
                item->setChecked(target->isFieldVisible(item->data().toString()));
            }
        });
    }
    menu.addSeparator();
    QAction *all = menu.addAction(showAllColumnsText());
    QPointer<QMenu> owner(&menu);
    QObject::connect(all, &QAction::triggered, all, [target, owner] {
        if (target && owner)
            ShowAllColumns(*target, *owner);
    });
}

bool ToggleColumn(ListGrid &grid, const QString &field, bool visible)
{
    if (!grid.findColumn(field))
        return false;
    if (!visible && grid.isFieldVisible(field) && grid.visibleFields().size() <= 1)
        return false;   // a grid without a column could not be brought back by the user
    // Read before the change, because hiding the current column makes the grid choose another one.
    const QString current = grid.currentField();
    grid.setFieldVisible(field, visible);
    if (grid.isFieldVisible(current))
        grid.setCurrentField(current);
    return grid.isFieldVisible(field) == visible;
}

void ShowAllColumns(ListGrid &grid, QMenu &menu)
{
    for (QAction *item : menu.actions()) {
        // setChecked emits toggled, and the connection made in FillColumnMenu then shows the
        // column.
        if (item->isCheckable() && !item->isChecked())
            item->setChecked(true);
    }
    // Columns without an item (the menu was filled earlier) come too.
    for (const GridColumn &c : grid.gridColumns()) {
        if (!c.fixed && !c.visible)
            ToggleColumn(grid, c.field, true);
    }
}

ColumnMenu::ColumnMenu(ListGrid *grid, QWidget *parent)
    : StickyMenu(parent)
    , m_grid(grid)
{
    // aboutToShow comes before the menu is displayed, so the items match the grid's state at that
    // moment.
    connect(this, &QMenu::aboutToShow, this, &ColumnMenu::refill);
}

void ColumnMenu::refill()
{
    if (m_grid)
        FillColumnMenu(*m_grid, *this);
}

QAction *ColumnMenu::itemFor(const QString &field) const
{
    for (QAction *item : actions()) {
        if (item->isCheckable() && item->data().toString().compare(field, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

QAction *ColumnMenu::showAllItem() const
{
    for (QAction *item : actions()) {
        // A column item is checkable, so a column with the same caption is not mistaken for this
        // one.
        if (!item->isCheckable() && !item->isSeparator() && item->text() == showAllColumnsText())
            return item;
    }
    return nullptr;
}

} // namespace hv
