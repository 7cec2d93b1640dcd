// The printout of issued KSeF invoices through the print window and its PDF
// export: the codes scanned back from the rendered page, the labels, the
// state, the title, the buyer's identifier and the exemption basis as the
// stored file states them.
#include "invoicing/ui/InvoicePrintout.h"
#include "invoicing/ui/TForm_FakturyEdycja.h"

#include "data/DataServices.h"
#include "data/Session.h"
#include "data/base/AppPaths.h"
#include "data/fb/Dataset.h"
#include "documents/ui/PrintoutWindow.h"
#include "documents/ui/TForm_Drukuj.h"
#include "invoicing/ksef/Fa3Invoice.h"
#include "invoicing/ksef/KsefLink.h"

#include "support/InvoiceEditorFixture.h"
#include "support/Grab.h"
#include "support/IssuedFile.h"
#include "support/KsefSchema.h"
#include "support/PrintCapture.h"
#include "support/QrScan.h"
#include "support/ScriptedPrompts.h"

#include <QPushButton>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing::ksef;

namespace {

QString pdfText(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return {};
    QString text = QString::fromUtf8(p.readAllStandardOutput());
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text.simplified();
}

QString hashLink(const char *host, const QString &date, const QByteArray &xml)
{
    return QStringLiteral("https://%1/invoice/%2/%3/").arg(QLatin1String(host), hv::test::kIssuedSellerNip, date)
           + QString::fromLatin1(QCryptographicHash::hash(xml, QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

class KsefInvoicePrintTest : public hv::test::InvoiceEditorFixture
{
protected:
    void SetUp() override
    {
        InvoiceEditorFixture::SetUp();
        insertPropertyData();
        AppPaths::setProgramFolderOverride(QStringLiteral(HV_PROGRAM_DIR));
        TForm_Drukuj::instance(&form).setFileOpener([](const QString &) {});
        // Invoice 50 for the private guest 2: a stay at 8 % and an exempt one.
        exec(QStringLiteral("update KLIENCI set RODZAJ = 'O' where ID = 2"));
        exec(QStringLiteral("insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA,"
                            " ZAMKNIETE, ZAPLACONO, FAKTURAPROF) values (50, 2, 'F', null, '2026-03-09', '2026-03-08',"
                            " '2026-03-23', 'gotówka', 'PLN', 'N', 'N', 0)"));
        exec(QStringLiteral("insert into FAKTURYDETAL (ID, FAKTURA_ID, TABELA, REKORD, NAZWA1, NAZWA2, PKWIU, NETTO,"
                            " SVAT, BRUTTO) values (50, 50, 'REZERWACJE', 13, 'Pobyt, pokój 101', '06-03 ÷ 08-03-2026',"
                            " '55.10', 694.4444, '8 %', 749.9999)"));
        exec(QStringLiteral("insert into FAKTURYDETAL (ID, FAKTURA_ID, TABELA, REKORD, NAZWA1, NAZWA2, PKWIU, NETTO,"
                            " SVAT, BRUTTO) values (51, 50, 'REZERWACJE', 12, 'Opieka nad dzieckiem', '', '',"
                            " 100, 'zw', 100)"));
        // The parameters' basis changed since issuing: the printout follows the file.
        exec(QStringLiteral("insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values"
                            " ('KSeF', 'PodstawaZwolnienia', 'nowa podstawa z parametrów')"));
        exec(QStringLiteral("insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('Faktura', 'DrukujJako', 'Rachunek')"));

        inv.seller = {hv::test::kIssuedSellerNip, QStringLiteral("Hotel Pod Lipą"), QStringLiteral("ul. Krótka 1"), {}, {}};
        inv.buyer.name = QStringLiteral("Wiśniewska");
        inv.number = QStringLiteral("FV/2026/7");
        inv.town = QStringLiteral("Kraków");
        inv.issued = QDate(2026, 3, 9);
        inv.sold = QDate(2026, 3, 8);
        inv.exemptionBasis = QStringLiteral("art. 43 ust. 1 pkt 24 ustawy o VAT");
        inv.lines = {Fa3Line{QStringLiteral("Pobyt, pokój 101"), {}, {}, QStringLiteral("8"), 75000},
                     Fa3Line{QStringLiteral("Opieka nad dzieckiem"), {}, {}, QStringLiteral("zw"), 10000}};
    }
    void TearDown() override
    {
        AppPaths::setProgramFolderOverride(QString());
        InvoiceEditorFixture::TearDown();
    }

    // Shows the printout make builds in the print window and exports it to a PDF.
    QString exported(const std::function<report::Printout()> &make)
    {
        const QString path = out.filePath(QStringLiteral("faktura%1.pdf").arg(++m_exports));
        EXPECT_TRUE(test::inPrintWindow(
            [&](TForm_Drukuj *window) {
                test::grabIfAsked(window, QStringLiteral("Drukuj_ksef%1").arg(m_exports));
                prompts.expectSaveFile(path);
                window->exportButton()->click();
            },
            [&] { openPrintout(&form, QStringLiteral("T.1"), make); }));
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        return path;
    }
    // The page kept to look at when HV_KEEP_PRINTS names a folder.
    static QString kept(const char *name)
    {
        return qEnvironmentVariableIsSet("HV_KEEP_PRINTS")
                   ? QDir(qEnvironmentVariable("HV_KEEP_PRINTS")).filePath(QString::fromLatin1(name))
                   : QString();
    }

    hv::test::ScriptedPrompts prompts;
    TForm_FakturyEdycja form;
    Fa3Invoice inv;
    QTemporaryDir out;
    int m_exports = 0;
};

// Accepted by KSeF: KOD I labelled with the KSeF number, no warning; the
// private guest has no identifier; a KSeF invoice is a "FAKTURA VAT" whatever
// the print-as title; the gross method's figures.
TEST_F(KsefInvoicePrintTest, AnAcceptedInvoiceCarriesKodIWithItsKsefNumber)
{
    HV_REQUIRE_TOOL(QStringLiteral("zbarimg"), QStringLiteral("zbar-tools"));
    const QString ksefNumber = QStringLiteral("7251801126-20260309-0100A0B1C2D3-4F");
    const hv::test::IssuedFile file =
        hv::test::storeIssuedFile(session.transaction(), 50, inv, QStringLiteral("K"), ksefNumber);
    fb::Dataset &list = invoices(50);
    const QString pdf = exported([&] {
        return invoicing::makeInvoicePrintout(
            list, invoicing::invoicePrintContext(list, session.transaction(), *tdm));
    });
    EXPECT_EQ(hv::test::scanPdfPage(pdf, 1, 150, kept("ksef_przyjeta.png")),
              QStringList{hashLink("qr.ksef.mf.gov.pl", QStringLiteral("09-03-2026"), file.xml)});

    const QString text = pdfText(pdf);
    for (const char *expected : {"FAKTURA VAT nr FV/2026/7", "w KSeF: 7251801126-20260309-0100A0B1C2D3-4F",
                                 "Podstawa zwolnienia z VAT: art. 43 ust. 1 pkt 24 ustawy o VAT",
                                 // 750,00 at 8 %: 55,56 of VAT out of the gross sum, half up.
                                 "8% 694,44 55,56 750,00", "zw 100,00 0,00 100,00",   // (pdftotext: "8%")
                                 "Razem: 794,44 55,56 850,00", "Do zapłaty: 850,00 PLN",
                                 "Słownie: osiemset pięćdziesiąt [00/100]"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    }
    EXPECT_EQ(text.count(ksefNumber), 2) << "the state and the label under KOD I";
    EXPECT_FALSE(text.contains(QStringLiteral("RACHUNEK")));
    EXPECT_FALSE(text.contains(QStringLiteral("OFFLINE")));
    EXPECT_FALSE(text.contains(QStringLiteral("NIE WYDAWAĆ")));
    EXPECT_FALSE(text.contains(QStringLiteral("nowa podstawa")));
    EXPECT_FALSE(text.contains(QStringLiteral("Nabywca: NIP"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("NIP:")), 1) << "the seller's only";
}

// Issued offline with the seller's certificate: KOD II beside KOD I, labelled
// "CERTYFIKAT", and the copy may be handed over (no warning).
TEST_F(KsefInvoicePrintTest, AnOfflineInvoiceWithItsCertificateLinkCarriesKodII)
{
    HV_REQUIRE_TOOL(QStringLiteral("zbarimg"), QStringLiteral("zbar-tools"));
    exec(QStringLiteral("insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('KSeF', 'Srodowisko', 'demo')"));
    const hv::test::IssuedFile file =
        hv::test::storeIssuedFile(session.transaction(), 50, inv, QStringLiteral("W"), QString(), true);
    const QString certificate =
        QStringLiteral("https://qr-demo.ksef.mf.gov.pl/certificate/Nip/7251801126/7251801126/01F20A5D352AE590/")
        + base64UrlHash(file.sha256) + QStringLiteral("/") + QString(342, u'A');   // an RSA-2048 signature
    fb::Dataset &list = invoices(50);
    const QString pdf = exported([&] {
        invoicing::InvoiceReportContext context =
            invoicing::invoicePrintContext(list, session.transaction(), *tdm);
        EXPECT_TRUE(context.issued && context.issued->offline);
        context.certificateLink = certificate;
        return invoicing::makeInvoicePrintout(list, context);
    });
    QStringList codes = hv::test::scanPdfPage(pdf, 1, 150, kept("ksef_offline.png"));
    codes.sort();
    EXPECT_EQ(codes, (QStringList{certificate, hashLink("qr-demo.ksef.mf.gov.pl", QStringLiteral("09-03-2026"), file.xml)}));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("OFFLINE"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("CERTYFIKAT"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("do wysłania do 10-03-2026"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("NIE WYDAWAĆ"))) << text.toStdString();

    // Without the certificate's link the same invoice may not be handed over.
    const QString without = exported([&] {
        return invoicing::makeInvoicePrintout(
            list, invoicing::invoicePrintContext(list, session.transaction(), *tdm));
    });
    EXPECT_EQ(hv::test::scanPdfPage(without, 1, 150).size(), 1);
    EXPECT_TRUE(pdfText(without).contains(QStringLiteral("NIE WYDAWAĆ NABYWCY")));
    EXPECT_FALSE(pdfText(without).contains(QStringLiteral("CERTYFIKAT")));
}

// Rejected: the reason is printed, the copy may not be handed over.
TEST_F(KsefInvoicePrintTest, ARejectedInvoiceSaysWhyAndMayNotBeHandedOver)
{
    hv::test::storeIssuedFile(session.transaction(), 50, inv, QStringLiteral("O"));
    exec(QStringLiteral("update FAKTURY set KSEFPOWOD = 'Błędny NIP nabywcy' where ID = 50"));
    fb::Dataset &list = invoices(50);
    const QString text = pdfText(exported([&] {
        return invoicing::makeInvoicePrintout(
            list, invoicing::invoicePrintContext(list, session.transaction(), *tdm));
    }));
    EXPECT_TRUE(text.contains(QStringLiteral("odrzucona: Błędny NIP nabywcy"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("NIE WYDAWAĆ NABYWCY"))) << text.toStdString();
}

} // namespace
