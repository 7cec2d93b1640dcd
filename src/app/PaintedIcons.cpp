/*
 * Draws toolbar icons in code, so they need neither image files nor an icon theme. Each public
 * function hands painted() a lambda that draws on a 32 by 32 grid. painted() runs it once for each
 * pixmap size and collects the results in one QIcon, so the lambdas must not depend on the real
 * pixel size.
 */
#include "app/PaintedIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QtMath>

namespace hv {

namespace {

const QColor kInk(0x17, 0x4a, 0x70);
const QColor kBlue(0x2b, 0x7a, 0xb0);
const QColor kGreen(0x2e, 0x8b, 0x47);
const QColor kOrange(0xe8, 0x5d, 0x3a);

// Drawn at 32 px and 64 px so toolbars of either size stay sharp.
template <typename Paint>
QIcon painted(Paint paint)
{
    QIcon icon;
    for (int size : {32, 64}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // Maps the 32-unit grid to the pixmap: factor 1 at 32 px, 2 at 64 px.
        p.scale(size / 32.0, size / 32.0);
        paint(p);
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// direction is 1 for a tip pointing right, -1 for left. Tip 24, width 14 and direction 1 put the
// back edge at x = 10.
void triangle(QPainter &p, qreal tipX, qreal width, int direction)
{
    QPainterPath path;
    const qreal backX = tipX - direction * width;
    path.moveTo(tipX, 16);
    path.lineTo(backX, 7);
    path.lineTo(backX, 25);
    path.closeSubpath();
    p.drawPath(path);
}

} // namespace

QIcon calendarIcon(const QString &label)
{
    return painted([&](QPainter &p) {
        p.setPen(QPen(kInk, 2));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(3, 4, 26, 25), 3, 3);
        p.setPen(Qt::NoPen);
        p.setBrush(kOrange);
        p.drawRect(QRectF(4, 5, 24, 6));
        QFont f;
        f.setBold(true);
        f.setPixelSize(label.size() > 1 ? 13 : 15);
        p.setFont(f);
        p.setPen(kInk);
        p.drawText(QRectF(3, 11, 26, 18), Qt::AlignCenter, label);
    });
}

QIcon moveIcon(int direction, int size)
{
    // Zero counts as right.
    const int dir = direction < 0 ? -1 : 1;
    return painted([&](QPainter &p) {
        p.setPen(QPen(kInk, 1.2));
        p.setBrush(kBlue);
        // Coordinates are laid out for a right arrow and mirrored for a left one.
        if (dir < 0) {
            // Together these map x to 32 - x, so a tip at 24 lands at 8.
            p.translate(32, 0);
            p.scale(-1, 1);
        }
        switch (size) {
        case 1:
            triangle(p, 24, 14, 1);
            break;
        case 2:
            triangle(p, 17, 11, 1);
            triangle(p, 28, 11, 1);
            break;
        default:
            triangle(p, 22, 14, 1);
            p.drawRect(QRectF(23, 7, 4, 18));
            break;
        }
    });
}

QIcon reloadIcon()
{
    return painted([](QPainter &p) {
        p.setPen(QPen(kGreen, 4, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. The arc runs
        // from 100 to 390 degrees, leaving a 70 degree gap at the upper right for the arrow head.
        p.drawArc(QRectF(6, 6, 20, 20), 100 * 16, 290 * 16);
        QPainterPath head;
        head.moveTo(14, 1);
        head.lineTo(22, 6);
        head.lineTo(14, 11);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawPath(head);
    });
}

QIcon starIcon()
{
    return painted([](QPainter &p) {
        QPainterPath star;
        for (int i = 0; i < 10; ++i) {
            // Outer and inner points alternate every 36 degrees, which gives five tips. y grows
            // downwards, so -90 degrees is up and the first tip is at (16, 3).
            const qreal r = i % 2 == 0 ? 14 : 6;
            const qreal a = qDegreesToRadians(-90.0 + i * 36.0);
            const QPointF pt(16 + r * qCos(a), 17 + r * qSin(a));
            if (i == 0)
                star.moveTo(pt);
            else
                star.lineTo(pt);
        }
        star.closeSubpath();
        p.setPen(QPen(QColor(0xb0, 0x7d, 0x10), 1.2));
        p.setBrush(QColor(0xf2, 0xb1, 0x34));
        p.drawPath(star);
    });
}

} // namespace hv
