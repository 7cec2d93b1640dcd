#include "chart/ui/TFunGDIPlus.h"

#include "data/base/AppPaths.h"

#include <QFile>
#include <QPainter>

namespace hv {

namespace {

// Index, width and height get separate bit fields, so different sizes can't share a key while both
// sides stay below 1048576. Picture 1 at 36 x 30 gives (1 << 40) | (36 << 20) | 30.
quint64 cacheKey(int index, const QSize &size)
{
    return (quint64(quint32(index)) << 40) | (quint64(quint32(size.width()) & 0xFFFFF) << 20)
           | (quint64(quint32(size.height())) & 0xFFFFF);
}

} // namespace

TFunGDIPlus::TFunGDIPlus(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("FunGDIPlus"));
    takeOverInstance();
}

TFunGDIPlus::~TFunGDIPlus()
{
    releaseInstance();
}

void TFunGDIPlus::setProgramFolder(const QString &folder)
{
    // An empty folder stays empty, which picturePath() takes as the sign to use the program
    // folder.
    m_programFolder = folder;
    if (!m_programFolder.isEmpty() && !m_programFolder.endsWith(QLatin1Char('/')))
        m_programFolder += QLatin1Char('/');
}

QString TFunGDIPlus::picturePath(int index) const
{
    const QString folder = m_programFolder.isEmpty() ? AppPaths::programFolder() : m_programFolder;
    return QStringLiteral("%1Images/Reservation%2.png").arg(folder).arg(index, 2, 10, QLatin1Char('0'));
}

void TFunGDIPlus::PreparePictures(int cellWidth, int rowHeight)
{
    m_cache.clear();
    m_cellSize = QSize(qMax(1, cellWidth), qMax(1, rowHeight));
    const int w = m_cellSize.width();
    const int h = m_cellSize.height();
    for (int i = 0; i < kPictureCount; ++i) {
        m_originals[i] = QImage();
        const QString path = picturePath(i);
        if (!QFile::exists(path))
            continue;
        QImage img(path);
        if (img.isNull())
            continue;
        m_originals[i] = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // The sizes every paint asks for: whole days widened to join their
        // neighbours, rounded ends and icons in the h x h square, and the
        // stretch beside a rounded end in a wide cell.
        if (i < kFirstPaymentIcon && i % 3 == WholeDay) {
            // These sizes must match the rectangles of drawBarPart() to the pixel, or the first
            // paint has to scale again. A 61 x 30 cell gives (w - h) / 2 = 15, so the widths are
            // 67 for a whole day, 19 beside an arrival and 18 beside a departure.
            scaled(i, QSize(w + 6, h));
            if (w > h) {
                scaled(i, QSize(w - (w - h) / 2 - h + 3, h));   // beside an arrival's end
                scaled(i, QSize((w - h) / 2 + 3, h));           // beside a departure's end
            }
        } else if (w > h || i >= kFirstPaymentIcon) {
            scaled(i, QSize(h, h));
        } else {
            scaled(i, QSize(w, h));
        }
    }
}

void TFunGDIPlus::PreparePopupIcons(int size, int first, int last, int margin)
{
    for (int i = qMax(0, first); i <= last && i < kPictureCount; ++i) {
        const QString name = QStringLiteral("img%1").arg(i, 2, 10, QLatin1Char('0'));
        QImage source(picturePath(i));
        if (source.isNull())
            continue;
        // A picture too small for the margin leaves nothing to show: 10 x 10 with a margin of 5
        // gives an empty rectangle, and the whole picture is used instead.
        QRect cut = source.rect().adjusted(margin, margin, -margin, -margin);
        if (cut.isEmpty())
            cut = source.rect();
        QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::white);
        {
            QPainter p(&icon);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRect(0, 0, size, size), source, cut);
            // A crisp one-pixel frame on the outermost pixels.
            p.setRenderHint(QPainter::Antialiasing, false);
            p.setPen(popupFrameColour());
            p.setBrush(Qt::NoBrush);
            p.drawRect(0, 0, size - 1, size - 1);
        }
        m_popupIcons.insert(name, icon);
    }
}

bool TFunGDIPlus::hasPicture(int index) const
{
    return index >= 0 && index < kPictureCount && !m_originals[index].isNull();
}

int TFunGDIPlus::barIndex(Part part, QChar paymentStatus, bool selectedBooking)
{
    // A selected departure with status 'Z' gives 2 + 12 + 3 = 17, the last index before the
    // payment icons. Other codes, 'R' among them, stay in the first family.
    int index = int(part);
    if (paymentStatus == QLatin1Char('P'))
        index += 6;
    else if (paymentStatus == QLatin1Char('Z'))
        index += 12;
    if (selectedBooking)
        index += 3;
    return index;
}

int TFunGDIPlus::paymentIcon(QChar status)
{
    switch (status.unicode()) {
    case 'R': return kFirstPaymentIcon;
    case 'P': return kFirstPaymentIcon + 1;
    case 'Z': return kFirstPaymentIcon + 2;
    default: return -1;
    }
}

int TFunGDIPlus::checkInIcon(QChar state)
{
    switch (state.unicode()) {
    case 'N': return kFirstCheckInIcon;
    case 'Z': return kFirstCheckInIcon + 1;
    case 'W': return kFirstCheckInIcon + 2;
    default: return -1;
    }
}

// The pointer leads into m_cache, so use it at once: a later insert or PreparePictures() can
// invalidate it.
const QImage *TFunGDIPlus::scaled(int index, const QSize &size) const
{
    if (!hasPicture(index) || size.width() <= 0 || size.height() <= 0)
        return nullptr;
    const quint64 key = cacheKey(index, size);
    auto it = m_cache.constFind(key);
    if (it != m_cache.constEnd())
        return &it.value();
    const QImage &original = m_originals[index];
    QImage img = original.size() == size
                     ? original
                     : original.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return &m_cache.insert(key, img).value();
}

void TFunGDIPlus::drawPicture(QPainter &painter, const QRect &target, int index) const
{
    if (const QImage *img = scaled(index, target.size()))
        painter.drawImage(target.topLeft(), *img);
}

void TFunGDIPlus::drawBarPart(QPainter &painter, const QRect &cell, Part part, int index) const
{
    const int w = cell.width();
    const int h = cell.height();
    if (part == WholeDay) {
        drawPicture(painter, cell.adjusted(-3, 0, 3, 0), index);
        return;
    }
    if (w <= h) {
        drawPicture(painter, cell, index);
        return;
    }
    // In a 60 x 30 cell at x = 0 the square covers x 15 to 44. An arrival's fill then covers 45 to
    // 62 and a departure's -3 to 14, so end and fill touch without overlapping.
    const QRect square(cell.left() + (w - h) / 2, cell.top(), h, h);
    drawPicture(painter, square, index);
    // The fill runs 3 pixels past the cell edge, like a whole day, so that it
    // meets the next cell's bar across the grid line (the clip cuts the rest).
    if (part == Arrival) {
        const QRect rest(square.right() + 1, cell.top(), cell.right() + 3 - square.right(), h);
        // Families are ordered arrival, whole day, departure, so the whole-day picture is one
        // above an arrival and one below a departure.
        drawPicture(painter, rest, index + 1);
    } else {
        const QRect rest(cell.left() - 3, cell.top(), square.left() - cell.left() + 3, h);
        drawPicture(painter, rest, index - 1);
    }
}

} // namespace hv
