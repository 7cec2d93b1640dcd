// The print window: its choices and what it remembers, paging and zoom, the
// range field, PDF export with its failures, and how templates are opened.
#include "documents/ui/TForm_Drukuj.h"

#include "app/TForm_1HV2.h"
#include "core/SettingsParticipant.h"
#include "data/DataServices.h"
#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "documents/PrintPages.h"
#include "documents/report/Printout.h"
#include "documents/report/TemplateReader.h"
#include "documents/ui/ReportPreview.h"
#include "documents/ui/PrintoutWindow.h"
#include "documents/ui/ReportPrinter.h"

#include "support/NumberedReport.h"
#include "support/QtPrinters.h"
#include "support/MailCapture.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDataDir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace hv;
using hv::test::ScriptedPrompts;
using Kind = ScriptedPrompts::Kind;

namespace {

class DrukujTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("Reports")));
        AppPaths::setProgramFolderOverride(program.path() + u'/');
        main = std::make_unique<TForm_1HV2>();
        dm = std::make_unique<TDM>(main->session());
        dm->openLog(data.filePath(QStringLiteral("Halvora2.log")));
        window = &TForm_Drukuj::instance(nullptr);
        window->setFileOpener([this](const QString &path) { opened << path; });
        writeTemplate(QStringLiteral("Lista.hvr"), test::numberedTemplate());
    }
    void TearDown() override
    {
        dm.reset();
        main.reset();   // takes the print window with it
        AppPaths::setProgramFolderOverride(QString());
    }

    void writeTemplate(const QString &name, const QByteArray &xml)
    {
        ASSERT_TRUE(test::writeFile(program.filePath(QStringLiteral("Reports/") + name), xml));
    }

    // Opens the window on a report of `pages` pages, runs `inside` while it is
    // shown and closes it with "Anuluj" if it is still open afterwards.
    int open(int pages, const std::function<void()> &inside, const QString &templateName = QStringLiteral("Lista.fr3"))
    {
        test::NumberedSource source(pages);
        return openWith(source.sources, inside, templateName);
    }
    int openWith(const report::ReportSources &sources, const std::function<void()> &inside,
                 const QString &templateName = QStringLiteral("Lista.fr3"))
    {
        return whileShown(inside, [&] { return window->Open(templateName, sources); });
    }
    // Runs open (which shows the window modally), running inside while it shows.
    int whileShown(const std::function<void()> &inside, const std::function<int()> &open)
    {
        shown = false;
        // The window itself, not the progress display a long build shows first.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QApplication::activeModalWidget() != window)
                return;
            poll.stop();
            (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 5000);
            // Page 1 shows at once; the tests look at the window once its pages are counted.
            (void)QTest::qWaitFor([&] { return window->pagesCounted(); }, 20000);
            shown = true;
            inside();
            if (window->isVisible())
                window->cancelButton()->click();
        });
        poll.start();
        return open();
    }

    QString logText() const
    {
        QFile f(data.filePath(QStringLiteral("Halvora2.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    void wheel(int angle, Qt::KeyboardModifiers modifiers)
    {
        QWidget *vp = window->preview()->viewport();
        const QPointF at(vp->width() / 2.0, vp->height() / 2.0);
        QWheelEvent e(at, vp->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(vp, &e);
    }

    static void grab(QWidget *w, const char *name)
    {
        if (const QByteArray dir = qgetenv("HV_GRAB_DIR"); !dir.isEmpty())
            w->grab().save(QString::fromLocal8Bit(dir) + u'/' + QString::fromLatin1(name) + QStringLiteral(".png"));
    }

    test::TempDataDir data;
    QTemporaryDir program;
    ScriptedPrompts prompts;
    std::unique_ptr<TForm_1HV2> main;
    std::unique_ptr<TDM> dm;
    TForm_Drukuj *window = nullptr;
    QStringList opened;
    bool shown = false;
};

TEST_F(DrukujTest, IsOneWindowOfTheMainWindowTakingPartInItsSettings)
{
    EXPECT_EQ(&TForm_Drukuj::instance(nullptr), window);
    EXPECT_EQ(window->parentWidget(), main.get());
    EXPECT_EQ(main->settingsRegistry().get(SettingsSlot::PrintPreview), window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Podgląd Wydruku"));
    EXPECT_EQ(window->minimumSize(), QSize(1000, 500));
}

TEST_F(DrukujTest, OpensWithTheInitialChoicesAndRemembersSortAndOpenAfterExport)
{
    const int rc = open(3, [&] {
        EXPECT_EQ(window->copiesBox()->value(), 1);
        EXPECT_EQ(window->copiesBox()->minimum(), 1);
        EXPECT_FALSE(window->collateBox()->isChecked());
        EXPECT_FALSE(window->collateBox()->icon().isNull());
        EXPECT_TRUE(window->allPagesOption()->isChecked());
        EXPECT_TRUE(window->rangeField()->text().isEmpty());
        EXPECT_EQ(window->rangeField()->placeholderText(), QStringLiteral("np. 1,3,5-12"));
        EXPECT_EQ(window->rangeField()->toolTip(), QStringLiteral("Zakres stron, np. 1,3,5-12"));
        EXPECT_EQ(window->subsetBox()->currentText(), QStringLiteral("Wszystkie strony z zakresu"));
        EXPECT_EQ(window->subsetBox()->count(), 3);
        EXPECT_FALSE(window->reverseBox()->isChecked());
        EXPECT_TRUE(window->openAfterExportBox()->isChecked());
        EXPECT_EQ(window->printerBox()->count(), printerNames().size());
        EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("Strona 1/3"));
        EXPECT_TRUE(window->pageSlider()->isEnabled());
        EXPECT_EQ(window->pageSlider()->maximum(), 3);
        grab(window, "drukuj_initial");

        // Changed for this opening only, except "Sortuj" and "Otwórz po eksporcie".
        const QIcon before = window->collateBox()->icon();
        window->collateBox()->setChecked(true);
        EXPECT_NE(window->collateBox()->icon().cacheKey(), before.cacheKey());
        window->openAfterExportBox()->setChecked(false);
        window->copiesBox()->setValue(4);
        window->rangeOption()->setChecked(true);
        window->rangeField()->setText(QStringLiteral("2-3"));
        window->subsetBox()->setCurrentIndex(2);
        window->reverseBox()->setChecked(true);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(rc, QDialog::Rejected);
    // Nothing of the report is kept once the window is closed.
    EXPECT_TRUE(window->prepared().pages.isEmpty());
    EXPECT_EQ(window->preview()->pageCount(), 0);

    open(2, [&] {
        EXPECT_TRUE(window->collateBox()->isChecked());
        EXPECT_FALSE(window->openAfterExportBox()->isChecked());
        EXPECT_EQ(window->copiesBox()->value(), 1);
        EXPECT_TRUE(window->allPagesOption()->isChecked());
        EXPECT_TRUE(window->rangeField()->text().isEmpty());
        EXPECT_EQ(window->subsetBox()->currentIndex(), 0);
        EXPECT_FALSE(window->reverseBox()->isChecked());
        EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("Strona 1/2"));
    });
    EXPECT_TRUE(shown);
}

TEST_F(DrukujTest, PreselectsThePrinterOfTheLastPrintoutUnlessItWasTheFirst)
{
    // Printers that are not there: each printout fails, after choosing.
    window->setPrinterSource([] { return QStringList{"Pierwsza", "Systemowa", "Inna"}; },
                             [] { return QStringLiteral("Systemowa"); });
    const auto printOn = [&](const QString &printer) {
        open(2, [&] {
            window->printerBox()->setCurrentText(printer);
            prompts.expectWarn(QStringLiteral("Błąd drukowania:\nDrukarka „%1” nie jest dostępna. "
                                              "Wybierz inną drukarkę.").arg(printer));
            window->printButton()->click();
            EXPECT_TRUE(window->isVisible());
        });
    };
    const auto preselected = [&] {
        QString name;
        open(1, [&] { name = window->printerBox()->currentText(); });
        return name;
    };
    EXPECT_EQ(preselected(), QStringLiteral("Systemowa"));
    printOn(QStringLiteral("Inna"));
    EXPECT_EQ(preselected(), QStringLiteral("Inna"));
    // Only a printout remembers the choice.
    open(1, [&] { window->printerBox()->setCurrentText(QStringLiteral("Systemowa")); });
    EXPECT_EQ(preselected(), QStringLiteral("Inna"));
    printOn(QStringLiteral("Pierwsza"));
    EXPECT_EQ(preselected(), QStringLiteral("Systemowa"));
}

TEST_F(DrukujTest, OnePageDisablesThePageSliderAndAMissingTemplateShowsNoPages)
{
    open(1, [&] {
        EXPECT_FALSE(window->pageSlider()->isEnabled());
        EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("Strona 1/1"));
    });
    EXPECT_TRUE(shown);

    const int rc = open(3, [&] {
        EXPECT_EQ(window->prepared().pages.size(), 0);
        EXPECT_FALSE(window->pageSlider()->isEnabled());
        EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("Strona 0/0"));
        grab(window, "drukuj_no_template");
        // Nothing to print: the user is told and the window stays.
        prompts.expectWarn(QStringLiteral("Wydruk nie ma żadnej strony."));
        window->printButton()->click();
        EXPECT_TRUE(window->isVisible());
    }, QStringLiteral("Brak.fr3"));
    EXPECT_TRUE(shown);
    EXPECT_EQ(rc, QDialog::Rejected);
}

TEST_F(DrukujTest, ABrokenTemplateThrowsBeforeTheWindowShows)
{
    writeTemplate(QStringLiteral("Zly.hvr"), "<report><band type=\"data\" height=\"x\"></report>");
    test::NumberedSource source(2);
    bool modal = false;
    QTimer probe;
    QObject::connect(&probe, &QTimer::timeout, [&] { modal = modal || QApplication::activeModalWidget(); });
    probe.start(5);
    EXPECT_THROW(window->Open(QStringLiteral("Zly.fr3"), source.sources), report::TemplateError);
    EXPECT_FALSE(modal);
    EXPECT_FALSE(window->isVisible());
}

// A printout opened the program's way: the property's variables answered
// alike for every printout, the printout asked only for its own, and a name
// nobody knows printed as "???" with one log line.
TEST_F(DrukujTest, APrintoutGetsTheSharedVariablesAsksForItsOwnAndShowsUnknownOnes)
{
    writeTemplate(QStringLiteral("PokojeNP.hvr"),
                  test::numberedTemplate("[MIEJSCOWOSC]/[NUMER]/[BRAK]/[BRAK]").replace("rows", "frxPokojeNP"));
    main->propertyData().town = QStringLiteral("Gdańsk");
    test::NumberedSource source(1);
    QStringList asked;
    whileShown([&] {
        ASSERT_EQ(window->prepared().pages.size(), 1);
        EXPECT_TRUE(window->prepared().pages[0].plainText().contains(QStringLiteral("Gdańsk/nr-NUMER/???/???")))
            << window->prepared().pages[0].plainText().toStdString();
    }, [&] {
        return openPrintout(main.get(), QStringLiteral("UD.TEST.1"), [&] {
            report::Printout printout(PrintoutId::RoomsToClean);
            printout.setDataset(QStringLiteral("frxPokojeNP"), &source.rows);
            printout.setValues([&](const QString &name) -> std::optional<print::Value> {
                asked << name;
                if (name == u"NUMER")
                    return print::text(QStringLiteral("nr-NUMER"));
                return std::nullopt;
            });
            return printout;
        });
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(asked.contains(QStringLiteral("MIEJSCOWOSC")));
    EXPECT_TRUE(asked.contains(QStringLiteral("NUMER")));
    EXPECT_EQ(logText().count(QStringLiteral("nieznana zmienna [BRAK]")), 1) << logText().toStdString();
    EXPECT_TRUE(logText().contains(QStringLiteral("[UD.TEST.1]")));
}

// The printout's list names the datasets it reads: one not handed over is the
// program's mistake, told without opening the window.
TEST_F(DrukujTest, APrintoutWithoutItsDatasetIsReportedAndDoesNotOpen)
{
    writeTemplate(QStringLiteral("PokojeNP.hvr"), test::numberedTemplate().replace("rows", "frxPokojeNP"));
    prompts.expectWarn(std::nullopt, QStringLiteral("UD.TEST.2"));
    bool cursorWaited = false;
    const int result = whileShown([] {}, [&] {
        return openPrintout(main.get(), QStringLiteral("UD.TEST.2"), [&] {
            cursorWaited = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            return report::Printout(PrintoutId::RoomsToClean);
        });
    });
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(cursorWaited);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(logText().contains(QStringLiteral("brak zbioru danych frxPokojeNP"))) << logText().toStdString();
}

// A dataset that lets the test act while the pages are being counted.
// Counts the paints a widget gets.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

class WatchedRows : public report::MemoryDataset
{
public:
    WatchedRows(int rows, std::function<void(int)> onRow)
        : MemoryDataset({QStringLiteral("N"), QStringLiteral("BLOCKS")}, test::NumberedSource::numbers(rows)), m_onRow(std::move(onRow))
    {
    }
    bool next() override
    {
        m_onRow(position() + 1);
        return MemoryDataset::next();
    }

private:
    std::function<void(int)> m_onRow;
};

TEST_F(DrukujTest, PageOneShowsBeforeTheCountAndPrintingWaitsForIt)
{
    // Rows are counted slowly, so the window is seen while the count runs.
    bool counting = false;
    WatchedRows rows(2000, [&](int) {
        if (counting)
            QTest::qSleep(1);
    });
    report::ReportSources sources;
    sources.datasets.insert(QStringLiteral("rows"), &rows);
    bool seen = false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != window)
            return;
        poll.stop();
        seen = true;
        counting = true;
        // Page 1 is there, with the count not yet known ("…" for the total).
        EXPECT_FALSE(window->pagesCounted());
        EXPECT_TRUE(window->pageLabel()->text().startsWith(QStringLiteral("Strona 1/")))
            << window->pageLabel()->text().toStdString();
        EXPECT_TRUE(window->pageLabel()->text().endsWith(QStringLiteral("…")));
        // Page 1 filling the view is not painted again as each slice of the count finds more pages.
        window->preview()->setZoomMode(ReportPreview::ZoomMode::PageWidth);
        QApplication::processEvents();
        PaintCount painted(window->preview()->viewport());
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->preview()->pageCount() > 3; }, 20000));
        EXPECT_FALSE(window->pagesCounted());
        QApplication::processEvents();
        EXPECT_EQ(painted.paints, 0);
        grab(window, "drukuj_counting");
        // Cancelling the wait before export leaves the window as it was, nothing written.
        QTimer cancel;
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            if (auto *progress = window->findChild<QProgressDialog *>(QStringLiteral("Postep")); progress && progress->isVisible())
                progress->cancel();
        });
        cancel.start(20);
        bool waitCursor = false;
        QTimer cursor;
        QObject::connect(&cursor, &QTimer::timeout, [&] {
            waitCursor = waitCursor || (QApplication::overrideCursor()
                                        && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
        });
        cursor.start(5);
        window->exportButton()->click();
        cancel.stop();
        cursor.stop();
        EXPECT_TRUE(waitCursor);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The count goes on and ends with the pages numbered right.
        counting = false;
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->pagesCounted(); }, 20000));
        const int pages = window->preview()->pageCount();
        EXPECT_EQ(pages, 2000);
        EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("Strona 1/%1").arg(pages));
        const report::PreparedReport all = window->prepared();
        EXPECT_EQ(all.pages.size(), pages);
        EXPECT_TRUE(!all.pages.isEmpty() && all.pages.last().plainText().contains(QStringLiteral("Strona 2000")));
        window->cancelButton()->click();
    });
    poll.start();
    EXPECT_EQ(window->Open(QStringLiteral("Lista.fr3"), sources), QDialog::Rejected);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(window->isVisible());
}

// Pages counted on: the view paints only the newly known pages that come into it.
TEST_F(DrukujTest, MorePagesCountedArePaintedOnlyWhenTheyComeIntoView)
{
    report::PreparedReport document{QSizeF(210, 297), QVector<report::Page>(2), false, QString()};
    report::PreparedPages pages(document);
    ReportPreview preview;
    preview.resize(900, 700);
    preview.setZoomMode(ReportPreview::ZoomMode::PageWidth);
    preview.setPages(&pages);
    preview.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&preview));
    QApplication::processEvents();
    PaintCount painted(preview.viewport());
    const auto countMore = [&](int more) {
        document.pages.resize(document.pages.size() + more);
        preview.morePagesCounted();
        QApplication::processEvents();
    };
    // Page 1 fills the view: the pages found after it are not painted, the scroll bar grows.
    const int range = preview.verticalScrollBar()->maximum();
    countMore(3);
    EXPECT_EQ(preview.pageCount(), 5);
    EXPECT_GT(preview.verticalScrollBar()->maximum(), range);
    EXPECT_EQ(painted.paints, 0);
    EXPECT_EQ(preview.currentPage(), 1);
    // Zoomed out to a column of small pages: the ones found below the known ones are.
    preview.setZoomPercent(10);
    QApplication::processEvents();
    painted.paints = 0;
    countMore(3);
    EXPECT_GT(painted.paints, 0);
    // Beyond the view again: nothing.
    countMore(5);
    painted.paints = 0;
    countMore(5);
    EXPECT_EQ(painted.paints, 0);
    // The pages laid out again (the count known): the view is painted anew.
    preview.pagesChanged();
    QApplication::processEvents();
    EXPECT_GT(painted.paints, 0);
    preview.setPages(nullptr);
}

struct ZoomCase
{
    int zoom;
    int mode;
    ReportPreview::ZoomMode expectedMode;
};

class DrukujZoomTest : public DrukujTest, public ::testing::WithParamInterface<ZoomCase>
{
};

TEST_P(DrukujZoomTest, OpensWithTheSavedZoomAndSavesItOnClosing)
{
    const ZoomCase c = GetParam();
    IniFile ini;
    ini.writeInt(QStringLiteral("Drukuj"), QStringLiteral("Zoom"), c.zoom);
    ini.writeInt(QStringLiteral("Drukuj"), QStringLiteral("ZoomMode"), c.mode);
    main->settingsRegistry().loadAll(ini);
    int seenPercent = 0;
    open(3, [&] {
        ReportPreview *p = window->preview();
        EXPECT_EQ(p->zoomMode(), c.expectedMode);
        const double pagePx = 105 / 25.4 * p->logicalDpiY() * p->zoomFactor();
        switch (c.expectedMode) {
        case ReportPreview::ZoomMode::Percent:
            EXPECT_EQ(p->zoomPercent(), c.zoom);
            break;
        case ReportPreview::ZoomMode::PageWidth:
            EXPECT_NEAR(pagePx, p->viewport()->width() - 24, 1.0);
            break;
        case ReportPreview::ZoomMode::WholePage:
            EXPECT_LE(148 / 25.4 * p->logicalDpiY() * p->zoomFactor(), p->viewport()->height() - 23);
            break;
        }
        seenPercent = p->zoomPercent();
        EXPECT_EQ(window->zoomLabel()->text(), QStringLiteral("Powiększenie %1%").arg(seenPercent));
        EXPECT_EQ(window->zoomSlider()->value(), std::clamp(seenPercent, 25, 200));
        EXPECT_EQ(window->wholePageButton()->isChecked(), c.expectedMode == ReportPreview::ZoomMode::WholePage);
        EXPECT_EQ(window->pageWidthButton()->isChecked(), c.expectedMode == ReportPreview::ZoomMode::PageWidth);
        if (c.expectedMode == ReportPreview::ZoomMode::PageWidth)
            grab(window, "drukuj_page_width");
    });
    EXPECT_TRUE(shown);

    IniFile out;
    main->settingsRegistry().saveAll(out);
    EXPECT_EQ(out.readInt(QStringLiteral("Drukuj"), QStringLiteral("ZoomMode"), -1), int(c.expectedMode));
    EXPECT_EQ(out.readInt(QStringLiteral("Drukuj"), QStringLiteral("Zoom"), -1), std::clamp(seenPercent, 25, 200));
    EXPECT_GT(out.readInt(QStringLiteral("TForm_Drukuj"), QStringLiteral("Szer"), -1), 0);
    EXPECT_FALSE(out.hasKey(QStringLiteral("TForm_Drukuj"), QStringLiteral("OdLewej")));
}

INSTANTIATE_TEST_SUITE_P(Settings, DrukujZoomTest,
                         ::testing::Values(ZoomCase{150, 0, ReportPreview::ZoomMode::Percent},
                                           ZoomCase{50, 2, ReportPreview::ZoomMode::PageWidth},
                                           ZoomCase{175, 1, ReportPreview::ZoomMode::WholePage},
                                           ZoomCase{100, 7, ReportPreview::ZoomMode::Percent}));

TEST_F(DrukujTest, ZoomControlsAndCtrlWheel)
{
    open(3, [&] {
        ReportPreview *p = window->preview();
        window->zoomSlider()->setValue(150);
        EXPECT_EQ(p->zoomPercent(), 150);
        EXPECT_EQ(window->zoomLabel()->text(), QStringLiteral("Powiększenie 150%"));

        wheel(120, Qt::ControlModifier);
        EXPECT_EQ(window->zoomSlider()->value(), 152);
        EXPECT_EQ(p->zoomPercent(), 152);
        wheel(-240, Qt::ControlModifier);
        EXPECT_EQ(window->zoomSlider()->value(), 148);
        EXPECT_EQ(p->zoomPercent(), 148);

        // The wheel alone scrolls and leaves the zoom.
        const int before = p->verticalScrollBar()->value();
        wheel(-120, Qt::NoModifier);
        EXPECT_GT(p->verticalScrollBar()->value(), before);
        EXPECT_EQ(p->zoomPercent(), 148);

        window->wholePageButton()->click();
        EXPECT_TRUE(window->wholePageButton()->isChecked());
        EXPECT_EQ(p->zoomMode(), ReportPreview::ZoomMode::WholePage);
        EXPECT_EQ(window->zoomLabel()->text(), QStringLiteral("Powiększenie %1%").arg(p->zoomPercent()));
        window->pageWidthButton()->click();
        EXPECT_FALSE(window->wholePageButton()->isChecked());
        EXPECT_TRUE(window->pageWidthButton()->isChecked());
        // Moving the zoom slider goes back to a percent.
        window->zoomSlider()->setValue(75);
        EXPECT_EQ(p->zoomMode(), ReportPreview::ZoomMode::Percent);
        EXPECT_FALSE(window->pageWidthButton()->isChecked());
        EXPECT_EQ(p->zoomPercent(), 75);
    });
    EXPECT_TRUE(shown);
}

TEST_F(DrukujTest, TurningPagesMovesTheSliderAndTheSliderTurnsPages)
{
    open(5, [&] {
        ReportPreview *p = window->preview();
        p->setFocus();
        QTest::keyClick(p, Qt::Key_PageDown);
        EXPECT_EQ(p->currentPage(), 2);
        EXPECT_EQ(window->pageSlider()->value(), 2);
        EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("Strona 2/5"));
        QTest::keyClick(p, Qt::Key_End);
        EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("Strona 5/5"));
        QTest::keyClick(p, Qt::Key_PageUp);
        EXPECT_EQ(window->pageSlider()->value(), 4);

        window->pageSlider()->setValue(2);
        EXPECT_EQ(p->currentPage(), 2);
        EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("Strona 2/5"));

        // Scrolling by the scroll bar turns pages too.
        p->verticalScrollBar()->setValue(p->verticalScrollBar()->maximum());
        EXPECT_EQ(window->pageSlider()->value(), 5);
    });
    EXPECT_TRUE(shown);
}

TEST_F(DrukujTest, ALongReportTurnsToItsLastPage)
{
    open(2500, [&] {
        ReportPreview *p = window->preview();
        EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("Strona 1/2500"));
        window->zoomSlider()->setValue(200);
        p->setFocus();
        QTest::keyClick(p, Qt::Key_End);
        EXPECT_EQ(window->pageSlider()->value(), 2500);
        EXPECT_GT(p->verticalScrollBar()->value(), p->verticalScrollBar()->maximum() - p->viewport()->height() * 3);
        window->pageSlider()->setValue(1234);
        EXPECT_EQ(p->currentPage(), 1234);
        EXPECT_EQ(window->pageLabel()->text(), QStringLiteral("Strona 1234/2500"));
        // At 200 % the page is wider than the view.
        EXPECT_TRUE(QTest::qWaitFor([&] { return p->horizontalScrollBar()->isVisible(); }, 2000));
        grab(window, "drukuj_long");
    });
    EXPECT_TRUE(shown);
}

TEST_F(DrukujTest, RangeFieldTakesOnlyDigitsCommasAndHyphensAndFollowsItsOption)
{
    open(3, [&] {
        QLineEdit *range = window->rangeField();
        window->rangeOption()->click();
        EXPECT_TRUE(range->hasFocus());
        QTest::keyClicks(range, QStringLiteral("1a,3 -5;x.2"));
        EXPECT_EQ(range->text(), QStringLiteral("1,3-52"));

        QTest::mouseClick(window->allPagesOption(), Qt::LeftButton);
        EXPECT_TRUE(range->text().isEmpty());
        EXPECT_FALSE(window->rangeOption()->isChecked());
        // Entering the field chooses its option.
        range->setFocus(Qt::TabFocusReason);
        EXPECT_TRUE(window->rangeOption()->isChecked());
    });
    EXPECT_TRUE(shown);
}

TEST_F(DrukujTest, AnInvalidRangeIsExplainedAndNothingHappens)
{
    const QString beyond = rangePages(QStringLiteral("2-3,7"), 3).error;
    ASSERT_FALSE(beyond.isEmpty());
    open(3, [&] {
        window->rangeOption()->click();
        window->rangeField()->setText(QStringLiteral("2-3,7"));
        prompts.expectWarn(beyond);
        window->printButton()->click();
        EXPECT_TRUE(window->isVisible());
        prompts.expectWarn(beyond);
        window->exportButton()->click();
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->rangeField()->hasFocus());
        // Even pages of "1" are none.
        window->rangeField()->setText(QStringLiteral("1"));
        window->subsetBox()->setCurrentIndex(1);
        prompts.expectWarn(QStringLiteral("W wybranym zakresie nie ma stron parzystych."));
        window->printButton()->click();
        EXPECT_TRUE(window->isVisible());
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(prompts.count(Kind::SaveFile), 0);
}

TEST_F(DrukujTest, CancellingTheSaveDialogWritesNothing)
{
    QTemporaryDir out;
    const int rc = open(3, [&] {
        prompts.expectSaveFile(QString(), QStringLiteral("Eksport do PDF"), QStringLiteral("Lista.pdf"));
        window->exportButton()->click();
        EXPECT_TRUE(window->isVisible());
    });
    EXPECT_EQ(rc, QDialog::Rejected);
    const auto calls = prompts.callsOf(Kind::SaveFile);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].filter, QStringLiteral("Pliki PDF (*.pdf);;Wszystkie pliki (*)"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(QDir(out.path()).isEmpty());
}

TEST_F(DrukujTest, AFailedExportIsReportedAndASecondTryWritesTheRange)
{
    QTemporaryDir out;
    const QString bad = out.filePath(QStringLiteral("brak/Lista.pdf"));
    const QString good = out.filePath(QStringLiteral("Lista.pdf"));
    const int rc = open(4, [&] {
        window->rangeOption()->click();
        window->rangeField()->setText(QStringLiteral("2-3"));
        prompts.expectSaveFile(bad);
        prompts.expectWarn(std::nullopt);
        window->exportButton()->click();
        EXPECT_TRUE(window->isVisible());
        const auto warns = prompts.callsOf(Kind::Warn);
        ASSERT_EQ(warns.size(), 1u);
        EXPECT_TRUE(warns[0].text.startsWith(QStringLiteral("Błąd eksportu do PDF:\n"))) << warns[0].text.toStdString();
        EXPECT_GT(warns[0].text.size(), QStringLiteral("Błąd eksportu do PDF:\n").size());
        EXPECT_TRUE(logText().contains(QStringLiteral("[UD.aEDPDF.163]"))) << logText().toStdString();
        EXPECT_FALSE(QFile::exists(bad));

        prompts.expectSaveFile(good);
        window->exportButton()->click();
    });
    EXPECT_EQ(rc, QDialog::Accepted);
    EXPECT_FALSE(window->isVisible());
    QFile pdf(good);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // Two pages: the range, not the whole report.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    EXPECT_EQ(QString::fromLatin1(bytes).count(page), 2);
    EXPECT_EQ(opened, QStringList{good});
}

TEST_F(DrukujTest, ExportWithoutOpeningAfterwards)
{
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("x.pdf"));
    open(2, [&] {
        window->openAfterExportBox()->setChecked(false);
        prompts.expectSaveFile(path);
        window->exportButton()->click();
    });
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(opened.isEmpty());
}

// "Otwórz po eksporcie" with the real xdg-open: on a desktop without a PDF
// viewer the user is told, naming the file; with one, it gets the file.
TEST_F(DrukujTest, AnExportedFileThatCannotBeOpenedIsNamed)
{
    window->setFileOpener(TForm_Drukuj::desktopFileOpener());
    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("Lista klientów.pdf"));
    {
        hv::test::MailCapture noViewer(false);
        prompts.expectSaveFile(path);
        prompts.expectWarn(std::nullopt);
        EXPECT_EQ(open(2, [&] { window->exportButton()->click(); }), QDialog::Accepted);
        ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.count(Kind::Warn) == 1; }, 10000))
            << "xdg-open's failure is told";
        const QString told = prompts.callsOf(Kind::Warn).front().text;
        EXPECT_TRUE(told.startsWith(QStringLiteral("Plik PDF został zapisany, ale nie można go otworzyć: w systemie nie "
                                                   "ustawiono programu do otwierania takich plików.")))
            << told.toStdString();
        EXPECT_TRUE(told.contains(path)) << told.toStdString();
        EXPECT_TRUE(logText().contains(QStringLiteral("[UD.aEDPDF.175]")));
        EXPECT_TRUE(QFile::exists(path)) << "the export itself stands";
    }
    {
        hv::test::MailCapture viewer(true, {QStringLiteral("application/pdf")});
        prompts.expectSaveFile(path);
        open(2, [&] { window->exportButton()->click(); });
        EXPECT_EQ(viewer.waitForUrls(), QStringList{path});
        QTest::qWait(300);
        EXPECT_EQ(prompts.count(Kind::Warn), 1) << "nothing more to tell";
    }
}

TEST_F(DrukujTest, KeyboardReachesEveryControlAndEscCancels)
{
    const int rc = open(3, [&] {
        const QList<QWidget *> controls{window->printerBox(),    window->copiesBox(),      window->collateBox(),
                                        window->allPagesOption(), window->rangeField(),    window->subsetBox(),
                                        window->reverseBox(),    window->printButton(),    window->cancelButton(),
                                        window->exportButton(),  window->openAfterExportBox(), window->preview(),
                                        window->pageSlider(),    window->wholePageButton(), window->pageWidthButton(),
                                        window->zoomSlider()};
        for (QWidget *w : controls)
            EXPECT_NE(w->focusPolicy() & Qt::TabFocus, 0) << w->objectName().toStdString();
        // Mnemonics: Alt+S toggles "Sortuj", Alt+T chooses "Strony:" and goes to its field.
        // (A button's mnemonic clicks it after a short flash.)
        QTest::keyClick(window, Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->collateBox()->isChecked(); }, 2000));
        QTest::keyClick(window, Qt::Key_T, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window->rangeOption()->isChecked(); }, 2000));
        EXPECT_TRUE(window->rangeField()->hasFocus());
        QTest::keyClick(window, Qt::Key_K, Qt::AltModifier);
        EXPECT_TRUE(window->copiesBox()->hasFocus());
        QTest::keyClick(window, Qt::Key_Escape);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(rc, QDialog::Rejected);
}

} // namespace
