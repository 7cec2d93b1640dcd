#pragma once

#include <QByteArray>
#include <QString>

namespace hv::report {

// The modules of a QR code (ISO/IEC 18004, made by libqrencode), without the
// quiet zone: size × size, row by row, true for a dark module.
struct QrMatrix
{
    int size = 0;
    QByteArray modules;   // 1 dark, 0 light

    bool isNull() const { return size == 0; }
    bool dark(int x, int y) const { return modules.at(y * size + x) != 0; }
};

// The text as 8-bit data at error correction level M, the smallest version that
// holds it. A null matrix when it cannot be encoded (too long).
QrMatrix encodeQr(const QString &text);

} // namespace hv::report
