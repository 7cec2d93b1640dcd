#include "documents/report/QrImage.h"

#include <QPainter>

namespace hv {

namespace {
constexpr int kQuietModules = 4;
}

QImage qrImage(const report::QrMatrix &matrix, int pixelsPerModule)
{
    if (matrix.isNull() || pixelsPerModule < 1)
        return {};
    const int side = (matrix.size + 2 * kQuietModules) * pixelsPerModule;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (int y = 0; y < matrix.size; ++y) {
        for (int x = 0; x < matrix.size; ++x) {
            if (matrix.dark(x, y))
                p.fillRect((x + kQuietModules) * pixelsPerModule, (y + kQuietModules) * pixelsPerModule,
                           pixelsPerModule, pixelsPerModule, Qt::black);
        }
    }
    return image;
}

} // namespace hv
