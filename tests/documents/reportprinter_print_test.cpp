// Real printouts through the CUPS queue "PDF" (cups-pdf): the pages that come
// out, read back from the files the queue writes (pdfinfo, pdftoppm), in the
// order they were printed: copies collated and not, a range narrowed to even or odd pages,
// reverse order, and the print window's "Drukuj".
#include "documents/ui/ReportPrinter.h"
#include "documents/ui/TForm_Drukuj.h"

#include "data/base/AppPaths.h"
#include "documents/PrintPages.h"
#include "documents/report/PdfExport.h"
#include "documents/report/ReportBuilder.h"
#include "documents/report/TemplateReader.h"

#include "support/InvoiceFixture.h"
#include "support/NextModal.h"
#include "support/NumberedReport.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDataDir.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

using namespace hv;

namespace {

const QString kQueue = QStringLiteral("PDF");

// Without the queue the tests skip, unless ./test promised one.
bool queueMissing(QString &why)
{
    if (printerNames().contains(kQueue))
        return false;
    why = QStringLiteral("no CUPS queue \"%1\" (printers: %2); ./test starts cupsd and adds it")
              .arg(kQueue, printerNames().join(u','));
    return true;
}

#define REQUIRE_QUEUE()                                                   \
    do {                                                                  \
        QString why;                                                      \
        if (queueMissing(why)) {                                          \
            if (qEnvironmentVariableIntValue("HV_TEST_REQUIRE_PRINTER"))  \
                FAIL() << why.toStdString();                              \
            GTEST_SKIP() << why.toStdString();                            \
        }                                                                 \
    } while (false)

// Where cups-pdf puts this user's jobs: the "Out" line of its configuration
// (${HOME} and ${USER} of the user sending them).
QString outputFolder()
{
    if (const QString dir = qEnvironmentVariable("HV_TEST_PDF_DIR"); !dir.isEmpty())
        return dir;
    QString out = QStringLiteral("/var/spool/cups-pdf/${USER}");
    QFile conf(QStringLiteral("/etc/cups/cups-pdf.conf"));
    if (conf.open(QIODevice::ReadOnly)) {
        for (const QString &line : QString::fromUtf8(conf.readAll()).split(u'\n')) {
            const QString t = line.trimmed();
            if (t.startsWith(QStringLiteral("Out ")) || t.startsWith(QStringLiteral("Out\t")))
                out = t.mid(4).trimmed();
        }
    }
    const passwd *pw = getpwuid(getuid());
    const QString home = pw ? QString::fromLocal8Bit(pw->pw_dir) : QDir::homePath();
    const QString user = pw ? QString::fromLocal8Bit(pw->pw_name) : qEnvironmentVariable("USER");
    return out.replace(QStringLiteral("${HOME}"), home).replace(QStringLiteral("${USER}"), user);
}

// A title no other run shares: the file cups-pdf writes starts with it.
QString jobTitle(const char *name)
{
    return QStringLiteral("hvprint_%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch() % 1000000)
        .arg(QString::fromLatin1(name));
}

// The finished file of a job: there, no longer growing. Empty after the wait.
QString waitForJob(const QString &title)
{
    const QDir dir(outputFolder());
    QElapsedTimer t;
    t.start();
    qint64 lastSize = -1;
    while (t.elapsed() < 120000) {
        const QStringList hits = dir.entryList({title + QStringLiteral("*.pdf")}, QDir::Files);
        if (!hits.isEmpty()) {
            const QString path = dir.filePath(hits.first());
            const qint64 size = QFileInfo(path).size();
            if (size > 0 && size == lastSize)
                return path;
            lastSize = size;
        }
        QTest::qWait(300);
    }
    return QString();
}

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
    REQUIRE_QUEUE();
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
        titles << jobTitle(c.name);
        EXPECT_EQ(sendToPrinter(prepared, list.pages, kQueue, titles.last()), QString()) << c.name;
    }
    for (int i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const QString file = waitForJob(titles[i]);
        ASSERT_FALSE(file.isEmpty()) << "no file " << titles[i].toStdString() << "* in "
                                     << outputFolder().toStdString();
        EXPECT_EQ(pdfinfoPages(file), cases[i].expected.size());
        EXPECT_EQ(printedPages(file), cases[i].expected);
        if (!::testing::Test::HasFailure())   // kept to look at otherwise
            QFile::remove(file);
    }
}

// The grey pages of a PDF at a low resolution.
QList<QImage> rasterPages(const QString &pdf, const QTemporaryDir &dir, const QString &prefix)
{
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-gray"), pdf,
                                         dir.filePath(prefix)});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    QList<QImage> out;
    for (const QString &name : QDir(dir.path()).entryList({prefix + QStringLiteral("*.pgm")}, QDir::Files, QDir::Name))
        out << QImage(dir.filePath(name)).convertToFormat(QImage::Format_Grayscale8);
    return out;
}

// The queue's PDF keeps the look of the text but not the text (pdftotext reads
// our own export, see the template's tests), so the printed invoice is compared
// with the export of the same pages picture by picture.
TEST(ReportPrinter, TheInvoicePrintsAsItsExportShowsIt)
{
    REQUIRE_QUEUE();
    test::Invoice invoice(30);
    const report::PreparedReport prepared = invoice.build();
    ASSERT_EQ(prepared.pages.size(), 2);
    const QString title = jobTitle("invoice");
    ASSERT_EQ(sendToPrinter(prepared, {1, 2}, kQueue, title), QString());
    QTemporaryDir dir;
    const QString direct = dir.filePath(QStringLiteral("direct.pdf"));
    ASSERT_EQ(report::writePdf(prepared, direct, {}, title), QString());

    const QString file = waitForJob(title);
    ASSERT_FALSE(file.isEmpty()) << "no file " << title.toStdString() << "* in " << outputFolder().toStdString();
    const QList<QImage> printed = rasterPages(file, dir, QStringLiteral("printed"));
    const QList<QImage> exported = rasterPages(direct, dir, QStringLiteral("exported"));
    ASSERT_EQ(printed.size(), 2);
    ASSERT_EQ(exported.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i + 1);
        ASSERT_EQ(printed[i].size(), exported[i].size());
        // Squares of 8 pixels (5 mm) compared by their mean grey: the glyphs are
        // drawn a little differently, but a missing, moved or scaled text
        // changes its squares' grey far more than that.
        constexpr int kSquare = 8;
        int inked = 0, differing = 0;
        for (int y = 0; y + kSquare <= printed[i].height(); y += kSquare) {
            for (int x = 0; x + kSquare <= printed[i].width(); x += kSquare) {
                int a = 0, b = 0;
                for (int dy = 0; dy < kSquare; ++dy) {
                    for (int dx = 0; dx < kSquare; ++dx) {
                        a += printed[i].constScanLine(y + dy)[x + dx];
                        b += exported[i].constScanLine(y + dy)[x + dx];
                    }
                }
                a /= kSquare * kSquare;
                b /= kSquare * kSquare;
                inked += (a < 250 || b < 250);
                differing += qAbs(a - b) > 32;
            }
        }
        EXPECT_GT(inked, 200);
        EXPECT_LE(differing, inked / 100) << "squares with ink " << inked << ", differing " << differing;
    }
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
    EXPECT_EQ(sendToPrinter(prepared, {2}, kQueue, QStringLiteral("x")), QStringLiteral("Brak strony 2 (wydruk ma 1)."));
}

TEST(PrintWindow, DrukujPrintsTheChoicesAndCloses)
{
    REQUIRE_QUEUE();
    test::TempDataDir data;
    test::ScriptedPrompts prompts;
    QTemporaryDir program;
    ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("Reports")));
    ASSERT_TRUE(test::writeFile(program.filePath(QStringLiteral("Reports/Lista.hvr")), test::numberedTemplate()));
    AppPaths::setProgramFolderOverride(program.path() + u'/');

    TForm_Drukuj window;
    const QString title = jobTitle("window");
    window.setJobTitle(title);
    test::NumberedSource source(4);
    test::NextModal modal([&](QWidget *) {
        window.printerBox()->setCurrentText(kQueue);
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

    const QString file = waitForJob(title);
    ASSERT_FALSE(file.isEmpty()) << "no file " << title.toStdString() << "* in " << outputFolder().toStdString();
    EXPECT_EQ(printedPages(file), (QList<int>{3, 3, 2, 2}));
    if (!::testing::Test::HasFailure())
        QFile::remove(file);
}

} // namespace
