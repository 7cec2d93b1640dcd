// A VAT invoice printed from the list through the print window's "Drukuj" to
// the CUPS queue "PDF": one page that looks as its PDF export does.
#include "invoicing/ui/TForm_FakturyEdycja.h"

#include "data/base/AppPaths.h"
#include "data/fb/Dataset.h"
#include "data/fb/Statement.h"
#include "documents/ui/TForm_Drukuj.h"

#include "support/CupsQueue.h"
#include "support/InvoicePrintFixture.h"
#include "support/PrintCapture.h"
#include "support/ScriptedPrompts.h"

#include <QComboBox>
#include <QDateTime>
#include <QHash>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace hv;

namespace {

class InvoiceQueueTest : public hv::test::InvoicePrintFixture
{
protected:
    // The lines of pdfinfo, by name.
    static QHash<QString, QString> pdfInfo(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdfinfo"), {pdf});
        QHash<QString, QString> out;
        if (!p.waitForFinished(30000))
            return out;
        for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
            const qsizetype colon = line.indexOf(u':');
            if (colon > 0)
                out.insert(line.left(colon), line.mid(colon + 1).trimmed());
        }
        return out;
    }
};

TEST_F(InvoiceQueueTest, TheInvoicePrintedToTheQueueLooksAsItsExport)
{
    HV_REQUIRE_PDF_QUEUE();
    fb::Dataset &list = invoices(5);
    QTemporaryDir dir;
    const QString exported = dir.filePath(QStringLiteral("faktura.pdf"));
    ASSERT_TRUE(test::inPrintWindow([&](TForm_Drukuj *w) {
        // The click runs the export before it returns, so the file name has to be waiting for the
        // save prompt.
        prompts.expectSaveFile(exported);
        w->exportButton()->click();
    }, [&] { form.Print(list, 5); }));

    const QString title = hv::test::uniqueJobTitle("invoice");
    TForm_Drukuj::instance(&form).setJobTitle(title);
    ASSERT_TRUE(test::inPrintWindow([&](TForm_Drukuj *w) {
        w->printerBox()->setCurrentText(hv::test::kPdfQueue);
        w->printButton()->click();
    }, [&] { form.Print(list, 5); }));
    TForm_Drukuj::instance(&form).setJobTitle(QString());
    EXPECT_EQ(prompts.count(hv::test::ScriptedPrompts::Kind::Warn), 0);

    const QString printed = hv::test::waitForQueuedJob(title);
    ASSERT_FALSE(printed.isEmpty()) << "no file " << title.toStdString() << "* in "
                                    << hv::test::pdfQueueFolder().toStdString();
    const QList<QImage> paper = hv::test::pdfPagePictures(printed, dir, QStringLiteral("printed"));
    const QList<QImage> screen = hv::test::pdfPagePictures(exported, dir, QStringLiteral("exported"));
    // The size checks end the test on failure, because paper[0] and screen[0] below need a page to
    // exist.
    ASSERT_EQ(paper.size(), 1);
    ASSERT_EQ(screen.size(), 1);
    ASSERT_EQ(paper[0].size(), screen[0].size());
    const hv::test::PageDifference d = hv::test::comparePages(paper[0], screen[0]);
    // Two blank pages would agree as well, so ink is required first. With 500 inked squares, up to
    // 5 may differ.
    EXPECT_GT(d.inked, 100);
    EXPECT_LE(d.differing, d.inked / 100) << "squares with ink " << d.inked << ", differing " << d.differing;
    // The temporary folder does not take the queue's file along, so it is removed here; a failed
    // run keeps it.
    if (!::testing::Test::HasFailure())
        QFile::remove(printed);
}

// The document's number names the PDF proposed for export, the print job and
// the file CUPS writes; "/" becomes "_" in file names.
TEST_F(InvoiceQueueTest, ThePdfAndThePrintJobAreNamedAfterTheInvoicesNumber)
{
    HV_REQUIRE_PDF_QUEUE();
    // A number no other run prints, as the queue's folder is shared.
    const QString number = QStringLiteral("FV/%1/%2/2025")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QDateTime::currentMSecsSinceEpoch() % 100000);
    QString fileName = number;
    fileName.replace(u'/', u'_');
    {
        fb::Statement st(session.transaction(), QStringLiteral("update FAKTURY set NUMER = :N where ID = 5"));
        st.setString(QStringLiteral("N"), number);
        st.execute();
        session.transaction().commitRetaining();
    }
    fb::Dataset &list = invoices(5);
    QTemporaryDir dir;
    const QString exported = dir.filePath(fileName + QStringLiteral(".pdf"));
    ASSERT_TRUE(test::inPrintWindow([&](TForm_Drukuj *w) {
        EXPECT_EQ(w->documentName(), number);
        prompts.expectSaveFile(exported, QStringLiteral("Eksport do PDF"), fileName + QStringLiteral(".pdf"));
        w->exportButton()->click();
    }, [&] { form.Print(list, 5); }));
    EXPECT_EQ(pdfInfo(exported).value(QStringLiteral("Title")), number);

    ASSERT_TRUE(test::inPrintWindow([&](TForm_Drukuj *w) {
        w->printerBox()->setCurrentText(hv::test::kPdfQueue);
        w->printButton()->click();
    }, [&] { form.Print(list, 5); }));
    EXPECT_EQ(prompts.count(hv::test::ScriptedPrompts::Kind::Warn), 0);
    // cups-pdf names its file after the job's title.
    const QString printed = hv::test::waitForQueuedJob(fileName);
    ASSERT_FALSE(printed.isEmpty()) << "no file " << fileName.toStdString() << "* in "
                                    << hv::test::pdfQueueFolder().toStdString();
    EXPECT_EQ(pdfInfo(printed).value(QStringLiteral("Title")), QStringLiteral("(%1)").arg(number))
        << "the job's title, as cups-pdf writes it";
    if (!::testing::Test::HasFailure())
        QFile::remove(printed);
}

} // namespace
