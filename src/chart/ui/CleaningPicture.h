#pragma once

#include <QImage>
#include <QPoint>

class QPainter;

namespace hv {

// The 16×16 broom that marks a room not cleaned: drawn beside the room number
// on the chart and beside "Pokaż status posprzątania" in the options window,
// so both show the same picture.
constexpr int kCleaningPictureSize = 16;

// The picture (painted once, transparent background).
const QImage &cleaningPicture();
// Draws it with its top-left corner at topLeft.
void drawCleaningPicture(QPainter &painter, const QPoint &topLeft);

} // namespace hv
