// An issued KSeF invoice printed from the list to the CUPS queue "PDF": its
// KOD I, read back from the rendered page by a real scanner program, is the
// link to the stored file, and the page says where the invoice stands.
#include "invoicing/ui/TForm_FakturyEdycja.h"

#include "data/base/AppPaths.h"
#include "data/fb/Dataset.h"
#include "documents/ui/TForm_Drukuj.h"
#include "invoicing/ksef/Fa3Invoice.h"

#include "support/CupsQueue.h"
#include "support/InvoicePrintFixture.h"
#include "support/IssuedFile.h"
#include "support/KsefSchema.h"
#include "support/PdfText.h"
#include "support/PrintCapture.h"
#include "support/QrScan.h"
#include "support/ScriptedPrompts.h"

#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing::ksef;

using hv::test::pdfText;

namespace {

using KsefInvoiceQueueTest = hv::test::InvoicePrintFixture;

TEST_F(KsefInvoiceQueueTest, KodIOnPaperScansToTheLinkOfTheStoredFile)
{
    HV_REQUIRE_PDF_QUEUE();
    HV_REQUIRE_TOOL(QStringLiteral("zbarimg"), QStringLiteral("zbar-tools"));
    HV_REQUIRE_TOOL(QStringLiteral("pdftoppm"), QStringLiteral("poppler-utils"));
    exec(QStringLiteral("insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('KSeF', 'Srodowisko', 'test')"));
    // Invoice 2 (123,00 at 23 %, 216,00 at 8 %) issued on Wednesday 30 April:
    // 1 May is a holiday, so it is to be in KSeF by Friday 2 May.
    Fa3Invoice inv;
    inv.seller = {hv::test::kIssuedSellerNip, QStringLiteral("Hotel Pod Lipą"), QStringLiteral("ul. Krótka 1¦31-100 Kraków"),
                  {}, {}};
    inv.buyer.name = QStringLiteral("Nowak Sp. z o.o.");
    inv.number = QStringLiteral("FV/2025/1");
    inv.town = QStringLiteral("Kraków");
    inv.issued = QDate(2025, 4, 30);
    inv.sold = QDate(2025, 4, 3);
    inv.lines = {Fa3Line{QStringLiteral("Pobyt, pokój 101"), {}, {}, QStringLiteral("23"), 12300},
                 Fa3Line{QStringLiteral("Pobyt, pokój 102"), {}, {}, QStringLiteral("8"), 21600}};
    hv::test::storeIssuedFile(session.transaction(), 2, inv, QStringLiteral("W"));
    // The hash of the bytes as the database gives them back.
    QByteArray stored;
    {
        fb::Statement st(session.transaction(), QStringLiteral("select KSEFPLIK from FAKTURY where ID = 2"));
        st.execute();
        ASSERT_TRUE(st.next());
        stored = st.toBlob(0);
    }
    ASSERT_TRUE(stored.startsWith("<?xml"));
    const QString expected =
        QStringLiteral("https://qr-test.ksef.mf.gov.pl/invoice/7251801126/30-04-2025/")
        + QString::fromLatin1(QCryptographicHash::hash(stored, QCryptographicHash::Sha256)
                                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));

    fb::Dataset &list = invoices(2);
    // The PDF export for the page's words (cups-pdf writes its fonts without
    // their character map, so no text reads back from the printed file).
    QTemporaryDir dir;
    const QString exported = dir.filePath(QStringLiteral("faktura.pdf"));
    ASSERT_TRUE(test::inPrintWindow([&](TForm_Drukuj *w) {
        prompts.expectSaveFile(exported);
        w->exportButton()->click();
    }, [&] { form.Print(list, 2); }));
    const QString text = pdfText(exported);
    for (const char *label : {"FAKTURA VAT nr FV/2025/1", "OFFLINE", "do wysłania do 02-05-2025",
                              "NIE WYDAWAĆ NABYWCY", "nie wolno jej wydać nabywcy"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label << "\n" << text.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("CERTYFIKAT"))) << "no KOD II without an offline certificate";
    EXPECT_EQ(hv::test::scanPdfPage(exported, 1, 150), QStringList{expected});

    const QString title = hv::test::uniqueJobTitle("ksef");
    TForm_Drukuj::instance(&form).setJobTitle(title);
    ASSERT_TRUE(test::inPrintWindow([&](TForm_Drukuj *w) {
        w->printerBox()->setCurrentText(hv::test::kPdfQueue);
        w->printButton()->click();
    }, [&] { form.Print(list, 2); }));
    TForm_Drukuj::instance(&form).setJobTitle(QString());
    EXPECT_EQ(prompts.count(hv::test::ScriptedPrompts::Kind::Warn), 0);
    const QString printed = hv::test::waitForQueuedJob(title);
    ASSERT_FALSE(printed.isEmpty()) << "no file " << title.toStdString();

    // A page as a desk scanner sees it, at 150 dpi.
    const QString keep = qEnvironmentVariableIsSet("HV_KEEP_PRINTS")
                             ? QDir(qEnvironmentVariable("HV_KEEP_PRINTS")).filePath(QStringLiteral("ksef_kod1.png"))
                             : QString();
    EXPECT_EQ(hv::test::scanPdfPage(printed, 1, 150, keep), QStringList{expected});

    if (!::testing::Test::HasFailure())
        QFile::remove(printed);
}

} // namespace
