/*
 * Paints each section with the style's own section and caption drawing and adds a sort triangle to
 * the one marked section, shortening its caption to make room; setSortMark stores the mark and
 * schedules the repaint that shows it.
 */
#include "ui/grid/SortHeader.h"

#include <QPainter>
#include <QPolygon>
#include <QStyleOption>

namespace hv {

SortHeader::SortHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
}

void SortHeader::setSortMark(int logicalIndex, bool descending)
{
    if (logicalIndex == m_section && descending == m_descending)
        return;
    m_section = logicalIndex;
    m_descending = descending;
    viewport()->update();
}

QRect SortHeader::arrowRect(const QRect &section)
{
    // QRect::right() is left + width - 1, hence the + 1. A section at 0,0 sized 100 x 20 gives x =
    // 100 - 5 - 9 = 86 and y = (20 - 5) / 2 = 7.
    return QRect(section.right() + 1 - kArrowMargin - kArrowWidth,
                 section.top() + (section.height() - kArrowHeight) / 2, kArrowWidth, kArrowHeight);
}

void SortHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    const bool marked = logicalIndex == m_section;
    QStyleOptionHeaderV2 opt;
    initStyleOption(&opt);
    initStyleOptionForIndex(&opt, logicalIndex);
    opt.rect = rect;
    opt.sortIndicator = QStyleOptionHeader::None;   // the style's own mark sits elsewhere; ours is drawn below

    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    QStyleOptionHeaderV2 label = opt;
    label.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &opt, this);
    // With the arrow at x 86 the caption ends at x 83 or earlier.
    if (marked)
        label.rect.setRight(qMin(label.rect.right(), arrowRect(rect).left() - 3));
    // A narrow marked section can leave the caption no width at all.
    if (label.rect.width() > 0)
        style()->drawControl(QStyle::CE_HeaderLabel, &label, painter, this);

    if (marked) {
        const QRect a = arrowRect(rect);
        QPolygon triangle;
        if (m_descending)
            triangle << a.topLeft() << QPoint(a.right() + 1, a.top()) << QPoint(a.left() + a.width() / 2, a.bottom() + 1);
        else
            triangle << a.bottomLeft() + QPoint(0, 1) << QPoint(a.right() + 1, a.bottom() + 1)
                     << QPoint(a.left() + a.width() / 2, a.top());
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(Qt::NoPen);
        painter->setBrush(opt.palette.color(QPalette::ButtonText));
        // Keeps the arrow out of the neighbouring section when this one is narrower than the
        // arrow; restore() lifts the clip.
        painter->setClipRect(rect);
        painter->drawPolygon(triangle);
    }
    painter->restore();
}

} // namespace hv
