#pragma once

#include "documents/report/QrMatrix.h"

#include <QImage>

namespace hv {

// A QR code as a black-on-white picture: every module a square of
// pixelsPerModule pixels, with the quiet zone of four modules scanners need.
QImage qrImage(const report::QrMatrix &matrix, int pixelsPerModule);

} // namespace hv
