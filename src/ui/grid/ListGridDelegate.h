#pragma once

#include <QStyledItemDelegate>

namespace hv {

class ListGrid;

// Paints the cells of a ListGrid: the background for the cell's state
// (current cell, rest of the current row, others), then the column's painter
// or its text, with the typed search text highlighted in the current cell.
class ListGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ListGridDelegate(ListGrid *grid);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    ListGrid *m_grid;
};

} // namespace hv
