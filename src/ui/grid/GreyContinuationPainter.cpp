/*
 * Splits the cell text at its line breaks and draws it in two passes of drawText: the first line
 * in the cell's colour, then the joined rest in grey, starting where the first pass ended.
 */
#include "ui/grid/GreyContinuationPainter.h"

#include <QRegularExpression>

namespace hv {

QStringList GreyContinuationPainter::lines(const QString &text)
{
    // CR LF comes first in the pattern so that the pair counts as one break; otherwise it would
    // yield an extra empty line.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    return text.split(breaks);
}

QString GreyContinuationPainter::continuation(const QString &text)
{
    const QStringList all = lines(text);
    QString rest;
    for (int i = 1; i < all.size(); ++i) {
        // Empty lines (a trailing line break) would only leave stray commas.
        if (all.at(i).trimmed().isEmpty())
            continue;
        rest += QStringLiteral(", ") + all.at(i);
    }
    return rest;
}

void GreyContinuationPainter::paint(const CellContext &cell) const
{
    const QString first = lines(cell.text).value(0);
    const QRect taken = drawText(cell, first, cell.rect, Qt::AlignLeft | Qt::AlignVCenter, cell.foreground);
    const QString rest = continuation(cell.text);
    if (rest.isEmpty())
        return;
    CellContext grey = cell;
    grey.searchText.clear();   // the highlight belongs to the start of the text only
    QRect area = cell.rect;
    // drawText adds the margin again, so it is taken off here. If the first line ends on pixel 42,
    // the area starts at 40 and the grey text at 43.
    area.setLeft(taken.right() + 1 - kTextMargin);
    const QColor colour = cell.currentCell ? QColor(215, 215, 215) : noteGrey();
    drawText(grey, rest, area, Qt::AlignLeft | Qt::AlignVCenter, colour);
}

} // namespace hv
