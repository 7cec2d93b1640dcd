#pragma once

#include <QColor>
#include <QFont>
#include <QModelIndex>
#include <QRect>
#include <QString>
#include <QVariant>

class QPainter;

namespace hv {

class ListGrid;

// What a painter gets for one cell. The background is already filled.
struct CellContext
{
    QPainter *painter = nullptr;
    QRect rect;                     // the whole cell
    QModelIndex index;
    const ListGrid *grid = nullptr;
    QVariant value;                 // raw dataset value
    QString text;                   // the column's display text
    QColor foreground;              // text colour for this cell's state
    QColor background;              // the colour the cell was filled with
    bool currentCell = false;
    bool currentRow = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString searchText;             // the typed search text; set on the current cell only
};

// Draws the contents of the cells of one column (check box, swatch, ...).
class CellPainter
{
public:
    virtual ~CellPainter() = default;
    virtual void paint(const CellContext &cell) const = 0;

    // Text starts this far inside the cell; the search highlight starts there too.
    static constexpr int kTextMargin = 3;
    static QColor searchHighlight() { return QColor(255, 128, 0); }
    static QColor noteGrey() { return QColor(128, 128, 128); }

    // One line of text in area (aligned, clipped); when it begins with the
    // search text, that part is drawn on the orange highlight. Returns the
    // rectangle the text took.
    static QRect drawText(const CellContext &cell, const QString &text, const QRect &area,
                          Qt::Alignment alignment, const QColor &color);
};

} // namespace hv
