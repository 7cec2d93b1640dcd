/*
 * Asks a callback for the cell's icon and paints it centred; without a callback or icon the cell
 * stays as it is.
 */
#include "ui/grid/IconPainter.h"

#include <QPainter>

namespace hv {

IconPainter::IconPainter(IconFunction icon, QSize size)
    : m_icon(std::move(icon))
    , m_size(size)
{
}

QRect IconPainter::iconRect(const QRect &cell) const
{
    // The size only shrinks: 16 x 16 in a 40 x 12 cell becomes 16 x 12, 12 pixels from the left.
    const QSize s = m_size.boundedTo(cell.size());
    return QRect(cell.left() + (cell.width() - s.width()) / 2, cell.top() + (cell.height() - s.height()) / 2,
                 s.width(), s.height());
}

void IconPainter::paint(const CellContext &cell) const
{
    if (!m_icon)
        return;
    const QIcon icon = m_icon(cell.index, cell.value);
    if (icon.isNull())
        return;
    icon.paint(cell.painter, iconRect(cell.rect), Qt::AlignCenter);
}

} // namespace hv
