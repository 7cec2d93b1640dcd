/*
 * Splits a cell into a note area at the right and the remaining text area, or gives the text the
 * whole cell when the note is empty.
 */
#include "ui/grid/RightNotePainter.h"

#include <QFontMetrics>
#include <QPainter>

namespace hv {

RightNotePainter::RightNotePainter(NoteFunction note, QColor noteBackground)
    : m_note(std::move(note))
    , m_background(noteBackground)
{
}

QRect RightNotePainter::noteRect(const QRect &cell, int textWidth)
{
    // The note is capped at the cell's width. In a cell covering x 0 to 99, a w of 30 gives a left
    // edge of 99 + 1 - 30 = 70, and paint() ends the text at 69.
    const int w = qMin(cell.width(), textWidth + 2 * kTextMargin);
    return QRect(cell.right() + 1 - w, cell.top() + 1, w, qMax(0, cell.height() - 2));
}

void RightNotePainter::paint(const CellContext &cell) const
{
    const QString note = m_note ? m_note(cell.index) : QString();
    if (note.isEmpty()) {
        drawText(cell, cell.text, cell.rect, cell.alignment, cell.foreground);
        return;
    }
    const QRect noteArea = noteRect(cell.rect, QFontMetrics(cell.painter->font()).horizontalAdvance(note));
    QRect textArea = cell.rect;
    textArea.setRight(noteArea.left() - 1);
    drawText(cell, cell.text, textArea, cell.alignment, cell.foreground);

    if (m_background.isValid())
        cell.painter->fillRect(noteArea, m_background);
    // The copy drops the search text so that the note is not highlighted as a match.
    CellContext plain = cell;
    plain.searchText.clear();
    drawText(plain, note, noteArea, Qt::AlignRight | Qt::AlignVCenter,
             cell.currentCell && !m_background.isValid() ? QColor(215, 215, 215) : noteGrey());
}

} // namespace hv
