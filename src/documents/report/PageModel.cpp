#include "documents/report/PageModel.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QHash>
#include <QPainter>

#include <cmath>

namespace hv::report {

QString Page::plainText() const
{
    QStringList out;
    for (const PageItem &item : items) {
        if (item.kind == ObjectKind::Text)
            out << item.text.plainText();
    }
    return out.join(u'\n');
}

namespace {

QRectF px(const QRectF &mm, double s)
{
    return QRectF(mm.x() * s, mm.y() * s, mm.width() * s, mm.height() * s);
}

void paintFrame(QPainter &p, const PageItem &item, double s)
{
    if (!item.frame.any())
        return;
    QPen pen(item.frame.color, qMax(item.frame.widthMm * s, 1.0));
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    const QRectF r = px(item.rectMm, s);
    if (item.frame.left && item.frame.top && item.frame.right && item.frame.bottom) {
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        return;
    }
    if (item.frame.left)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (item.frame.top)
        p.drawLine(r.topLeft(), r.topRight());
    if (item.frame.right)
        p.drawLine(r.topRight(), r.bottomRight());
    if (item.frame.bottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

// The page's fonts scaled for the device; consecutive cells mostly share one,
// and handing the painter the same font object saves its font lookup.
struct ScaledFonts
{
    QFont source, plain;
    QHash<int, QFont> styled;   // by style bits
    // On a screen, their metrics for the device, made once a font (not for every run).
    QHash<int, QFontMetricsF> metrics;   // by style bits
    bool valid = false;
};

void paintText(QPainter &p, const PageItem &item, double s, ScaledFonts &fonts)
{
    const QRectF inner = item.rectMm.adjusted(kTextPaddingMm, kTextPaddingMm, -kTextPaddingMm, -kTextPaddingMm);
    double y = inner.top();
    if (item.align & Qt::AlignBottom)
        y = inner.bottom() - item.text.heightMm;
    else if (item.align & Qt::AlignVCenter)
        y = inner.top() + (inner.height() - item.text.heightMm) / 2;
    // Point sizes are resolved by the device's resolution; the layout is in mm
    // at pxPerMm, so the font is scaled to match it.
    const int dpi = p.device() ? p.device()->logicalDpiY() : 96;
    const double fontScale = 25.4 * s / dpi;
    // On a screen a font snaps to whole pixels, so a piece of text comes out
    // wider or narrower than it was measured and would run over the next
    // piece of its line; each is fitted to its measured width there.
    const bool fitRuns = dpi < 300;
    // Clipped only when the text runs over its box: a clip per cell makes a
    // long list's PDF much larger and slower to write.
    bool overflows = item.text.heightMm > inner.height() + 1e-6;
    for (const LaidLine &line : item.text.lines)
        overflows = overflows || line.widthMm > inner.width() + 1e-6;
    if (overflows) {
        p.save();
        p.setClipRect(px(item.rectMm, s));
    }
    // Text takes only the pen's colour; an unchanged pen adds nothing to the PDF.
    if (p.pen().color() != item.color)
        p.setPen(item.color);
    if (!fonts.valid || !(fonts.source == item.font)) {
        fonts.source = item.font;
        fonts.plain = item.font;
        fonts.plain.setPointSizeF(item.font.pointSizeF() * fontScale);
        fonts.styled.clear();
        fonts.metrics.clear();
        fonts.valid = true;
    }
    for (const LaidLine &line : item.text.lines) {
        double x = inner.left();
        if (item.align & Qt::AlignRight)
            x = inner.right() - line.widthMm;
        else if (item.align & Qt::AlignHCenter)
            x = inner.left() + (inner.width() - line.widthMm) / 2;
        for (const LaidRun &run : line.runs) {
            const int style = (run.style.bold ? 1 : 0) | (run.style.italic ? 2 : 0) | (run.style.underline ? 4 : 0);
            if (style == 0) {
                p.setFont(fonts.plain);
            } else {
                auto it = fonts.styled.find(style);
                if (it == fonts.styled.end())
                    it = fonts.styled.insert(style, styledFont(fonts.plain, run.style));
                p.setFont(it.value());
            }
            const QPointF at((x + run.xMm) * s, (y + line.ascentMm) * s);
            double drawn = 0;
            if (fitRuns) {
                auto m = fonts.metrics.find(style);
                if (m == fonts.metrics.end())
                    m = fonts.metrics.insert(style, QFontMetricsF(p.font(), p.device()));
                drawn = m->horizontalAdvance(run.style.text);
            }
            const double wanted = run.widthMm * s;
            if (drawn > 0 && std::abs(drawn - wanted) > 0.5) {
                const QTransform before = p.transform();
                p.translate(at);
                p.scale(wanted / drawn, 1);
                p.drawText(QPointF(0, 0), run.style.text);
                p.setTransform(before);
            } else {
                p.drawText(at, run.style.text);
            }
        }
        y += line.heightMm;
    }
    if (overflows)
        p.restore();
}

} // namespace

void paintPage(QPainter &p, const Page &page, double s)
{
    ScaledFonts fonts;
    // A screen paints the part in view (the painter's clip): what lies wholly
    // outside it is not drawn. A text stays within its box or is clipped to
    // it, so its box with the widest frame around it is all it can cover.
    const QRectF visible = p.hasClipping() ? p.clipBoundingRect() : QRectF();
    const auto outside = [&](const QRectF &box, double penMm) {
        if (visible.isNull())
            return false;
        const double margin = (kTextPaddingMm + penMm) * s + 2;
        return !box.adjusted(-margin, -margin, margin, margin).intersects(visible);
    };
    for (const PageItem &item : page.items) {
        if (item.kind == ObjectKind::Line) {
            if (outside(QRectF(item.lineMm.p1() * s, item.lineMm.p2() * s).normalized(), item.penMm))
                continue;
        } else if (outside(px(item.rectMm, s), item.frame.widthMm)) {
            continue;
        }
        switch (item.kind) {
        case ObjectKind::Text:
            if (item.fill.isValid())
                p.fillRect(px(item.rectMm, s), item.fill);
            paintText(p, item, s, fonts);
            paintFrame(p, item, s);
            break;
        case ObjectKind::Line:
            p.setPen(QPen(item.color, qMax(item.penMm * s, 1.0)));
            p.drawLine(QLineF(item.lineMm.p1() * s, item.lineMm.p2() * s));
            break;
        case ObjectKind::Picture:
            if (!item.image.isNull()) {
                const QRectF r = px(item.rectMm, s);
                QSizeF size = item.image.size().scaled(r.size().toSize(), Qt::KeepAspectRatio);
                const QRectF target(r.center().x() - size.width() / 2, r.center().y() - size.height() / 2,
                                    size.width(), size.height());
                p.drawImage(target, item.image);
            }
            paintFrame(p, item, s);
            break;
        }
    }
}

} // namespace hv::report
