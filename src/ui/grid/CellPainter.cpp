/*
 * Measures one line of text, places it by its horizontal alignment and draws it over an optional
 * highlight for the part that matches the search text. The returned rectangle has the full
 * measured width of the text, even where the clip cuts it off.
 */
#include "ui/grid/CellPainter.h"

#include <QFontMetrics>
#include <QPainter>

namespace hv {

QRect CellPainter::drawText(const CellContext &cell, const QString &text, const QRect &area,
                            Qt::Alignment alignment, const QColor &color)
{
    QPainter *p = cell.painter;
    const QRect inner = area.adjusted(kTextMargin, 0, -kTextMargin, 0);
    // The empty result still sits at the margin, so a caller that places more text after it starts
    // where this text would have begun.
    if (inner.width() <= 0 || text.isEmpty())
        return QRect(inner.topLeft(), QSize(0, inner.height()));
    const QFontMetrics fm(p->font());
    const int width = fm.horizontalAdvance(text);
    int x = inner.left();
    // QRect::right() is the last pixel inside, hence the + 1: with right() 96 and a 40 pixel text,
    // x is 57 and the text ends on pixel 96.
    if (alignment & Qt::AlignRight)
        x = inner.right() + 1 - width;
    else if (alignment & Qt::AlignHCenter)
        x = inner.left() + (inner.width() - width) / 2;
    const QRect textRect(x, inner.top(), width, inner.height());

    p->save();
    p->setClipRect(area.intersected(cell.rect));
    const QString &search = cell.searchText;
    if (!search.isEmpty() && text.startsWith(search, Qt::CaseInsensitive)) {
        const int marked = fm.horizontalAdvance(text.left(search.size()));
        const int h = qMin(inner.height() - 2, fm.height() + 2);
        const QRect mark(x, inner.top() + (inner.height() - h) / 2, marked, h);
        p->fillRect(mark, searchHighlight());
    }
    p->setPen(color);
    const Qt::Alignment vertical = (alignment & Qt::AlignVertical_Mask) ? (alignment & Qt::AlignVertical_Mask)
                                                                        : Qt::Alignment(Qt::AlignVCenter);
    p->drawText(textRect, int(Qt::AlignLeft | vertical) | Qt::TextSingleLine, text);
    p->restore();
    return textRect;
}

} // namespace hv
