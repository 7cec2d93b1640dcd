#pragma once

#include "ui/grid/CellPainter.h"

namespace hv {

// A colour value (0x00BBGGRR, red in the lowest byte) as a square swatch with
// a grey outline, as high as the cell less 4 pixels, 2 pixels from the left
// edge or centred. A null value draws no swatch.
class ColorSwatchPainter : public CellPainter
{
public:
    explicit ColorSwatchPainter(bool centred = false) : m_centred(centred) {}
    void paint(const CellContext &cell) const override;

    static QRect swatchRect(const QRect &cell, bool centred);
    static QColor fromBgr(quint32 value);
    static QColor outline() { return QColor(128, 128, 128); }

private:
    bool m_centred;
};

} // namespace hv
