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

} // namespace
