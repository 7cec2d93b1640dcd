#pragma once

#include "ui/grid/CellPainter.h"

#include <functional>

namespace hv {

// The cell's text, and a short note (e.g. "[12]") right-aligned in grey on
// its own background at the right end of the cell.
class RightNotePainter : public CellPainter
{
public:
    using NoteFunction = std::function<QString(const QModelIndex &index)>;

    // An invalid noteBackground leaves the cell's own background under the note.
    explicit RightNotePainter(NoteFunction note, QColor noteBackground = QColor());
    void paint(const CellContext &cell) const override;

    // Where the note goes in a cell for a given note width in pixels.
    static QRect noteRect(const QRect &cell, int textWidth);

private:
    NoteFunction m_note;
    QColor m_background;
};

} // namespace hv
