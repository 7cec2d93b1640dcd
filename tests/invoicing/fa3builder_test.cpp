// The FA(3) file built from typed values: every file validates against the
// official schema, its content is what the invoice holds, field by field, and
// what KSeF would refuse is refused here with the reason.
#include "invoicing/ksef/Fa3Builder.h"
#include "invoicing/ksef/GrossAmounts.h"

#include "support/KsefSchema.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing::ksef;
using namespace hv::test;

namespace {

qint64 grosze(const char *brutto)
{
    Money m;
    EXPECT_TRUE(Money::fromDecimalText(QString::fromLatin1(brutto), m)) << brutto;
    return grossGrosze(m);
}

Fa3Line stay(const char *name, const char *rate, const char *brutto)
{
    Fa3Line l;
    l.name = QString::fromUtf8(name);
    l.name2 = QStringLiteral("10-05-2026 ÷ 13-05-2026");
    l.vatRate = QString::fromLatin1(rate);
    l.grossGrosze = grosze(brutto);
    return l;
}

// A company with a Polish NIP, two stays at 8 %, paid by transfer.
Fa3Invoice companyInvoice()
{
    Fa3Invoice inv;
    inv.seller.nip = QStringLiteral("725-180-11-26");
    inv.seller.name = QStringLiteral("Hotel¦Pod Lipami");
    inv.seller.address = QStringLiteral("ul. Lipowa 1¦34-500 Zakopane");
    inv.seller.bankAccount = QStringLiteral("61 1090 1014 0000 0712 1981 2874");
    inv.seller.bankName = QStringLiteral("Bank Przykładowy");
    inv.buyer.kind = BuyerKind::PolishCompany;
    inv.buyer.name = QStringLiteral("Firma \"Górska\" & Syn sp. z o.o.");
    inv.buyer.taxId = QStringLiteral("PL 959-000-11-22");
    inv.buyer.address = QStringLiteral("ul. Długa 5/7\r\n31-147 Kraków\r\nmałopolskie");
    inv.number = QStringLiteral("FV/2026/17");
    inv.town = QStringLiteral("Zakopane");
    inv.issued = QDate(2026, 5, 13);
    inv.sold = QDate(2026, 5, 13);
    inv.created = QDateTime(QDate(2026, 5, 13), QTime(10, 15, 30), QTimeZone::utc());
    inv.systemInfo = QStringLiteral("Halvora 2 test");
    inv.lines = {stay("Pobyt, pokój 12", "8", "749.9998"), stay("Pobyt, pokój 14", "8", "749.9998")};
    inv.due = QDate(2026, 5, 27);
    inv.paymentForm = 6;
    inv.paid = true;
    inv.paidOn = QDate(2026, 5, 14);
    return inv;
}

Fa3Invoice privateGuest()
{
    Fa3Invoice inv = companyInvoice();
    inv.buyer = Fa3Buyer{};
    inv.buyer.name = QStringLiteral("Jan Kowalski");
    inv.lines = {stay("Pobyt, pokój 3", "8", "420.00")};
    inv.number = QStringLiteral("FV/2026/18");
    inv.paid = false;
    inv.paidOn = QDate();
    inv.paymentForm = 1;
    inv.seller.bankAccount.clear();
    inv.due = QDate();
    return inv;
}

Fa3Invoice euCompany()
{
    Fa3Invoice inv = companyInvoice();
    inv.buyer.kind = BuyerKind::EuCompany;
    inv.buyer.name = QStringLiteral("Bergblick GmbH");
    inv.buyer.taxId = QStringLiteral("DE 123 456 789");
    inv.buyer.country = QStringLiteral("de");
    inv.buyer.address = QStringLiteral("Hauptstraße 3\r\n80331 München");
    inv.lines = {stay("Pobyt, pokój 21", "8", "1080.00")};
    return inv;
}

Fa3Invoice foreignBuyer()
{
    Fa3Invoice inv = companyInvoice();
    inv.buyer.kind = BuyerKind::ForeignBuyer;
    inv.buyer.name = QStringLiteral("Mountain Trips Ltd");
    inv.buyer.taxId = QStringLiteral("98-7654321");
    inv.buyer.country = QStringLiteral("US");
    inv.buyer.address = QStringLiteral("1 Main St\r\nDenver, CO 80202");
    inv.buyer.jst = 2;
    inv.buyer.gv = 1;
    return inv;
}

// A "zw" line beside a 23 % one, on a fiscal receipt.
Fa3Invoice exemptAndReceipt()
{
    Fa3Invoice inv = companyInvoice();
    inv.lines = {stay("Pobyt, pokój 12", "23", "123.00"), stay("Kurs narciarski", "zw", "300.00"),
                 stay("Śniadania", "8 %", "100.005")};
    inv.lines[0].pkwiu = QStringLiteral("55.10.10.0");
    inv.exemptionBasis = QStringLiteral("art. 43 ust. 1 pkt 26 lit. a ustawy o VAT");
    inv.exemptionSource = ExemptionSource::Act;
    inv.receipt = true;
    return inv;
}

QString one(const QMap<QString, QStringList> &f, const QString &path)
{
    const QStringList v = f.value(path);
    return v.size() == 1 ? v.first() : QStringLiteral("<%1 values>").arg(v.size());
}

Fa3Outcome built(const Fa3Invoice &inv)
{
    Fa3Outcome out = buildFa3(inv);
    EXPECT_TRUE(out.ok()) << out.reasons.join(u'\n').toStdString();
    return out;
}

TEST(Fa3Builder, EveryKindOfInvoiceValidates)
{
    HV_REQUIRE_KSEF_SCHEMA();
    const std::pair<const char *, Fa3Invoice> cases[] = {
        {"company", companyInvoice()}, {"private", privateGuest()}, {"eu", euCompany()},
        {"foreign", foreignBuyer()}, {"exempt", exemptAndReceipt()},
    };
    for (const auto &[name, inv] : cases) {
        const Fa3Outcome out = built(inv);
        const SchemaCheck check = validateFa3(out.xml);
        if (const QString dump = qEnvironmentVariable("HV_FA3_DUMP_DIR"); !dump.isEmpty()) {
            QFile file(dump + u'/' + QLatin1String(name) + QStringLiteral(".xml"));
            if (file.open(QIODevice::WriteOnly))
                file.write(out.xml);
        }
        EXPECT_TRUE(check.valid) << name << ":\n" << check.output.toStdString() << "\n"
                                 << out.xml.toStdString();
    }
    // The check itself tells a wrong file: an amount with three decimals.
    QByteArray wrong = built(companyInvoice()).xml;
    wrong.replace("<P_15>1500.00</P_15>", "<P_15>1500.000</P_15>");
    const SchemaCheck check = validateFa3(wrong);
    EXPECT_FALSE(check.valid);
    EXPECT_TRUE(check.output.contains(QStringLiteral("P_15"))) << check.output.toStdString();
}

TEST(Fa3Builder, BytesAsKsefTakesThem)
{
    const Fa3Outcome out = built(exemptAndReceipt());
    EXPECT_TRUE(out.xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << out.xml.left(60).toStdString();
    EXPECT_FALSE(out.xml.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(out.xml.count("<?"), 1) << "only the declaration, no processing instruction";
    EXPECT_EQ(out.sha256, QCryptographicHash::hash(out.xml, QCryptographicHash::Sha256));
    EXPECT_EQ(out.sha256.size(), 32);
    EXPECT_TRUE(QString::fromUtf8(out.xml).toUtf8() == out.xml) << "valid UTF-8";
    EXPECT_TRUE(out.xml.contains("xmlns=\"http://crd.gov.pl/wzor/2025/06/25/13775/\""));
    // The same invoice gives the same bytes: the file is made once and kept.
    EXPECT_EQ(buildFa3(exemptAndReceipt()).xml, out.xml);
}

TEST(Fa3Builder, CompanyInvoiceFieldByField)
{
    const auto f = fa3Fields(built(companyInvoice()).xml);
    ASSERT_FALSE(f.contains(QStringLiteral("#error"))) << one(f, QStringLiteral("#error")).toStdString();
    const std::pair<const char *, const char *> expected[] = {
        {"Faktura/Naglowek/KodFormularza", "FA"},
        {"Faktura/Naglowek/KodFormularza@kodSystemowy", "FA (3)"},
        {"Faktura/Naglowek/KodFormularza@wersjaSchemy", "1-0E"},
        {"Faktura/Naglowek/WariantFormularza", "3"},
        {"Faktura/Naglowek/DataWytworzeniaFa", "2026-05-13T10:15:30Z"},
        {"Faktura/Naglowek/SystemInfo", "Halvora 2 test"},
        {"Faktura/Podmiot1/DaneIdentyfikacyjne/NIP", "7251801126"},
        {"Faktura/Podmiot1/DaneIdentyfikacyjne/Nazwa", "Hotel Pod Lipami"},
        {"Faktura/Podmiot1/Adres/KodKraju", "PL"},
        {"Faktura/Podmiot1/Adres/AdresL1", "ul. Lipowa 1"},
        {"Faktura/Podmiot1/Adres/AdresL2", "34-500 Zakopane"},
        {"Faktura/Podmiot2/DaneIdentyfikacyjne/NIP", "9590001122"},
        {"Faktura/Podmiot2/DaneIdentyfikacyjne/Nazwa", "Firma \"Górska\" & Syn sp. z o.o."},
        {"Faktura/Podmiot2/Adres/KodKraju", "PL"},
        {"Faktura/Podmiot2/Adres/AdresL1", "ul. Długa 5/7"},
        {"Faktura/Podmiot2/Adres/AdresL2", "31-147 Kraków, małopolskie"},
        {"Faktura/Podmiot2/JST", "2"},
        {"Faktura/Podmiot2/GV", "2"},
        {"Faktura/Fa/KodWaluty", "PLN"},
        {"Faktura/Fa/P_1", "2026-05-13"},
        {"Faktura/Fa/P_1M", "Zakopane"},
        {"Faktura/Fa/P_2", "FV/2026/17"},
        {"Faktura/Fa/P_6", "2026-05-13"},
        {"Faktura/Fa/P_13_2", "1388.89"},
        {"Faktura/Fa/P_14_2", "111.11"},
        {"Faktura/Fa/P_15", "1500.00"},
        {"Faktura/Fa/Adnotacje/P_16", "2"},
        {"Faktura/Fa/Adnotacje/P_17", "2"},
        {"Faktura/Fa/Adnotacje/P_18", "2"},
        {"Faktura/Fa/Adnotacje/P_18A", "2"},
        {"Faktura/Fa/Adnotacje/Zwolnienie/P_19N", "1"},
        {"Faktura/Fa/Adnotacje/NoweSrodkiTransportu/P_22N", "1"},
        {"Faktura/Fa/Adnotacje/P_23", "2"},
        {"Faktura/Fa/Adnotacje/PMarzy/P_PMarzyN", "1"},
        {"Faktura/Fa/RodzajFaktury", "VAT"},
        {"Faktura/Fa/Platnosc/Zaplacono", "1"},
        {"Faktura/Fa/Platnosc/DataZaplaty", "2026-05-14"},
        {"Faktura/Fa/Platnosc/TerminPlatnosci/Termin", "2026-05-27"},
        {"Faktura/Fa/Platnosc/FormaPlatnosci", "6"},
        {"Faktura/Fa/Platnosc/RachunekBankowy/NrRB", "61109010140000071219812874"},
        {"Faktura/Fa/Platnosc/RachunekBankowy/NazwaBanku", "Bank Przykładowy"},
    };
    for (const auto &[path, value] : expected)
        EXPECT_EQ(one(f, QString::fromLatin1(path)), QString::fromUtf8(value)) << path;
    EXPECT_FALSE(f.contains(QStringLiteral("Faktura/Fa/FP")));
    EXPECT_FALSE(f.contains(QStringLiteral("Faktura/Fa/P_13_1")));
    const auto lines = [&](const char *field) { return f.value(QStringLiteral("Faktura/Fa/FaWiersz/") + QLatin1String(field)); };
    EXPECT_EQ(lines("NrWierszaFa"), QStringList({"1", "2"}));
    EXPECT_EQ(lines("P_7"), QStringList({"Pobyt, pokój 12 10-05-2026 ÷ 13-05-2026", "Pobyt, pokój 14 10-05-2026 ÷ 13-05-2026"}));
    EXPECT_EQ(lines("P_8A"), QStringList({"pobyt", "pobyt"}));
    EXPECT_EQ(lines("P_8B"), QStringList({"1", "1"}));
    EXPECT_EQ(lines("P_9B"), QStringList({"750.00", "750.00"}));
    EXPECT_EQ(lines("P_11A"), QStringList({"750.00", "750.00"}));
    EXPECT_EQ(lines("P_12"), QStringList({"8", "8"}));
}

TEST(Fa3Builder, BuyerKinds)
{
    {
        const auto f = fa3Fields(built(privateGuest()).xml);
        EXPECT_EQ(one(f, QStringLiteral("Faktura/Podmiot2/DaneIdentyfikacyjne/BrakID")), QStringLiteral("1"));
        EXPECT_EQ(one(f, QStringLiteral("Faktura/Podmiot2/DaneIdentyfikacyjne/Nazwa")), QStringLiteral("Jan Kowalski"));
        EXPECT_FALSE(f.contains(QStringLiteral("Faktura/Podmiot2/DaneIdentyfikacyjne/NIP")));
        EXPECT_FALSE(f.contains(QStringLiteral("Faktura/Podmiot2/Adres/AdresL1"))) << "a guest without an address has no Adres";
        EXPECT_FALSE(f.contains(QStringLiteral("Faktura/Podmiot2/Adres/KodKraju")));
        EXPECT_FALSE(f.contains(QStringLiteral("Faktura/Fa/Platnosc/Zaplacono")));
        EXPECT_FALSE(f.contains(QStringLiteral("Faktura/Fa/Platnosc/RachunekBankowy/NrRB")));
        EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/Platnosc/FormaPlatnosci")), QStringLiteral("1"));
        EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/P_13_2")), QStringLiteral("388.89"));
        EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/P_14_2")), QStringLiteral("31.11"));
    }
    {
        const auto f = fa3Fields(built(euCompany()).xml);
        EXPECT_EQ(one(f, QStringLiteral("Faktura/Podmiot2/DaneIdentyfikacyjne/KodUE")), QStringLiteral("DE"));
        EXPECT_EQ(one(f, QStringLiteral("Faktura/Podmiot2/DaneIdentyfikacyjne/NrVatUE")), QStringLiteral("123456789"));
        EXPECT_EQ(one(f, QStringLiteral("Faktura/Podmiot2/Adres/KodKraju")), QStringLiteral("DE"));
        EXPECT_EQ(one(f, QStringLiteral("Faktura/Podmiot2/Adres/AdresL2")), QStringLiteral("80331 München"));
    }
    {
        Fa3Invoice greek = euCompany();
        greek.buyer.country = QStringLiteral("GR");
        greek.buyer.taxId = QStringLiteral("EL094259216");
        const auto f = fa3Fields(built(greek).xml);
        EXPECT_EQ(one(f, QStringLiteral("Faktura/Podmiot2/DaneIdentyfikacyjne/KodUE")), QStringLiteral("EL"));
        EXPECT_EQ(one(f, QStringLiteral("Faktura/Podmiot2/DaneIdentyfikacyjne/NrVatUE")), QStringLiteral("094259216"));
        EXPECT_EQ(one(f, QStringLiteral("Faktura/Podmiot2/Adres/KodKraju")), QStringLiteral("GR"));
    }
    {
        const auto f = fa3Fields(built(foreignBuyer()).xml);
        EXPECT_EQ(one(f, QStringLiteral("Faktura/Podmiot2/DaneIdentyfikacyjne/KodKraju")), QStringLiteral("US"));
        EXPECT_EQ(one(f, QStringLiteral("Faktura/Podmiot2/DaneIdentyfikacyjne/NrID")), QStringLiteral("98-7654321"));
        EXPECT_EQ(one(f, QStringLiteral("Faktura/Podmiot2/Adres/KodKraju")), QStringLiteral("US"));
        EXPECT_EQ(one(f, QStringLiteral("Faktura/Podmiot2/Adres/AdresL2")), QStringLiteral("Denver, CO 80202"));
        EXPECT_EQ(one(f, QStringLiteral("Faktura/Podmiot2/JST")), QStringLiteral("2"));
        EXPECT_EQ(one(f, QStringLiteral("Faktura/Podmiot2/GV")), QStringLiteral("1"));
    }
}

TEST(Fa3Builder, ExemptLineMixedRatesAndReceipt)
{
    const auto f = fa3Fields(built(exemptAndReceipt()).xml);
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/P_13_1")), QStringLiteral("100.00"));
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/P_14_1")), QStringLiteral("23.00"));
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/P_13_2")), QStringLiteral("92.60"));   // 100.01 − 7.41
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/P_14_2")), QStringLiteral("7.41"));
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/P_13_7")), QStringLiteral("300.00"));
    EXPECT_FALSE(f.contains(QStringLiteral("Faktura/Fa/P_14_7")));
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/P_15")), QStringLiteral("523.01"));
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/Adnotacje/Zwolnienie/P_19")), QStringLiteral("1"));
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/Adnotacje/Zwolnienie/P_19A")),
              QStringLiteral("art. 43 ust. 1 pkt 26 lit. a ustawy o VAT"));
    EXPECT_FALSE(f.contains(QStringLiteral("Faktura/Fa/Adnotacje/Zwolnienie/P_19N")));
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/FP")), QStringLiteral("1"));
    EXPECT_EQ(f.value(QStringLiteral("Faktura/Fa/FaWiersz/P_12")), QStringList({"23", "zw", "8"}));
    EXPECT_EQ(f.value(QStringLiteral("Faktura/Fa/FaWiersz/PKWiU")), QStringList({"55.10.10.0"}));
    EXPECT_EQ(f.value(QStringLiteral("Faktura/Fa/FaWiersz/P_11A")), QStringList({"123.00", "300.00", "100.01"}));

    // The other sources of the basis go to their own fields.
    Fa3Invoice directive = exemptAndReceipt();
    directive.exemptionSource = ExemptionSource::Directive;
    EXPECT_TRUE(fa3Fields(built(directive).xml).contains(QStringLiteral("Faktura/Fa/Adnotacje/Zwolnienie/P_19B")));
    directive.exemptionSource = ExemptionSource::Other;
    EXPECT_TRUE(fa3Fields(built(directive).xml).contains(QStringLiteral("Faktura/Fa/Adnotacje/Zwolnienie/P_19C")));
}

TEST(Fa3Builder, RefusesWithPolishReasons)
{
    struct Case { const char *name; std::function<void(Fa3Invoice &)> change; const char *reason; };
    const Case cases[] = {
        {"zw without basis", [](Fa3Invoice &i) { i = exemptAndReceipt(); i.exemptionBasis = QStringLiteral("  "); },
         "Pozycje zwolnione z VAT (zw): 2 — brak podstawy prawnej zwolnienia"},
        {"company without address", [](Fa3Invoice &i) { i.buyer.address = QStringLiteral("\r\n "); },
         "Brak adresu nabywcy"},
        {"eu company without address", [](Fa3Invoice &i) { i = euCompany(); i.buyer.address.clear(); },
         "Brak adresu nabywcy"},
        {"buyer NIP checksum", [](Fa3Invoice &i) { i.buyer.taxId = QStringLiteral("9590001123"); },
         "NIP nabywcy „9590001123” jest nieprawidłowy."},
        {"buyer without NIP", [](Fa3Invoice &i) { i.buyer.taxId.clear(); }, "Brak NIP-u nabywcy"},
        {"seller without NIP", [](Fa3Invoice &i) { i.seller.nip.clear(); }, "Brak NIP-u sprzedawcy"},
        {"seller NIP checksum", [](Fa3Invoice &i) { i.seller.nip = QStringLiteral("1234567890"); },
         "NIP sprzedawcy „1234567890” jest nieprawidłowy."},
        {"seller without address", [](Fa3Invoice &i) { i.seller.address = QStringLiteral("¦"); }, "Brak adresu sprzedawcy"},
        {"eu buyer from Poland", [](Fa3Invoice &i) { i = euCompany(); i.buyer.country = QStringLiteral("PL"); },
         "nie jest innym krajem Unii Europejskiej"},
        {"eu buyer outside the EU", [](Fa3Invoice &i) { i = euCompany(); i.buyer.country = QStringLiteral("NO"); },
         "Kraj nabywcy „NO” nie jest innym krajem Unii Europejskiej"},
        {"bad VAT-EU number", [](Fa3Invoice &i) { i = euCompany(); i.buyer.taxId = QStringLiteral("DE12345678901234"); },
         "Numer VAT-UE nabywcy"},
        {"unknown country", [](Fa3Invoice &i) { i = foreignBuyer(); i.buyer.country = QStringLiteral("QQ"); },
         "Kod kraju nabywcy „QQ”"},
        {"foreign buyer without id", [](Fa3Invoice &i) { i = foreignBuyer(); i.buyer.taxId.clear(); },
         "Brak identyfikatora podatkowego nabywcy zagranicznego."},
        {"no lines", [](Fa3Invoice &i) { i.lines.clear(); }, "Faktura nie ma pozycji."},
        {"unknown rate", [](Fa3Invoice &i) { i.lines[1].vatRate = QStringLiteral("9"); },
         "Pozycja 2 („Pobyt, pokój 14 10-05-2026 ÷ 13-05-2026”): stawka VAT „9” nie ma odpowiednika w KSeF."},
        {"no number", [](Fa3Invoice &i) { i.number.clear(); }, "Faktura nie ma numeru."},
        {"paid without date", [](Fa3Invoice &i) { i.paidOn = QDate(); }, "nie ma poprawnej daty zapłaty"},
        {"payment form", [](Fa3Invoice &i) { i.paymentForm = 8; }, "Forma płatności 8"},
        {"bank account", [](Fa3Invoice &i) { i.seller.bankAccount = QStringLiteral("12 34"); }, "Numer rachunku bankowego"},
        {"C1 control", [](Fa3Invoice &i) { i.buyer.name += QChar(0x85 + 1); },
         "Nazwa nabywcy zawiera znak niedozwolony w KSeF (U+0086)."},
        {"non-character", [](Fa3Invoice &i) { i.lines[0].name += QChar(0xFDD5); },
         "Nazwa pozycji 1 zawiera znak niedozwolony w KSeF (U+FDD5)."},
        {"plane non-character", [](Fa3Invoice &i) { i.town += QString::fromUcs4(U"\U0001FFFE"); },
         "Miejscowość wystawienia zawiera znak niedozwolony w KSeF (U+1FFFE)."},
        {"C0 control", [](Fa3Invoice &i) { i.seller.name += QChar(0x01); }, "Nazwa sprzedawcy zawiera znak niedozwolony"},
        {"too long", [](Fa3Invoice &i) { i.number = QString(257, u'1'); }, "Numer faktury: tekst za długi dla KSeF (więcej niż 256 znaków)."},
        {"JST", [](Fa3Invoice &i) { i.buyer.jst = 0; }, "Znaczniki JST i GV"},
    };
    for (const Case &c : cases) {
        Fa3Invoice inv = companyInvoice();
        c.change(inv);
        const Fa3Outcome out = buildFa3(inv);
        EXPECT_FALSE(out.ok()) << c.name;
        EXPECT_TRUE(out.xml.isEmpty()) << c.name;
        EXPECT_TRUE(out.reasons.join(u'\n').contains(QString::fromUtf8(c.reason)))
            << c.name << ": " << out.reasons.join(u'\n').toStdString();
    }
    // Every fault is named at once, not only the first.
    Fa3Invoice bad = companyInvoice();
    bad.seller.nip.clear();
    bad.buyer.address.clear();
    bad.lines.clear();
    EXPECT_EQ(buildFa3(bad).reasons.size(), 3) << buildFa3(bad).reasons.join(u'\n').toStdString();
}

TEST(Fa3Builder, RefusesAFileLargerThanKsefTakes)
{
    Fa3Invoice inv = companyInvoice();
    const Fa3Line big = stay("Pobyt", "8", "100.00");
    inv.lines = QList<Fa3Line>(2000, big);
    for (Fa3Line &l : inv.lines)
        l.name = QString(480, u'x');   // with the period: 504 of the 512 characters P_7 takes
    const Fa3Outcome out = buildFa3(inv);
    EXPECT_FALSE(out.ok());
    EXPECT_TRUE(out.xml.isEmpty());
    ASSERT_EQ(out.reasons.size(), 1) << out.reasons.join(u' ').left(300).toStdString();
    EXPECT_TRUE(out.reasons[0].contains(QStringLiteral("a KSeF przyjmuje najwyżej 1000000"))) << out.reasons[0].toStdString();
    inv.lines.resize(1000);   // about half a megabyte
    EXPECT_TRUE(buildFa3(inv).ok());
}

TEST(Fa3Builder, AMissingSchemaSaysWhereTheMinistryPublishesIt)
{
    QTemporaryDir empty;
    const QByteArray kept = qgetenv("HV_KSEF_SCHEMA_DIR");
    const bool wasSet = qEnvironmentVariableIsSet("HV_KSEF_SCHEMA_DIR");
    qputenv("HV_KSEF_SCHEMA_DIR", empty.path().toUtf8());
    const QString why = ksefSchemaMissing();
    if (wasSet)
        qputenv("HV_KSEF_SCHEMA_DIR", kept);
    else
        qunsetenv("HV_KSEF_SCHEMA_DIR");
    EXPECT_TRUE(why.contains(empty.path())) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("https://github.com/CIRFMF/ksef-docs"))) << why.toStdString();
    EXPECT_EQ(ksefSchemaDir(), wasSet ? QDir::cleanPath(QString::fromUtf8(kept))
                                      : QDir::cleanPath(QStringLiteral(HV_SOURCE_DIR "/../shared/ksef")));
}

TEST(Fa3Builder, TextIsCollapsedAsTheSchemaReadsIt)
{
    Fa3Invoice inv = companyInvoice();
    inv.buyer.name = QStringLiteral("  Firma\tGórska\n sp.  z o.o. ");
    inv.seller.name = QStringLiteral("Hotel ¦ ¦Pod  Lipami");
    const auto f = fa3Fields(built(inv).xml);
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Podmiot2/DaneIdentyfikacyjne/Nazwa")), QStringLiteral("Firma Górska sp. z o.o."));
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Podmiot1/DaneIdentyfikacyjne/Nazwa")), QStringLiteral("Hotel Pod Lipami"));
    EXPECT_EQ(fa3SystemInfo().left(10), QStringLiteral("Halvora 2 "));
}

// A correction of the "zw" and 23 % invoice: the course was not taken (zw
// 300,00 → 0,00), breakfasts cost less (8 % 100,01 → 50,00), the stay stayed.
Fa3Invoice exemptCorrection()
{
    Fa3Invoice inv = exemptAndReceipt();
    inv.number = QStringLiteral("KOR/2026/3");
    inv.issued = QDate(2026, 5, 20);
    QList<Fa3Line> before = inv.lines;
    for (Fa3Line &l : before)
        l.before = true;
    QList<Fa3Line> after = inv.lines;
    after[1].grossGrosze = 0;
    after[2].grossGrosze = 5000;
    inv.lines = after + before;   // the builder writes the state before first
    inv.correction = Fa3Correction{QStringLiteral("Rezygnacja z kursu"), 2, QStringLiteral("FV/2026/17"),
                                   QDate(2026, 5, 13), QStringLiteral("7251801126-20260513-0A1B2C-3D4E5F-AB")};
    return inv;
}

TEST(Fa3Builder, ACorrectionWritesTheOriginalTheStateBeforeAndTheDifferences)
{
    HV_REQUIRE_KSEF_SCHEMA();
    const Fa3Outcome out = built(exemptCorrection());
    const hv::test::SchemaCheck check = hv::test::validateFa3(out.xml);
    EXPECT_TRUE(check.valid) << check.output.toStdString();
    const auto f = fa3Fields(out.xml);
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/RodzajFaktury")), QStringLiteral("KOR"));
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/DaneFaKorygowanej/NrKSeFFaKorygowanej")),
              QStringLiteral("7251801126-20260513-0A1B2C-3D4E5F-AB"));
    EXPECT_EQ(f.value(QStringLiteral("Faktura/Fa/FaWiersz/P_11A")),
              QStringList({"123.00", "300.00", "100.01", "123.00", "0.00", "50.00"}));
    EXPECT_EQ(f.value(QStringLiteral("Faktura/Fa/FaWiersz/StanPrzed")), QStringList({"1", "1", "1"}));
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/P_13_1")), QStringLiteral("0.00"));
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/P_14_1")), QStringLiteral("0.00"));
    // 8 %: 50,00 (VAT 3,70) less 100,01 (VAT 7,41).
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/P_13_2")), QStringLiteral("-46.30"));
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/P_14_2")), QStringLiteral("-3.71"));
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/P_13_7")), QStringLiteral("-300.00"));
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/P_15")), QStringLiteral("-350.01"));
    // The exemption stays named: the state before has a "zw" line.
    EXPECT_EQ(one(f, QStringLiteral("Faktura/Fa/Adnotacje/Zwolnienie/P_19")), QStringLiteral("1"));
}

TEST(Fa3Builder, RefusesACorrectionWithoutWhatItCorrects)
{
    struct Case { const char *name; std::function<void(Fa3Invoice &)> change; const char *reason; };
    const Case cases[] = {
        {"no original number", [](Fa3Invoice &i) { i.correction->originalNumber.clear(); },
         "Korekta nie podaje numeru faktury korygowanej."},
        {"no original date", [](Fa3Invoice &i) { i.correction->originalIssued = QDate(); },
         "Data wystawienia faktury korygowanej jest nieprawidłowa."},
        {"KSeF number", [](Fa3Invoice &i) { i.correction->originalKsefNumber = QStringLiteral("123-456"); },
         "Numer KSeF faktury korygowanej „123-456” jest nieprawidłowy."},
        {"type", [](Fa3Invoice &i) { i.correction->type = 4; }, "Typ korekty 4 nie należy do kodów KSeF 1–3."},
        {"only before", [](Fa3Invoice &i) { i.lines.erase(i.lines.begin(), i.lines.begin() + 3); },
         "Korekta nie ma pozycji po korekcie."},
        {"negative", [](Fa3Invoice &i) { i.lines[0].grossGrosze = -100; }, "Pozycja 1 korekty ma ujemną wartość brutto"},
        {"before on a VAT invoice", [](Fa3Invoice &i) { i.correction.reset(); },
         "Pozycje „przed korektą” ma tylko faktura korygująca."},
    };
    for (const Case &c : cases) {
        Fa3Invoice inv = exemptCorrection();
        c.change(inv);
        const Fa3Outcome out = buildFa3(inv);
        EXPECT_FALSE(out.ok()) << c.name;
        EXPECT_TRUE(out.reasons.join(u'\n').contains(QString::fromUtf8(c.reason)))
            << c.name << ": " << out.reasons.join(u'\n').toStdString();
    }
}

} // namespace
