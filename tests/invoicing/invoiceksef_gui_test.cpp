// The printout of issued KSeF invoices through the print window and its PDF
// export: the codes scanned back from the rendered page, the labels, the
// state, the title, the buyer's identifier and the exemption basis as the
// stored file states them.
#include "invoicing/ui/InvoicePrintout.h"
#include "invoicing/ui/TForm_FakturyEdycja.h"

#include "data/DataServices.h"
#include "data/SecretBox.h"
#include "data/Session.h"
#include "data/base/AppPaths.h"
#include "data/fb/Dataset.h"
#include "documents/ui/PrintoutWindow.h"
#include "documents/ui/TForm_Drukuj.h"
#include "invoicing/ksef/Fa3Invoice.h"
#include "invoicing/ksef/KsefCertificate.h"
#include "invoicing/ksef/KsefCredentials.h"
#include "invoicing/ksef/KsefLink.h"

#include "support/InvoicePrintFixture.h"
#include "support/Grab.h"
#include "support/IssuedFile.h"
#include "support/KsefSchema.h"
#include "support/PdfText.h"
#include "support/PrintCapture.h"
#include "support/QrScan.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDataDir.h"
#include "support/TestCertificates.h"
#include "support/ToolRun.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing::ksef;

using hv::test::pdfText;

namespace {

QString hashLink(const char *host, const QString &date, const QByteArray &xml)
{
    return QStringLiteral("https://%1/invoice/%2/%3/").arg(QLatin1String(host), hv::test::kIssuedSellerNip, date)
           + QString::fromLatin1(QCryptographicHash::hash(xml, QCryptographicHash::Sha256)
                                     .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

class KsefInvoicePrintTest : public hv::test::InvoicePrintFixture
{
protected:
    void SetUp() override
    {
        InvoicePrintFixture::SetUp();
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
TEST_F(KsefInvoicePrintTest, AnOfflineInvoiceCarriesKodIISignedWithThisWorkstationsOfflineCertificate)
{
    HV_REQUIRE_TOOL(QStringLiteral("zbarimg"), QStringLiteral("zbar-tools"));
    exec(QStringLiteral("insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('KSeF', 'Srodowisko', 'demo')"));
    const hv::test::IssuedFile file =
        hv::test::storeIssuedFile(session.transaction(), 50, inv, QStringLiteral("W"), QString(), true);
    fb::Dataset &list = invoices(50);

    // Without an Offline certificate the invoice may not be handed over.
    const QString without = exported([&] {
        return invoicing::makeInvoicePrintout(
            list, invoicing::invoicePrintContext(list, session.transaction(), *tdm));
    });
    EXPECT_EQ(hv::test::scanPdfPage(without, 1, 150).size(), 1);
    EXPECT_TRUE(pdfText(without).contains(QStringLiteral("NIE WYDAWAĆ NABYWCY")));
    EXPECT_FALSE(pdfText(without).contains(QStringLiteral("CERTYFIKAT")));

    // The administrator chose one for this workstation: the printout signs KOD II with it.
    hv::test::TestCertificates certs;
    const auto made = certs.make(QStringLiteral("offline"), hv::test::TestCertificates::Key::Rsa,
                                 QStringLiteral("01F20A5D352AE590"));
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    hv::test::TempDataDir data;
    const QString machineId = data.filePath(QStringLiteral("machine-id"));
    {
        QFile f(machineId);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("00112233445566778899aabbccddeeff\n");
    }
    SecretBox::setMachineIdPathOverride(machineId);
    const auto info = readCertificate(hv::test::TestCertificates::readFile(made.certificatePem));
    const auto key = readPrivateKey(hv::test::TestCertificates::readFile(made.keyPem), QString());
    ASSERT_TRUE(info && key);
    KsefCredential offline;
    offline.certificateDer = info->der;
    offline.privateKey = *key;
    offline.serialHex = info->serialHex;
    QString error;
    ASSERT_TRUE(KsefCredentials::write(credentialUse::Offline, offline, &error)) << error.toStdString();

    QString link;
    const QString pdf = exported([&] {
        const invoicing::InvoiceReportContext context =
            invoicing::invoicePrintContext(list, session.transaction(), *tdm);
        EXPECT_TRUE(context.issued && context.issued->offline);
        link = context.certificateLink;
        return invoicing::makeInvoicePrintout(list, context);
    });
    SecretBox::setMachineIdPathOverride(QString());
    const QString prefix = QStringLiteral("https://qr-demo.ksef.mf.gov.pl/certificate/Nip/7251801126/7251801126/01F20A5D352AE590/")
                           + base64UrlHash(file.sha256) + QStringLiteral("/");
    ASSERT_TRUE(link.startsWith(prefix)) << link.toStdString();

    // The signature verifies with the certificate's public key, by openssl itself.
    QByteArray signature = QByteArray::fromBase64(link.mid(prefix.size()).toLatin1(),
                                                  QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    const QString signedPart = prefix.mid(int(qstrlen("https://")), prefix.size() - int(qstrlen("https://")) - 1);
    QFile sig(certs.filePath(QStringLiteral("kod2.sig"))), text(certs.filePath(QStringLiteral("kod2.txt")));
    ASSERT_TRUE(sig.open(QIODevice::WriteOnly) && text.open(QIODevice::WriteOnly));
    sig.write(signature);
    text.write(signedPart.toUtf8());
    sig.close();
    text.close();
    const hv::test::ToolRun verified = hv::test::runTool(
        QStringLiteral("openssl"), {QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sigopt"),
                                    QStringLiteral("rsa_padding_mode:pss"), QStringLiteral("-sigopt"),
                                    QStringLiteral("rsa_pss_saltlen:32"), QStringLiteral("-verify"), made.publicKeyPem,
                                    QStringLiteral("-signature"), sig.fileName(), text.fileName()});
    EXPECT_EQ(verified.exitCode, 0) << verified.out.toStdString() << verified.err.toStdString();

    QStringList codes = hv::test::scanPdfPage(pdf, 1, 150, kept("ksef_offline.png"));
    codes.sort();
    EXPECT_EQ(codes, (QStringList{link, hashLink("qr-demo.ksef.mf.gov.pl", QStringLiteral("09-03-2026"), file.xml)}));
    const QString printed = pdfText(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("OFFLINE"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("CERTYFIKAT"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("do wysłania do 10-03-2026"))) << printed.toStdString();
    EXPECT_FALSE(printed.contains(QStringLiteral("NIE WYDAWAĆ"))) << printed.toStdString();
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
