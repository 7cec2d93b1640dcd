// Real printouts through the CUPS queue "PDF" (cups-pdf): the pages that come
// out, read back from the files the queue writes (pdfinfo, pdftoppm), in the
// order they were printed: copies collated and not, a range narrowed to even or odd pages,
// reverse order, and the print window's "Drukuj".
#include "documents/ui/ReportPrinter.h"
#include "documents/ui/TForm_Drukuj.h"

#include "data/Money.h"
#include "data/base/AppPaths.h"
#include "documents/PrintPages.h"
#include "documents/report/PdfExport.h"
#include "documents/report/ReportBuilder.h"
#include "documents/report/TemplateReader.h"

#include "support/CupsQueue.h"
#include "support/InvoiceFixture.h"
#include "support/NextModal.h"
#include "support/NumberedReport.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDataDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTransform>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>

using namespace hv;

namespace {

using test::kPdfQueue;
using test::pdfQueueFolder;
using test::uniqueJobTitle;
using test::waitForQueuedJob;

// The page numbers of a printed PDF, in order, read from the row of blocks
// each page carries (the queue's PDF keeps the look of the text but not the
// text itself, so pdftotext cannot read it back); -1 for a page without it.
QList<int> printedPages(const QString &pdf)
{
    QTemporaryDir dir;
    constexpr int dpi = 50;
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-gray"), pdf,
                                         dir.filePath(QStringLiteral("p"))});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {-2};
    QStringList files = QDir(dir.path()).entryList({QStringLiteral("p*.pgm")}, QDir::Files, QDir::Name);
    QList<int> out;
    for (const QString &name : files) {
        const QImage page(dir.filePath(name));
        const int top = int(test::kMarkTopMm / 25.4 * dpi) + 1;
        const int bottom = int(test::kMarkBottomMm / 25.4 * dpi) - 1;
        // Blocks are dark runs along a line through them.
        int best = -1;
        for (int y = top; y <= bottom && y < page.height(); ++y) {
            int runs = 0;
            bool dark = false;
            for (int x = 0; x < page.width(); ++x) {
                const bool d = qGray(page.pixel(x, y)) < 128;
                if (d && !dark)
                    ++runs;
                dark = d;
            }
            best = std::max(best, runs);
        }
        out << (best > 0 ? best : -1);
    }
    return out;
}

int pdfinfoPages(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(30000))
        return -1;
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = pages.match(QString::fromUtf8(p.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

struct PrintCase
{
    const char *name;
    PrintSelection choice;
    QList<int> expected;
};

TEST(ReportPrinter, PrintsExactlyTheChosenPagesInOrder)
{
    HV_REQUIRE_PDF_QUEUE();
    test::NumberedSource source(5);
    const report::ReportTemplate tpl = report::readTemplate(test::numberedTemplate(), QStringLiteral("Lista.hvr"));
    const report::PreparedReport prepared = report::ReportBuilder(tpl, source.sources).build();
    ASSERT_EQ(prepared.pages.size(), 5);

    const QList<PrintCase> cases{
        {"collated", {QString(), PageSubset::All, false, 2, true}, {1, 2, 3, 4, 5, 1, 2, 3, 4, 5}},
        {"uncollated", {QStringLiteral("1-2"), PageSubset::All, false, 3, false}, {1, 1, 1, 2, 2, 2}},
        {"even", {QStringLiteral("2-5"), PageSubset::Even, false, 1, false}, {2, 4}},
        {"odd", {QStringLiteral("2-5"), PageSubset::Odd, false, 1, false}, {3, 5}},
        {"reverse", {QStringLiteral("1,3-5"), PageSubset::All, true, 1, false}, {5, 4, 3, 1}},
    };
    // All jobs first: the queue works on them while the next are sent.
    QStringList titles;
    for (const PrintCase &c : cases) {
        const PageList list = printPages(c.choice, int(prepared.pages.size()));
        ASSERT_TRUE(list.ok()) << list.error.toStdString();
        titles << uniqueJobTitle(c.name);
        EXPECT_EQ(sendToPrinter(prepared, list.pages, kPdfQueue, titles.last()), QString()) << c.name;
    }
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const QString file = waitForQueuedJob(titles[i]);
        ASSERT_FALSE(file.isEmpty()) << "no file " << titles[i].toStdString() << "* in "
                                     << pdfQueueFolder().toStdString();
        EXPECT_EQ(pdfinfoPages(file), cases[i].expected.size());
        EXPECT_EQ(printedPages(file), cases[i].expected);
        if (!::testing::Test::HasFailure())   // kept to look at otherwise
            QFile::remove(file);
    }
}

// The queue's PDF keeps the look of the text but not the text (pdftotext reads
// our own export, see the template's tests), so the printed invoice is compared
// with the export of the same pages picture by picture.
TEST(ReportPrinter, TheInvoicePrintsAsItsExportShowsIt)
{
    HV_REQUIRE_PDF_QUEUE();
    test::Invoice invoice(30);
    const report::PreparedReport prepared = invoice.build();
    ASSERT_EQ(prepared.pages.size(), 2);
    const QString title = uniqueJobTitle("invoice");
    ASSERT_EQ(sendToPrinter(prepared, {1, 2}, kPdfQueue, title), QString());
    QTemporaryDir dir;
    const QString direct = dir.filePath(QStringLiteral("direct.pdf"));
    ASSERT_EQ(report::writePdf(prepared, direct, {}, title), QString());

    const QString file = waitForQueuedJob(title);
    ASSERT_FALSE(file.isEmpty()) << "no file " << title.toStdString() << "* in " << pdfQueueFolder().toStdString();
    const QList<QImage> printed = test::pdfPagePictures(file, dir, QStringLiteral("printed"));
    const QList<QImage> exported = test::pdfPagePictures(direct, dir, QStringLiteral("exported"));
    ASSERT_EQ(printed.size(), 2);
    ASSERT_EQ(exported.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_EQ(printed[i].size(), exported[i].size());
        const test::PageDifference d = test::comparePages(printed[i], exported[i]);
        const int inked = d.inked, differing = d.differing;
        EXPECT_GT(inked, 200);
        EXPECT_LE(differing, inked / 100) << "squares with ink " << inked << ", differing " << differing;
    }
    if (!::testing::Test::HasFailure())
        QFile::remove(file);
}

// The clients list is printed across the page, and on paper as in its export:
// the long e-mail addresses, phones and NIPs whole in their cells.
TEST(ReportPrinter, TheClientsListPrintsAcrossThePageAsItsExportShowsIt)
{
    HV_REQUIRE_PDF_QUEUE();
    const report::ReportTemplate tpl =
        report::readTemplateFile(QStringLiteral(HV_SOURCE_DIR "/resources/Reports/Klienci.hvr"));
    QVector<QVariantList> rows;
    for (int i = 1; i <= 12; ++i)
        rows.append({i, QStringLiteral("Brzęczyszczykiewicz-Kowalska Małgorzata %1").arg(i),
                     QStringLiteral("ul. Długa 15/7, 00-001 Warszawa"), QStringLiteral("+48 (12) 345 67 %1").arg(10 + i),
                     QStringLiteral("malgorzata.brzeczyszczykiewicz%1@biuro-podrozy-zakopane.com.pl").arg(i),
                     QStringLiteral("PL 526-000-11-%1").arg(10 + i), QVariant::fromValue(Money::fromInt(i))});
    report::MemoryDataset clients({QStringLiteral("ID"), QStringLiteral("NAZWISKO"), QStringLiteral("ADRES"),
                                   QStringLiteral("KONTAKT"), QStringLiteral("EMAIL"), QStringLiteral("NIP"),
                                   QStringLiteral("RABAT")},
                                  rows);
    report::ReportSources sources;
    sources.datasets.insert(QStringLiteral("frxKlienci"), &clients);
    sources.variable = [](const QString &name) {
        return name == u"OBIEKT.NAZWA" ? QStringLiteral("Hotel Pod Lipą") : QString();
    };
    const report::PreparedReport prepared = report::ReportBuilder(tpl, sources).build();
    ASSERT_EQ(prepared.pages.size(), 1);
    EXPECT_EQ(prepared.pageMm, QSizeF(297, 210));

    const QString title = uniqueJobTitle("clients");
    ASSERT_EQ(sendToPrinter(prepared, {1}, kPdfQueue, title), QString());
    QTemporaryDir dir;
    const QString direct = dir.filePath(QStringLiteral("direct.pdf"));
    ASSERT_EQ(report::writePdf(prepared, direct, {}, title), QString());
    const QString file = waitForQueuedJob(title);
    ASSERT_FALSE(file.isEmpty()) << "no file " << title.toStdString() << "* in " << pdfQueueFolder().toStdString();

    // The queue puts a page printed across onto an upright sheet, turned a quarter.
    const QList<QImage> printed = test::pdfPagePictures(file, dir, QStringLiteral("printed"));
    const QList<QImage> exported = test::pdfPagePictures(direct, dir, QStringLiteral("exported"));
    ASSERT_EQ(printed.size(), 1);
    ASSERT_EQ(exported.size(), 1);
    EXPECT_GT(exported[0].width(), exported[0].height()) << "A4 across";
    QList<QImage> turns{printed[0]};
    if (printed[0].height() > printed[0].width())
        turns = {printed[0].transformed(QTransform().rotate(90)), printed[0].transformed(QTransform().rotate(-90))};
    test::PageDifference best{0, INT_MAX};
    for (const QImage &turned : turns) {
        ASSERT_EQ(turned.size(), exported[0].size());
        const test::PageDifference d = test::comparePages(turned, exported[0]);
        if (d.differing < best.differing)
            best = d;
    }
    EXPECT_GT(best.inked, 200);
    EXPECT_LE(best.differing, best.inked / 100) << "squares with ink " << best.inked << ", differing " << best.differing;
    // What the export holds, read back as text: every value whole.
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), direct, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString read = QString::fromUtf8(text.readAllStandardOutput());
    for (const char *whole : {"+48 (12) 345 67 22", "PL 526-000-11-22", "podrozy-zakopane.com.pl"})
        EXPECT_TRUE(read.contains(QString::fromUtf8(whole))) << whole << "\n" << read.toStdString();
    if (!::testing::Test::HasFailure())
        QFile::remove(file);
}

TEST(ReportPrinter, AMissingPrinterIsAPolishMessage)
{
    test::NumberedSource source(1);
    const report::ReportTemplate tpl = report::readTemplate(test::numberedTemplate(), QStringLiteral("Lista.hvr"));
    const report::PreparedReport prepared = report::ReportBuilder(tpl, source.sources).build();
    EXPECT_EQ(sendToPrinter(prepared, {1}, QStringLiteral("NieMaTakiej"), QStringLiteral("x")),
              QStringLiteral("Drukarka „NieMaTakiej” nie jest dostępna. Wybierz inną drukarkę."));
    EXPECT_EQ(sendToPrinter(prepared, {2}, kPdfQueue, QStringLiteral("x")), QStringLiteral("Brak strony 2 (wydruk ma 1)."));
}

TEST(PrintWindow, DrukujPrintsTheChoicesAndCloses)
{
    HV_REQUIRE_PDF_QUEUE();
    test::TempDataDir data;
    test::ScriptedPrompts prompts;
    QTemporaryDir program;
    ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("Reports")));
    ASSERT_TRUE(test::writeFile(program.filePath(QStringLiteral("Reports/Lista.hvr")), test::numberedTemplate()));
    AppPaths::setProgramFolderOverride(program.path() + u'/');

    TForm_Drukuj window;
    const QString title = uniqueJobTitle("window");
    window.setJobTitle(title);
    test::NumberedSource source(4);
    test::NextModal modal([&](QWidget *) {
        window.printerBox()->setCurrentText(kPdfQueue);
        window.copiesBox()->setValue(2);
        window.rangeOption()->click();
        window.rangeField()->setText(QStringLiteral("2-3"));
        window.reverseBox()->setChecked(true);
        window.printButton()->click();
        if (window.isVisible())
            window.reject();
    });
    EXPECT_EQ(window.Open(QStringLiteral("Lista.fr3"), source.sources), QDialog::Accepted);
    AppPaths::setProgramFolderOverride(QString());
    EXPECT_TRUE(modal.seen());
    EXPECT_EQ(prompts.count(test::ScriptedPrompts::Kind::Warn), 0);

    const QString file = waitForQueuedJob(title);
    ASSERT_FALSE(file.isEmpty()) << "no file " << title.toStdString() << "* in " << pdfQueueFolder().toStdString();
    EXPECT_EQ(printedPages(file), (QList<int>{3, 3, 2, 2}));
    if (!::testing::Test::HasFailure())
        QFile::remove(file);
}

} // namespace
