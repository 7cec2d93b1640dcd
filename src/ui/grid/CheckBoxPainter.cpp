/*
 * Draws a check box in the widget's own style and tells whether a point lies in it. Painting and
 * hit testing both take their square from boxRect with the same alignment and style size, so the
 * clickable square is the one on screen.
 */
#include "ui/grid/CheckBoxPainter.h"

#include "ui/grid/ListGrid.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

namespace hv {

CheckBoxPainter::CheckBoxPainter(Qt::Alignment alignment, EnabledFunction enabled)
    : m_alignment(alignment & Qt::AlignHorizontal_Mask)
    , m_enabled(std::move(enabled))
{
}

int CheckBoxPainter::boxSide(const QWidget *widget)
{
    const QStyle *style = widget ? widget->style() : QApplication::style();
    return style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
}

QRect CheckBoxPainter::boxRect(const QRect &cell, int side, Qt::Alignment alignment)
{
    // A 13 pixel box in a cell 20 pixels high gets a margin of 3. A box higher than the cell gets
    // 0 rather than a negative margin, and paint clips what sticks out.
    const int margin = qMax(0, (cell.height() - side) / 2);
    int x = cell.left() + (cell.width() - side) / 2;
    if (alignment & Qt::AlignLeft)
        x = cell.left() + margin;
    else if (alignment & Qt::AlignRight)
        x = cell.right() + 1 - margin - side;
    return QRect(x, cell.top() + margin, side, side);
}

QRect CheckBoxPainter::boxRect(const QRect &cell, const QWidget *widget) const
{
    return boxRect(cell, boxSide(widget), m_alignment);
}

bool CheckBoxPainter::hitsBox(const QRect &cell, const QPoint &pos, const QWidget *widget) const
{
    return boxRect(cell, widget).contains(pos);
}

bool CheckBoxPainter::isChecked(const QVariant &value)
{
    // Spaces around the letter are ignored, but its case counts: "T " is checked, "t" is not. A
    // null value reads as an empty string and so is unchecked.
    return value.toString().trimmed() == u"T";
}

void CheckBoxPainter::paint(const CellContext &cell) const
{
    const QWidget *widget = cell.grid;
    QStyleOptionButton opt;
    opt.rect = boxRect(cell.rect, widget);
    opt.state = isChecked(cell.value) ? QStyle::State_On : QStyle::State_Off;
    // Without State_Enabled the style draws the box as disabled, matching the ListGrid rule that
    // such a box does not react to a click.
    if (isEnabled(cell.index))
        opt.state |= QStyle::State_Enabled;
    if (widget)
        opt.palette = widget->palette();
    const QStyle *style = widget ? widget->style() : QApplication::style();
    cell.painter->save();
    cell.painter->setClipRect(cell.rect);
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &opt, cell.painter, widget);
    cell.painter->restore();
}

} // namespace hv
