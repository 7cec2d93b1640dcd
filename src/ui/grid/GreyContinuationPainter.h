#pragma once

#include "ui/grid/CellPainter.h"

#include <QStringList>

namespace hv {

// A multi-line text on one line: the first line as usual, every further
// (non-empty) line after it as ", " + line in grey, so an address reads
// "ul. Polna 3, 00-001 Warszawa".
class GreyContinuationPainter : public CellPainter
{
public:
    void paint(const CellContext &cell) const override;

    // The text's lines; CR LF, CR and LF all break.
    static QStringList lines(const QString &text);
    // The grey part drawn after the first line (", line2, line3").
    static QString continuation(const QString &text);
};

} // namespace hv
