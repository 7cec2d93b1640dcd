// Issuing a draft VAT invoice: the number drawn at issuing (a deleted draft
// leaves no gap), the FA(3) file built from the invoice, its lines, the buyer
// and the property, checked field by field and against the official schema,
// the gross method's money (750,00 + 750,00; half a grosz; mixed rates; "zw"),
// and every refusal leaving the draft exactly as it was.
#include "invoicing/InvoiceIssue.h"
#include "invoicing/InvoiceDocuments.h"
#include "invoicing/IssuedInvoice.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/IssueRows.h"
#include "support/KsefSchema.h"
#include "support/ServicesFixture.h"
#include "support/StayDraft.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing;
using hv::test::fa3Fields;

namespace {

const QDateTime kNow(QDate(2026, 5, 13), QTime(10, 15, 30));

using Line = hv::test::StayLine;

class InvoiceIssueTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override
    {
        return QString::fromUtf8(hv::test::kPropertyRows) + QString::fromUtf8(hv::test::kIssueRows);
    }

    fb::Transaction &tr() { return session.transaction(); }

    // A draft of the client with a stay per line (booking client*10), sold on 2026-05-12.
    qint64 draft(qint64 client, const QList<Line> &lines, const QString &payment = QStringLiteral("przelew"))
    {
        return hv::test::draftWithStays(tr(), client, lines, m_stay, QDate(2026, 5, 12), payment);
    }

    IssueOutcome issue(qint64 id)
    {
        return issueInvoice(tr(), *tdm, id, QStringLiteral("recepcja-1"), kNow);
    }
    QString invoice(qint64 id, const char *columns)
    {
        return committed(QStringLiteral("select %1 from FAKTURY where ID = %2").arg(QLatin1String(columns)).arg(id))
            .value(0);
    }
    QString counter() { return committed(QStringLiteral(
        "select WARTOSC from PARAMETRY where NAZWA = 'ANumerF2026'")).value(0, QStringLiteral("-")); }

    // Issued, valid against the schema, its fields.
    QMap<QString, QStringList> issuedFields(qint64 id)
    {
        const IssueOutcome out = issue(id);
        EXPECT_TRUE(out.ok()) << out.message().toStdString();
        const hv::test::SchemaCheck check = hv::test::validateFa3(out.xml);
        EXPECT_TRUE(check.valid) << check.output.toStdString();
        return fa3Fields(out.xml);
    }

    qint64 m_stay = 1000;
};

TEST_F(InvoiceIssueTest, ACompanyAt8PercentFieldByField)
{
    HV_REQUIRE_KSEF_SCHEMA();
    const qint64 id = draft(1, {{"Pobyt, pokój 101", "8 %", "750.0000"}, {"Pobyt, pokój 102", "8 %", "749.9998"}});
    // A draft has no number and draws none.
    EXPECT_EQ(invoice(id, "coalesce(NUMER, 'null') || '|' || ZAMKNIETE || '|' || coalesce(KSEF, 'null')"),
              "null|N|null");
    EXPECT_EQ(counter(), "-");

    const IssueOutcome out = issue(id);
    ASSERT_TRUE(out.ok()) << out.message().toStdString();
    EXPECT_EQ(out.number, "FV/2026/1");
    const hv::test::SchemaCheck check = hv::test::validateFa3(out.xml);
    EXPECT_TRUE(check.valid) << check.output.toStdString();

    // Stored: the exact bytes, their hash, the time and the workstation, closed and waiting for KSeF.
    EXPECT_EQ(invoice(id, "NUMER || '|' || DATAW || '|' || DATAS || '|' || TERMIN || '|' || ZAMKNIETE || '|' || KSEF "
                          "|| '|' || KSEFSTANOWISKO || '|' || KSEFCZAS || '|' || WALUTA"),
              "FV/2026/1|2026-05-13|2026-05-12|2026-05-27|T|W|recepcja-1|2026-05-13 10:15:30.0000|PLN");
    const auto stored = readIssuedInvoice(tr(), id);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->xml, out.xml);
    EXPECT_EQ(stored->sha256, QCryptographicHash::hash(out.xml, QCryptographicHash::Sha256));
    EXPECT_EQ(stored->sellerNip, "7251801126");
    EXPECT_EQ(committed(QStringLiteral("select BRUTTOGR from FAKTURYDETAL where FAKTURA_ID = %1 order by ID").arg(id)),
              QStringList({"75000", "75000"}));
    EXPECT_EQ(counter(), "1");

    const auto f = fa3Fields(out.xml);
    const auto one = [&f](const char *path) { return f.value(QString::fromLatin1(path)).join(u';'); };
    EXPECT_EQ(one("Faktura/Podmiot1/DaneIdentyfikacyjne/NIP"), "7251801126");
    EXPECT_EQ(one("Faktura/Podmiot1/DaneIdentyfikacyjne/Nazwa"), "Hotel Pod Lipą Sp. z o.o.");
    EXPECT_EQ(one("Faktura/Podmiot1/Adres/KodKraju"), "PL");
    EXPECT_EQ(one("Faktura/Podmiot1/Adres/AdresL1"), "ul. Krótka 1");
    EXPECT_EQ(one("Faktura/Podmiot1/Adres/AdresL2"), "31-100 Kraków");
    EXPECT_EQ(one("Faktura/Podmiot2/DaneIdentyfikacyjne/NIP"), "9590001122");
    EXPECT_EQ(one("Faktura/Podmiot2/DaneIdentyfikacyjne/Nazwa"), "Nowak Sp. z o.o.");
    EXPECT_EQ(one("Faktura/Podmiot2/Adres/AdresL1"), "ul. Polna 1");
    EXPECT_EQ(one("Faktura/Podmiot2/Adres/AdresL2"), "30-001 Kraków, małopolskie");
    EXPECT_EQ(one("Faktura/Podmiot2/JST"), "2");
    EXPECT_EQ(one("Faktura/Podmiot2/GV"), "2");
    EXPECT_EQ(one("Faktura/Fa/P_1"), "2026-05-13");
    EXPECT_EQ(one("Faktura/Fa/P_1M"), "Kraków");
    EXPECT_EQ(one("Faktura/Fa/P_2"), "FV/2026/1");
    EXPECT_EQ(one("Faktura/Fa/P_6"), "2026-05-12");
    EXPECT_EQ(one("Faktura/Fa/RodzajFaktury"), "VAT");
    EXPECT_EQ(one("Faktura/Fa/FaWiersz/P_7"), "Pobyt, pokój 101 10-05-2026 ÷ 12-05-2026;"
                                                "Pobyt, pokój 102 10-05-2026 ÷ 12-05-2026");
    EXPECT_EQ(one("Faktura/Fa/FaWiersz/P_11A"), "750.00;750.00");
    EXPECT_EQ(one("Faktura/Fa/FaWiersz/P_12"), "8;8");
    // Two stays at 750,00 give 1 500,00; the VAT is taken out of the rate's sum once.
    EXPECT_EQ(one("Faktura/Fa/P_13_2"), "1388.89");
    EXPECT_EQ(one("Faktura/Fa/P_14_2"), "111.11");
    EXPECT_EQ(one("Faktura/Fa/P_15"), "1500.00");
    EXPECT_EQ(one("Faktura/Fa/Adnotacje/Zwolnienie/P_19N"), "1");
    EXPECT_EQ(one("Faktura/Fa/Platnosc/FormaPlatnosci"), "6");
    EXPECT_EQ(one("Faktura/Fa/Platnosc/TerminPlatnosci/Termin"), "2026-05-27");
    EXPECT_EQ(one("Faktura/Fa/Platnosc/RachunekBankowy/NrRB"), "61109010140000071219812874");
    EXPECT_EQ(one("Faktura/Fa/Platnosc/Zaplacono"), "");
    EXPECT_EQ(one("Faktura/Fa/FP"), "");
}

TEST_F(InvoiceIssueTest, TheGrossMethodPerRate)
{
    HV_REQUIRE_KSEF_SCHEMA();
    struct Case
    {
        const char *what;
        QList<Line> lines;
        QMap<QString, QString> expected;
    };
    const QList<Case> cases = {
        {"half a grosz rounds up once, per line",
         {{"Pobyt", "23 %", "100.0050"}, {"Parking", "23 %", "0.0049"}},
         {{"Fa/FaWiersz/P_11A", "100.01;0.00"}, {"Fa/P_13_1", "81.31"}, {"Fa/P_14_1", "18.70"},
          {"Fa/P_15", "100.01"}}},
        {"mixed 8 % and 23 %",
         {{"Pobyt, pokój 101", "23 %", "123.00"}, {"Pobyt, pokój 102", "8 %", "216.00"},
          {"Pobyt, pokój 103", "8 %", "54.00"}},
         {{"Fa/P_13_1", "100.00"}, {"Fa/P_14_1", "23.00"}, {"Fa/P_13_2", "250.00"}, {"Fa/P_14_2", "20.00"},
          {"Fa/P_15", "393.00"}}},
        {"a zw line with the basis of the parameters",
         {{"Pobyt, pokój 101", "8 %", "432.00"}, {"Wypożyczenie sali szkoleniowej", "zw", "150.00"}},
         {{"Fa/P_13_2", "400.00"}, {"Fa/P_14_2", "32.00"}, {"Fa/P_13_7", "150.00"}, {"Fa/P_15", "582.00"},
          {"Fa/FaWiersz/P_12", "8;zw"}, {"Fa/Adnotacje/Zwolnienie/P_19", "1"},
          {"Fa/Adnotacje/Zwolnienie/P_19A", "art. 43 ust. 1 pkt 36 ustawy o VAT"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto f = issuedFields(draft(1, c.lines));
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it)
            EXPECT_EQ(f.value(QStringLiteral("Faktura/") + it.key()).join(u';'), it.value()) << it.key().toStdString();
    }
}

TEST_F(InvoiceIssueTest, BuyersOfEachKindPaidAndOnAReceipt)
{
    HV_REQUIRE_KSEF_SCHEMA();
    // A private guest without an address, paid in cash on the day, already on a fiscal receipt.
    const qint64 guest = draft(2, {{"Pobyt, pokój 101", "8 %", "420.00"}}, QStringLiteral("gotówka"));
    exec(QStringLiteral("update FAKTURY set ZAPLACONO = 'T', DATAZAPL = '2026-05-12', DOPARAGONU = 'T' where ID = %1")
             .arg(guest));
    auto f = issuedFields(guest);
    EXPECT_EQ(f.value("Faktura/Podmiot2/DaneIdentyfikacyjne/BrakID").join(u';'), "1");
    EXPECT_EQ(f.value("Faktura/Podmiot2/DaneIdentyfikacyjne/Nazwa").join(u';'), "Jan Kowalski");
    EXPECT_FALSE(f.contains("Faktura/Podmiot2/Adres/AdresL1"));
    EXPECT_EQ(f.value("Faktura/Fa/FP").join(u';'), "1");
    EXPECT_EQ(f.value("Faktura/Fa/Platnosc/Zaplacono").join(u';'), "1");
    EXPECT_EQ(f.value("Faktura/Fa/Platnosc/DataZaplaty").join(u';'), "2026-05-12");
    EXPECT_EQ(f.value("Faktura/Fa/Platnosc/FormaPlatnosci").join(u';'), "1");
    EXPECT_EQ(invoice(guest, "NUMER"), "FV/2026/1");

    // An EU company: its VAT number split into the country code and the number.
    f = issuedFields(draft(3, {{"Pobyt, pokój 101", "8 %", "1080.00"}}));
    EXPECT_EQ(f.value("Faktura/Podmiot2/DaneIdentyfikacyjne/KodUE").join(u';'), "DE");
    EXPECT_EQ(f.value("Faktura/Podmiot2/DaneIdentyfikacyjne/NrVatUE").join(u';'), "123456789");
    EXPECT_EQ(f.value("Faktura/Podmiot2/Adres/KodKraju").join(u';'), "DE");
    EXPECT_EQ(f.value("Faktura/Podmiot2/Adres/AdresL2").join(u';'), "10115 Berlin");
    EXPECT_EQ(f.value("Faktura/Fa/P_2").join(u';'), "FV/2026/2");
}

TEST_F(InvoiceIssueTest, RefusalsLeaveTheDraftAsItWas)
{
    const qint64 noAddress = draft(4, {{"Pobyt", "8 %", "100.00"}});
    const qint64 badNip = draft(5, {{"Pobyt", "8 %", "100.00"}});
    const qint64 empty = draft(1, {});
    const qint64 zwOnly = draft(1, {{"Sala", "zw", "100.00"}});
    TDaneDoFaktury p;
    p.clientId = 1;
    p.type = kProforma;
    p.issued = p.sold = p.due = QDate(2026, 5, 12);
    const qint64 proforma = createDocument(tr(), p);
    const qint64 issued = draft(1, {{"Pobyt", "8 %", "100.00"}});
    ASSERT_TRUE(issue(issued).ok());
    const QString issuedBefore = invoice(issued, "NUMER || KSEFSKROT || KSEFCZAS");

    struct Case
    {
        const char *what;
        qint64 id;
        const char *reason;
    };
    const Case cases[] = {
        {"a company without an address", noAddress, "adres"},
        {"a buyer NIP failing its checksum", badNip, "NIP"},
        {"no lines", empty, "pozycji"},
        {"a pro-forma", proforma, "proforma"},
        {"issued already", issued, "już wystawiona"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const IssueOutcome out = issue(c.id);
        EXPECT_EQ(out.result, IssueOutcome::Result::Refused);
        EXPECT_TRUE(out.message().contains(QString::fromUtf8(c.reason), Qt::CaseInsensitive))
            << out.message().toStdString();
    }
    // No basis for "zw" in the parameters: the builder refuses the line.
    exec(QStringLiteral("delete from PARAMETRY where GRUPA = 'KSeF' and NAZWA = 'PodstawaZwolnienia'"));
    EXPECT_EQ(issue(zwOnly).result, IssueOutcome::Result::Refused);
    // Without the seller's NIP nothing is issued either.
    exec(QStringLiteral("update PARAMETRY set WARTOSC = '' where NAZWA = 'ObjNIP'"));
    const IssueOutcome noSellerNip = issue(noAddress);
    EXPECT_TRUE(noSellerNip.message().contains(QStringLiteral("NIP-u sprzedawcy"))) << noSellerNip.message().toStdString();

    // Nothing changed: no numbers drawn, no files, the issued one as it was.
    EXPECT_EQ(counter(), "1");
    EXPECT_EQ(committed(QStringLiteral("select count(*) from FAKTURY where TYP = 'F' and KSEF is null and NUMER is null"
                                       " and KSEFPLIK is null and ZAMKNIETE = 'N'")).value(0), "4");
    EXPECT_EQ(committed(QStringLiteral("select count(*) from FAKTURYDETAL where BRUTTOGR is not null")).value(0), "1");
    EXPECT_EQ(invoice(issued, "NUMER || KSEFSKROT || KSEFCZAS"), issuedBefore);
}

TEST_F(InvoiceIssueTest, ADeletedDraftLeavesNoGap)
{
    const qint64 first = draft(1, {{"Pobyt", "8 %", "100.00"}});
    const qint64 second = draft(1, {{"Pobyt", "8 %", "200.00"}});
    exec(QStringLiteral("delete from FAKTURYDETAL where FAKTURA_ID = %1").arg(first));
    exec(QStringLiteral("delete from FAKTURY where ID = %1").arg(first));
    ASSERT_EQ(issue(second).number, "FV/2026/1");
    const qint64 third = draft(1, {{"Pobyt", "8 %", "300.00"}});
    EXPECT_EQ(issue(third).number, "FV/2026/2");
}

TEST_F(InvoiceIssueTest, AnOpenInvoiceOfBeforeKeepsItsNumber)
{
    const qint64 id = draft(1, {{"Pobyt", "8 %", "100.00"}});
    exec(QStringLiteral("update FAKTURY set NUMER = 'FV/2026/77' where ID = %1").arg(id));
    EXPECT_EQ(issue(id).number, "FV/2026/77");
    EXPECT_EQ(counter(), "-");
}

TEST_F(InvoiceIssueTest, ConcernsNamedBeforeIssuing)
{
    // Booking 10 took a payment on 2026-05-01, before the sale date of 2026-05-12.
    const qint64 company = draft(1, {{"Pobyt", "8 %", "100.00"}});
    const qint64 guest = draft(2, {{"Pobyt", "8 %", "100.00"}});
    exec(QStringLiteral("update FAKTURY set WALUTA = 'EUR' where ID = %1").arg(guest));
    EXPECT_EQ(issueConcerns(tr(), company).currency, "");
    EXPECT_TRUE(issueConcerns(tr(), company).prepayments);
    EXPECT_EQ(issueConcerns(tr(), guest).currency, "EUR");
    EXPECT_FALSE(issueConcerns(tr(), guest).prepayments);
    // Paid on the sale date itself is no prepayment.
    exec(QStringLiteral("update WPLATY set DATA = '2026-05-12'"));
    EXPECT_FALSE(issueConcerns(tr(), company).prepayments);
    // Issued, the invoice is in PLN.
    ASSERT_TRUE(issue(guest).ok());
    EXPECT_EQ(invoice(guest, "WALUTA"), "PLN");
}

} // namespace
