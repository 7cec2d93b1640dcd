// A VAT invoice printed from the list through the print window's "Drukuj" to
// the CUPS queue "PDF": one page that looks as its PDF export does.
#include "invoicing/ui/TForm_FakturyEdycja.h"

#include "data/base/AppPaths.h"
#include "data/fb/Dataset.h"
#include "documents/ui/TForm_Drukuj.h"

#include "support/CupsQueue.h"
#include "support/InvoiceEditorFixture.h"
#include "support/PrintCapture.h"
#include "support/ScriptedPrompts.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace hv;

namespace {

// Sends one invoice through the form's print window twice, first as an export into a temporary
// folder and then to the queue, and compares the results as page pictures. Both runs use the
// window that instance(&form) returns, so a setting made on it between them reaches the second
// run. The unique job title leads from the click to the file the queue wrote.
class InvoiceQueueTest : public hv::test::InvoiceEditorFixture
{
protected:
    void SetUp() override
    {
        InvoiceEditorFixture::SetUp();
        insertPropertyData();
        AppPaths::setProgramFolderOverride(QStringLiteral(HV_PROGRAM_DIR));
        TForm_Drukuj::instance(&form).setFileOpener([](const QString &) {});
    }
    void TearDown() override
    {
        // The override is set through a static call and would outlast this fixture, so it is
        // replaced before another test can run.
        AppPaths::setProgramFolderOverride(QString());
        InvoiceEditorFixture::TearDown();
    }

    hv::test::ScriptedPrompts prompts;
    TForm_FakturyEdycja form;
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

} // namespace
