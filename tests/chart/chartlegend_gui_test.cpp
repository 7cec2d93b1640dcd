/*
 * Checks the legend of the chart on two levels: as a plain list of entries computed from the
 * settings, and as the window that draws them. The first two tests need only a ChartSettings
 * passed to chartLegendEntries, and compare texts, picture numbers and colours. The last one loads
 * the real picture files, samples the middle pixel of drawn entries, then builds the window twice
 * and counts its picture labels. The expected texts and numbers are written out here, so a change
 * to the legend has to be repeated in these tables.
 */
#include "chart/ChartSettings.h"
#include "chart/ui/ChartLegend.h"
#include "chart/ui/ChartPainter.h"
#include "chart/ui/TFunGDIPlus.h"

#include <QLabel>
#include <QImage>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace hv;
using Kind = LegendEntry::Kind;

namespace {

// Keeps the order of the entries, so comparing the result with a list checks the order of the
// lines as well as their wording.
QStringList texts(const std::vector<LegendEntry> &entries, Kind kind)
{
    QStringList out;
    for (const LegendEntry &e : entries)
        if (e.kind == kind)
            out << e.text;
    return out;
}

// Matches on the text alone and returns the first hit, although one text can occur under several
// kinds: "Rezerwacja" may be a bar, an icon and a text colour. The pointer refers into the vector,
// so the caller must keep that vector alive and unchanged.
const LegendEntry *find(const std::vector<LegendEntry> &entries, const QString &text)
{
    for (const LegendEntry &e : entries)
        if (e.text == text)
            return &e;
    return nullptr;
}

QColor centre(const QImage &image)
{
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

} // namespace

TEST(ChartLegendTest, TheIconAndTextColourLinesFollowTheOptions)
{
    // One row gives the two choices, their two switches and the cleaning switch, followed by the
    // lines expected from them. In the third row both switches are off, so two headings disappear
    // with their lines and five headings become three.
    struct Case { int icons; bool iconsShown; int colours; bool textShown; bool cleaning;
                  QStringList headings; QStringList iconTexts; QStringList colourTexts; };
    const QStringList payment{"Rezerwacja", "Przedpłata", "Zapłacone"};
    const QStringList checkIn{"Niezameldowany", "Zameldowany", "Wymeldowany"};
    const Case cases[] = {
        {ChartSettings::ByPayment, true, ChartSettings::ByCheckIn, true, true,
         {"Kolor paska: status opłat rezerwacji", "Ikona na początku paska: status opłat",
          "Kolor nazwiska klienta: meldunek", "Tło dnia", "Pokój"}, payment, checkIn},
        {ChartSettings::ByCheckIn, true, ChartSettings::ByPayment, true, false,
         {"Kolor paska: status opłat rezerwacji", "Ikona na początku paska: meldunek",
          "Kolor nazwiska klienta: status opłat", "Tło dnia", "Pokój"}, checkIn, payment},
        {ChartSettings::ByCheckIn, false, ChartSettings::ByPayment, false, true,
         {"Kolor paska: status opłat rezerwacji", "Tło dnia", "Pokój"}, {}, {}},
    };
    for (const Case &c : cases) {
        ChartSettings s;
        s.pokazIkonyWgOM = c.icons;
        s.pokazIkonyRezerw = c.iconsShown;
        s.kolorOpisowWgOM = c.colours;
        s.pokazOpisyRezerw = c.textShown;
        s.pokazStatSprzata = c.cleaning;
        const auto entries = chartLegendEntries(s);
        // The joined headings serve as the failure message that tells which row of the table
        // failed.
        const std::string at = c.headings.join('|').toStdString();
        EXPECT_EQ(texts(entries, Kind::Heading), c.headings) << at;
        EXPECT_EQ(texts(entries, Kind::Icon), c.iconTexts) << at;
        EXPECT_EQ(texts(entries, Kind::TextColour), c.colourTexts) << at;
        // Only the first three bars are compared, since the bar of the selected booking has the
        // same kind.
        EXPECT_EQ(texts(entries, Kind::Bar).mid(0, 3), payment) << at;
        EXPECT_EQ(texts(entries, Kind::Cleaning).size(), c.cleaning ? 1 : 0) << at;
    }
}

TEST(ChartLegendTest, PicturesAndColoursAreTheChartsOwn)
{
    ChartSettings s;
    s.pokazIkonyWgOM = ChartSettings::ByCheckIn;
    s.kolorOpisowWgOM = ChartSettings::ByCheckIn;
    const auto entries = chartLegendEntries(s);

    // Bars: the arrival picture of each status family, the selected booking's family 3 further on.
    struct Pic { const char *text; Kind kind; int picture; };
    // Status families start 6 pictures apart (0, 6, 12), so the selected booking's bar is 0 + 3 =
    // 3.
    const Pic pics[] = {
        {"Rezerwacja", Kind::Bar, 0}, {"Przedpłata", Kind::Bar, 6}, {"Zapłacone", Kind::Bar, 12},
        {"Pokoje wybranej rezerwacji (pasek z obwódką)", Kind::Bar, 3},
        {"Niezameldowany", Kind::Icon, 21}, {"Zameldowany", Kind::Icon, 22}, {"Wymeldowany", Kind::Icon, 23},
    };
    for (const Pic &p : pics) {
        const LegendEntry *e = nullptr;
        // The kind must match too: with both options set to ByCheckIn, "Zameldowany" is an icon
        // line and also a text colour line.
        for (const LegendEntry &x : entries)
            if (x.text == QString::fromUtf8(p.text) && x.kind == p.kind)
                e = &x;
        ASSERT_NE(e, nullptr) << p.text;
        EXPECT_EQ(e->picture, p.picture) << p.text;
    }
    // Text colours of the check-in states, and the day backgrounds the chart paints.
    struct Colour { const char *text; Kind kind; QColor colour; };
    const Colour colours[] = {
        {"Niezameldowany", Kind::TextColour, QColor(0x80, 0, 0)},
        {"Zameldowany", Kind::TextColour, QColor(0, 0x80, 0)},
        {"Wymeldowany", Kind::TextColour, QColor(0x44, 0x44, 0x44)},
        {"Sobota", Kind::Background, QColor(0xFF, 0xFF, 0xEA)},
        {"Niedziela lub święto", Kind::Background, QColor(0xFF, 0xF0, 0xF0)},
        {"Dzień miniony", Kind::Background, QColor(0xD3, 0xE0, 0xEB)},
        {"Zaznaczone dni i pokoje", Kind::Background, QColor(0xA6, 0xCA, 0xF0)},
        {"Pokój wyłączony z użytku", Kind::Background, QColor(0xEE, 0xEE, 0xEE)},
    };
    for (const Colour &c : colours) {
        const LegendEntry *e = nullptr;
        for (const LegendEntry &x : entries)
            if (x.text == QString::fromUtf8(c.text) && x.kind == c.kind)
                e = &x;
        ASSERT_NE(e, nullptr) << c.text;
        EXPECT_EQ(e->colour, c.colour) << c.text;
    }
}

TEST(ChartLegendTest, TheWindowDrawsEveryLineWithThePictureFiles)
{
    TFunGDIPlus pictures;
    pictures.setProgramFolder(QStringLiteral(HV_SOURCE_DIR "/resources/"));
    pictures.PreparePictures(30, 30);
    // Stops here if the files did not load, because the bars would then be drawn as empty cells
    // and the colour checks below would mislead.
    ASSERT_TRUE(pictures.hasPicture(0));

    ChartSettings s;
    const auto entries = chartLegendEntries(s);
    // The three status bars differ from each other and from an empty cell.
    QList<QColor> bars;
    for (const char *text : {"Rezerwacja", "Przedpłata", "Zapłacone"}) {
        const LegendEntry *e = find(entries, QString::fromUtf8(text));
        ASSERT_NE(e, nullptr);
        const QImage image = ChartLegend::entryPicture(*e, &pictures);
        ASSERT_FALSE(image.isNull());
        bars << centre(image);
        EXPECT_NE(centre(image), ChartPainter::normalColour()) << text;
    }
    // A failed ASSERT in the loop leaves the test, so three colours are present once this line is
    // reached.
    EXPECT_NE(bars[0], bars[1]);
    EXPECT_NE(bars[1], bars[2]);
    const LegendEntry *saturday = find(entries, QStringLiteral("Sobota"));
    ASSERT_NE(saturday, nullptr);
    EXPECT_EQ(centre(ChartLegend::entryPicture(*saturday, &pictures)), ChartPainter::saturdayColour());
    // Without the picture files the bars are empty cells, not a crash.
    EXPECT_EQ(centre(ChartLegend::entryPicture(entries[1], nullptr)), ChartPainter::normalColour());

    ChartLegend legend;
    legend.build(s, &pictures);
    EXPECT_EQ(legend.windowTitle(), "Legenda grafiku");
    // Headings have no picture label, so every other entry counts as one.
    int pictured = 0;
    for (const LegendEntry &e : legend.entries())
        pictured += e.kind == Kind::Heading ? 0 : 1;
    EXPECT_EQ(legend.findChildren<QLabel *>(QRegularExpression("^legendPicture")).size(), pictured);
    // Built again (other options) it holds only the new lines.
    s.pokazIkonyRezerw = false;
    legend.build(s, &pictures);
    // Hiding the icons removes three pictured lines and a heading that was never counted. Labels
    // of the first build must already be gone, since findChildren would also find those merely
    // waiting for deleteLater.
    EXPECT_EQ(legend.findChildren<QLabel *>(QRegularExpression("^legendPicture")).size(), pictured - 3);
    // The window is shown and saved as an image only when HV_GRAB_DIR is set; the checks above
    // work on the hidden window.
    if (const QByteArray dir = qgetenv("HV_GRAB_DIR"); !dir.isEmpty()) {
        legend.show();
        legend.grab().save(QString::fromLocal8Bit(dir) + "/chartlegend.png");
    }
}
