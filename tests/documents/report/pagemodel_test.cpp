// Text painted at a screen's resolution, where fonts snap to whole pixels,
// still lands where the layout measured it: a piece of a line never runs
// over the next one (a bold amount after a label kept its space before it).

#include "documents/report/PageModel.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

using namespace hv::report;

// The columns of `image` holding ink (dark pixels), as [first, last]; {-1, -1} if none.
std::pair<int, int> inkColumns(const QImage &image)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y).lightness() < 160) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

QImage paintAlone(const PageItem &item, double pxPerMm, double dpi)
{
    QImage image(int(item.rectMm.right() * pxPerMm) + 40, int(item.rectMm.bottom() * pxPerMm) + 10,
                 QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    Page page;
    page.items.append(item);
    QPainter p(&image);
    paintPage(p, page, pxPerMm);
    return image;
}

TEST(PageModel, EachPieceOfALineStaysInsideItsMeasuredPlaceOnAScreen)
{
    const QString markup = QStringLiteral(
        "Wpłaty w okresie: <b>52 742,32 zł</b>. Pozostało do zapłaty za pobyty zakończone w okresie: "
        "<b>11 883,10 zł</b> (rezerwacji: 11).");
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(8);
    PageItem item;
    item.rectMm = QRectF(5, 5, 280, 6);
    item.font = font;
    item.text = layoutText(parseMarkup(markup), font, 280 - 2 * kTextPaddingMm, true);
    ASSERT_EQ(item.text.lines.size(), 1);
    const LaidLine line = item.text.lines.first();
    ASSERT_EQ(line.runs.size(), 5);

    // Zooms of the preview on a 96 dpi screen: 50 %, 75 %, 100 %, 150 %, 200 %.
    for (const double zoom : {0.5, 0.75, 1.0, 1.5, 2.0}) {
        const double s = 96 / 25.4 * zoom;
        for (int i = 0; i < line.runs.size(); ++i) {
            PageItem alone = item;
            alone.text.lines.first().runs = {line.runs[i]};
            const auto [first, last] = inkColumns(paintAlone(alone, s, 96));
            const double left = (item.rectMm.left() + kTextPaddingMm + line.runs[i].xMm) * s;
            const double right = left + line.runs[i].widthMm * s;
            SCOPED_TRACE(QStringLiteral("zoom %1, \"%2\"").arg(zoom).arg(line.runs[i].style.text).toStdString());
            ASSERT_GE(first, 0) << "the piece is drawn";
            EXPECT_GE(first, left - 2);
            EXPECT_LE(last, right + 1);
            // and it fills its place: no gap opens after its last letter either
            if (line.runs[i].style.text.back().isLetterOrNumber())
                EXPECT_GE(last, right - 0.8 * s);
        }
    }
}

// A screen paints the part of a page in view (the painter clipped to it) and
// leaves out what lies wholly outside: painted in bands, a page comes out as
// painted whole, with the texts, frames and lines that cross a band's edge or
// stand just beside it (a horizontal line has no height of its own).
TEST(PageModel, APagePaintedInBandsIsThePagePaintedWhole)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    Page page;
    for (int row = 0; row < 30; ++row) {
        PageItem text;
        text.rectMm = QRectF(10 + (row % 3) * 4, 8 + row * 6.3, 90, 6.3);
        text.font = font;
        text.text = layoutText(parseMarkup(QStringLiteral("Klient <b>%1</b> gość").arg(row)), font, 90 - 2 * kTextPaddingMm, true);
        text.frame.bottom = row % 2 == 0;
        text.frame.left = text.frame.right = text.frame.top = row % 5 == 0;
        text.frame.widthMm = 0.3 + (row % 4) * 0.4;
        if (row % 7 == 0)
            text.fill = QColor(220, 230, 250);
        page.items.append(text);
        PageItem line;
        line.kind = ObjectKind::Line;
        line.penMm = 0.2 + (row % 3) * 0.5;
        line.lineMm = row % 2 ? QLineF(105, 8 + row * 6.3, 190, 8 + row * 6.3)            // horizontal
                              : QLineF(110 + row * 2.5, 8 + row * 6.3, 110 + row * 2.5, 12 + row * 6.3);
        page.items.append(line);
    }
    const double s = 96 / 25.4;
    const QSize size(int(200 * s), int(205 * s));
    const auto paint = [&](int bandHeight) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        for (int top = 0; top < size.height(); top += bandHeight) {
            p.save();
            if (bandHeight < size.height())
                p.setClipRect(QRect(0, top, size.width(), bandHeight));
            paintPage(p, page, s);
            p.restore();
        }
        return image;
    };
    const QImage whole = paint(size.height());
    for (const int band : {1, 7, 23, 100}) {
        SCOPED_TRACE(band);
        EXPECT_TRUE(paint(band) == whole);
    }
}

} // namespace
