// The statistics window driven offscreen: last month on opening, the
// breakdown, a whole year, the CSV file, the printout with its charts.
#include "statistics/ui/TForm_Statystyka.h"

#include "app/TForm_1HV2.h"
#include "core/SettingsParticipant.h"
#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "documents/report/PageModel.h"
#include "ui/DateRangeFilter.h"

#include "support/Grab.h"
#include "support/PrintCapture.h"
#include "support/ScriptedPrompts.h"
#include "support/ServicesFixture.h"
#include "support/StatisticsFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace hv;
using hv::test::ScriptedPrompts;

namespace {

// The window groups thousands with this character, so expected texts such as "2 717,00" must be
// built with it; an ordinary space would not match.
const QString nbsp(QChar(0x00A0));

// Runs the real window on the statistics fixture's data. Each test begins with March 2025 already
// counted, and drives the window through its own widgets and actions.
class StatystykaTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override { return QString::fromUtf8(hv::test::kStatisticsFixture); }

    // The base class goes first because the window counts from the session it sets up. The program
    // folder is set before the window exists, so whatever it looks up there is found in the source
    // tree's resources.
    void SetUp() override
    {
        ServicesFixture::SetUp();
        AppPaths::setProgramFolderOverride(QStringLiteral(HV_SOURCE_DIR "/resources"));
        window = std::make_unique<TForm_Statystyka>();
        window->prepare(QDate(2025, 4, 15));   // opens on March 2025
    }
    // The reverse of SetUp: the window goes while the session is still there. The folder override
    // is static and would otherwise carry over into later tests.
    void TearDown() override
    {
        window.reset();
        AppPaths::setProgramFolderOverride(QString());
        ServicesFixture::TearDown();
    }

    // A cell without an item gives an empty text, so the positions in the list still match the
    // columns.
    QStringList rowTexts(int row) const
    {
        QStringList out;
        QTableWidget *t = window->table();
        for (int c = 0; c < t->columnCount(); ++c)
            out << (t->item(row, c) ? t->item(row, c)->text() : QString());
        return out;
    }
    // The total row "Razem" is part of the result, as the last entry.
    QStringList firstColumn() const
    {
        QStringList out;
        for (int r = 0; r < window->table()->rowCount(); ++r)
            out << rowTexts(r).value(0);
        return out;
    }

    // Answers the dialogs the window would open. An expectation must be set before the action that
    // asks for it.
    ScriptedPrompts prompts;
    std::unique_ptr<TForm_Statystyka> window;
    QTemporaryDir out;
};

TEST_F(StatystykaTest, OpensOnLastMonthByStandard)
{
    EXPECT_EQ(window->dateFilter()->from(), QDate(2025, 3, 1));
    EXPECT_EQ(window->dateFilter()->to(), QDate(2025, 3, 31));
    EXPECT_EQ(firstColumn(), (QStringList{"Standard", "Apartament", "Razem"}));
    EXPECT_EQ(window->table()->horizontalHeaderItem(0)->text(), "Standard");
    // The figures are kept with four decimals and rounded for display: occupancy 11.8279 shows as
    // 11,8 and net RevPAR 29.2150 as 29,22, so halves go up.
    EXPECT_EQ(rowTexts(2), (QStringList{"Razem", "3", "93", "11", "11,8", "25", "4", "2,75", "2" + nbsp + "717,00",
                                        "2" + nbsp + "934,36", "247,00", "266,76", "29,22", "31,55"}));
    // The standard has 2 rooms × 31 days = 62 room nights, of which 4 were sold: 6.45 %, shown as
    // 6,5.
    EXPECT_EQ(rowTexts(0).mid(1, 4), (QStringList{"2", "62", "4", "6,5"}));
    EXPECT_TRUE(window->paymentsLabel()->text().contains("1" + nbsp + "732,00 zł"));
    EXPECT_TRUE(window->owedLabel()->text().contains("999,08 zł</b> (rezerwacji: 2)"));
    // The hint says which amounts are net and which gross.
    EXPECT_TRUE(window->hintLabel()->text().contains("netto i brutto"));
    EXPECT_TRUE(window->hintLabel()->text().contains("wpłaty i kwota pozostała do zapłaty — brutto"));
    EXPECT_EQ(window->chartTabs()->count(), 3);
    test::grabIfAsked(window.get(), QStringLiteral("statystyka"));
    // Each chart is brought to the front before its picture is taken, because a tab widget shows
    // just the current page.
    for (int i = 0; i < window->chartTabs()->count(); ++i) {
        window->chartTabs()->setCurrentIndex(i);
        test::grabIfAsked(window.get(), QStringLiteral("statystyka_%1").arg(i));
    }
    window->chartTabs()->setCurrentIndex(0);
    EXPECT_TRUE(window->printAction()->isEnabled());
    EXPECT_EQ(window->printAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
}

TEST_F(StatystykaTest, ByRoomAndAWholeYear)
{
    window->breakdownBox()->setCurrentIndex(1);
    // Setting the index from code does not emit activated, which Qt reserves for a choice by the
    // user, so the signal is sent by hand.
    emit window->breakdownBox()->activated(1);
    // An inactive room is listed when it had a stay in the period, and is marked as such.
    EXPECT_EQ(firstColumn(), (QStringList{"101", "102", "201", "202 (nieaktywny)", "Razem"}));
    EXPECT_EQ(window->table()->horizontalHeaderItem(0)->text(), "Pokój");
    // Two nights sold against none available must give 0,0 and not a division by zero.
    EXPECT_EQ(rowTexts(3).mid(1, 4), (QStringList{"0", "0", "2", "0,0"}));   // no availability, its stay counted

    QTest::mouseClick(window->yearButton(), Qt::LeftButton);
    // The optional is dereferenced below, so a failed count has to stop the test here.
    ASSERT_TRUE(window->stats().has_value());
    EXPECT_EQ(window->stats()->from, QDate(2025, 1, 1));
    EXPECT_EQ(window->stats()->to, QDate(2025, 12, 31));
    EXPECT_EQ(window->stats()->days.size(), 365);
    // Every stay of the fixture: 3551 net in the year (A's, E's nights all inside 2025).
    EXPECT_EQ(rowTexts(window->table()->rowCount() - 1).value(8), "3" + nbsp + "551,00");
}

TEST_F(StatystykaTest, ChangedDatesCountAgain)
{
    window->dateFilter()->toEdit()->setDate(QDate(2025, 3, 6));
    window->dateFilter()->fromEdit()->setDate(QDate(2025, 3, 6));
    // The recount may come after the edit returns, so the check is repeated while events are
    // processed. Waiting for the start date is enough because it is changed last: a count made
    // after the first edit would still begin on 1 March.
    QTRY_COMPARE(window->stats()->from, QDate(2025, 3, 6));
    // One day with three active rooms gives 3 room nights, 2 of them sold.
    EXPECT_EQ(rowTexts(window->table()->rowCount() - 1).mid(0, 4), (QStringList{"Razem", "3", "3", "2"}));
}

TEST_F(StatystykaTest, ExportsTheTableForASpreadsheet)
{
    const QString path = out.filePath("marzec.csv");
    // The suggested file name is built from the period's two dates; the answer redirects the file
    // to the temporary folder.
    prompts.expectSaveFile(path, QStringLiteral("Eksport do CSV"), QStringLiteral("Statystyka_2025-03-01_2025-03-31.csv"));
    window->exportAction()->trigger();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding. Its three bytes
    // are skipped before the text is split.
    ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
    EXPECT_EQ(lines.value(0), "Statystyka;01-03-2025;31-03-2025");
    EXPECT_EQ(lines.value(1), "Standard;Pokoi;Dostępne pokojonoce;Sprzedane pokojonoce;Obłożenie %;Osobonoce;Przyjazdy;"
                              "Średni pobyt (noce);Przychód netto;Przychód brutto;ADR netto;ADR brutto;RevPAR netto;RevPAR brutto");
    // Unlike the window, the file has no thousands separator, which a spreadsheet could take for
    // text, and gives occupancy with two decimals: 11,83 against 11,8.
    EXPECT_EQ(lines.value(4), "Razem;3;93;11;11,83;25;4;2,75;2717,00;2934,36;247,00;266,76;29,22;31,55");
    EXPECT_EQ(lines.value(6), "Wpłaty w okresie (brutto);1732,00");

    // Cancelled: nothing written.
    prompts.expectSaveFile(QString());
    window->exportAction()->trigger();
    // The listing covers the whole folder, so a file written under any other name would show too.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{"marzec.csv"});

    // A folder that cannot be written is told.
    prompts.expectSaveFile(out.filePath("brak/plik.csv"));
    // The folder "brak" was never created, so opening the file fails and the warning must appear.
    prompts.expectWarn(std::nullopt, QStringLiteral("ST.CSV.1"));
    window->exportAction()->trigger();
}

TEST_F(StatystykaTest, PrintsFiguresAndCharts)
{
    tdm->SetParam(QStringLiteral("DaneObiektu"), QStringLiteral("ObjNazwa"), QStringLiteral("Hotel Dąb¦Spa & Wellness"));
    const QList<report::Page> pages = test::capturePrint(nullptr, [&] { window->printAction()->trigger(); }).pages;
    ASSERT_FALSE(pages.isEmpty());
    QString text;
    QStringList pictures;
    for (const report::Page &page : pages) {
        text += page.plainText();
        for (const report::PageItem &item : page.items)
            if (item.kind == report::ObjectKind::Picture && !item.image.isNull())
                pictures << QString::number(item.image.width());
    }
    EXPECT_TRUE(text.contains("Statystyka obłożenia i przychodów"));
    // The property's name heads the page on one line.
    EXPECT_TRUE(text.contains(QString::fromUtf8("Hotel Dąb, Spa & Wellness\nStatystyka obłożenia"))) << text.toStdString();
    EXPECT_TRUE(text.contains("01-03-2025 – 31-03-2025 (dni: 31)"));
    EXPECT_TRUE(text.contains("Apartament"));
    EXPECT_TRUE(text.contains("2" + nbsp + "934,36") || text.contains("2 934,36"));
    EXPECT_EQ(pictures.size(), 3) << "the three charts";
}

TEST_F(StatystykaTest, DailyChartMarksWeekendsAndHolidays)
{
    statistics::ChartInput input;
    // This points into the window's own result, so the window must not count again while the input
    // is in use.
    input.stats = &*window->stats();
    // Both images use the same size and resolution, as the pixel counts below are compared with
    // each other. 310 across 31 days leaves 10 for each day.
    const QImage plain = statistics::chartImage(statistics::Chart::DailyOccupancy, input, QSizeF(310, 60), 100);
    input.holidays.insert(QDate(2025, 3, 12));   // a Wednesday, as if it were a holiday
    const QImage holiday = statistics::chartImage(statistics::Chart::DailyOccupancy, input, QSizeF(310, 60), 100);
    const QColor saturday = statistics::dayColour(QDate(2025, 3, 1), false);
    const QColor sunday = statistics::dayColour(QDate(2025, 3, 2), false);
    EXPECT_NE(saturday, QColor(Qt::white));
    EXPECT_NE(sunday, QColor(Qt::white));
    EXPECT_NE(saturday, sunday);
    EXPECT_EQ(statistics::dayColour(QDate(2025, 3, 12), true), sunday);
    EXPECT_EQ(statistics::dayColour(QDate(2025, 3, 12), false), QColor(Qt::white));

    // Counts exact matches, so pixels where two colours blend are left out.
    auto count = [](const QImage &image, const QColor &c) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == c ? 1 : 0;
        return n;
    };
    // March 2025: five Saturdays and five Sundays; the extra holiday adds one day's worth of the Sunday colour.
    const int saturdays = count(plain, saturday), sundays = count(plain, sunday);
    // Without this check two charts with no weekend colour at all would pass the next comparison
    // as 0 against 0.
    EXPECT_GT(saturdays, 0);
    // The tolerance of a tenth allows for bands that differ slightly in width or in how much the
    // bars cover.
    EXPECT_NEAR(sundays, saturdays, saturdays / 10);
    // Five Sundays share the colour, so one more day adds a fifth: 1000 pixels should become about
    // 1200. The margin of 100 is narrow enough to fail if the holiday is not drawn.
    EXPECT_NEAR(count(holiday, sunday), sundays + sundays / 5, sundays / 10);
    EXPECT_GT(count(plain, QColor(0x4B, 0x70, 0xA0)), 0);                        // occupancy bars
}

// March was counted on opening, so this shows that old figures are removed on a failure and not
// left beside a warning. Even the total row must go, and printing and export stay disabled without
// a result.
TEST_F(StatystykaTest, AFailureIsToldAndLeavesNothingToPrint)
{
    session.disconnect();
    prompts.expectWarn(std::nullopt, QStringLiteral("ST.OBL.1"));
    window->reloadAction()->trigger();
    EXPECT_FALSE(window->stats().has_value());
    EXPECT_EQ(window->table()->rowCount(), 0);
    EXPECT_FALSE(window->printAction()->isEnabled());
    EXPECT_FALSE(window->exportAction()->isEnabled());
}

} // namespace

TEST_F(StatystykaTest, KeepsItsSizeInTheMainWindowsSettings)
{
    TForm_1HV2 main;
    // The main window is the parent and deletes this one. Being constructed with it is enough to
    // register under the Statistics slot.
    auto *own = new TForm_Statystyka(&main);
    EXPECT_EQ(main.settingsRegistry().get(SettingsSlot::Statistics), own);

    IniFile none;
    main.settingsRegistry().saveAll(none);
    EXPECT_FALSE(none.hasKey(TForm_Statystyka::placementSection(), QStringLiteral("Szer")))
        << "a window never shown keeps no size";

    IniFile in;
    // Sizes the offscreen screen holds (a larger one is shrunk to fit it).
    in.writeInt(TForm_Statystyka::placementSection(), QStringLiteral("Szer"), 640);
    in.writeInt(TForm_Statystyka::placementSection(), QStringLiteral("Wys"), 480);
    main.settingsRegistry().loadAll(in);
    EXPECT_EQ(own->size(), QSize(640, 480));

    // Showing the window is what makes its size worth saving, in contrast to the first part of the
    // test. The new size differs from the loaded 640 × 480, so the saved values cannot be
    // leftovers.
    own->resize(700, 500);
    own->show();
    own->hide();
    // A settings object local to this test; it hides the fixture's temporary folder of the same
    // name.
    IniFile out;
    main.settingsRegistry().saveAll(out);
    // The default of -1 cannot be a real width, so a missing key fails clearly.
    EXPECT_EQ(out.readInt(TForm_Statystyka::placementSection(), QStringLiteral("Szer"), -1), 700);
    EXPECT_EQ(out.readInt(TForm_Statystyka::placementSection(), QStringLiteral("Wys"), -1), 500);
    EXPECT_FALSE(out.hasKey(TForm_Statystyka::placementSection(), QStringLiteral("OdLewej"))) << "it opens centred";
}
