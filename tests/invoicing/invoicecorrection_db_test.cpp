// Corrections of issued invoices: the draft made from the invoice (lines
// before and after), edited after lines, issued by the same issuing with a
// number of its own, the file valid against the official schema and checked
// field by field (the original's number, date, KSeF number or NrKSeFN, the
// StanPrzed lines, the differences' totals); the wrong buyer NIP corrected to
// zero with a new draft; a correction held back in the queue until its
// original has its KSeF number; the technical correction of a rejected file.
#include "invoicing/InvoiceCorrection.h"
#include "invoicing/InvoiceDocuments.h"
#include "invoicing/InvoiceEdit.h"
#include "invoicing/InvoiceIssue.h"
#include "invoicing/IssuedInvoice.h"
#include "invoicing/TechnicalCorrection.h"
#include "invoicing/ksef/KsefQueue.h"
#include "invoicing/ksef/KsefQueueRun.h"

#include "data/fb/Dataset.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/FakeKsefPort.h"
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
const QDateTime kLater(QDate(2026, 5, 20), QTime(9, 0, 0));
// The shape of a KSeF number (the schema checks no CRC).
const QString kKsefNumber = QStringLiteral("7251801126-20260513-ABCDEF-123456-7F");

using Line = hv::test::StayLine;

class InvoiceCorrectionTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override
    {
        return QString::fromUtf8(hv::test::kPropertyRows) + QString::fromUtf8(hv::test::kIssueRows)
               + QStringLiteral("insert into KLIENCI (ID, NAZWISKO, ADRES, NIP, RODZAJ, KRAJ) values (6, "
                                "'Właściwa Firma S.A.', 'ul. Prosta 6', '5260001105', 'F', 'PL');\n");
    }

    fb::Transaction &tr() { return session.transaction(); }

    // An issued invoice of the client with a stay per line.
    qint64 issued(qint64 client, const QList<Line> &lines)
    {
        const qint64 id = hv::test::draftWithStays(tr(), client, lines, m_stay);
        const IssueOutcome out = issueInvoice(tr(), *tdm, id, QStringLiteral("recepcja-1"), kNow);
        EXPECT_TRUE(out.ok()) << out.message().toStdString();
        return id;
    }

    IssueOutcome issue(qint64 id, const QDateTime &at = kLater)
    {
        return issueInvoice(tr(), *tdm, id, QStringLiteral("recepcja-1"), at);
    }
    QString row(const QString &sql) { return committed(sql).value(0, QStringLiteral("-")); }

    // The correction's lines after the change, in order: their IDs.
    QList<qint64> afterLines(qint64 correction)
    {
        QList<qint64> ids;
        for (const QString &id : committed(QStringLiteral(
                 "select ID from FAKTURYDETAL where FAKTURA_ID = %1 and STANPRZED is null order by ID").arg(correction)))
            ids << id.toLongLong();
        return ids;
    }

    static Money money(const char *text)
    {
        Money m;
        Money::fromDecimalText(QString::fromLatin1(text), m);
        return m;
    }

    // Issued and valid against the schema: its fields.
    QMap<QString, QStringList> validFields(const IssueOutcome &out)
    {
        EXPECT_TRUE(out.ok()) << out.message().toStdString();
        const hv::test::SchemaCheck check = hv::test::validateFa3(out.xml);
        EXPECT_TRUE(check.valid) << check.output.toStdString() << "\n" << out.xml.toStdString();
        return fa3Fields(out.xml);
    }

    qint64 m_stay = 1000;
};

QString one(const QMap<QString, QStringList> &f, const char *path)
{
    return f.value(QString::fromLatin1(path)).join(u';');
}

TEST_F(InvoiceCorrectionTest, ACorrectionOfAnInvoiceInKsefFieldByField)
{
    HV_REQUIRE_KSEF_SCHEMA();
    const qint64 original = issued(1, {{"Pobyt, pokój 101", "8 %", "750.0000"}, {"Parking", "23 %", "300.0000"}});
    exec(QStringLiteral("update FAKTURY set KSEF = 'K', KSEFNUMER = '%1' where ID = %2").arg(kKsefNumber).arg(original));

    const qint64 k = createCorrection(tr(), original, QDate(2026, 5, 20), QStringLiteral("Krótszy pobyt"));
    tr().commit();
    // A draft without a number; the lines twice, the stays still on the invoice they were sold on.
    EXPECT_EQ(row(QStringLiteral("select TYP || '|' || coalesce(NUMER, 'null') || '|' || coalesce(KSEF, 'null') || '|' "
                                 "|| KORYGOWANA || '|' || PRZYCZYNAKOR || '|' || TYPKOR from FAKTURY where ID = %1").arg(k)),
              QStringLiteral("K|null|null|%1|Krótszy pobyt|2").arg(original));
    EXPECT_EQ(committed(QStringLiteral("select NAZWA1 || '|' || BRUTTO || '|' || coalesce(STANPRZED, '-') || '|' || TABELA "
                                       "from FAKTURYDETAL where FAKTURA_ID = %1 order by ID").arg(k)),
              QStringList({"Pobyt, pokój 101|750.0000|T|FAKTURYDETAL", "Parking|300.0000|T|FAKTURYDETAL",
                           "Pobyt, pokój 101|750.0000|-|FAKTURYDETAL", "Parking|300.0000|-|FAKTURYDETAL"}));
    EXPECT_EQ(committed(QStringLiteral("select distinct FAKTURA from REZERWACJE where KLIENT_ID = 1")),
              QStringList({QString::number(original)}));

    // Nothing changed yet: nothing to correct.
    const IssueOutcome same = issue(k);
    EXPECT_EQ(same.result, IssueOutcome::Result::Refused);
    EXPECT_TRUE(same.message().contains(QStringLiteral("nie zmienia żadnej pozycji"))) << same.message().toStdString();

    // The stay was one night shorter; a line before the change never changes.
    const QList<qint64> after = afterLines(k);
    ASSERT_EQ(after.size(), 2);
    setCorrectedLine(tr(), after.at(0), QStringLiteral("Pobyt, pokój 101"), QStringLiteral("10-05-2026 ÷ 11-05-2026"),
                     QStringLiteral("8 %"), money("600"));
    const qint64 beforeLine = row(QStringLiteral("select min(ID) from FAKTURYDETAL where FAKTURA_ID = %1").arg(k)).toLongLong();
    EXPECT_THROW(setCorrectedLine(tr(), beforeLine, QStringLiteral("x"), {}, QStringLiteral("8 %"), money("1")),
                 InvoiceError);
    EXPECT_THROW(setCorrectedLine(tr(), after.at(1), QStringLiteral("Parking"), {}, QStringLiteral("23 %"), money("-1")),
                 InvoiceError);
    EXPECT_THROW(setCorrectedLine(tr(), after.at(1), QStringLiteral("Parking"), {}, QStringLiteral("17"), money("1")),
                 InvoiceError);
    EXPECT_EQ(row(QStringLiteral("select BRUTTO || '|' || NETTO || '|' || NAZWA2 from FAKTURYDETAL where ID = %1")
                      .arg(after.at(0))),
              QStringLiteral("600.0000|555.5600|10-05-2026 ÷ 11-05-2026"));

    const IssueOutcome out = issue(k);
    const auto f = validFields(out);
    EXPECT_EQ(out.number, "KOR/2026/1");
    EXPECT_EQ(row("select WARTOSC from PARAMETRY where NAZWA = 'ANumerK2026'"), "1");
    EXPECT_EQ(row("select WARTOSC from PARAMETRY where NAZWA = 'ANumerF2026'"), "1");
    EXPECT_EQ(row(QStringLiteral("select NUMER || '|' || KSEF || '|' || TYP from FAKTURY where ID = %1").arg(k)),
              "KOR/2026/1|W|K");

    EXPECT_EQ(one(f, "Faktura/Fa/RodzajFaktury"), "KOR");
    EXPECT_EQ(one(f, "Faktura/Fa/P_2"), "KOR/2026/1");
    EXPECT_EQ(one(f, "Faktura/Fa/P_1"), "2026-05-20");
    EXPECT_EQ(one(f, "Faktura/Fa/P_6"), "2026-05-12");
    EXPECT_EQ(one(f, "Faktura/Fa/PrzyczynaKorekty"), "Krótszy pobyt");
    EXPECT_EQ(one(f, "Faktura/Fa/TypKorekty"), "2");
    EXPECT_EQ(one(f, "Faktura/Fa/DaneFaKorygowanej/DataWystFaKorygowanej"), "2026-05-13");
    EXPECT_EQ(one(f, "Faktura/Fa/DaneFaKorygowanej/NrFaKorygowanej"), "FV/2026/1");
    EXPECT_EQ(one(f, "Faktura/Fa/DaneFaKorygowanej/NrKSeF"), "1");
    EXPECT_EQ(one(f, "Faktura/Fa/DaneFaKorygowanej/NrKSeFFaKorygowanej"), kKsefNumber);
    EXPECT_FALSE(f.contains(QStringLiteral("Faktura/Fa/DaneFaKorygowanej/NrKSeFN")));
    EXPECT_EQ(one(f, "Faktura/Podmiot2/DaneIdentyfikacyjne/NIP"), "9590001122");
    // Before first, with StanPrzed, then after, numbered on.
    EXPECT_EQ(one(f, "Faktura/Fa/FaWiersz/NrWierszaFa"), "1;2;3;4");
    EXPECT_EQ(one(f, "Faktura/Fa/FaWiersz/P_11A"), "750.00;300.00;600.00;300.00");
    EXPECT_EQ(one(f, "Faktura/Fa/FaWiersz/StanPrzed"), "1;1");
    EXPECT_EQ(one(f, "Faktura/Fa/FaWiersz/P_7"),
              "Pobyt, pokój 101 10-05-2026 ÷ 12-05-2026;Parking 10-05-2026 ÷ 12-05-2026;"
              "Pobyt, pokój 101 10-05-2026 ÷ 11-05-2026;Parking 10-05-2026 ÷ 12-05-2026");
    // The differences: 8 % went from 750,00 (VAT 55,56) to 600,00 (VAT 44,44); 23 % stayed.
    EXPECT_EQ(one(f, "Faktura/Fa/P_13_1"), "0.00");
    EXPECT_EQ(one(f, "Faktura/Fa/P_14_1"), "0.00");
    EXPECT_EQ(one(f, "Faktura/Fa/P_13_2"), "-138.88");
    EXPECT_EQ(one(f, "Faktura/Fa/P_14_2"), "-11.12");
    EXPECT_EQ(one(f, "Faktura/Fa/P_15"), "-150.00");

    // Issued, it is locked like any invoice; the next correction starts from its after lines.
    EXPECT_THROW(setCorrectedLine(tr(), after.at(1), QStringLiteral("Parking"), {}, QStringLiteral("23 %"), money("1")),
                 InvoiceError);
    const qint64 k2 = createCorrection(tr(), original, QDate(2026, 5, 21), QStringLiteral("Bez parkingu"));
    EXPECT_EQ(committed(QStringLiteral("select BRUTTO from FAKTURYDETAL where FAKTURA_ID = %1 and STANPRZED = 'T' "
                                       "order by ID").arg(k2)),
              QStringList({"600.0000", "300.0000"}));
}

TEST_F(InvoiceCorrectionTest, AnInvoiceOutsideKsefOrWaitingIsNamedByNrKsefN)
{
    HV_REQUIRE_KSEF_SCHEMA();
    // Issued before structured invoices: no file, "poza KSeF".
    exec("insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, SPOSOB, WALUTA, ZAMKNIETE, ZAPLACONO, "
         "FAKTURAPROF, KSEF) values (50, 2, 'F', 'FV/2025/77', '2025-12-30', '2025-12-30', 'gotówka', 'PLN', 'T', "
         "'N', 0, 'P')");
    exec("insert into FAKTURYDETAL (ID, FAKTURA_ID, TABELA, REKORD, NAZWA1, NAZWA2, NETTO, SVAT, BRUTTO) values "
         "(50, 50, 'REZERWACJE', 0, 'Nocleg', '', 185.19, '8 %', 200)");
    const qint64 waiting = issued(1, {{"Pobyt, pokój 101", "8 %", "500.0000"}});

    struct Case { qint64 original; const char *number; const char *date; const char *nip; };
    for (const Case &c : {Case{50, "FV/2025/77", "2025-12-30", ""}, Case{waiting, "FV/2026/1", "2026-05-13", "9590001122"}}) {
        SCOPED_TRACE(c.number);
        const qint64 k = createCorrection(tr(), c.original, QDate(2026, 5, 20), QStringLiteral("Rabat"),
                                          CorrectionEffect::OriginalDate);
        const QList<qint64> after = afterLines(k);
        ASSERT_EQ(after.size(), 1);
        setCorrectedLine(tr(), after.at(0), QStringLiteral("Nocleg z rabatem"), {}, QStringLiteral("8 %"), money("180"));
        const auto f = validFields(issue(k));
        EXPECT_EQ(one(f, "Faktura/Fa/DaneFaKorygowanej/NrFaKorygowanej"), c.number);
        EXPECT_EQ(one(f, "Faktura/Fa/DaneFaKorygowanej/DataWystFaKorygowanej"), c.date);
        EXPECT_EQ(one(f, "Faktura/Fa/DaneFaKorygowanej/NrKSeFN"), "1");
        EXPECT_FALSE(f.contains(QStringLiteral("Faktura/Fa/DaneFaKorygowanej/NrKSeF")));
        EXPECT_EQ(one(f, "Faktura/Fa/TypKorekty"), "1");
        EXPECT_EQ(one(f, "Faktura/Podmiot2/DaneIdentyfikacyjne/NIP"), c.nip);
    }
    EXPECT_EQ(row("select WARTOSC from PARAMETRY where NAZWA = 'ANumerK2026'"), "2");
}

TEST_F(InvoiceCorrectionTest, TheQueueHoldsACorrectionUntilItsOriginalHasItsNumber)
{
    const qint64 original = issued(1, {{"Pobyt, pokój 101", "8 %", "500.0000"}});
    const qint64 k = createCorrection(tr(), original, QDate(2026, 5, 20), QStringLiteral("Rabat"));
    setCorrectedLine(tr(), afterLines(k).at(0), QStringLiteral("Pobyt"), {}, QStringLiteral("8 %"), money("450"));
    const IssueOutcome out = issue(k);
    ASSERT_TRUE(out.ok()) << int(out.result) << out.reasons.join("/").toStdString();
    tr().commit();

    ksef::KsefQueue queue(tr(), QStringLiteral("recepcja-1"));
    EXPECT_FALSE(queue.claimOne(k));
    QList<qint64> claimed;
    for (const ksef::KsefClaim &c : queue.claim(10))
        claimed << c.id;
    EXPECT_EQ(claimed, QList<qint64>({original}));

    // Sent and accepted: now the correction goes too.
    hv::test::FakeKsef fake;
    hv::test::FakeKsefPort port(fake);
    ksef::KsefRunOptions fast;
    fast.statusPollMs = 1;
    fast.statusLimitMs = 2000;
    fast.sendLimits = {0, 0, 0};
    ksef::KsefQueueRun run(port, queue, fast, {});
    const ksef::KsefRunReport report = run.run();
    EXPECT_EQ(report.accepted, 2);
    EXPECT_EQ(committed(QStringLiteral("select NUMER || '|' || KSEF from FAKTURY where ID in (%1, %2) order by ID")
                            .arg(original).arg(k)),
              QStringList({"FV/2026/1|K", "KOR/2026/1|K"}));
}

TEST_F(InvoiceCorrectionTest, AWrongBuyerNipIsCorrectedToZeroAndANewDraftMade)
{
    HV_REQUIRE_KSEF_SCHEMA();
    const qint64 original = issued(1, {{"Pobyt, pokój 101", "8 %", "750.0000"}, {"Parking", "23 %", "300.0000"}});
    EXPECT_THROW(correctWrongNip(tr(), original, 1, QDate(2026, 5, 20)), InvoiceError);
    // The receptionist has meanwhile put the right NIP on the client: the correction still names the original's.
    exec("update KLIENCI set NIP = '5260001105' where ID = 1");

    const WrongNipDrafts d = correctWrongNip(tr(), original, 6, QDate(2026, 5, 20));
    tr().commit();
    EXPECT_EQ(committed(QStringLiteral("select BRUTTO || '|' || coalesce(STANPRZED, '-') from FAKTURYDETAL "
                                       "where FAKTURA_ID = %1 order by ID").arg(d.correctionId)),
              QStringList({"750.0000|T", "300.0000|T", "0.0000|-", "0.0000|-"}));
    EXPECT_EQ(row(QStringLiteral("select TYP || '|' || KLIENT_ID || '|' || coalesce(NUMER, 'null') || '|' || "
                                 "coalesce(KSEF, 'null') || '|' || coalesce(KORYGOWANA, 0) from FAKTURY where ID = %1")
                      .arg(d.invoiceId)),
              "F|6|null|null|0");
    EXPECT_EQ(committed(QStringLiteral("select NAZWA1 || '|' || SVAT || '|' || BRUTTO || '|' || TABELA from FAKTURYDETAL "
                                       "where FAKTURA_ID = %1 order by ID").arg(d.invoiceId)),
              QStringList({"Pobyt, pokój 101|8 %|750.0000|FAKTURYDETAL", "Parking|23 %|300.0000|FAKTURYDETAL"}));
    EXPECT_EQ(committed(QStringLiteral("select distinct FAKTURA from REZERWACJE where KLIENT_ID = 1")),
              QStringList({QString::number(original)}));

    const auto k = validFields(issue(d.correctionId));
    EXPECT_EQ(one(k, "Faktura/Fa/PrzyczynaKorekty"), wrongNipReason());
    EXPECT_EQ(one(k, "Faktura/Podmiot2/DaneIdentyfikacyjne/NIP"), "9590001122");
    EXPECT_EQ(one(k, "Faktura/Podmiot2/Adres/AdresL2"), "30-001 Kraków, małopolskie");
    EXPECT_EQ(one(k, "Faktura/Fa/FaWiersz/P_11A"), "750.00;300.00;0.00;0.00");
    EXPECT_EQ(one(k, "Faktura/Fa/P_13_1"), "-243.90");
    EXPECT_EQ(one(k, "Faktura/Fa/P_14_1"), "-56.10");
    EXPECT_EQ(one(k, "Faktura/Fa/P_13_2"), "-694.44");
    EXPECT_EQ(one(k, "Faktura/Fa/P_14_2"), "-55.56");
    EXPECT_EQ(one(k, "Faktura/Fa/P_15"), "-1050.00");

    const auto n = validFields(issue(d.invoiceId));
    EXPECT_EQ(one(n, "Faktura/Fa/RodzajFaktury"), "VAT");
    EXPECT_EQ(one(n, "Faktura/Fa/P_2"), "FV/2026/2");
    EXPECT_EQ(one(n, "Faktura/Podmiot2/DaneIdentyfikacyjne/NIP"), "5260001105");
    EXPECT_EQ(one(n, "Faktura/Fa/P_15"), "1050.00");
}

TEST_F(InvoiceCorrectionTest, KorNumbersRunWithoutAGapAndRefusals)
{
    const qint64 original = issued(1, {{"Pobyt, pokój 101", "8 %", "500.0000"}});
    const auto correct = [&](const char *gross) {
        const qint64 k = createCorrection(tr(), original, QDate(2026, 5, 20), QStringLiteral("Rabat"));
        setCorrectedLine(tr(), afterLines(k).at(0), QStringLiteral("Pobyt"), {}, QStringLiteral("8 %"), money(gross));
        return k;
    };
    EXPECT_EQ(issue(correct("450")).number, "KOR/2026/1");
    // A second draft of the same invoice is refused while one is open; a deleted draft leaves no gap.
    const qint64 draft = correct("400");
    EXPECT_FALSE(correctionRefusal(tr(), original).isEmpty());
    EXPECT_THROW(createCorrection(tr(), original, QDate(2026, 5, 20), {}), InvoiceError);
    exec(QStringLiteral("delete from FAKTURYDETAL where FAKTURA_ID = %1").arg(draft));
    exec(QStringLiteral("delete from FAKTURY where ID = %1").arg(draft));
    EXPECT_EQ(issue(correct("420")).number, "KOR/2026/2");
    exec("update PARAMETRY set WARTOSC = 'K-<nr3>/<rr>' where NAZWA = 'FormatKorekty'");
    exec("insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) select 'Faktura', 'FormatKorekty', 'K-<nr3>/<rr>' "
         "from RDB$DATABASE where not exists (select 1 from PARAMETRY where NAZWA = 'FormatKorekty')");
    EXPECT_EQ(issue(correct("410")).number, "K-003/26");

    // The first correction rejected for its file after the original got its number: rebuilt, it still names
    // the original as its file did (NrKSeFN), a technical correction changes no content.
    const qint64 first = row(QStringLiteral("select min(ID) from FAKTURY where TYP = 'K'")).toLongLong();
    exec(QStringLiteral("update FAKTURY set KSEF = 'K', KSEFNUMER = '%1' where ID = %2").arg(kKsefNumber).arg(original));
    exec(QStringLiteral("update FAKTURY set KSEF = 'O', KSEFKOD = 430 where ID = %1").arg(first));
    const TechnicalOutcome t = technicalCorrection(tr(), readKsefSettings(tr()), first, kLater.addSecs(3600));
    ASSERT_TRUE(t.ok) << t.message.toStdString();
    EXPECT_EQ(one(fa3Fields(t.xml), "Faktura/Fa/DaneFaKorygowanej/NrKSeFN"), "1");
    exec(QStringLiteral("update FAKTURY set KSEF = 'W', KSEFNUMER = null where ID = %1").arg(original));

    // What cannot be corrected.
    const qint64 proforma = [&] {
        TDaneDoFaktury d;
        d.clientId = 1;
        d.type = kProforma;
        d.currency = QStringLiteral("PLN");
        d.issued = d.sold = d.due = QDate(2026, 5, 12);
        return createDocument(tr(), d);
    }();
    TDaneDoFaktury d;
    d.clientId = 1;
    d.currency = QStringLiteral("PLN");
    d.issued = d.sold = d.due = QDate(2026, 5, 12);
    const qint64 vatDraft = createDocument(tr(), d);
    const qint64 firstCorrection = row(QStringLiteral("select min(ID) from FAKTURY where TYP = 'K'")).toLongLong();
    exec(QStringLiteral("update FAKTURY set KSEF = 'O' where ID = %1").arg(original));
    for (const qint64 id : {proforma, vatDraft, firstCorrection, original, qint64(99999)}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(correctionRefusal(tr(), id).isEmpty());
        EXPECT_THROW(createCorrection(tr(), id, QDate(2026, 5, 20), {}), InvoiceError);
    }
}

TEST_F(InvoiceCorrectionTest, ADraftCorrectionIsDeletedWithItsLinesAndAnIssuedOneNever)
{
    const qint64 original = issued(1, {{"Pobyt, pokój 101", "8 %", "500.0000"}});
    const qint64 k = createCorrection(tr(), original, QDate(2026, 5, 20), {});
    tr().commit();
    fb::Dataset list(tr());
    list.setSql(invoiceListSql(InvoiceFilter{}));
    list.setUpdateTable(QStringLiteral("FAKTURY"));
    list.open();
    ASSERT_TRUE(list.locate(k));
    // Declined: nothing goes.
    EXPECT_EQ(InvoiceEdit::deleteInvoice(list, [](fb::Dataset &) { return false; }).result,
              InvoiceEdit::Result::Declined);
    EXPECT_EQ(row(QStringLiteral("select count(*) from FAKTURYDETAL where FAKTURA_ID = %1").arg(k)), "2");
    ASSERT_TRUE(InvoiceEdit::deleteInvoice(list, [](fb::Dataset &rows) {
                    rows.deleteCurrent();
                    return true;
                }).ok());
    EXPECT_EQ(row(QStringLiteral("select count(*) from FAKTURY where ID = %1").arg(k)), "0");
    EXPECT_EQ(row(QStringLiteral("select count(*) from FAKTURYDETAL where FAKTURA_ID = %1").arg(k)), "0");
    // The invoice may be corrected again, and the issued correction stays.
    EXPECT_TRUE(correctionRefusal(tr(), original).isEmpty());
    const qint64 again = createCorrection(tr(), original, QDate(2026, 5, 20), {});
    setCorrectedLine(tr(), afterLines(again).at(0), QStringLiteral("Pobyt"), {}, QStringLiteral("8 %"), money("450"));
    ASSERT_TRUE(issue(again).ok());
    tr().commit();
    list.close();
    list.open();
    ASSERT_TRUE(list.locate(again));
    EXPECT_EQ(InvoiceEdit::deleteInvoice(list, [](fb::Dataset &rows) {
                  rows.deleteCurrent();
                  return true;
              }).result,
              InvoiceEdit::Result::Refused);
    EXPECT_EQ(row(QStringLiteral("select count(*) from FAKTURYDETAL where FAKTURA_ID = %1").arg(again)), "2");
}

TEST_F(InvoiceCorrectionTest, ATechnicalCorrectionKeepsBothHashesAndGoesAsItWasIssued)
{
    HV_REQUIRE_KSEF_SCHEMA();
    const qint64 online = issued(1, {{"Pobyt, pokój 101", "8 %", "500.0000"}});
    const qint64 offline = issued(3, {{"Pobyt, pokój 102", "8 %", "400.0000"}});
    exec(QStringLiteral("update FAKTURY set KSEFOFFLINE = 'T' where ID = %1").arg(offline));
    const auto settings = readKsefSettings(tr());
    const QMap<qint64, QByteArray> firstHash{{online, readIssuedInvoice(tr(), online)->sha256},
                                             {offline, readIssuedInvoice(tr(), offline)->sha256}};
    const QMap<qint64, QByteArray> firstFile{{online, readIssuedInvoice(tr(), online)->xml},
                                             {offline, readIssuedInvoice(tr(), offline)->xml}};

    // Not rejected: nothing to correct.
    EXPECT_FALSE(technicalCorrection(tr(), settings, online, kLater).ok);

    // Rejected for the file; the receptionist fixes the buyer's address.
    exec(QStringLiteral("update FAKTURY set KSEF = 'O', KSEFKOD = 430, KSEFPOWOD = 'Błąd weryfikacji pliku faktury', "
                        "KSEFSESJA = 'S-old', KSEFREF = 'R-old', KSEFPROBY = 2 where ID in (%1, %2)").arg(online).arg(offline));
    exec("update KLIENCI set ADRES = 'ul. Polna 1A' || ascii_char(13) || ascii_char(10) || '30-001 Kraków' where ID = 1");
    for (const qint64 id : {online, offline}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(technicalCorrectionRefusal(tr(), id).isEmpty());
        const TechnicalOutcome t = technicalCorrection(tr(), settings, id, kLater);
        ASSERT_TRUE(t.ok) << t.message.toStdString();
        const hv::test::SchemaCheck check = hv::test::validateFa3(t.xml);
        EXPECT_TRUE(check.valid) << check.output.toStdString();
        EXPECT_EQ(t.sha256, QCryptographicHash::hash(t.xml, QCryptographicHash::Sha256));
        EXPECT_NE(t.sha256, firstHash.value(id));
        // The original stays the invoice: its bytes and hash, its KOD I.
        const auto stored = readIssuedInvoice(tr(), id);
        EXPECT_EQ(stored->xml, firstFile.value(id));
        EXPECT_EQ(stored->sha256, firstHash.value(id));
        EXPECT_EQ(row(QStringLiteral("select KSEFSKROTKOR || '|' || KSEF || '|' || coalesce(KSEFPOWOD, 'null') || '|' || "
                                     "coalesce(KSEFSESJA, 'null') || '|' || coalesce(KSEFPROBY, 0) from FAKTURY where ID = %1")
                          .arg(id)),
                  QString::fromLatin1(t.sha256.toBase64()) + QStringLiteral("|W|null|null|0"));
        const auto f = fa3Fields(t.xml);
        EXPECT_EQ(one(f, "Faktura/Fa/P_2"), one(fa3Fields(firstFile.value(id)), "Faktura/Fa/P_2"));
        EXPECT_EQ(fa3Content(t.xml), fa3Content(firstFile.value(id)));
    }
    EXPECT_EQ(one(fa3Fields(readIssuedInvoice(tr(), online)->xml), "Faktura/Podmiot2/Adres/AdresL1"), "ul. Polna 1");
    EXPECT_EQ(row(QStringLiteral("select KSEFPLIKKOR from FAKTURY where ID = %1").arg(online)).contains("ul. Polna 1A"),
              true);
    tr().commit();

    // Sent: the offline one names the original's hash, the online one goes again without it.
    hv::test::FakeKsef fake;
    hv::test::FakeKsefPort port(fake);
    ksef::KsefQueue queue(tr(), QStringLiteral("recepcja-1"));
    ksef::KsefRunOptions fast;
    fast.statusPollMs = 1;
    fast.statusLimitMs = 2000;
    fast.sendLimits = {0, 0, 0};
    ksef::KsefQueueRun run(port, queue, fast, {});
    EXPECT_EQ(run.run().accepted, 2);
    ASSERT_EQ(fake.byReference.size(), 2);
    for (const hv::test::FakeKsef::Held &h : std::as_const(fake.byReference)) {
        const bool isOffline = h.number == row(QStringLiteral("select NUMER from FAKTURY where ID = %1").arg(offline));
        SCOPED_TRACE(h.number.toStdString());
        const qint64 id = isOffline ? offline : online;
        EXPECT_EQ(h.hash, QByteArray::fromBase64(
                              row(QStringLiteral("select KSEFSKROTKOR from FAKTURY where ID = %1").arg(id)).toLatin1()));
        EXPECT_EQ(h.offline, isOffline);
        EXPECT_EQ(h.hashOfCorrected, isOffline ? firstHash.value(offline) : QByteArray());
    }
}

TEST_F(InvoiceCorrectionTest, ARejectionOfContentOffersNoTechnicalCorrection)
{
    const qint64 id = issued(1, {{"Pobyt, pokój 101", "8 %", "500.0000"}});
    const auto settings = readKsefSettings(tr());
    struct Case { int code; const char *reason; bool offered; };
    for (const Case &c : {Case{410, "Nieprawidłowy zakres uprawnień", false},
                          Case{450, "Błąd weryfikacji semantyki: nieprawidłowy NIP nabywcy", false},
                          Case{450, "Błąd weryfikacji semantyki: relacja JST", false},
                          Case{430, "Błąd weryfikacji pliku faktury", true},
                          Case{440, "Duplikat faktury", true}}) {
        SCOPED_TRACE(c.reason);
        exec(QStringLiteral("update FAKTURY set KSEF = 'O', KSEFKOD = %1, KSEFPOWOD = '%2' where ID = %3")
                 .arg(c.code).arg(QString::fromUtf8(c.reason)).arg(id));
        const QString refusal = technicalCorrectionRefusal(tr(), id);
        EXPECT_EQ(refusal.isEmpty(), c.offered) << refusal.toStdString();
        if (!c.offered) {
            EXPECT_TRUE(refusal.contains(QStringLiteral("treści lub uprawnień")));
            const TechnicalOutcome t = technicalCorrection(tr(), settings, id, kLater);
            EXPECT_FALSE(t.ok);
            EXPECT_EQ(row(QStringLiteral("select coalesce(KSEFPLIKKOR, 'null') || KSEF from FAKTURY where ID = %1").arg(id)),
                      "nullO");
        }
    }
    // A change of content is refused: the buyer's NIP changed since issuing.
    exec(QStringLiteral("update FAKTURY set KSEF = 'O', KSEFKOD = 430 where ID = %1").arg(id));
    exec("update KLIENCI set NIP = '5260001105' where ID = 1");
    const TechnicalOutcome t = technicalCorrection(tr(), settings, id, kLater);
    EXPECT_FALSE(t.ok);
    EXPECT_TRUE(t.message.contains(QStringLiteral("identyfikator nabywcy"))) << t.message.toStdString();
}

} // namespace
