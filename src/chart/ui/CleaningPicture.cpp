#include "chart/ui/CleaningPicture.h"

#include <QPainter>
#include <QPainterPath>

namespace hv {

namespace {

QImage paintBroom()
{
    // Drawn at four times the size and scaled down, so the thin handle stays
    // crisp without antialiasing blur at 16 px.
    constexpr int k = 4;
    QImage big(kCleaningPictureSize * k, kCleaningPictureSize * k, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::transparent);
    {
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(k, k);

        // Handle: from the top right corner down to the bristles.
        QPen handle(QColor(0x8B, 0x5A, 0x2B), 1.6, Qt::SolidLine, Qt::RoundCap);
        p.setPen(handle);
        p.drawLine(QPointF(14.2, 1.8), QPointF(7.6, 8.4));

        // Binding between handle and bristles.
        p.setPen(QPen(QColor(0x4A, 0x4A, 0x4A), 0.8));
        p.setBrush(QColor(0xC0, 0x39, 0x2B));
        QPainterPath band;
        band.moveTo(6.2, 7.6);
        band.lineTo(8.4, 9.8);
        band.lineTo(7.3, 10.9);
        band.lineTo(5.1, 8.7);
        band.closeSubpath();
        p.drawPath(band);

        // Bristles: a fan opening towards the bottom left.
        QPainterPath fan;
        fan.moveTo(5.1, 8.7);
        fan.lineTo(7.3, 10.9);
        fan.lineTo(5.4, 15.3);
        fan.quadTo(2.6, 14.6, 0.7, 10.6);
        fan.closeSubpath();
        p.setPen(QPen(QColor(0x9A, 0x6B, 0x00), 0.8));
        p.setBrush(QColor(0xF2, 0xC1, 0x2E));
        p.drawPath(fan);

        // A few strands on the fan.
        p.setPen(QPen(QColor(0xB0, 0x80, 0x10), 0.6));
        p.drawLine(QPointF(6.1, 9.8), QPointF(3.6, 14.0));
        p.drawLine(QPointF(5.6, 9.3), QPointF(2.0, 12.6));
    }
    return big.scaled(kCleaningPictureSize, kCleaningPictureSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

const QImage &cleaningPicture()
{
    static const QImage picture = paintBroom();
    return picture;
}

void drawCleaningPicture(QPainter &painter, const QPoint &topLeft)
{
    painter.drawImage(topLeft, cleaningPicture());
}

} // namespace hv
