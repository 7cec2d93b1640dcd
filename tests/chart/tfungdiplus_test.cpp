/*
 * Paints bar pictures and icons into off-screen images and reads single pixels back to prove which
 * picture landed where. A temporary Images folder is filled with one flat colour per picture
 * index, a TFunGDIPlus is pointed at it and prepared for a cell size, and the drawing goes onto a
 * white canvas whose pixels are turned back into indexes. The order is fixed: folder first, then
 * preparing, then drawing. Index arithmetic and file paths are checked without files, and one test
 * loads the pictures from the source tree.
 */
#include "chart/ui/TFunGDIPlus.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using hv::TFunGDIPlus;

namespace {

// A distinct opaque colour per picture index, so a painted pixel tells which
// picture was drawn there.
QColor indexColour(int index)
{
    // Red rises by 10 per index and alone tells the pictures apart: index 7 gives (80, 180, 160).
    // Indexes above 24 would push red past 255, so more pictures need another formula.
    return QColor(10 + index * 10, 250 - index * 10, 100 + (index % 5) * 30);
}

// Folder with an "Images" subfolder of solid pictures 0..23, except those in skip.
void writeSolidPictures(const QString &folder, const QList<int> &skip = {}, QSize size = QSize(40, 40))
{
    QDir().mkpath(folder + QStringLiteral("/Images"));
    for (int i = 0; i < TFunGDIPlus::kPictureCount; ++i) {
        // A skipped index leaves no file, which is how a test gets a missing picture.
        if (skip.contains(i))
            continue;
        QImage img(size, QImage::Format_ARGB32);
        img.fill(indexColour(i));
        // The number is padded to two digits, so 4 becomes Reservation04.png. A failed save leaves
        // this helper but not the calling test.
        ASSERT_TRUE(img.save(QStringLiteral("%1/Images/Reservation%2.png").arg(folder).arg(i, 2, 10, QLatin1Char('0'))));
    }
}

int pictureAt(const QImage &img, int x, int y)
{
    // Exact comparison works because a solid opaque picture keeps its colour when scaled. Tests
    // therefore probe flat areas.
    const QColor c = img.pixelColor(x, y);
    for (int i = 0; i < TFunGDIPlus::kPictureCount; ++i)
        if (c == indexColour(i))
            return i;
    // White canvas ends up here too, so -1 means that no picture covers the pixel.
    return -1;
}

QImage canvas(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels; without the fill, "nothing drawn" could not be checked.
    img.fill(Qt::white);
    return img;
}

} // namespace

TEST(TFunGDIPlusTest, BarIndexFollowsPartStatusAndSelection)
{
    struct Case { TFunGDIPlus::Part part; char status; bool selected; int index; };
    // The index is a block of six per status (R from 0, P from 6, Z from 12), plus 3 when
    // selected, plus 0, 1 or 2 for arrival, whole day and departure. Departure, Z, selected is 12
    // + 3 + 2 = 17. The unknown status '?' falls back to the R block and gives 1.
    const Case cases[] = {
        {TFunGDIPlus::Arrival, 'R', false, 0},   {TFunGDIPlus::WholeDay, 'R', false, 1},
        {TFunGDIPlus::Departure, 'R', false, 2}, {TFunGDIPlus::Arrival, 'R', true, 3},
        {TFunGDIPlus::WholeDay, 'R', true, 4},   {TFunGDIPlus::Arrival, 'P', false, 6},
        {TFunGDIPlus::Arrival, 'P', true, 9},    {TFunGDIPlus::WholeDay, 'P', true, 10},
        {TFunGDIPlus::Departure, 'P', true, 11}, {TFunGDIPlus::WholeDay, 'Z', false, 13},
        {TFunGDIPlus::Departure, 'Z', true, 17}, {TFunGDIPlus::WholeDay, '?', false, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TFunGDIPlus::barIndex(c.part, QLatin1Char(c.status), c.selected), c.index)
            << c.part << " " << c.status << " " << c.selected;
    // Icons follow the 18 bar pictures. Unlike barIndex, an unknown letter has no fallback here
    // and gives -1.
    EXPECT_EQ(TFunGDIPlus::paymentIcon(QLatin1Char('R')), 18);
    EXPECT_EQ(TFunGDIPlus::paymentIcon(QLatin1Char('P')), 19);
    EXPECT_EQ(TFunGDIPlus::paymentIcon(QLatin1Char('Z')), 20);
    EXPECT_EQ(TFunGDIPlus::paymentIcon(QLatin1Char('X')), -1);
    // The same letter means different pictures in the two icon functions: Z is 20 for payment but
    // 22 for check-in.
    EXPECT_EQ(TFunGDIPlus::checkInIcon(QLatin1Char('N')), 21);
    EXPECT_EQ(TFunGDIPlus::checkInIcon(QLatin1Char('Z')), 22);
    EXPECT_EQ(TFunGDIPlus::checkInIcon(QLatin1Char('W')), 23);
    EXPECT_EQ(TFunGDIPlus::checkInIcon(QChar()), -1);
}

TEST(TFunGDIPlusTest, PicturePathsFollowThePattern)
{
    TFunGDIPlus pics;
    pics.setProgramFolder(QStringLiteral("/opt/hv"));
    EXPECT_EQ(pics.picturePath(0), QStringLiteral("/opt/hv/Images/Reservation00.png"));
    EXPECT_EQ(pics.picturePath(23), QStringLiteral("/opt/hv/Images/Reservation23.png"));
}

TEST(TFunGDIPlusTest, ShippedPicturesAllLoad)
{
    TFunGDIPlus pics;
    // HV_SOURCE_DIR must expand to a string literal, since it is joined to "/resources" at compile
    // time.
    pics.setProgramFolder(QStringLiteral(HV_SOURCE_DIR "/resources"));
    pics.PreparePictures(30, 30);
    for (int i = 0; i < TFunGDIPlus::kPictureCount; ++i)
        EXPECT_TRUE(pics.hasPicture(i)) << i;
}

TEST(TFunGDIPlusTest, MissingPictureIsNotDrawnAndUnknownIndexDrawsNothing)
{
    QTemporaryDir dir;
    writeSolidPictures(dir.path(), {4});
    TFunGDIPlus pics;
    pics.setProgramFolder(dir.path());
    pics.PreparePictures(30, 30);
    EXPECT_FALSE(pics.hasPicture(4));
    EXPECT_TRUE(pics.hasPicture(5));
    QImage img = canvas(60, 30);
    QPainter p(&img);
    pics.drawPicture(p, QRect(0, 0, 30, 30), 4);
    // 24 is one past the last picture and -1 is what the icon functions return for an unknown
    // letter. Both aim at the same cell as the missing picture 4, so one white pixel there covers
    // the three calls.
    pics.drawPicture(p, QRect(0, 0, 30, 30), 24);
    pics.drawPicture(p, QRect(0, 0, 30, 30), -1);
    pics.drawPicture(p, QRect(30, 0, 30, 30), 5);
    p.end();
    EXPECT_EQ(img.pixelColor(15, 15), QColor(Qt::white));
    EXPECT_EQ(pictureAt(img, 45, 15), 5);
}

TEST(TFunGDIPlusTest, WholeDayIsWidenedSoNeighboursJoin)
{
    QTemporaryDir dir;
    writeSolidPictures(dir.path());
    TFunGDIPlus pics;
    pics.setProgramFolder(dir.path());
    pics.PreparePictures(30, 30);
    QImage img = canvas(100, 30);
    QPainter p(&img);
    // The cell spans x 35..64, but the bar is expected on 32..67, three pixels more on either
    // side. Pixels 31 and 68 must stay white.
    pics.drawBarPart(p, QRect(35, 0, 30, 30), TFunGDIPlus::WholeDay, 7);
    p.end();
    EXPECT_EQ(pictureAt(img, 32, 15), 7);
    EXPECT_EQ(pictureAt(img, 67, 15), 7);
    EXPECT_EQ(pictureAt(img, 31, 15), -1);
    EXPECT_EQ(pictureAt(img, 68, 15), -1);
}

TEST(TFunGDIPlusTest, ArrivalAndDepartureInWideCellsGetSquareEndAndFill)
{
    QTemporaryDir dir;
    writeSolidPictures(dir.path());
    TFunGDIPlus pics;
    pics.setProgramFolder(dir.path());
    pics.PreparePictures(60, 30);
    const QRect cell(0, 0, 60, 30);
    {
        // Arrival 'P' selected = 9: its end in the centred square 15..44,
        // whole-day 10 from there to the right edge, nothing on the left.
        QImage img = canvas(60, 30);
        QPainter p(&img);
        pics.drawBarPart(p, cell, TFunGDIPlus::Arrival, 9);
        p.end();
        EXPECT_EQ(pictureAt(img, 10, 15), -1);
        EXPECT_EQ(pictureAt(img, 15, 15), 9);
        EXPECT_EQ(pictureAt(img, 44, 15), 9);
        EXPECT_EQ(pictureAt(img, 45, 15), 10);
        EXPECT_EQ(pictureAt(img, 59, 15), 10);
    }
    {
        QImage img = canvas(60, 30);
        QPainter p(&img);
        // Departure mirrors arrival: picture 2 fills the centred square 15..44, its whole-day
        // neighbour 1 runs from the left edge to 14, and the right side stays empty.
        pics.drawBarPart(p, cell, TFunGDIPlus::Departure, 2);
        p.end();
        EXPECT_EQ(pictureAt(img, 0, 15), 1);
        EXPECT_EQ(pictureAt(img, 14, 15), 1);
        EXPECT_EQ(pictureAt(img, 15, 15), 2);
        EXPECT_EQ(pictureAt(img, 44, 15), 2);
        EXPECT_EQ(pictureAt(img, 50, 15), -1);
    }
    {
        // A cell narrower than high gets the part stretched into it alone.
        TFunGDIPlus narrow;
        narrow.setProgramFolder(dir.path());
        narrow.PreparePictures(20, 30);
        QImage img = canvas(40, 30);
        QPainter p(&img);
        // With 20 by 30 there is no room beside a square, so picture 12 covers x 10..29 and the
        // whole-day picture 13 does not appear.
        narrow.drawBarPart(p, QRect(10, 0, 20, 30), TFunGDIPlus::Arrival, 12);
        p.end();
        EXPECT_EQ(pictureAt(img, 10, 15), 12);
        EXPECT_EQ(pictureAt(img, 29, 15), 12);
        EXPECT_EQ(pictureAt(img, 30, 15), -1);
    }
}

TEST(TFunGDIPlusTest, PreparingAgainFollowsTheNewCellSize)
{
    QTemporaryDir dir;
    writeSolidPictures(dir.path());
    TFunGDIPlus pics;
    pics.setProgramFolder(dir.path());
    pics.PreparePictures(30, 30);
    pics.PreparePictures(64, 40);
    EXPECT_EQ(pics.cellSize(), QSize(64, 40));
    // A picture removed since the last preparing is gone from the cache.
    QFile::remove(pics.picturePath(1));
    // The cell size is unchanged, yet the files must be read again; skipping the work for an equal
    // size would keep the deleted picture 1.
    pics.PreparePictures(64, 40);
    EXPECT_FALSE(pics.hasPicture(1));
    QImage img = canvas(80, 40);
    QPainter p(&img);
    pics.drawBarPart(p, QRect(8, 0, 64, 40), TFunGDIPlus::WholeDay, 1);
    p.end();
    EXPECT_EQ(pictureAt(img, 40, 20), -1);
}

TEST(TFunGDIPlusTest, PopupIconsAreFramedSixteenPixelCuts)
{
    QTemporaryDir dir;
    // Picture 20 falls inside the icon range 18..23 and is left out, so its key must be absent,
    // while img17 is absent because bar pictures do not become icons.
    writeSolidPictures(dir.path(), {20}, QSize(64, 64));
    // Picture 18: a red border 5 pixels wide that the cut must remove.
    QImage border(64, 64, QImage::Format_ARGB32);
    border.fill(Qt::red);
    QPainter bp(&border);
    bp.fillRect(5, 5, 54, 54, indexColour(18));
    bp.end();
    ASSERT_TRUE(border.save(dir.path() + QStringLiteral("/Images/Reservation18.png")));

    TFunGDIPlus pics;
    pics.setProgramFolder(dir.path());
    // Popup icons need the folder but no earlier PreparePictures call.
    pics.PreparePopupIcons();
    const auto &icons = pics.popupIcons();
    EXPECT_TRUE(icons.contains(QStringLiteral("img18")));
    EXPECT_TRUE(icons.contains(QStringLiteral("img23")));
    EXPECT_FALSE(icons.contains(QStringLiteral("img20")));   // no file
    EXPECT_FALSE(icons.contains(QStringLiteral("img17")));
    const QImage icon = icons.value(QStringLiteral("img18"));
    ASSERT_EQ(icon.size(), QSize(16, 16));
    // The outermost pixel ring is the grey frame; the corners and the middle of two edges stand
    // for it.
    for (const QPoint pt : {QPoint(0, 0), QPoint(15, 0), QPoint(0, 15), QPoint(15, 15), QPoint(8, 0), QPoint(0, 8)})
        EXPECT_EQ(icon.pixelColor(pt), QColor(90, 90, 90)) << pt.x() << "," << pt.y();
    // Shrinking 64 to 16 without the cut would make icon pixel 1 cover source pixels 4..7, and the
    // red of pixel 4 would show at (1, 1).
    for (const QPoint pt : {QPoint(1, 1), QPoint(8, 8), QPoint(14, 14)})
        EXPECT_EQ(icon.pixelColor(pt), indexColour(18)) << pt.x() << "," << pt.y();
}
