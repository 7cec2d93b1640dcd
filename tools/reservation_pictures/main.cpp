// Draws the 24 reservation pictures of the chart:
//   0..17  bar parts (arrival, whole day, departure) for payment status R, P, Z,
//          each as a plain and a selected-booking variant
//   18..20 payment-status icons R, P, Z
//   21..23 check-in icons N, Z, W
// Usage: reservation_pictures <output folder>

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

namespace {

constexpr int kSize = 64;          // every picture is kSize x kSize
constexpr double kBarTop = 0.16;   // bar band, as a share of the height
constexpr double kBarBottom = 0.84;
// Arrival bars start just after the middle, departures end just before it,
// so a shared cell shows a small gap between the two stays.
constexpr double kArrivalStart = 0.54;
constexpr double kDepartureEnd = 0.46;

struct Family
{
    QColor fill;     // plain bar
    QColor edge;
};

// R: warm red, P: blue, Z: green; light enough for the dark names written on them.
const Family kFamilies[3] = {
    {QColor(0xF2, 0xA5, 0x9C), QColor(0xA8, 0x3A, 0x30)},
    {QColor(0x9F, 0xBE, 0xEE), QColor(0x2F, 0x55, 0xA0)},
    {QColor(0xA6, 0xDA, 0x9C), QColor(0x2F, 0x82, 0x36)},
};

enum Part { Arrival = 0, Whole = 1, Departure = 2 };

QImage blank()
{
    QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// The bar's outline for one part: a full-width band for a whole day, a band
// with a rounded left end for an arrival, a rounded right end for a departure.
QPainterPath barPath(Part part, double inset)
{
    const double top = kSize * kBarTop + inset;
    const double bottom = kSize * kBarBottom - inset;
    const double h = bottom - top;
    const double r = h / 2.0;
    QPainterPath path;
    switch (part) {
    case Whole:
        path.addRect(QRectF(-2, top, kSize + 4, h));
        break;
    case Arrival: {
        const double left = kSize * kArrivalStart + inset;
        path.moveTo(kSize + 2, top);
        path.lineTo(left + r, top);
        path.arcTo(QRectF(left, top, 2 * r, h), 90, 180);
        path.lineTo(kSize + 2, bottom);
        path.closeSubpath();
        break;
    }
    case Departure: {
        const double right = kSize * kDepartureEnd - inset;
        path.moveTo(-2, top);
        path.lineTo(right - r, top);
        path.arcTo(QRectF(right - 2 * r, top, 2 * r, h), 90, -180);
        path.lineTo(-2, bottom);
        path.closeSubpath();
        break;
    }
    }
    return path;
}

QImage bar(const Family &family, Part part, bool selected)
{
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(QRect(0, 0, kSize, kSize));

    // Plain bars: the family colour with a soft top light; the selected
    // booking: a much lighter body inside a thick dark outline.
    const QColor base = selected ? family.fill.lighter(128) : family.fill;
    const double edgeWidth = selected ? 5.0 : 2.0;
    QLinearGradient g(0, kSize * kBarTop, 0, kSize * kBarBottom);
    g.setColorAt(0.0, base.lighter(selected ? 108 : 118));
    g.setColorAt(0.45, base);
    g.setColorAt(1.0, base.darker(selected ? 104 : 112));

    const QPainterPath path = barPath(part, edgeWidth / 2.0);
    p.setPen(QPen(selected ? family.edge.darker(115) : family.edge, edgeWidth, Qt::SolidLine, Qt::FlatCap,
                  Qt::RoundJoin));
    p.setBrush(g);
    if (part == Whole) {
        // No side edges: neighbouring cells join into one bar.
        p.setPen(Qt::NoPen);
        p.drawPath(path);
        p.setPen(QPen(selected ? family.edge.darker(115) : family.edge, edgeWidth, Qt::SolidLine, Qt::FlatCap));
        const double top = kSize * kBarTop + edgeWidth / 2.0;
        const double bottom = kSize * kBarBottom - edgeWidth / 2.0;
        p.drawLine(QPointF(0, top), QPointF(kSize, top));
        p.drawLine(QPointF(0, bottom), QPointF(kSize, bottom));
    } else {
        p.drawPath(path);
    }
    return img;
}

// Icons sit inside the bar band (they are drawn over a bar's start).
constexpr double kIconDiameter = kSize * 0.62;
const QPointF kCentre(kSize / 2.0, kSize / 2.0);

QRectF iconRect(double shrink = 0)
{
    const double d = kIconDiameter - 2 * shrink;
    return QRectF(kCentre.x() - d / 2, kCentre.y() - d / 2, d, d);
}

// Payment status: a coin. R empty (nothing paid), P half (prepayment),
// Z full with a tick (paid).
QImage paymentIcon(int which)
{
    const QColor colours[3] = {QColor(0x80, 0, 0), QColor(0, 0, 0x80), QColor(0, 0x80, 0)};
    const QColor c = colours[which];
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = iconRect(2);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(r);
    if (which == 1) {
        p.setBrush(c);
        p.drawPie(r, 90 * 16, 180 * 16);
    } else if (which == 2) {
        p.setBrush(c);
        p.drawEllipse(r);
        QPainterPath tick;
        tick.moveTo(r.left() + r.width() * 0.26, r.top() + r.height() * 0.52);
        tick.lineTo(r.left() + r.width() * 0.44, r.top() + r.height() * 0.70);
        tick.lineTo(r.left() + r.width() * 0.76, r.top() + r.height() * 0.32);
        p.setPen(QPen(Qt::white, 5.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
    } else {
        // Clock hands: waiting for the money.
        p.setPen(QPen(c, 4.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(kCentre, QPointF(kCentre.x(), r.top() + r.height() * 0.22));
        p.drawLine(kCentre, QPointF(r.left() + r.width() * 0.74, kCentre.y()));
    }
    p.setPen(QPen(c, 4.0));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r);
    return img;
}

void drawPerson(QPainter &p, const QRectF &r, const QColor &c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const double cx = r.center().x() - r.width() * 0.08;
    const double head = r.width() * 0.22;
    p.drawEllipse(QRectF(cx - head / 2, r.top() + r.height() * 0.16, head, head));
    QPainterPath body;
    const double bw = r.width() * 0.44;
    const double btop = r.top() + r.height() * 0.45;
    body.addRoundedRect(QRectF(cx - bw / 2, btop, bw, r.bottom() - r.height() * 0.14 - btop), bw * 0.35,
                        bw * 0.35);
    p.drawPath(body);
}

// Check-in state: a rounded square with a guest. N outlined (not here yet),
// Z filled (in), W grey with an arrow leaving (out).
QImage checkInIcon(int which)
{
    const QColor colours[3] = {QColor(0x80, 0, 0), QColor(0, 0x80, 0), QColor(0x44, 0x44, 0x44)};
    const QColor c = colours[which];
    QImage img = blank();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = iconRect(2);
    const double radius = r.width() * 0.22;
    p.setPen(QPen(c, 4.0));
    p.setBrush(which == 0 ? QColor(Qt::white) : c);
    p.drawRoundedRect(r, radius, radius);
    drawPerson(p, r, which == 0 ? c : QColor(Qt::white));
    const double ax = r.left() + r.width() * 0.62;
    const double ay = r.top() + r.height() * 0.55;
    const double len = r.width() * 0.26;
    QPen arrow(which == 0 ? c : QColor(Qt::white), 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(arrow);
    p.setBrush(Qt::NoBrush);
    if (which == 0) {
        // Not checked in: a small clock-like dot pair is too busy at 16 px;
        // a plain dash says "not yet".
        p.drawLine(QPointF(ax + 1, ay), QPointF(ax + len - 1, ay));
    } else if (which == 1) {
        // In: arrow pointing at the guest.
        p.drawLine(QPointF(ax + len, ay), QPointF(ax + 2, ay));
        p.drawLine(QPointF(ax + 2, ay), QPointF(ax + 2 + len * 0.4, ay - len * 0.4));
        p.drawLine(QPointF(ax + 2, ay), QPointF(ax + 2 + len * 0.4, ay + len * 0.4));
    } else {
        // Out: arrow leaving.
        p.drawLine(QPointF(ax + 2, ay), QPointF(ax + len, ay));
        p.drawLine(QPointF(ax + len, ay), QPointF(ax + len - len * 0.4, ay - len * 0.4));
        p.drawLine(QPointF(ax + len, ay), QPointF(ax + len - len * 0.4, ay + len * 0.4));
    }
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 2) {
        err << "usage: reservation_pictures <output folder>\n";
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    if (!out.exists() && !QDir().mkpath(out.path())) {
        err << "cannot create " << out.path() << "\n";
        return 1;
    }
    QImage pictures[24];
    for (int family = 0; family < 3; ++family)
        for (int selected = 0; selected < 2; ++selected)
            for (int part = 0; part < 3; ++part)
                pictures[family * 6 + selected * 3 + part] =
                    bar(kFamilies[family], static_cast<Part>(part), selected != 0);
    for (int i = 0; i < 3; ++i) {
        pictures[18 + i] = paymentIcon(i);
        pictures[21 + i] = checkInIcon(i);
    }
    for (int i = 0; i < 24; ++i) {
        const QString path = out.filePath(QStringLiteral("Reservation%1.png").arg(i, 2, 10, QLatin1Char('0')));
        if (!pictures[i].save(path, "PNG")) {
            err << "cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
