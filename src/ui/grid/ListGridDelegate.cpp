/*
 * Gathers what one cell needs into a CellContext, picks its colours, fills the background and
 * passes the context to the column's painter, or to CellPainter::drawText when the column has
 * none. The fill comes first, so a column painter draws on top of it.
 */
#include "ui/grid/ListGridDelegate.h"

#include "ui/grid/ListGrid.h"

#include <QPainter>

namespace hv {

ListGridDelegate::ListGridDelegate(ListGrid *grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid)
{
}

void ListGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const GridColumn *column = m_grid->columnAt(index);
    const QModelIndex current = m_grid->currentIndex();

    CellContext cell;
    cell.painter = painter;
    cell.rect = option.rect;
    cell.index = index;
    cell.grid = m_grid;
    cell.value = index.data(Qt::DisplayRole);
    cell.text = m_grid->cellText(index);
    cell.currentCell = current.isValid() && index == current;
    cell.currentRow = current.isValid() && index.row() == current.row();
    if (column)
        cell.alignment = column->alignment;

    const QPalette &pal = option.palette;
    const QPalette::ColorGroup group = m_grid->hasFocus() ? QPalette::Active : QPalette::Inactive;
    // The current cell also lies in the current row, so it has to be tested before the row.
    if (cell.currentCell) {
        cell.background = pal.color(group, QPalette::Highlight);
        cell.foreground = pal.color(group, QPalette::HighlightedText);
        cell.searchText = m_grid->searchText();
    } else if (cell.currentRow) {
        cell.background = m_grid->activeRowColor();
        cell.foreground = pal.color(QPalette::Text);
    } else {
        cell.background = m_grid->cellBackground(index);
        cell.foreground = pal.color(QPalette::Text);
    }

    // The view's painter goes on to other cells, so restore() must undo this font and whatever a
    // column painter changes.
    painter->save();
    painter->setFont(option.font);
    painter->fillRect(option.rect, cell.background);
    if (column && column->painter)
        column->painter->paint(cell);
    else
        CellPainter::drawText(cell, cell.text, cell.rect, cell.alignment, cell.foreground);
    painter->restore();
}

} // namespace hv
