/*
 * Turns a numeric cell value into a filled, outlined square. A value that is null or does not
 * convert to a number draws nothing, so the cell keeps its background.
 */
#include "ui/grid/ColorSwatchPainter.h"

#include <QPainter>

namespace hv {

QRect ColorSwatchPainter::swatchRect(const QRect &cell, bool centred)
{
    const int side = qMax(0, cell.height() - 4);
    const int x = centred ? cell.left() + (cell.width() - side) / 2 : cell.left() + 2;
    return QRect(x, cell.top() + 2, side, side);
}

QColor ColorSwatchPainter::fromBgr(quint32 value)
{
    // 0x0000FF gives red and 0xFF0000 blue; bits above the lowest 24 are dropped.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

void ColorSwatchPainter::paint(const CellContext &cell) const
{
    if (!cell.value.isValid() || cell.value.isNull())
        return;
    bool ok = false;
    const qlonglong v = cell.value.toLongLong(&ok);
    if (!ok)
        return;
    const QRect square = swatchRect(cell.rect, m_centred);
    if (square.isEmpty())
        return;
    QPainter *p = cell.painter;
    p->save();
    p->setClipRect(cell.rect);
    p->fillRect(square, fromBgr(quint32(v)));
    p->setPen(outline());
    p->setBrush(Qt::NoBrush);
    // drawRect with a one-pixel pen reaches one pixel further than the rectangle's size, so
    // shrinking by one keeps the outline on the swatch's edge.
    p->drawRect(square.adjusted(0, 0, -1, -1));
    p->restore();
}

} // namespace hv
