// The invoice edit without a window, on a temporary database: what each kind
// of document allows, header changes kept until saved and written field by
// field, closing, reopening and the paid flag, lines added, copied, renamed
// and deleted with the marks of their stays, deleting a document, and what
// happens while another workstation holds the rows.
#include "invoicing/InvoiceEdit.h"

#include "data/Money.h"
#include "data/fb/Connection.h"
#include "data/fb/Dataset.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "invoicing/InvoiceDocuments.h"
#include "invoicing/InvoiceIssue.h"

#include "support/InvoiceEditorFixture.h"
#include "support/IssueRows.h"
#include "support/ScriptedPrompts.h"
#include "support/QtPrinters.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>
#include <memory>

using namespace hv;
using invoicing::InvoiceEdit;
using Result = InvoiceEdit::Result;

namespace {

class InvoiceEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::TempDatabase::Options options;
        // Invoice 5 was closed before structured invoices ("poza KSeF"); the
        // property and the buyer's NIP as issuing needs them.
        options.extraScript = QString::fromUtf8(test::kInvoiceEditorFixture) + QString::fromUtf8(test::kPropertyRows)
                              + QStringLiteral("update FAKTURY set KSEF = 'P' where ID = 5;\n"
                                               "update KLIENCI set NIP = '5260001128' where ID = 1;\n");
        db = std::make_unique<test::TempDatabase>(options);
        shared = std::make_unique<fb::Transaction>(db->connection());
        shared->start();
        edit = std::make_unique<InvoiceEdit>(*shared);
    }
    void TearDown() override
    {
        edit.reset();
        shared.reset();
    }

    void openOther(fb::Connection &other) { other.open(db->path(), test::TempDatabase::connectParams()); }

    // What another workstation sees: committed data only, the columns joined by "|".
    QString committed(const QString &sql)
    {
        fb::Connection other;
        openOther(other);
        fb::Transaction tr(other);
        fb::Statement st(tr, sql);
        st.execute();
        QStringList rows;
        while (st.next()) {
            QStringList row;
            for (int i = 0; i < st.columnCount(); ++i)
                row << (st.isNull(i) ? QStringLiteral("null") : st.value(i).toString().trimmed());
            rows << row.join(u'|');
        }
        return rows.join(u'\n');
    }
    QString invoice(qint64 id, const char *columns)
    {
        return committed(QStringLiteral("select %1 from FAKTURY where ID = %2").arg(QLatin1String(columns)).arg(id));
    }
    QString stayMarks(qint64 id)
    {
        return committed(QStringLiteral("select FAKTURA, PROFORMA from REZERWACJE where ID = %1").arg(id));
    }
    QString lineSources(qint64 invoiceId)
    {
        return committed(QStringLiteral("select REKORD from FAKTURYDETAL where FAKTURA_ID = %1 order by ID")
                             .arg(invoiceId));
    }

    // Another workstation's uncommitted change of a row, holding it until released.
    struct Holder
    {
        fb::Connection connection;
        std::unique_ptr<fb::Transaction> tr;
        void release() { tr->rollback(); }
    };
    std::unique_ptr<Holder> hold(const QString &sql)
    {
        auto h = std::make_unique<Holder>();
        openOther(h->connection);
        h->tr = std::make_unique<fb::Transaction>(h->connection);
        fb::Statement st(*h->tr, sql);
        st.execute();
        return h;
    }

    void open(qint64 id)
    {
        const InvoiceEdit::Outcome o = edit->open(id);
        ASSERT_TRUE(o.ok()) << o.message.toStdString();
    }

    // A stay the stays window would offer.
    static invoicing::TZobow stay(qint64 record, const char *name, int net, int gross)
    {
        invoicing::TZobow z;
        z.name1 = QString::fromUtf8(name);
        z.name2 = QStringLiteral("10-05-2025 ÷ 13-05-2025");
        z.pkwiu = QStringLiteral("55.10");
        z.vatRate = QStringLiteral("8 %");
        z.net = Money::fromInt(net);
        z.gross = Money::fromInt(gross);
        z.table = QStringLiteral("REZERWACJE");
        z.record = record;
        return z;
    }
    static bool removeAnswered(fb::Dataset &rows)
    {
        rows.deleteCurrent();
        return true;
    }

    std::unique_ptr<test::TempDatabase> db;
    std::unique_ptr<fb::Transaction> shared;
    std::unique_ptr<InvoiceEdit> edit;
};

TEST_F(InvoiceEditTest, OpeningReadsTheHeaderTheLinesAndTheTotals)
{
    open(2);
    const invoicing::InvoiceHeader &h = edit->header();
    EXPECT_EQ(h.id, 2);
    EXPECT_EQ(h.type, invoicing::kVatInvoice);
    EXPECT_EQ(h.number, QStringLiteral("FV/2025/1"));
    EXPECT_EQ(h.clientId, 1);
    EXPECT_EQ(h.clientName, QStringLiteral("Nowak Sp. z o.o."));
    EXPECT_EQ(h.issued, QDate(2025, 4, 5));
    EXPECT_EQ(h.sold, QDate(2025, 4, 3));
    EXPECT_EQ(h.due, QDate(2025, 4, 19));
    EXPECT_EQ(edit->termDays(), 14);
    EXPECT_EQ(h.currency, QStringLiteral("PLN"));
    EXPECT_EQ(h.payment, QStringLiteral("przelew"));
    EXPECT_FALSE(h.closed);
    EXPECT_FALSE(h.paid);
    EXPECT_FALSE(edit->isModified());

    ASSERT_EQ(edit->lineCount(), 2);
    const invoicing::InvoiceLine first = edit->line(0);
    EXPECT_EQ(first.id, 1);
    EXPECT_EQ(first.table, QStringLiteral("REZERWACJE"));
    EXPECT_EQ(first.record, 21);
    EXPECT_EQ(first.name1, QStringLiteral("Pobyt, pokój 101"));
    EXPECT_EQ(first.vatRate, QStringLiteral("23 %"));
    EXPECT_EQ(first.net, Money::fromInt(100));
    EXPECT_EQ(first.vat(), Money::fromInt(23));
    EXPECT_EQ(edit->line(1).gross, Money::fromInt(216));
    EXPECT_EQ(edit->currentLine(), 0);

    ASSERT_TRUE(edit->refreshTotals().ok());
    EXPECT_EQ(edit->totals().lines.size(), 2);
    EXPECT_EQ(edit->totals().net, Money::fromInt(300));
    EXPECT_EQ(edit->totals().vat, Money::fromInt(39));
    EXPECT_EQ(edit->totals().gross, Money::fromInt(339));

    // A document deleted meanwhile is said to be gone.
    const InvoiceEdit::Outcome gone = edit->open(999);
    EXPECT_EQ(gone.result, Result::Failed);
    EXPECT_FALSE(gone.message.isEmpty());
    EXPECT_FALSE(edit->isOpen());
    EXPECT_EQ(edit->lineCount(), 0);
}

TEST_F(InvoiceEditTest, WhatEachDocumentAllows)
{
    struct Case
    {
        qint64 id;
        const char *what;
        bool editable, close, reopen, paid, print, addLines, deleteLine;
    };
    const Case cases[] = {
        {1, "open, without lines", true, false, false, false, false, true, false},
        {2, "open, with lines", true, true, false, true, false, true, true},
        {3, "a closed pro-forma", false, false, true, true, true, false, false},
        {5, "a VAT invoice closed before structured invoices", false, false, false, true, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open(c.id);
        EXPECT_EQ(edit->isEditable(), c.editable);
        EXPECT_EQ(edit->mayClose(), c.close);
        EXPECT_EQ(edit->mayReopen(), c.reopen);
        EXPECT_EQ(edit->mayMarkPaid(), c.paid);
        EXPECT_EQ(edit->mayPrint(), c.print);
        EXPECT_EQ(edit->mayAddLines(), c.addLines);
        EXPECT_EQ(edit->mayDeleteLine(), c.deleteLine);
    }
    // What is refused changes nothing.
    open(1);
    EXPECT_EQ(edit->closeInvoice().result, Result::Refused);
    EXPECT_EQ(edit->setPaid(true).result, Result::Refused);
    EXPECT_EQ(edit->deleteLine(&removeAnswered).result, Result::Refused);
    EXPECT_FALSE(edit->header().closed);
    EXPECT_FALSE(edit->header().paid);
    open(5);
    EXPECT_EQ(edit->addLines({stay(11, "Pobyt", 100, 123)}).result, Result::Refused);
    edit->setCurrency(QStringLiteral("EUR"));
    edit->setTermDays(3);
    EXPECT_FALSE(edit->isModified());
    EXPECT_EQ(stayMarks(11), QStringLiteral("0|0"));
}

TEST_F(InvoiceEditTest, HeaderChangesAreKeptUntilSavedAndOnlyTheChangedFieldsAreWritten)
{
    open(2);
    edit->setTermDays(30);
    EXPECT_EQ(edit->header().due, QDate(2025, 5, 5));
    edit->setDue(QDate(2025, 4, 12));
    EXPECT_EQ(edit->termDays(), 7);
    // The issue date moves neither.
    edit->setIssued(QDate(2025, 4, 1));
    EXPECT_EQ(edit->header().due, QDate(2025, 4, 12));
    EXPECT_EQ(edit->termDays(), 11);
    // A VAT invoice is in PLN.
    edit->setCurrency(QStringLiteral("EURO"));
    EXPECT_EQ(edit->header().currency, QStringLiteral("PLN"));
    edit->setPayment(QStringLiteral("BLIK na telefon 123"));
    EXPECT_EQ(edit->header().payment, QStringLiteral("BLIK na telefon "));
    EXPECT_TRUE(edit->isModified());
    EXPECT_EQ(invoice(2, "DATAW, TERMIN, WALUTA"), QStringLiteral("2025-04-05|2025-04-19|PLN"));

    // Meanwhile another workstation changes the sale date, which this edit left alone.
    {
        fb::Connection other;
        openOther(other);
        fb::Transaction tr(other);
        fb::Statement st(tr, QStringLiteral("update FAKTURY set DATAS = '2025-03-30' where ID = 2"));
        st.execute();
        tr.commit();
    }
    const InvoiceEdit::Outcome saved = edit->save();
    ASSERT_TRUE(saved.ok()) << saved.message.toStdString();
    EXPECT_FALSE(edit->isModified());
    EXPECT_EQ(invoice(2, "DATAW, DATAS, TERMIN, WALUTA, SPOSOB, ZAMKNIETE, NUMER"),
              QStringLiteral("2025-04-01|2025-03-30|2025-04-12|PLN|BLIK na telefon|N|FV/2025/1"));

    // A save with nothing changed writes nothing, so a held row does not stop it.
    auto holder = hold(QStringLiteral("update FAKTURY set WALUTA = 'USD' where ID = 2"));
    EXPECT_TRUE(edit->save().ok());
    holder->release();
}

TEST_F(InvoiceEditTest, ClosingWhileAnotherWorkstationHoldsTheRowKeepsItOpenToTryAgain)
{
    // Closing a draft VAT invoice issues it, after the question.
    test::ScriptedPrompts prompts;
    prompts.expectAsk(std::nullopt, hv::Prompts::Answer::Yes).expectAsk(std::nullopt, hv::Prompts::Answer::Yes);
    open(2);
    edit->setPayment(QStringLiteral("karta"));
    auto holder = hold(QStringLiteral("update FAKTURY set WALUTA = 'EUR' where ID = 2"));
    const InvoiceEdit::Outcome busy = edit->closeInvoice();
    EXPECT_EQ(busy.result, Result::Failed);
    EXPECT_TRUE(busy.message.startsWith(QStringLiteral("Faktura lub pobyt jest właśnie zmieniany na innym stanowisku.")))
        << busy.message.toStdString();
    EXPECT_TRUE(edit->isEditable());
    EXPECT_EQ(edit->header().payment, QStringLiteral("karta"));
    EXPECT_EQ(invoice(2, "ZAMKNIETE, SPOSOB"), QStringLiteral("N|przelew"));

    holder->release();
    const InvoiceEdit::Outcome closed = edit->closeInvoice();
    ASSERT_TRUE(closed.ok()) << closed.message.toStdString();
    EXPECT_FALSE(edit->isEditable());
    EXPECT_TRUE(edit->mayPrint());
    EXPECT_EQ(invoice(2, "ZAMKNIETE, SPOSOB, WALUTA, KSEF, NUMER"), QStringLiteral("T|karta|PLN|W|FV/2025/1"));
}

TEST_F(InvoiceEditTest, ReopeningAndThePaidFlag)
{
    // Closed: the paid flag is stored at once, alone, with the day it was set.
    open(5);
    ASSERT_TRUE(edit->setPaid(false).ok());
    EXPECT_EQ(invoice(5, "ZAPLACONO, DATAZAPL"), QStringLiteral("N|null"));
    EXPECT_FALSE(edit->isModified());
    {
        auto holder = hold(QStringLiteral("update FAKTURY set WALUTA = 'EUR' where ID = 5"));
        EXPECT_EQ(edit->setPaid(true).result, Result::Failed);
        EXPECT_FALSE(edit->header().paid);
        holder->release();
    }
    EXPECT_EQ(invoice(5, "ZAPLACONO"), QStringLiteral("N"));
    ASSERT_TRUE(edit->setPaid(true).ok());
    EXPECT_EQ(invoice(5, "ZAPLACONO, DATAZAPL"),
              QStringLiteral("T|") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // A VAT invoice closed before structured invoices never reopens.
    EXPECT_EQ(edit->reopen().result, Result::Refused);
    EXPECT_FALSE(edit->isEditable());

    // A pro-forma reopened: it and the paid flag wait for the save.
    open(3);
    ASSERT_TRUE(edit->reopen().ok());
    EXPECT_TRUE(edit->isEditable());
    ASSERT_TRUE(edit->setPaid(true).ok());
    EXPECT_EQ(invoice(3, "ZAMKNIETE, ZAPLACONO"), QStringLiteral("T|N"));
    ASSERT_TRUE(edit->save().ok());
    EXPECT_EQ(invoice(3, "ZAMKNIETE, ZAPLACONO"), QStringLiteral("N|T"));

    // Closed without saving: nothing of it stays.
    open(2);
    ASSERT_TRUE(edit->setPaid(true).ok());
    edit->close();
    EXPECT_EQ(invoice(2, "ZAPLACONO"), QStringLiteral("N"));
}

TEST_F(InvoiceEditTest, LinesAddedToAProformaMarkTheirStaysAndADeletedOneFreesOnlyItself)
{
    open(1);
    ASSERT_TRUE(edit->addLines({stay(11, "Pobyt, pokój 101", 100, 123), stay(12, "Pobyt, pokój 102", 200, 216)}).ok());
    ASSERT_EQ(edit->lineCount(), 2);
    EXPECT_EQ(edit->line(1).record, 12);
    EXPECT_EQ(stayMarks(11), QStringLiteral("0|1"));
    EXPECT_EQ(stayMarks(12), QStringLiteral("0|1"));
    ASSERT_TRUE(edit->refreshTotals().ok());
    EXPECT_EQ(edit->totals().gross, Money::fromInt(339));
    EXPECT_TRUE(edit->mayClose());

    // Declined: nothing changes.
    EXPECT_EQ(edit->deleteLine([](fb::Dataset &) { return false; }).result, Result::Declined);
    EXPECT_EQ(edit->lineCount(), 2);

    edit->linesView()->first();
    ASSERT_TRUE(edit->deleteLine(&removeAnswered).ok());
    ASSERT_EQ(edit->lineCount(), 1);
    EXPECT_EQ(edit->line(0).record, 12);
    EXPECT_EQ(stayMarks(11), QStringLiteral("0|0"));
    EXPECT_EQ(stayMarks(12), QStringLiteral("0|1"));
    EXPECT_EQ(lineSources(1), QStringLiteral("12"));
}

TEST_F(InvoiceEditTest, AStayInvoicedMeanwhileIsRefusedAndNothingIsKept)
{
    open(2);
    {
        fb::Connection other;
        openOther(other);
        fb::Transaction tr(other);
        fb::Statement st(tr, QStringLiteral("update REZERWACJE set FAKTURA = 99 where ID = 12"));
        st.execute();
        tr.commit();
    }
    const InvoiceEdit::Outcome refused =
        edit->addLines({stay(11, "Pobyt, pokój 101", 100, 123), stay(12, "Pobyt, pokój 102", 200, 216)});
    EXPECT_EQ(refused.result, Result::Failed);
    EXPECT_TRUE(refused.message.contains(QStringLiteral("jest już na innej fakturze"))) << refused.message.toStdString();
    EXPECT_EQ(edit->lineCount(), 2);
    EXPECT_EQ(lineSources(2), QStringLiteral("21\n22"));
    EXPECT_EQ(stayMarks(11), QStringLiteral("0|0"));
    EXPECT_EQ(stayMarks(12), QStringLiteral("99|0"));
}

TEST_F(InvoiceEditTest, AVatInvoiceFromAProformaGetsItsLinesOnlyWhileItHasNone)
{
    open(4);
    QString readError;
    ASSERT_TRUE(edit->copyProforma(3, &readError).ok());
    EXPECT_TRUE(readError.isEmpty());
    EXPECT_EQ(edit->lineCount(), 2);
    EXPECT_EQ(lineSources(4), QStringLiteral("31\n32"));
    EXPECT_EQ(stayMarks(31), QStringLiteral("4|3"));
    EXPECT_EQ(stayMarks(32), QStringLiteral("4|3"));

    open(4);
    ASSERT_TRUE(edit->copyProforma(3).ok());
    EXPECT_EQ(edit->lineCount(), 2);
    EXPECT_EQ(lineSources(4), QStringLiteral("31\n32"));
    // Deleting a line frees its stay of the VAT invoice only.
    ASSERT_TRUE(edit->deleteLine(&removeAnswered).ok());
    EXPECT_EQ(stayMarks(31), QStringLiteral("0|3"));
    EXPECT_EQ(lineSources(3), QStringLiteral("31\n32"));
}

TEST_F(InvoiceEditTest, ALineRenamedInTheGridIsStoredAndCommitted)
{
    open(2);
    fb::Dataset &lines = *edit->linesView();
    lines.first();
    lines.edit();
    lines.setValue(QStringLiteral("NAZWA1"), QStringLiteral("Nocleg 101"));
    ASSERT_TRUE(edit->storeLineEdit().ok());
    EXPECT_EQ(committed(QStringLiteral("select NAZWA1 from FAKTURYDETAL where ID = 1")), QStringLiteral("Nocleg 101"));
    EXPECT_EQ(edit->line(0).name1, QStringLiteral("Nocleg 101"));

    // Saving the header stores a pending rename too.
    lines.edit();
    lines.setValue(QStringLiteral("PKWIU"), QStringLiteral("55.20"));
    ASSERT_TRUE(edit->save().ok());
    EXPECT_EQ(committed(QStringLiteral("select PKWIU from FAKTURYDETAL where ID = 1")), QStringLiteral("55.20"));
}

TEST_F(InvoiceEditTest, DeletingAVatInvoiceReleasesItsProforma)
{
    fb::Dataset list(*shared);
    list.setSql(invoicing::invoiceListSql(invoicing::InvoiceFilter{}));
    list.setUpdateTable(QStringLiteral("FAKTURY"));
    list.open();
    ASSERT_TRUE(list.locate(4));

    EXPECT_EQ(InvoiceEdit::deleteInvoice(list, [](fb::Dataset &) { return false; }).result, Result::Declined);
    EXPECT_EQ(invoice(4, "NUMER"), QStringLiteral("FV/2025/2"));

    bool releaseFailed = true;
    ASSERT_TRUE(InvoiceEdit::deleteInvoice(list, &removeAnswered, &releaseFailed).ok());
    EXPECT_FALSE(releaseFailed);
    EXPECT_TRUE(invoice(4, "NUMER").isEmpty());
    EXPECT_EQ(invoice(3, "FAKTURAPROF"), QStringLiteral("0"));
}

TEST_F(InvoiceEditTest, PaymentMethodsAreTheParameterLinesWithoutEmptyOnesAtTheEnd)
{
    struct Case
    {
        const char *text;
        QStringList methods;
    };
    const Case cases[] = {
        {"gotówka\r\nprzelew", {"gotówka", "przelew"}},
        {"gotówka\nprzelew\rkarta\r\n\r\n", {"gotówka", "przelew", "karta"}},
        {"gotówka\n\nkarta", {"gotówka", "", "karta"}},
        {"", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InvoiceEdit::paymentMethods(QString::fromUtf8(c.text)), c.methods) << c.text;
}

} // namespace

namespace {

class IssuedInvoiceEditTest : public InvoiceEditTest
{
protected:
    // Invoice 2 issued through its editor: the question answered yes.
    void issueTwo()
    {
        test::ScriptedPrompts prompts;
        prompts.expectAsk(invoicing::issueQuestion(), hv::Prompts::Answer::Yes);
        open(2);
        const InvoiceEdit::Outcome issued = edit->closeInvoice();
        ASSERT_TRUE(issued.ok()) << issued.message.toStdString();
    }
    QString everything(qint64 id)
    {
        return committed(QStringLiteral(
                   "select NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, ZAMKNIETE, DOPARAGONU, KSEF, KSEFSKROT, "
                   "KSEFCZAS, char_length(KSEFPLIK) from FAKTURY where ID = %1").arg(id))
               + u'\n'
               + committed(QStringLiteral("select ID, NAZWA1, NAZWA2, PKWIU, NETTO, SVAT, BRUTTO, BRUTTOGR "
                                          "from FAKTURYDETAL where FAKTURA_ID = %1 order by ID").arg(id));
    }
};

TEST_F(IssuedInvoiceEditTest, ClosingADraftAsksFirstAndADeclinedQuestionKeepsTheDraft)
{
    {
        test::ScriptedPrompts prompts;
        prompts.expectAsk(invoicing::issueQuestion(), hv::Prompts::Answer::No);
        open(2);
        edit->setPayment(QStringLiteral("karta"));
        EXPECT_EQ(edit->closeInvoice().result, Result::Declined);
        EXPECT_TRUE(edit->isEditable());
        EXPECT_EQ(invoice(2, "ZAMKNIETE, KSEF, SPOSOB"), QStringLiteral("N|null|przelew"));
    }
    issueTwo();
    EXPECT_FALSE(edit->isEditable());
    EXPECT_TRUE(edit->header().isIssued());
    EXPECT_EQ(edit->header().ksef, 'W');
    EXPECT_EQ(edit->header().issued, QDate::currentDate());
    EXPECT_EQ(edit->header().workstation, invoicing::workstationName());
    EXPECT_TRUE(edit->mayPrint());
    EXPECT_EQ(invoice(2, "ZAMKNIETE, KSEF, NUMER"), QStringLiteral("T|W|FV/2025/1"));
}

TEST_F(IssuedInvoiceEditTest, TheQuestionNamesACurrencyOtherThanPlnAndPaymentsBeforeTheSaleDate)
{
    {
        fb::Connection other;
        openOther(other);
        fb::Transaction tr(other);
        fb::Statement currency(tr, QStringLiteral("update FAKTURY set WALUTA = 'EUR' where ID = 2"));
        currency.execute();
        // Booking 10 holds the stays of invoice 2, sold on 2025-04-03.
        fb::Statement paid(tr, QStringLiteral(
            "insert into WPLATY (ID, UNIA_ID, DATA, KWOTA) values (1, 10, '2025-03-01', 100)"));
        paid.execute();
        tr.commit();
    }
    test::ScriptedPrompts prompts;
    prompts.expectAsk(std::nullopt, hv::Prompts::Answer::No);
    open(2);
    EXPECT_EQ(edit->closeInvoice().result, Result::Declined);
    ASSERT_EQ(prompts.callsOf(test::ScriptedPrompts::Kind::Ask).size(), 1u);
    const QString text = prompts.callsOf(test::ScriptedPrompts::Kind::Ask).front().text;
    EXPECT_TRUE(text.contains(QStringLiteral("walutę „EUR”"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("faktur zaliczkowych"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(invoicing::issueQuestion())) << text.toStdString();
}

TEST_F(IssuedInvoiceEditTest, EveryPathThatCouldChangeAnIssuedInvoiceIsRefused)
{
    issueTwo();
    const QString before = everything(2);
    ASSERT_TRUE(before.contains(u'W')) << before.toStdString();

    // Header setters do nothing, and a save writes nothing.
    edit->setIssued(QDate(2025, 1, 1));
    edit->setSold(QDate(2025, 1, 1));
    edit->setDue(QDate(2025, 1, 1));
    edit->setTermDays(60);
    edit->setCurrency(QStringLiteral("EUR"));
    edit->setPayment(QStringLiteral("karta"));
    edit->setReceipt(true);
    EXPECT_FALSE(edit->isModified());
    EXPECT_TRUE(edit->save().ok());

    // Lines: added, deleted, renamed in place, copied from a pro-forma.
    EXPECT_EQ(edit->addLines({stay(11, "Pobyt", 100, 123)}).result, Result::Refused);
    EXPECT_EQ(edit->deleteLine(&removeAnswered).result, Result::Refused);
    fb::Dataset &lines = *edit->linesView();
    lines.first();
    lines.edit();
    lines.setValue(QStringLiteral("NAZWA1"), QStringLiteral("Zmieniona"));
    const InvoiceEdit::Outcome renamed = edit->storeLineEdit();
    EXPECT_EQ(renamed.result, Result::Refused);
    EXPECT_FALSE(renamed.message.isEmpty());
    EXPECT_EQ(edit->copyProforma(3).result, Result::Done);   // nothing copied
    EXPECT_EQ(edit->lineCount(), 2);

    // Reopened, closed again.
    const InvoiceEdit::Outcome reopened = edit->reopen();
    EXPECT_EQ(reopened.result, Result::Refused);
    EXPECT_TRUE(reopened.message.contains(QStringLiteral("korektą"))) << reopened.message.toStdString();
    EXPECT_EQ(edit->closeInvoice().result, Result::Refused);

    // Deleted from the list: refused before the question.
    fb::Dataset list(*shared);
    list.setSql(invoicing::invoiceListSql(invoicing::InvoiceFilter{}));
    list.setUpdateTable(QStringLiteral("FAKTURY"));
    list.open();
    ASSERT_TRUE(list.locate(2));
    bool asked = false;
    const InvoiceEdit::Outcome deleted = InvoiceEdit::deleteInvoice(list, [&asked](fb::Dataset &rows) {
        asked = true;
        rows.deleteCurrent();
        return true;
    });
    EXPECT_EQ(deleted.result, Result::Refused);
    EXPECT_FALSE(asked);
    // So is one of before ("poza KSeF").
    ASSERT_TRUE(list.locate(5));
    EXPECT_EQ(InvoiceEdit::deleteInvoice(list, &removeAnswered).result, Result::Refused);
    list.close();

    EXPECT_EQ(everything(2), before);
    EXPECT_EQ(stayMarks(11), QStringLiteral("0|0"));

    // The paid flag still toggles, with its day, and the file stays as issued.
    ASSERT_TRUE(edit->setPaid(true).ok());
    EXPECT_EQ(invoice(2, "ZAPLACONO, DATAZAPL"),
              QStringLiteral("T|") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    ASSERT_TRUE(edit->setPaid(false).ok());
    EXPECT_EQ(invoice(2, "ZAPLACONO, DATAZAPL"), QStringLiteral("N|null"));
    EXPECT_EQ(everything(2), before);
}

} // namespace
