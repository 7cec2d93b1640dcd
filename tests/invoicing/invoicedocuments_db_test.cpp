// Creating documents, their lines and the marks on the stays, pro-forma
// links, totals with the VAT breakdown, the list statement and the printout's
// values against a temporary database.
#include "invoicing/InvoiceDocuments.h"
#include "invoicing/InvoiceIssue.h"
#include "invoicing/InvoiceNumbering.h"
#include "invoicing/InvoiceReportValues.h"
#include "invoicing/InvoiceFigures.h"
#include "invoicing/InvoiceLinesSql.h"
#include "invoicing/StayLines.h"

#include "data/UnitOfWork.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/InvoicingRows.h"
#include "support/IssueRows.h"
#include "support/ServicesFixture.h"

#include "support/PrintedValue.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace hv;
using namespace hv::invoicing;

namespace {

// Turns a literal into the exact amount the assertions compare with. The expectation inside
// reports an unreadable literal, printing its text, but does not stop the test, because a function
// that returns a value can't use the ASSERT form.
Money money(const char *t)
{
    Money m;
    EXPECT_TRUE(Money::fromDecimalText(QString::fromLatin1(t), m)) << t;
    return m;
}

class InvoiceDocumentsTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override
    {
        return QString::fromUtf8(hv::test::kInvoicingRows) + QString::fromUtf8(hv::test::kPropertyRows);
    }

    fb::Transaction &tr() { return session.transaction(); }

    // Returns the preset header without storing it, so a test can alter single fields before it
    // calls createDocument(); document() is the shortcut for tests that need no changes.
    TDaneDoFaktury data(char type, const QDate &issued, qint64 client = 1)
    {
        TDaneDoFaktury d = newDocumentData(*tdm, type, client, issued);
        return d;
    }

    qint64 document(char type, const QDate &issued, qint64 client = 1)
    {
        return createDocument(tr(), data(type, issued, client));
    }

    // The client's offered stays as lines.
    QList<TZobow> stays(qint64 client, QList<qint64> ids)
    {
        QList<TZobow> out;
        for (const UninvoicedStay &stay : uninvoicedStays(tr(), client, LineTemplates::read(*tdm))) {
            if (ids.contains(stay.line.record))
                out << stay.line;
        }
        EXPECT_EQ(out.size(), ids.size());
        return out;
    }

    // Sets both flags directly in the table, without the application's own closing step. A closed
    // pro-forma is the precondition of dataFromProforma(), and the paid flag is carried over to
    // the invoice made from it.
    void close(qint64 id, const char *paid = "N")
    {
        exec(QStringLiteral("update FAKTURY set ZAMKNIETE = 'T', ZAPLACONO = '%1' where ID = %2")
                 .arg(QLatin1String(paid)).arg(id));
    }

    // "FAKTURA|PROFORMA" of a stay as committed.
    QString marks(qint64 stay)
    {
        return committed(QStringLiteral("select FAKTURA, PROFORMA from REZERWACJE where ID = %1").arg(stay)).value(0);
    }
    // Eleven columns joined with "|". Tests cut single ones out by position counted from 0, so
    // section 2 is NUMER and section 10 is FAKTURAPROF; a column added in the middle would shift
    // those numbers.
    QString row(qint64 id)
    {
        return committed(QStringLiteral(
                             "select KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, ZAMKNIETE, ZAPLACONO, "
                             "FAKTURAPROF from FAKTURY where ID = %1").arg(id)).value(0);
    }
    int count(const char *table)
    {
        return committed(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).value(0).toInt();
    }
    // A counter that was never used has no row, and value(0) of the empty result is then an empty
    // string. That is how a test sees that no number has been drawn for the year.
    QString counter(const char *name)
    {
        return committed(QStringLiteral("select WARTOSC from PARAMETRY where NAZWA = '%1'").arg(QLatin1String(name)))
            .value(0);
    }
};

TEST_F(InvoiceDocumentsTest, NewDocumentFromTheParameters)
{
    TDaneDoFaktury d = data('F', QDate(2025, 3, 3));
    EXPECT_EQ(d.clientId, 1);
    EXPECT_EQ(d.type, 'F');
    EXPECT_EQ(d.payment, "gotówka");
    EXPECT_EQ(d.currency, "PLN");
    EXPECT_EQ(d.issued, QDate(2025, 3, 3));
    EXPECT_EQ(d.sold, QDate(2025, 3, 3));
    // The term is 14 days here: 3 March + 14 = 17 March.
    EXPECT_EQ(d.due, QDate(2025, 3, 17));
    EXPECT_EQ(d.closed, "N");
    EXPECT_EQ(d.paid, "N");
    EXPECT_EQ(d.proformaId, 0);

    // The parameter holds one payment method per line, and the first line becomes the preset, so
    // putting "przelew" on top changes the result from "gotówka".
    tdm->SetParam(QStringLiteral("Faktura"), QStringLiteral("SposobyZaplaty"), QStringLiteral("przelew\r\ngotówka"));
    tdm->SetParam(QStringLiteral("Faktura"), QStringLiteral("Waluta"), QStringLiteral("EUR"));
    tdm->SetParam(QStringLiteral("Faktura"), QStringLiteral("TerminDni"), QStringLiteral("30"));
    d = data('P', QDate(2025, 3, 3));
    EXPECT_EQ(d.payment, "przelew");
    EXPECT_EQ(d.currency, "EUR");
    // 30 days from 3 March run past the end of the month: 28 days reach 31 March, the other 2 give
    // 2 April.
    EXPECT_EQ(d.due, QDate(2025, 4, 2));
    tdm->SetParam(QStringLiteral("Faktura"), QStringLiteral("SposobyZaplaty"), QString());
    // An emptied list leaves the payment blank; it does not fall back to "gotówka". This call
    // works on a temporary, so d keeps "przelew" and the document stored below still has it.
    EXPECT_EQ(data('P', QDate(2025, 3, 3)).payment, QString());

    const qint64 id = createDocument(tr(), d);
    EXPECT_GT(id, 0);
    EXPECT_EQ(row(id), "1|P|Pro/2025/1|2025-03-03|2025-03-03|2025-04-02|przelew|EUR|N|N|0");
}

TEST_F(InvoiceDocumentsTest, TextsTooLongForTheHeaderAreRefused)
{
    TDaneDoFaktury d = data('F', QDate(2025, 3, 3));
    // 22 characters, more than the payment column takes. The text is refused as a whole rather
    // than cut, because a shortened payment method would end up on the printed document.
    d.payment = QStringLiteral("przelew bankowy 30 dni");
    EXPECT_THROW(createDocument(tr(), d), InvoiceError);
    d = data('F', QDate(2025, 3, 3));
    d.currency = QStringLiteral("EURO");
    EXPECT_THROW(createDocument(tr(), d), InvoiceError);
    // Besides 'F' and 'P' no type letter is accepted here, even when every other field is valid.
    d = data('X', QDate(2025, 3, 3));
    EXPECT_THROW(createDocument(tr(), d), InvoiceError);
    EXPECT_EQ(count("FAKTURY"), 0);
    // The three refusals must not use up an invoice number: the yearly counter has not even been
    // created, so the first valid invoice still gets number 1 and the numbering has no gap.
    EXPECT_EQ(counter("ANumerF2025"), QString());
}

TEST_F(InvoiceDocumentsTest, LinesMarkTheirStaysAndGiveTheTotals)
{
    const qint64 pro = document('P', QDate(2025, 3, 1));
    addLines(tr(), pro, 'P', stays(1, {100, 101}));
    EXPECT_EQ(marks(100), QStringLiteral("0|%1").arg(pro));
    EXPECT_EQ(marks(101), QStringLiteral("0|%1").arg(pro));
    EXPECT_EQ(marks(102), "0|0");

    // By the gross method: a row per rate, in the structure's order, adding up to the totals.
    const InvoiceFigures t = invoiceFigures(readPrintedLines(tr(), pro), true);
    EXPECT_EQ(t.lines.size(), 2);
    EXPECT_EQ(t.net, money("300"));
    EXPECT_EQ(t.gross, money("339"));
    EXPECT_EQ(t.vat, money("39"));
    ASSERT_EQ(t.rates.size(), 2);
    EXPECT_EQ(t.rates[0], (PrintedRate{QStringLiteral("23 %"), money("100"), money("23"), money("123")}));
    EXPECT_EQ(t.rates[1], (PrintedRate{QStringLiteral("8 %"), money("200"), money("16"), money("216")}));
    EXPECT_EQ(invoiceFigures(readPrintedLines(tr(), 9999), true), InvoiceFigures{});

    // Lines in ID order with their VAT amounts.
    {
        fb::Statement st(tr(), linesSql());
        st.setInt(QStringLiteral("FakturaID"), pro);
        st.execute();
        QStringList lines;
        while (st.next()) {
            lines << QStringLiteral("%1|%2|%3|%4|%5|%6").arg(st.toString(QStringLiteral("NAZWA1")),
                                                             st.toString(QStringLiteral("TABELA")),
                                                             st.toString(QStringLiteral("REKORD")),
                                                             st.toString(QStringLiteral("SVAT")),
                                                             st.toMoney(QStringLiteral("_KwotaVat")).toDecimalText(),
                                                             st.toMoney(QStringLiteral("BRUTTO")).toDecimalText());
        }
        EXPECT_EQ(lines, QStringList({"Pobyt w hotelu, pokój 101|REZERWACJE|100|23 %|23.0000|123.0000",
                                      "Pobyt w hotelu, pokój 12|REZERWACJE|101|8 %|16.0000|216.0000"}));
    }

    // A stay on the pro-forma is not offered again, for either type.
    QList<qint64> offered;
    for (const UninvoicedStay &stay : uninvoicedStays(tr(), 1, LineTemplates::read(*tdm)))
        offered << stay.line.record;
    EXPECT_EQ(offered, QList<qint64>({102, 104}));
}

TEST_F(InvoiceDocumentsTest, BreakdownOrdersByTheRateEvenWithZeroNet)
{
    const qint64 id = document('F', QDate(2025, 3, 1));
    QList<TZobow> lines;
    lines << TZobow{QStringLiteral("a"), {}, {}, QStringLiteral("zw"), money("0"), money("0"),
                    QStringLiteral("REZERWACJE"), 102};
    lines << TZobow{QStringLiteral("b"), {}, {}, QStringLiteral("8 %"), money("5000000"), money("5400000"),
                    QStringLiteral("REZERWACJE"), 101};
    lines << TZobow{QStringLiteral("c"), {}, {}, QStringLiteral("23 %"), money("100"), money("123"),
                    QStringLiteral("REZERWACJE"), 100};
    addLines(tr(), id, 'F', lines);
    // Either method: the highest rate first, an exempt zero last.
    for (const bool grossMethod : {true, false}) {
        QStringList rates;
        for (const PrintedRate &r : invoiceFigures(readPrintedLines(tr(), id), grossMethod).rates)
            rates << r.vatRate;
        EXPECT_EQ(rates, QStringList({"23 %", "8 %", "zw"})) << grossMethod;
    }
}

TEST_F(InvoiceDocumentsTest, StayNamesFromTheTemplates)
{
    tdm->SetParam(QStringLiteral("Rezerwacja"), QStringLiteral("Nazwa1"), QStringLiteral("<pokoj>: <okres> (<dni>)"));
    tdm->SetParam(QStringLiteral("Rezerwacja"), QStringLiteral("Nazwa2"), QStringLiteral("Nocy: <dni>"));
    tdm->SetParam(QStringLiteral("Rezerwacja"), QStringLiteral("PKWiU"), QStringLiteral("55.10 <pokoj>"));
    const QList<UninvoicedStay> lines = uninvoicedStays(tr(), 1, LineTemplates::read(*tdm));
    ASSERT_EQ(lines.size(), 4);
    const TZobow &first = lines.first().line;
    EXPECT_EQ(first.name1, QStringLiteral("101: 10-05-2025 ÷ 13-05-2025 (3)"));
    EXPECT_EQ(first.name2, QStringLiteral("Nocy: 3"));
    EXPECT_EQ(first.pkwiu, QStringLiteral("55.10 <pokoj>"));   // copied literally
    EXPECT_EQ(first.vatRate, QStringLiteral("23 %"));
    EXPECT_EQ(first.net, money("100"));
    EXPECT_EQ(first.gross, money("123"));
    EXPECT_EQ(first.table, QStringLiteral("REZERWACJE"));
    EXPECT_EQ(first.record, 100);
    EXPECT_EQ(lines.at(1).line.name1, QStringLiteral("12: 10-05-2025 ÷ 12-05-2025 (2)"));
    EXPECT_TRUE(uninvoicedStays(tr(), 3, LineTemplates::read(*tdm)).isEmpty());
}

TEST_F(InvoiceDocumentsTest, ByDefaultTheRoomIsInTheFirstLineAndThePeriodInTheSecond)
{
    // Nothing stored: the defaults.
    QList<UninvoicedStay> offered = uninvoicedStays(tr(), 1, LineTemplates::read(*tdm));
    ASSERT_EQ(offered.size(), 4);
    const UninvoicedStay &first = offered.first();
    EXPECT_EQ(first.line.name1, QStringLiteral("Pobyt w hotelu, pokój 101"));
    EXPECT_EQ(first.line.name2, QStringLiteral("10-05-2025 ÷ 13-05-2025"));
    EXPECT_EQ(first.room, QStringLiteral("101"));
    EXPECT_EQ(first.arrival, QDate(2025, 5, 10));
    EXPECT_EQ(first.departure, QDate(2025, 5, 13));
    EXPECT_EQ(first.nights(), 3);
    EXPECT_EQ(offered.at(1).line.name2, QStringLiteral("10-05-2025 ÷ 12-05-2025"));
    EXPECT_EQ(offered.at(1).nights(), 2);
    // Such lines fit their columns and go on a document as they are.
    const qint64 pro = document('P', QDate(2025, 3, 1));
    QList<TZobow> lines;
    for (const UninvoicedStay &stay : offered)
        lines << stay.line;
    addLines(tr(), pro, 'P', lines);
    EXPECT_EQ(seen(QStringLiteral("select NAZWA2 from FAKTURYDETAL where REKORD = 100")),
              QStringList{QStringLiteral("10-05-2025 ÷ 13-05-2025")});

    // A template the hotel stored is used as it stands, an empty second line too.
    exec(QStringLiteral("update REZERWACJE set PROFORMA = 0"));
    tdm->SetParam(QStringLiteral("Rezerwacja"), QStringLiteral("Nazwa2"), QString());
    offered = uninvoicedStays(tr(), 1, LineTemplates::read(*tdm));
    ASSERT_FALSE(offered.isEmpty());
    EXPECT_EQ(offered.first().line.name1, QStringLiteral("Pobyt w hotelu, pokój 101"));
    EXPECT_TRUE(offered.first().line.name2.isEmpty());
}

TEST_F(InvoiceDocumentsTest, ARefusedLineKeepsNothing)
{
    const qint64 pro = document('P', QDate(2025, 3, 1));
    // Stay 103 is on another pro-forma already; the good line before it goes too.
    QList<TZobow> lines = stays(1, {100});
    TZobow taken = lines.first();
    taken.record = 103;
    taken.name1 = QStringLiteral("Pokój 101 w czerwcu");
    lines << taken;
    try {
        addLines(tr(), pro, 'P', lines);
        FAIL() << "a stay on another pro-forma was put on this one";
    } catch (const InvoiceError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Pobyt z pozycji „Pokój 101 w czerwcu” jest już na innej proformie."));
    }
    EXPECT_EQ(count("FAKTURYDETAL"), 0);
    EXPECT_EQ(marks(100), "0|0");
    EXPECT_EQ(marks(103), "0|7");
    // On a VAT invoice the same stay is free (its FAKTURA is 0).
    const qint64 inv = document('F', QDate(2025, 3, 1));
    taken.record = 103;
    addLines(tr(), inv, 'F', {taken});
    EXPECT_EQ(marks(103), QStringLiteral("%1|7").arg(inv));

    // A name too long for its column names the template; nothing written.
    QList<TZobow> longName = stays(1, {101});
    longName.first().name1 = QStringLiteral("Pobyt w hotelu Pod Lipą, pokój 12");   // 33
    try {
        addLines(tr(), pro, 'P', longName);
        FAIL() << "a name of 33 characters was accepted";
    } catch (const InvoiceError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("„Nazwa 1”"))) << e.what();
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("ma 33 znaki;"))) << e.what();
    }
    longName = stays(1, {101});
    longName.first().name2 = QString(33, u'x');
    EXPECT_THROW(addLines(tr(), pro, 'P', longName), InvoiceError);
    longName = stays(1, {101});
    longName.first().pkwiu = QString(17, u'1');
    EXPECT_THROW(addLines(tr(), pro, 'P', longName), InvoiceError);
    longName = stays(1, {101});
    longName.first().name1 = QString(32, u'x');   // exactly fits
    addLines(tr(), pro, 'P', longName);
    EXPECT_EQ(marks(101), QStringLiteral("0|%1").arg(pro));

    // Only stays: any other source table is refused before anything is written.
    TZobow other = stays(1, {102}).first();
    other.table = QStringLiteral("UNIA");
    EXPECT_THROW(addLines(tr(), pro, 'P', {other}), InvoiceError);
    other.table = QStringLiteral("REZERWACJE; delete from FAKTURY");
    EXPECT_THROW(addLines(tr(), pro, 'P', {other}), InvoiceError);
    EXPECT_EQ(marks(102), "0|0");
    // A stay that is gone.
    other.table = QStringLiteral("REZERWACJE");
    other.record = 999;
    EXPECT_THROW(addLines(tr(), pro, 'P', {other}), InvoiceError);
    EXPECT_EQ(count("FAKTURYDETAL"), 2);
}

TEST_F(InvoiceDocumentsTest, StaysMarkedNullCountAsFree)
{
    const qint64 inv = document('F', QDate(2025, 3, 1));
    addLines(tr(), inv, 'F', stays(1, {104}));
    // Putting the stay on an invoice writes FAKTURA alone. PROFORMA keeps its NULL instead of
    // being tidied to 0, so code that reads the marks has to go on treating NULL like 0.
    EXPECT_EQ(marks(104), QStringLiteral("%1|null").arg(inv));
}

TEST_F(InvoiceDocumentsTest, DeletingALineFreesItsStayOnly)
{
    const qint64 pro = document('P', QDate(2025, 3, 1));
    addLines(tr(), pro, 'P', stays(1, {100, 101}));
    {
        // Deleting the line and clearing the mark belong in one unit. If just the first were
        // committed, the stay would keep pointing at a pro-forma that no longer lists it and would
        // never be offered again.
        UnitOfWork unit(tr());
        fb::Statement del(tr(), QStringLiteral("delete from FAKTURYDETAL where REKORD = 100"));
        del.execute();
        freeSource(tr(), QStringLiteral("REZERWACJE"), 100, 'P');
        unit.commit();
    }
    EXPECT_EQ(marks(100), "0|0");
    EXPECT_EQ(marks(101), QStringLiteral("0|%1").arg(pro));
    // An unknown table and an unknown document type are both refused. The check after them
    // confirms that 101 kept its mark, so a wrong type does not clear the other column by default.
    EXPECT_THROW(freeSource(tr(), QStringLiteral("UNIA"), 10, 'P'), InvoiceError);
    EXPECT_THROW(freeSource(tr(), QStringLiteral("REZERWACJE"), 101, 'X'), InvoiceError);
    EXPECT_EQ(marks(101), QStringLiteral("0|%1").arg(pro));

    const qint64 inv = document('F', QDate(2025, 3, 1));
    addLines(tr(), inv, 'F', stays(1, {100}));
    // Called without a surrounding unit of work, it still gets its change committed, as marks()
    // shows. Type 'F' clears FAKTURA; PROFORMA was 0 already from the first half of the test.
    freeSource(tr(), QStringLiteral("REZERWACJE"), 100, 'F');
    EXPECT_EQ(marks(100), "0|0");
}

TEST_F(InvoiceDocumentsTest, VatInvoiceFromAProforma)
{
    TDaneDoFaktury p = data('P', QDate(2025, 3, 1));
    p.due = QDate(2025, 3, 15);
    p.payment = QStringLiteral("przelew");
    const qint64 pro = createDocument(tr(), p);
    addLines(tr(), pro, 'P', stays(1, {100, 101, 102}));

    // An open pro-forma gives no VAT invoice.
    EXPECT_THROW(dataFromProforma(tr(), pro, QDate(2025, 4, 10)), InvoiceError);
    close(pro, "T");

    const TDaneDoFaktury d = dataFromProforma(tr(), pro, QDate(2025, 4, 10));
    EXPECT_EQ(d.type, 'F');
    EXPECT_EQ(d.clientId, 1);
    EXPECT_EQ(d.issued, QDate(2025, 4, 10));
    EXPECT_EQ(d.sold, QDate(2025, 3, 1));
    EXPECT_EQ(d.due, QDate(2025, 4, 24));
    EXPECT_EQ(d.payment, "przelew");
    EXPECT_EQ(d.currency, "PLN");
    EXPECT_EQ(d.closed, "T");
    EXPECT_EQ(d.paid, "T");
    EXPECT_EQ(d.proformaId, pro);

    // A draft until it is issued: no number, open, whatever the pro-forma's state.
    const qint64 inv = createDocument(tr(), d);
    EXPECT_EQ(row(inv), "1|F|null|2025-04-10|2025-03-01|2025-04-24|przelew|PLN|N|T|0");
    EXPECT_EQ(row(pro).section(u'|', 10), QString::number(inv));
    EXPECT_EQ(documentLines(tr(), inv), documentLines(tr(), pro));
    EXPECT_EQ(documentLines(tr(), inv).size(), 3);
    for (qint64 stay : {100, 101, 102})
        EXPECT_EQ(marks(stay), QStringLiteral("%1|%2").arg(inv).arg(pro)) << stay;
    EXPECT_EQ(invoiceFigures(readPrintedLines(tr(), inv), true).rates,
              invoiceFigures(readPrintedLines(tr(), pro), true).rates);

    // Once only: the row says so, and so does a second creation from stale data.
    EXPECT_THROW(dataFromProforma(tr(), pro, QDate(2025, 4, 11)), InvoiceError);
    try {
        createDocument(tr(), d);
        FAIL() << "a pro-forma was invoiced twice";
    } catch (const InvoiceError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Z tej proformy utworzono już fakturę (być może na innym stanowisku)."));
    }
    EXPECT_EQ(count("FAKTURY"), 2);
    EXPECT_EQ(count("FAKTURYDETAL"), 6);
    EXPECT_EQ(counter("ANumerF2025"), "");   // drafts draw no number

    // Deleting the VAT invoice (its lines first) makes the pro-forma available again.
    {
        UnitOfWork unit(tr());
        for (const TZobow &z : documentLines(tr(), inv))
            freeSource(tr(), z.table, z.record, 'F');
        fb::Statement lines(tr(), QStringLiteral("delete from FAKTURYDETAL where FAKTURA_ID = :ID"));
        lines.setInt(QStringLiteral("ID"), inv);
        lines.execute();
        fb::Statement del(tr(), QStringLiteral("delete from FAKTURY where ID = :ID"));
        del.setInt(QStringLiteral("ID"), inv);
        del.execute();
        releaseProforma(tr(), inv);
        unit.commit();
    }
    EXPECT_EQ(row(pro).section(u'|', 10), "0");
    EXPECT_EQ(marks(100), QStringLiteral("0|%1").arg(pro));
    const qint64 again = createDocument(tr(), dataFromProforma(tr(), pro, QDate(2025, 4, 12)));
    EXPECT_EQ(row(again).section(u'|', 2, 2), "null");
    EXPECT_EQ(marks(101), QStringLiteral("%1|%2").arg(again).arg(pro));
}

TEST_F(InvoiceDocumentsTest, AProformaWhoseStayIsOnAnotherInvoiceGivesNothing)
{
    const qint64 pro = document('P', QDate(2025, 3, 1));
    addLines(tr(), pro, 'P', stays(1, {100, 101}));
    close(pro);
    // Meanwhile stay 101 reached another VAT invoice.
    const qint64 other = document('F', QDate(2025, 3, 2));
    exec(QStringLiteral("update REZERWACJE set FAKTURA = %1 where ID = 101").arg(other));

    const TDaneDoFaktury d = dataFromProforma(tr(), pro, QDate(2025, 4, 10));
    try {
        createDocument(tr(), d);
        FAIL() << "an invoice was made with a stay invoiced elsewhere";
    } catch (const InvoiceError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Pobyt z pozycji „Pobyt w hotelu, pokój 12” jest już na innej fakturze."));
    }
    EXPECT_EQ(count("FAKTURY"), 2);
    EXPECT_EQ(count("FAKTURYDETAL"), 2);
    EXPECT_EQ(row(pro).section(u'|', 10), "0");
    EXPECT_EQ(marks(100), QStringLiteral("0|%1").arg(pro));
    EXPECT_EQ(marks(101), QStringLiteral("%1|%2").arg(other).arg(pro));
    EXPECT_EQ(counter("ANumerF2025"), "");
    // Nothing half-done stays in the shared transaction either.
    EXPECT_EQ(seen(QStringLiteral("select count(*) from FAKTURY")).value(0), "2");
}

TEST_F(InvoiceDocumentsTest, OnlyAClosedProformaWithoutInvoice)
{
    const qint64 inv = document('F', QDate(2025, 3, 1));
    close(inv);
    EXPECT_THROW(dataFromProforma(tr(), inv, QDate(2025, 4, 10)), InvoiceError);   // not a pro-forma
    EXPECT_THROW(dataFromProforma(tr(), 9999, QDate(2025, 4, 10)), InvoiceError);  // gone
    TDaneDoFaktury d = data('F', QDate(2025, 4, 10));
    d.proformaId = inv;   // a VAT invoice is no pro-forma for the link either
    EXPECT_THROW(createDocument(tr(), d), InvoiceError);
    d.proformaId = 9999;
    EXPECT_THROW(createDocument(tr(), d), InvoiceError);
    TDaneDoFaktury p = data('P', QDate(2025, 4, 10));
    p.proformaId = inv;
    EXPECT_THROW(createDocument(tr(), p), InvoiceError);
    EXPECT_EQ(count("FAKTURY"), 1);
    EXPECT_EQ(counter("ANumerF2025"), "");
}

TEST_F(InvoiceDocumentsTest, ListStatement)
{
    const qint64 pro = document('P', QDate(2025, 3, 1));
    addLines(tr(), pro, 'P', stays(1, {100}));
    close(pro);
    TDaneDoFaktury d = dataFromProforma(tr(), pro, QDate(2025, 4, 10));
    const qint64 inv = createDocument(tr(), d);
    const qint64 other = document('F', QDate(2025, 5, 20), 2);
    addLines(tr(), other, 'F', stays(2, {200}));
    // Numbered as they are issued, each on its issue date.
    const auto issue = [&](qint64 id, const QDate &day) {
        const IssueOutcome out = issueInvoice(tr(), *tdm, id, QStringLiteral("test"), QDateTime(day, QTime(9, 0)));
        ASSERT_TRUE(out.ok()) << out.message().toStdString();
    };
    issue(inv, QDate(2025, 4, 10));
    issue(other, QDate(2025, 5, 20));

    auto list = [&](const InvoiceFilter &f, const QDate &from = {}, const QDate &to = {}) {
        fb::Statement st(tr(), invoiceListSql(f));
        if (st.hasParameter(QStringLiteral("KlientID")))
            st.setInt(QStringLiteral("KlientID"), f.clientId);
        if (st.hasParameter(QStringLiteral("Data1"))) {
            st.setDate(QStringLiteral("Data1"), from);
            st.setDate(QStringLiteral("Data2"), to);
        }
        st.execute();
        QStringList rows;
        while (st.next()) {
            rows << QStringLiteral("%1|%2|%3|%4|%5").arg(st.toString(QStringLiteral("NUMER")),
                                                         st.toString(QStringLiteral("NAZWISKO")),
                                                         st.toString(QStringLiteral("NIP")),
                                                         st.toString(QStringLiteral("NRFAKPROF")),
                                                         st.toString(QStringLiteral("_TerminDni")));
        }
        return rows;
    };

    InvoiceFilter all;
    EXPECT_EQ(list(all), QStringList({"Pro/2025/1|Nowak Sp. z o.o.|5260001128|FV/2025/1|14",
                                      "FV/2025/1|Nowak Sp. z o.o.|5260001128||14",
                                      "FV/2025/2|Wiśniewska|||14"}));
    InvoiceFilter f;
    f.clientId = 2;
    EXPECT_EQ(list(f), QStringList({"FV/2025/2|Wiśniewska|||14"}));
    f = {};
    f.type = 'P';
    EXPECT_EQ(list(f).size(), 1);
    f.type = 'F';
    f.orderBy = QStringLiteral("NUMER desc");
    EXPECT_EQ(list(f).value(0).section(u'|', 0, 0), "FV/2025/2");
    f = {};
    f.dates = true;
    f.dateColumn = QStringLiteral("DATAS");
    // Inclusive on both ends; the VAT invoice kept the pro-forma's sale date.
    EXPECT_EQ(list(f, QDate(2025, 3, 1), QDate(2025, 3, 1)).size(), 2);
    f.dateColumn = QStringLiteral("DATAW");
    EXPECT_EQ(list(f, QDate(2025, 4, 10), QDate(2025, 5, 20)).size(), 2);
    f.dateColumn = QStringLiteral("TERMIN");
    EXPECT_EQ(list(f, QDate(2025, 6, 3), QDate(2025, 6, 3)), QStringList({"FV/2025/2|Wiśniewska|||14"}));

    // Every order the list can keep runs, ascending and descending.
    for (const char *field : {"ID", "TYP", "NUMER", "DATAW", "DATAS", "TERMIN", "_TerminDni", "SPOSOB", "WALUTA",
                              "ZAMKNIETE", "ZAPLACONO", "NAZWISKO", "NRFAKPROF"}) {
        for (const char *dir : {"", " desc"}) {
            InvoiceFilter o;
            o.orderBy = QString::fromLatin1(field) + QString::fromLatin1(dir);
            EXPECT_EQ(list(o).size(), 3) << o.orderBy.toStdString();
        }
    }
    // Narrowed by dates, client or type the list sorts its own rows, in the same orders.
    for (const char *field : {"ID", "TYP", "NUMER", "DATAW", "_TerminDni", "NAZWISKO", "NRFAKPROF"}) {
        for (const char *dir : {"", " desc"}) {
            InvoiceFilter o;
            o.orderBy = QString::fromLatin1(field) + QString::fromLatin1(dir);
            o.dates = true;
            EXPECT_EQ(list(o, QDate(2025, 1, 1), QDate(2025, 12, 31)).size(), 3) << o.orderBy.toStdString();
            o.dates = false;
            o.type = 'F';
            EXPECT_EQ(list(o).size(), 2) << o.orderBy.toStdString();
        }
    }
    InvoiceFilter narrowed;
    narrowed.dates = true;
    narrowed.orderBy = QStringLiteral("ID desc");
    QStringList byIdDesc = list(all);
    std::reverse(byIdDesc.begin(), byIdDesc.end());
    EXPECT_EQ(list(narrowed, QDate(2025, 1, 1), QDate(2025, 12, 31)), byIdDesc);
    narrowed.orderBy = QStringLiteral("NUMER desc");
    EXPECT_EQ(list(narrowed, QDate(2025, 1, 1), QDate(2025, 12, 31)),
              QStringList({"Pro/2025/1|Nowak Sp. z o.o.|5260001128|FV/2025/1|14", "FV/2025/2|Wiśniewska|||14",
                           "FV/2025/1|Nowak Sp. z o.o.|5260001128||14"}));
    InvoiceFilter byName;
    byName.orderBy = QStringLiteral("NAZWISKO desc");
    EXPECT_EQ(list(byName).value(0).section(u'|', 1, 1), "Wiśniewska");
    Q_UNUSED(inv);
    Q_UNUSED(other);
}

TEST_F(InvoiceDocumentsTest, ReportValuesFromTheParameters)
{
    const auto set = [&](const char *group, const char *name, const QString &value) {
        tdm->SetParam(QString::fromLatin1(group), QString::fromLatin1(name), value);
    };
    set("DaneObiektu", "ObjNazwa", QStringLiteral("Hotel Pod Lipą¦Sp. z o.o."));
    set("DaneObiektu", "ObjNIP", QStringLiteral("6760001111"));
    set("Faktura", "TekstNiezaplac", QStringLiteral("Do zapłaty"));
    set("Faktura", "Dopisek", QStringLiteral("Dziękujemy"));
    set("Faktura", "DrukujJako", QStringLiteral("Rachunek"));

    const qint64 inv = document('F', QDate(2025, 3, 1));
    addLines(tr(), inv, 'F', stays(1, {100, 101}));
    InvoiceReportContext c;
    c.readParameters(*tdm);
    // A document issued outside KSeF: the print-as title, the lines' own amounts.
    c.ksefState = QStringLiteral("P");
    c.figures = invoiceFigures(readPrintedLines(tr(), inv), false);
    c.currency = QStringLiteral("PLN");
    const PropertyData property = loadPropertyData(*tdm);
    const auto printed = [&](const QString &name) {
        return test::printedValue(property, invoiceReportValues(c, {}), name);
    };
    EXPECT_EQ(printed(QStringLiteral("DOKUMENT.TYP")), "RACHUNEK");
    EXPECT_EQ(printed(QStringLiteral("OBIEKT.NAZWA")), "Hotel Pod Lipą\nSp. z o.o.");
    EXPECT_EQ(printed(QStringLiteral("OBIEKT.NIP")), "6760001111");
    EXPECT_EQ(printed(QStringLiteral("ZAPLACONO")), "Do zapłaty");
    c.paid = true;
    EXPECT_EQ(printed(QStringLiteral("ZAPLACONO")), "ZAPŁACONO");
    EXPECT_EQ(printed(QStringLiteral("DOPISEK")), "Dziękujemy");
    EXPECT_EQ(printed(QStringLiteral("SUMA.NETTO")), "300,00");
    EXPECT_EQ(printed(QStringLiteral("SUMA.KWOTA")), "39,00");
    EXPECT_EQ(printed(QStringLiteral("SUMA.BRUTTO")), "339,00");
    EXPECT_EQ(printed(QStringLiteral("SLOWNIE")), "trzysta trzydzieści dziewięć [00/100]");
}

} // namespace
