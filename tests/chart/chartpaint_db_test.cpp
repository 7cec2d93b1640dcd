// Painting the chart's cells into images: backgrounds, which reservation
// picture lands where, status icons, descriptions along the bars, the room
// number and header cells, and the whole view with its frozen parts.
#include "chart/ChartModel.h"
#include "chart/ChartRange.h"
#include "chart/ChartSettings.h"
#include "chart/ui/ChartPainter.h"
#include "chart/ui/ChartView.h"
#include "chart/ui/TFunGDIPlus.h"
#include "data/DataServices.h"
#include "data/Session.h"
#include "support/TempDataDir.h"
#include "support/ServicesFixture.h"
#include "support/TempDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hv;

namespace {

QDate d(int day) { return QDate(2025, 5, day); }

// One standard, rooms 101 (2 places), 102 (2+1, not cleaned), 103 (inactive).
// Today is Thursday 15 May 2025. Booking 50 ('P', checked in) has stay 100 in
// room 101 from 20 to 24 May; booking 51 ('R') stay 101 in the same room from
// 24 to 26 May (the 24th is shared); booking 52 ('Z') one night in 102 from
// 20 to 21 May; booking 53 ('R') in 102 from before the range to 3 May.
const char *kFixture = R"SQL(
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (1, 1, 1, 'Standard', 'P');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (10, 1, 1, '101', 2, 0, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (11, 1, 2, '102', 2, 1, 'T', 'N');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (12, 1, 3, '103', 1, 0, 'N', 'T');
insert into KLIENCI (ID, NAZWISKO, ADRES) values (1, 'Kowalski Jan', 'ul. Polna 1
Kraków');
insert into KLIENCI (ID, NAZWISKO, ADRES) values (2, 'Nowak Anna', 'Gdańsk');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (50, 1, '2025-03-14', 500, 100, 100, 'P');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (51, 2, '2025-04-01', 300, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (52, 2, '2025-04-01', 100, 0, 100, 'Z');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (53, 2, '2025-04-01', 100, 0, 0, 'R');
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT) values (100, 10, 1, 50, '2025-05-20', '2025-05-24', 2, 'Z', '8 %');
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT) values (101, 10, 2, 51, '2025-05-24', '2025-05-26', 1, 'N', '8 %');
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT) values (102, 11, 2, 52, '2025-05-20', '2025-05-21', 1, 'N', '8 %');
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT) values (103, 11, 2, 53, '2025-04-20', '2025-05-03', 1, 'N', '8 %');
)SQL";

// Test pictures, one colour per index: arrival parts fill only their right
// half and departure parts their left half (as the real ones leave the
// other half clear); whole days and icons fill everything.
QColor indexColour(int index)
{
    return QColor(10 + index * 10, 250 - index * 10, 60 + (index % 7) * 25);
}

void writePictures(const QString &folder)
{
    QDir().mkpath(folder + QStringLiteral("/Images"));
    for (int i = 0; i < TFunGDIPlus::kPictureCount; ++i) {
        QImage img(40, 40, QImage::Format_ARGB32);
        img.fill(Qt::transparent);
        QPainter p(&img);
        if (i < 18 && i % 3 == 0)
            p.fillRect(20, 0, 20, 40, indexColour(i));
        else if (i < 18 && i % 3 == 2)
            p.fillRect(0, 0, 20, 40, indexColour(i));
        else
            p.fillRect(0, 0, 40, 40, indexColour(i));
        p.end();
        img.save(QStringLiteral("%1/Images/Reservation%2.png").arg(folder).arg(i, 2, 10, QLatin1Char('0')));
    }
}

int pictureAt(const QImage &img, int x, int y)
{
    const QColor c = img.pixelColor(x, y);
    for (int i = 0; i < TFunGDIPlus::kPictureCount; ++i)
        if (c == indexColour(i))
            return i;
    return -1;
}

bool hasColour(const QImage &img, const QRect &area, const QColor &colour)
{
    const QRect r = area & img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (img.pixelColor(x, y) == colour)
                return true;
    return false;
}

// Antialiased text: some pixel of the area is nearer to colour than to anything else.
bool hasTextIn(const QImage &img, const QRect &area, const QColor &colour)
{
    const QRect r = area & img.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            const int dist = qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue());
            if (dist < 60)
                return true;
        }
    return false;
}

class ChartPaintTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override { return QString::fromUtf8(kFixture); }

    void SetUp() override
    {
        ServicesFixture::SetUp();

        writePictures(pictureDir.path());
        pictures.setProgramFolder(pictureDir.path());

        range.setState(ChartRange::OneMonth, d(15), d(1), d(31));
        model = std::make_unique<ChartModel>(range, settings);
        model->setClock([] { return d(15); });
        model->setHolidayFolder(QStringLiteral(HV_SOURCE_DIR "/resources"));
        ASSERT_TRUE(model->reload(true, 0));
        painter = std::make_unique<ChartPainter>(*model, settings, &pictures);
        setSizes(30, 30);
    }
    void TearDown() override
    {
        painter.reset();
        model.reset();
        ServicesFixture::TearDown();
    }

    void setSizes(int dayWidth, int rowHeight)
    {
        settings.szerokoscKolumn = dayWidth;
        settings.wysokoscWierszy = rowHeight;
        painter->setLayout(ChartLayout::fromSettings(settings));
        pictures.PreparePictures(dayWidth, rowHeight);
    }
    int rowOf(const char *number) const
    {
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->row(r).number == QLatin1String(number))
                return r;
        return -1;
    }
    int col(int day) const { return model->columnOfDate(d(day)); }

    // The day cells of one row from day `from` to `to`, painted side by side
    // as the view does (day column 0 at x = 0 of the image, so only the
    // painted days are visible).
    QImage paintRow(const char *room, int from, int to)
    {
        const ChartLayout &l = painter->layout();
        const int origin = -col(from) * l.dayPitch();
        QImage img((to - from + 1) * l.dayPitch(), l.rowHeight, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter p(&img);
        for (int day = from; day <= to; ++day)
            painter->paintDayCell(p, QRect(origin + col(day) * l.dayPitch(), 0, l.dayWidth, l.rowHeight), rowOf(room),
                                  col(day), origin);
        return img;
    }
    // Left edge of a day in an image made by paintRow(…, from, …).
    int left(int day, int from) const { return (day - from) * painter->layout().dayPitch(); }

    QTemporaryDir pictureDir;
    TFunGDIPlus pictures;
    ChartRange range;
    ChartSettings settings;
    std::unique_ptr<ChartModel> model;
    std::unique_ptr<ChartPainter> painter;
};

} // namespace

TEST_F(ChartPaintTest, BackgroundsFollowTheirPriority)
{
    model->setGridSelection(rowOf("101"), col(16), rowOf("101"), col(17));
    struct Case { const char *room; int day; QColor colour; const char *why; };
    const Case cases[] = {
        {"101", 16, ChartPainter::selectedColour(), "selected beats everything"},
        {"101", 17, ChartPainter::selectedColour(), "selected Saturday"},
        {"102", 16, ChartPainter::normalColour(), "not a selected room"},
        {"103", 11, ChartPainter::inactiveColour(), "inactive room on a Sunday"},
        {"102", 11, QColor(0xFF, 0xF0, 0xF0), "past Sunday"},
        {"101", 1, QColor(0xFF, 0xF0, 0xF0), "past holiday (1 May, a Thursday)"},
        {"102", 10, QColor(0xFF, 0xFF, 0xEA), "past Saturday"},
        {"102", 12, QColor(0xD3, 0xE0, 0xEB), "past Monday"},
        {"102", 15, ChartPainter::normalColour(), "today is not past"},
        {"102", 18, QColor(0xFF, 0xF0, 0xF0), "Sunday"},
        {"102", 17, QColor(0xFF, 0xFF, 0xEA), "Saturday"},
    };
    settings.pokazPokojeNAktyw = true;
    ASSERT_TRUE(model->reload(false, 0));
    model->setGridSelection(rowOf("101"), col(16), rowOf("101"), col(17));
    for (const Case &c : cases) {
        EXPECT_EQ(painter->dayBackground(rowOf(c.room), col(c.day)), c.colour) << c.why;
        // Painted: a free corner of the cell carries it.
        const QImage img = paintRow(c.room, c.day, c.day);
        EXPECT_EQ(img.pixelColor(1, 1), c.colour) << c.why;
    }
    // With a booking selected no cell is painted as selected.
    model->selectReservation(100);
    EXPECT_EQ(painter->dayBackground(rowOf("101"), col(16)), ChartPainter::normalColour());
}

TEST_F(ChartPaintTest, BarPicturesFollowStatusSelectionAndPart)
{
    settings.pokazIkonyRezerw = false;
    settings.pokazOpisyRezerw = false;
    const int mid = 15;   // rows are 30 high
    {
        // Booking 50 ('P') not selected: arrival 6 on the right half, whole days 7, departure 8 on the left half.
        const QImage img = paintRow("101", 20, 24);
        EXPECT_EQ(pictureAt(img, left(20, 20) + 5, mid), -1) << "morning of the arrival day is free";
        EXPECT_EQ(pictureAt(img, left(20, 20) + 25, mid), 6);
        EXPECT_EQ(pictureAt(img, left(21, 20) + 15, mid), 7);
        EXPECT_EQ(pictureAt(img, left(23, 20) + 15, mid), 7);
        // Whole days join across the grid line.
        EXPECT_EQ(pictureAt(img, left(22, 20) - 1, mid), 7);
        EXPECT_EQ(pictureAt(img, left(24, 20) + 5, mid), 8);
    }
    {
        // Selected: arrival 9, whole days 10, departure 11.
        model->selectReservation(100);
        const QImage img = paintRow("101", 20, 24);
        EXPECT_EQ(pictureAt(img, left(20, 20) + 25, mid), 9);
        EXPECT_EQ(pictureAt(img, left(21, 20) + 15, mid), 10);
        EXPECT_EQ(pictureAt(img, left(22, 20) + 15, mid), 10);
        EXPECT_EQ(pictureAt(img, left(24, 20) + 5, mid), 11);
        // The shared cell: the other booking ('R', not selected) arrives on the right half.
        EXPECT_EQ(pictureAt(img, left(24, 20) + 25, mid), 0);
    }
    {
        // 'Z' one night, and a stay from before the range: whole days from the first column.
        const QImage img = paintRow("102", 1, 3);
        EXPECT_EQ(pictureAt(img, left(1, 1) + 2, mid), 1);
        EXPECT_EQ(pictureAt(img, left(2, 1) + 15, mid), 1);
        EXPECT_EQ(pictureAt(img, left(3, 1) + 5, mid), 2);
        EXPECT_EQ(pictureAt(img, left(3, 1) + 25, mid), -1);
        const QImage z = paintRow("102", 20, 21);
        EXPECT_EQ(pictureAt(z, left(20, 20) + 25, mid), 12);
        EXPECT_EQ(pictureAt(z, left(21, 20) + 5, mid), 14);
    }
}

TEST_F(ChartPaintTest, WideCellsGetTheRoundedEndInTheCentredSquare)
{
    settings.pokazIkonyRezerw = false;
    settings.pokazOpisyRezerw = false;
    setSizes(60, 30);
    model->selectReservation(100);
    const QImage img = paintRow("101", 24, 24);
    // Square 15..44: departure 11 on its left half, arrival 0 on its right
    // half; beyond it the whole-day pictures of each family.
    EXPECT_EQ(pictureAt(img, 5, 15), 10);
    EXPECT_EQ(pictureAt(img, 20, 15), 11);
    EXPECT_EQ(pictureAt(img, 40, 15), 0);
    EXPECT_EQ(pictureAt(img, 55, 15), 1);
    EXPECT_EQ(pictureAt(img, 60, 15), 1) << "the bar covers the grid line";
}

TEST_F(ChartPaintTest, StatusIconOnlyWhereTheBarHoldsIt)
{
    settings.pokazOpisyRezerw = false;
    struct Case { int dayWidth; int rowHeight; const char *room; int from; int to; int kind; int icon; bool fits; };
    const Case cases[] = {
        {30, 30, "101", 20, 24, ChartSettings::ByPayment, 19, true},    // 'P', four nights
        {30, 30, "101", 20, 24, ChartSettings::ByCheckIn, 22, true},    // checked in
        {30, 30, "102", 20, 21, ChartSettings::ByPayment, 20, false},   // one night is shorter than the square
        {64, 30, "102", 20, 21, ChartSettings::ByPayment, 20, true},    // ... but not in wide columns
        {30, 30, "101", 24, 26, ChartSettings::ByCheckIn, 21, true},    // the arrival in the shared cell
    };
    for (const Case &c : cases) {
        setSizes(c.dayWidth, c.rowHeight);
        settings.pokazIkonyWgOM = c.kind;
        const QImage img = paintRow(c.room, c.from, c.to);
        const TRezerwa *rez = model->findReservation(model->cell(rowOf(c.room), col(c.from)).arriving);
        ASSERT_NE(rez, nullptr);
        EXPECT_EQ(painter->iconIndex(*rez), c.icon);
        EXPECT_EQ(painter->iconFits(*rez, rowOf(c.room), -col(c.from) * painter->layout().dayPitch()), c.fits);
        // The square starts at the middle of the arrival cell + 1.
        const int start = c.dayWidth / 2 + 1;
        EXPECT_EQ(pictureAt(img, start + 3, c.rowHeight / 2) == c.icon, c.fits) << c.room << " " << c.dayWidth;
        EXPECT_EQ(pictureAt(img, start + c.rowHeight - 3, 3) == c.icon, c.fits);
        EXPECT_NE(pictureAt(img, start - 2, c.rowHeight / 2), c.icon);
    }
    settings.pokazIkonyRezerw = false;
    setSizes(30, 30);
    const QImage img = paintRow("101", 20, 24);
    EXPECT_NE(pictureAt(img, 20, 15), 19) << "icons switched off";
}

TEST_F(ChartPaintTest, DescriptionRunsAlongTheBarInItsColour)
{
    settings.pokazIkonyRezerw = true;
    settings.kolorOpisowWgOM = ChartSettings::ByCheckIn;
    const TRezerwa *rez = model->findReservation(100);
    ASSERT_NE(rez, nullptr);
    EXPECT_EQ(ChartPainter::description(*rez), QStringLiteral("Kowalski Jan, ul. Polna 1, Kraków"));
    const QColor checkedIn(0x00, 0x80, 0x00);
    EXPECT_EQ(painter->descriptionColour(*rez), checkedIn);
    settings.kolorOpisowWgOM = ChartSettings::ByPayment;
    EXPECT_EQ(painter->descriptionColour(*rez), QColor(0x00, 0x00, 0x80));
    settings.kolorOpisowWgOM = ChartSettings::ByCheckIn;

    const QImage img = paintRow("101", 20, 24);
    const int h = 30;
    // The icon covers 16..45; the text starts after it and goes on in the next cells.
    EXPECT_FALSE(hasColour(img, QRect(0, 0, 16 + h, h), checkedIn));
    EXPECT_TRUE(hasColour(img, QRect(left(21, 20) + 16, 0, 30, h), checkedIn));
    EXPECT_TRUE(hasColour(img, QRect(left(22, 20), 0, 30, h), checkedIn));
    EXPECT_TRUE(hasColour(img, QRect(left(23, 20), 0, 30, h), checkedIn));
    // In the departure cell it stops 6 pixels before the middle.
    EXPECT_FALSE(hasColour(img, QRect(left(24, 20) + 15 - 6, 0, 30 - 9, h), checkedIn));

    // Without descriptions nothing is written.
    settings.pokazOpisyRezerw = false;
    const QImage none = paintRow("101", 20, 24);
    EXPECT_FALSE(hasColour(none, none.rect(), checkedIn));
}

TEST_F(ChartPaintTest, RoomNumberCellShowsPlacesAndTheCleaningMark)
{
    EXPECT_EQ(ChartPainter::placesText(model->row(rowOf("101"))), QStringLiteral("2"));
    EXPECT_EQ(ChartPainter::placesText(model->row(rowOf("102"))), QStringLiteral("2+1"));

    const QRect cell(0, 0, 120, 30);
    auto paint = [&](const char *room) {
        QImage img(cell.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter p(&img);
        painter->paintRoomNumberCell(p, cell, rowOf(room));
        return img;
    };
    const QColor blue = ChartPainter::blueTextColour();
    const int placesLeft = 120 - QFontMetrics(QFont()).horizontalAdvance(QStringLiteral("10+0")) - 20;
    const QImage dirty = paint("102");
    EXPECT_EQ(dirty.pixelColor(1, 1), ChartPainter::fixedColour());
    EXPECT_TRUE(hasColour(dirty, QRect(placesLeft, 0, 120 - 22 - placesLeft, 30), blue));
    EXPECT_FALSE(hasColour(dirty, QRect(0, 0, placesLeft, 30), blue));
    // The broom sits 22 pixels from the right edge, only on a room not cleaned.
    auto broom = [](const QImage &img) {
        for (int y = 7; y < 23; ++y)
            for (int x = 98; x < 114; ++x)
                if (img.pixelColor(x, y) != ChartPainter::fixedColour() && img.pixelColor(x, y) != ChartPainter::selectedRoomColour())
                    return true;
        return false;
    };
    EXPECT_TRUE(broom(dirty));
    EXPECT_FALSE(broom(paint("101")));

    // A selected room gets its background; without the cleaning mark the places move right.
    model->selectRoom(rowOf("101"));
    EXPECT_EQ(paint("101").pixelColor(1, 1), ChartPainter::selectedRoomColour());
    settings.pokazStatSprzata = false;
    settings.pokazIloscMiejsc = false;
    const QImage plain = paint("102");
    EXPECT_FALSE(broom(plain));
    EXPECT_FALSE(hasColour(plain, plain.rect(), blue));
}

TEST_F(ChartPaintTest, DateHeaderColoursSundaysHolidaysAndSelectedDays)
{
    const QColor red = ChartPainter::redTextColour();
    const QColor blue = ChartPainter::blueTextColour();
    auto paint = [&](int day) {
        QImage img(30, 33, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::black);
        QPainter p(&img);
        painter->paintDateHeaderCell(p, QRect(0, 0, 30, 33), col(day));
        return img;
    };
    const QRect top(0, 0, 30, 16), bottom(0, 16, 30, 17);
    const QImage sunday = paint(18);
    EXPECT_TRUE(hasTextIn(sunday, top, red));
    EXPECT_FALSE(hasTextIn(sunday, bottom, red));
    EXPECT_TRUE(hasTextIn(sunday, bottom, Qt::black));
    const QImage holiday = paint(1);   // a Thursday
    EXPECT_TRUE(hasTextIn(holiday, top, blue));
    EXPECT_FALSE(hasTextIn(holiday, top, red));
    EXPECT_TRUE(hasTextIn(holiday, bottom, red));
    const QImage pastMonday = paint(12);
    EXPECT_EQ(pastMonday.pixelColor(1, 1), ChartPainter::pastColour());
    EXPECT_FALSE(hasTextIn(pastMonday, pastMonday.rect(), red));
    model->setGridSelection(0, col(12), 0, col(13));
    EXPECT_EQ(paint(12).pixelColor(1, 1), ChartPainter::selectedColour());
    EXPECT_EQ(paint(16).pixelColor(1, 1), ChartPainter::fixedColour());
    EXPECT_EQ(ChartPainter::shortDayName(7), QStringLiteral("Nd"));
}

TEST_F(ChartPaintTest, ViewPaintsFrozenPartsAndScrolledBars)
{
    settings.pokazOpisyRezerw = false;
    ChartView view(*model, settings, &pictures);
    view.resize(500, 300);
    view.show();
    QCoreApplication::processEvents();
    view.modelReloaded();
    const ChartLayout &l = view.chartLayout();
    EXPECT_EQ(ChartLayout::headerHeight(), 23 + 23 + 33 + 3);
    EXPECT_EQ(l.fixedWidth(), 80 + 120 + 2);

    auto grab = [&] {
        QImage img(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        view.paintChart(p, img.rect());
        return img;
    };
    // Scrolled so that the 21st is the first visible day: the 20th lies under
    // the frozen columns, the bar goes on in the first visible column.
    view.horizontalScrollBar()->setValue(col(21) * l.dayPitch());
    const QImage img = grab();
    const QRect cell = view.dayCellRect(rowOf("101"), col(21));
    EXPECT_EQ(cell.left(), l.fixedWidth());
    EXPECT_EQ(pictureAt(img, cell.left() + 25, cell.center().y()), 7);
    // The frozen room-number column shows its own cell, not the bar of the 20th.
    const QRect number = view.roomNumberRect(rowOf("101"));
    EXPECT_EQ(pictureAt(img, number.right() - 2, number.center().y()), -1);
    // The icon of the stay, whose start square begins under the frozen
    // columns, shows its part that reaches the first visible column.
    EXPECT_EQ(pictureAt(img, number.right() + 3, number.center().y()), 19);
    // Hits in the frozen parts and the day cells.
    EXPECT_EQ(view.hitTest(QPoint(10, 10)).area, ChartView::Area::Corner);
    EXPECT_EQ(view.hitTest(number.center()).area, ChartView::Area::RoomNumber);
    EXPECT_EQ(view.hitTest(number.center()).row, rowOf("101"));
    const ChartView::Hit hit = view.hitTest(cell.center() + QPoint(3, 0));
    EXPECT_EQ(hit.area, ChartView::Area::Day);
    EXPECT_EQ(hit.column, col(21));
    EXPECT_TRUE(hit.rightHalf);
    EXPECT_EQ(view.hitTest(QPoint(cell.left() + 20, 60)).area, ChartView::Area::DateHeader);
    EXPECT_EQ(view.hitTest(QPoint(cell.left() + 20, 30)).area, ChartView::Area::MonthHeader);
    EXPECT_EQ(view.hitTest(QPoint(cell.left() + 20, 5)).area, ChartView::Area::SeasonHeader);
}

TEST_F(ChartPaintTest, WindowPaintingFromStripsGivesTheCellPicture)
{
    // The window copies each reservation's part from a strip painted once;
    // the result must be what painting cell by cell gives.
    auto compare = [&](const char *room, int from, int to) {
        const ChartLayout &l = painter->layout();
        const QImage reference = paintRow(room, from, to);
        QImage cached(reference.size(), QImage::Format_ARGB32_Premultiplied);
        cached.fill(Qt::black);
        QPainter p(&cached);
        // The grid lines are the window's; the reference leaves them black too.
        painter->paintRowCached(p, rowOf(room), 0, col(from), col(to), 0);
        p.end();
        EXPECT_NE(reference.pixelColor(reference.width() / 2, l.rowHeight / 2), QColor(Qt::black)) << "nothing painted";
        int worst = 0;
        for (int y = 0; y < reference.height(); ++y)
            for (int x = 0; x < reference.width(); ++x) {
                const QColor a = reference.pixelColor(x, y), b = cached.pixelColor(x, y);
                worst = qMax(worst, qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue()))));
            }
        return worst;
    };
    model->selectReservation(100);
    EXPECT_LE(compare("101", 18, 27), 2);
    EXPECT_LE(compare("102", 1, 5), 2);
    EXPECT_LE(compare("102", 19, 22), 2);
    EXPECT_LE(compare("101", 22, 22), 2) << "a single visible cell of a bar";
    EXPECT_LE(compare("101", 24, 25), 2) << "starting at the shared cell";
    EXPECT_GT(painter->cachedStrips(), 0);
    // Changed settings are seen at once.
    settings.pokazIkonyRezerw = false;
    settings.kolorOpisowWgOM = ChartSettings::ByPayment;
    EXPECT_LE(compare("101", 18, 27), 2);
    // Another selected booking uses the other pictures.
    model->selectReservation(101);
    EXPECT_LE(compare("101", 18, 27), 2);
    setSizes(64, 40);
    EXPECT_LE(compare("101", 18, 27), 2);
}
