// The invoice editor driven as the receptionist drives it, on the list's row.
#include "invoicing/ui/TForm_FakturyEdycja.h"

#include "data/Money.h"
#include "data/PolishFormat.h"
#include "data/fb/Dataset.h"
#include "data/fb/Connection.h"
#include "data/fb/DatasetModel.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "invoicing/InvoiceEdit.h"
#include "invoicing/ui/TForm_ZobowNFaktur.h"
#include "ui/grid/CheckBoxPainter.h"
#include "ui/grid/ListGrid.h"

#include "support/InvoiceEditorFixture.h"
#include "support/Grab.h"
#include "support/NextModal.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;
using Kind = ScriptedPrompts::Kind;

namespace {

// One editor object serves a whole test, so a test that calls run twice also checks that a second
// Open starts from the new row and not from what the first one left behind.
class FakturyEdycjaTest : public hv::test::InvoiceEditorFixture
{
protected:
    // Opens the editor on an invoice; inside acts in it; the editor is then
    // closed with Esc when inside left it open.
    int run(qint64 id, const std::function<void()> &inside, qint64 proformaId = 0)
    {
        // Open works on the dataset's current row and not on an id, so the list has to stand on
        // the invoice before the editor is opened.
        fb::Dataset &list = invoices(id);
        // Armed before Open, because Open does not return until the dialog closes: everything a
        // test does in the editor happens inside this callback. An ASSERT that fails in inside
        // leaves only that lambda, so the Esc below is still sent and Open can return.
        NextModal modal([&](QWidget *) {
            inside();
            if (form.isVisible())
                QTest::keyClick(form.grid(), Qt::Key_Escape);
        });
        const int rc = form.Open(list, proformaId);
        // Without this check a test would pass with nothing tested if Open came back without
        // showing a window, since inside would never have run.
        EXPECT_TRUE(modal.seen());
        return rc;
    }

    // In the stays window that "Dodaj pozycję" opens: untick the rows given, then OK.
    void addStays(const QList<int> &untick)
    {
        // Set up before the click for the same reason as in run: the click returns only after the
        // stays window is closed.
        NextModal stays([&](QWidget *) {
            TForm_ZobowNFaktur *w = form.staysWindow();
            EXPECT_TRUE(w->isVisible());
            // toggle flips a row, so this unticks only because the offered rows start ticked. With
            // three stays offered, {2} leaves the first two on.
            for (int row : untick)
                w->toggle(row);
            w->okButton()->click();
        });
        form.addButton()->click();
        EXPECT_TRUE(stays.seen());
        // The window system gives the editor its activation back (offscreen: by hand).
        form.activateWindow();
        // Qt matches window shortcuts only in the active window, so keys sent after this helper,
        // such as Ctrl+Del, depend on the activation being back.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // Cells run from left to right: 0 the line count, 1 net, 2 under the VAT rate, 3 the VAT
    // amount, 4 gross.
    QString footer(int cell) const { return form.footerCell(cell)->text(); }

    // Declared before the form, so it exists when the form is built and is destroyed after it. An
    // expected question or warning has to be registered before the action that raises it.
    ScriptedPrompts prompts;
    TForm_FakturyEdycja form;
};

TEST_F(FakturyEdycjaTest, AnInvoiceWithoutLinesCannotBeClosedPaidOrPrinted)
{
    run(1, [&] {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Edycja faktury"));
        EXPECT_EQ(form.typeLabel()->text(), QStringLiteral("Proforma"));
        EXPECT_EQ(form.numberEdit()->text(), QStringLiteral("Pro/2025/1"));
        EXPECT_TRUE(form.numberEdit()->isReadOnly());
        EXPECT_EQ(form.clientEdit()->text(), QStringLiteral("Nowak Sp. z o.o."));
        EXPECT_TRUE(form.clientEdit()->isReadOnly());
        EXPECT_TRUE(form.isEditable());
        EXPECT_FALSE(form.closedBox()->isEnabled());
        EXPECT_FALSE(form.paidBox()->isEnabled());
        EXPECT_FALSE(form.printAction()->isEnabled());
        EXPECT_FALSE(form.printButton()->isEnabled());
        EXPECT_FALSE(form.deleteAction()->isEnabled());
        EXPECT_TRUE(form.addAction()->isEnabled());
        for (QWidget *w : std::initializer_list<QWidget *>{form.issuedEdit(), form.soldEdit(), form.dueEdit(),
                                                            form.daysEdit(), form.currencyEdit(), form.paymentBox()})
            EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(footer(0), QStringLiteral("Pozycji: 0"));
        test::grabIfAsked(&form, QStringLiteral("fakturyedycja_empty"));
        EXPECT_EQ(footer(1), formatMoney(Money()));
        EXPECT_EQ(footer(4), formatMoney(Money()));
        // Ctrl+P and a click on the disabled boxes do nothing.
        QTest::keyClick(form.grid(), Qt::Key_P, Qt::ControlModifier);
        EXPECT_EQ(QApplication::activeModalWidget(), &form);
        form.closedBox()->click();
        EXPECT_FALSE(form.closedBox()->isChecked());
    });
    EXPECT_EQ(invoiceValue(1, "ZAMKNIETE"), QStringLiteral("N"));
    EXPECT_EQ(invoiceValue(1, "ZAPLACONO"), QStringLiteral("N"));
}

TEST_F(FakturyEdycjaTest, TwoStaysOnAProformaAreMarkedAndDeletingOneFreesOnlyIt)
{
    run(1, [&] {
        // Stays 11, 12, 13 are offered; the third stays off.
        addStays({2});
        ASSERT_EQ(form.lines()->rowCount(), 2);
        EXPECT_EQ(form.totals().lines.size(), 2);
        EXPECT_EQ(footer(0), QStringLiteral("Pozycji: 2"));
        // A pro-forma's lines show their own net and VAT.
        for (const char *field : {"NETTO", "_KwotaVat", "BRUTTO"})
            EXPECT_FALSE(form.grid()->cellText(0, QString::fromLatin1(field)).isEmpty()) << field;
        test::grabIfAsked(&form, QStringLiteral("fakturyedycja_proforma"));
        // The first line is enough for the boxes.
        EXPECT_TRUE(form.closedBox()->isEnabled());
        EXPECT_TRUE(form.paidBox()->isEnabled());
        EXPECT_TRUE(form.deleteAction()->isEnabled());
        // Open: not printable yet.
        EXPECT_FALSE(form.printAction()->isEnabled());
        EXPECT_EQ(stayMarks(11), QStringLiteral("0|1"));
        EXPECT_EQ(stayMarks(12), QStringLiteral("0|1"));
        EXPECT_EQ(stayMarks(13), QStringLiteral("0|0"));

        // Ctrl+Del on the first line, confirmed.
        form.lines()->first();
        prompts.expectAsk(std::nullopt, Prompts::Answer::Yes);
        QTest::keyClick(form.grid(), Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(form.lines()->rowCount(), 1);
        EXPECT_EQ(footer(0), QStringLiteral("Pozycji: 1"));
        EXPECT_EQ(stayMarks(11), QStringLiteral("0|0"));
        EXPECT_EQ(stayMarks(12), QStringLiteral("0|1"));

        // Declined: nothing changes.
        prompts.expectAsk(std::nullopt, Prompts::Answer::No);
        form.deleteButton()->click();
        EXPECT_EQ(form.lines()->rowCount(), 1);
        EXPECT_EQ(stayMarks(12), QStringLiteral("0|1"));
    });
    EXPECT_EQ(lineSources(1).size(), 1);
    EXPECT_TRUE(lineSources(1).value(0).startsWith(QStringLiteral("12|")));
}

TEST_F(FakturyEdycjaTest, LinesAt23And8PercentGiveTheTotalsAndTheFooterFollowsTheColumns)
{
    run(2, [&] {
        EXPECT_EQ(form.typeLabel()->text(), QStringLiteral("Faktura"));
        EXPECT_EQ(form.totals().lines.size(), 2);
        EXPECT_EQ(form.totals().net, Money::fromInt(300));
        EXPECT_EQ(form.totals().vat, Money::fromInt(39));
        EXPECT_EQ(form.totals().gross, Money::fromInt(339));
        EXPECT_EQ(footer(0), QStringLiteral("Pozycji: 2"));
        EXPECT_EQ(footer(1), formatMoney(Money::fromInt(300)));
        EXPECT_TRUE(footer(2).isEmpty());
        EXPECT_EQ(footer(3), formatMoney(Money::fromInt(39)));
        EXPECT_EQ(footer(4), formatMoney(Money::fromInt(339)));
        EXPECT_TRUE(form.footerCell(0)->alignment() & Qt::AlignLeft);
        EXPECT_TRUE(form.footerCell(4)->alignment() & Qt::AlignRight);

        // Lines in ID order, amounts as money text. By the gross method a line
        // shows only its gross, as printed: the stays' stored net and VAT stay empty.
        ListGrid *g = form.grid();
        EXPECT_EQ(g->cellText(1, QStringLiteral("BRUTTO")), formatMoney(Money::fromInt(216)));
        EXPECT_EQ(g->cellText(1, QStringLiteral("SVAT")), QStringLiteral("8 %"));
        for (int row : {0, 1}) {
            EXPECT_TRUE(g->cellText(row, QStringLiteral("NETTO")).isEmpty()) << row;
            EXPECT_TRUE(g->cellText(row, QStringLiteral("_KwotaVat")).isEmpty()) << row;
        }
        EXPECT_EQ(g->visibleFields(), (QStringList{"NAZWA1", "NAZWA2", "PKWIU", "NETTO", "SVAT", "_KwotaVat", "BRUTTO"}));
        const int widths[] = {150, 150, 70, 90, 50, 90, 90};
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(g->fieldWidth(g->visibleFields()[i]),
                      qMax(widths[i], g->minimumWidth(*g->findColumn(g->visibleFields()[i])))) << i;

        // The footer's cells stand under their columns, also after a resize.
        const auto check = [&] {
            EXPECT_EQ(form.footerCell(0)->width(), g->fieldWidth("NAZWA1") + g->fieldWidth("NAZWA2")
                                                       + g->fieldWidth("PKWIU"));
            EXPECT_EQ(form.footerCell(1)->width(), g->fieldWidth("NETTO"));
            EXPECT_EQ(form.footerCell(2)->width(), g->fieldWidth("SVAT"));
            EXPECT_EQ(form.footerCell(3)->width(), g->fieldWidth("_KwotaVat"));
            EXPECT_EQ(form.footerCell(4)->width(), g->fieldWidth("BRUTTO"));
        };
        check();
        test::grabIfAsked(&form, QStringLiteral("fakturyedycja"));
        g->horizontalHeader()->resizeSection(g->datasetModel()->fieldColumn("NAZWA2"), 210);
        g->horizontalHeader()->resizeSection(g->datasetModel()->fieldColumn("BRUTTO"), 120);
        QApplication::processEvents();
        EXPECT_EQ(g->fieldWidth("NAZWA2"), 210);
        check();
    });
}

TEST_F(FakturyEdycjaTest, OnlyTheTextColumnsOfTheLinesCanBeEdited)
{
    run(2, [&] {
        ListGrid *g = form.grid();
        fb::DatasetModel *m = g->datasetModel();
        QTableView *view = g;
        // Tries to start editing a cell of the first line and tells whether an editor really
        // opened, so the grid's actual behaviour is tested and not just the model's flags.
        const auto editorFor = [&](const char *field) {
            const QModelIndex index = g->cellIndex(0, QString::fromLatin1(field));
            view->setCurrentIndex(index);
            view->edit(index);
            auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
            // An item view makes its editor a child of the viewport. Testing the parent keeps a
            // focused line edit elsewhere in the form from counting as a cell editor.
            const bool editing = editor && editor->parentWidget() == view->viewport();
            // Esc goes to the cell editor, which drops the edit and leaves the text unchanged.
            // Sent to the grid, it would close the whole window.
            if (editing)
                QTest::keyClick(editor, Qt::Key_Escape);
            return editing;
        };
        EXPECT_TRUE(editorFor("NAZWA1"));
        EXPECT_TRUE(editorFor("NAZWA2"));
        EXPECT_TRUE(editorFor("PKWIU"));
        for (const char *field : {"NETTO", "SVAT", "_KwotaVat", "BRUTTO"})
            EXPECT_FALSE(editorFor(field)) << field;

        // A name typed in the grid is kept once the cursor leaves the line.
        ASSERT_TRUE(m->setData(g->cellIndex(0, QStringLiteral("NAZWA1")), QStringLiteral("Nocleg 101")));
        form.lines()->setRecNo(1);
        // Read while the window is still open, so it is leaving the line that saves the name and
        // not the closing of the editor.
        EXPECT_EQ(committed(QStringLiteral("select NAZWA1 from FAKTURYDETAL where ID = 1")).value(0),
                  QStringLiteral("Nocleg 101"));
    });
}

TEST_F(FakturyEdycjaTest, ClosingStoresTheTypedPaymentMethodAndMakesTheEditorReadOnly)
{
    exec(QStringLiteral("insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values "
                        "('Faktura', 'SposobyZaplaty', 'gotówka' || ascii_char(13) || ascii_char(10) || 'przelew'"
                        " || ascii_char(13) || ascii_char(10) || 'karta' || ascii_char(13) || ascii_char(10)"
                        " || ascii_char(13) || ascii_char(10))"));
    prepareIssuing();
    run(2, [&] {
        QComboBox *box = form.paymentBox();
        // The stored lines, without the empty ones at the end; the row's own method shown.
        ASSERT_EQ(box->count(), 3);
        EXPECT_EQ(box->itemText(2), QStringLiteral("karta"));
        EXPECT_EQ(box->currentText(), QStringLiteral("przelew"));
        EXPECT_TRUE(box->isEditable());
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), QStringLiteral("BLIK na telefon 123"));
        EXPECT_EQ(box->currentText(), QStringLiteral("BLIK na telefon "));   // 16 characters at most

        // Closing a VAT invoice issues it, after the question.
        prompts.expectAsk(invoicing::issueQuestion(), hv::Prompts::Answer::Yes);
        form.closedBox()->click();
        EXPECT_TRUE(form.closedBox()->isChecked());
        EXPECT_FALSE(form.isEditable());
        // Committed at once, with the stored file.
        EXPECT_EQ(invoiceValue(2, "ZAMKNIETE"), QStringLiteral("T"));
        EXPECT_EQ(invoiceValue(2, "KSEF"), QStringLiteral("W"));
        EXPECT_EQ(invoiceValue(2, "SPOSOB"), QStringLiteral("BLIK na telefon"));
        EXPECT_TRUE(form.stateLabel()->text().contains(QStringLiteral("do wysłania do KSeF")))
            << form.stateLabel()->text().toStdString();
        EXPECT_EQ(form.numberEdit()->text(), QStringLiteral("FV/2025/1"));
        // Read-only now: printable, nothing else to change.
        EXPECT_TRUE(form.printAction()->isEnabled());
        EXPECT_FALSE(form.addAction()->isEnabled());
        EXPECT_FALSE(form.deleteAction()->isEnabled());
        EXPECT_FALSE(form.paymentBox()->isEnabled());
        EXPECT_FALSE(form.issuedEdit()->isEnabled());
        EXPECT_FALSE(form.grid()->datasetModel()->flags(form.grid()->cellIndex(0, "NAZWA1")) & Qt::ItemIsEditable);
        EXPECT_FALSE(form.receiptBox()->isEnabled());
        // Issued: never reopened; the paid flag still toggles.
        EXPECT_FALSE(form.closedBox()->isEnabled());
        EXPECT_TRUE(form.paidBox()->isEnabled());
    });
    EXPECT_EQ(invoiceValue(2, "ZAMKNIETE"), QStringLiteral("T"));
}

TEST_F(FakturyEdycjaTest, ClosingWhileAnotherWorkstationHoldsTheRowKeepsItOpenAndTellsTheUser)
{
    fb::Connection other;
    openOther(other);
    auto otherTr = std::make_unique<fb::Transaction>(other);
    fb::Statement lock(*otherTr, QStringLiteral("update FAKTURY set WALUTA = 'EUR' where ID = 2"));
    lock.execute();
    prepareIssuing();
    run(2, [&] {
        prompts.expectAsk(invoicing::issueQuestion(), hv::Prompts::Answer::Yes);
        prompts.expectWarn(std::nullopt, QStringLiteral("UFE.ZF.256"));
        form.closedBox()->click();
        ASSERT_EQ(prompts.callsOf(Kind::Warn).size(), 1u);
        EXPECT_TRUE(prompts.callsOf(Kind::Warn)[0].text.startsWith(
            QStringLiteral("Faktura lub jej numer jest właśnie zmieniana na innym stanowisku.")))
            << prompts.callsOf(Kind::Warn)[0].text.toStdString();
        EXPECT_FALSE(form.closedBox()->isChecked());
        EXPECT_TRUE(form.isEditable());
        EXPECT_FALSE(form.printAction()->isEnabled());
        EXPECT_EQ(m_invoices->value(QStringLiteral("ZAMKNIETE")).toString(), QStringLiteral("N"));
        // The other workstation lets go; closing now works.
        otherTr->rollback();
        prompts.expectAsk(invoicing::issueQuestion(), hv::Prompts::Answer::Yes);
        form.closedBox()->click();
        EXPECT_TRUE(form.closedBox()->isChecked());
    });
    EXPECT_EQ(invoiceValue(2, "ZAMKNIETE"), QStringLiteral("T"));
    EXPECT_EQ(invoiceValue(2, "WALUTA"), QStringLiteral("PLN"));
}

TEST_F(FakturyEdycjaTest, ASaveThatFailsOnClosingKeepsTheWindowOpenOnce)
{
    fb::Connection other;
    openOther(other);
    auto otherTr = std::make_unique<fb::Transaction>(other);
    fb::Statement lock(*otherTr, QStringLiteral("update FAKTURY set WALUTA = 'EUR' where ID = 1"));
    lock.execute();
    run(1, [&] {
        // Something typed but not yet stored, so that a failed save has text to lose.
        form.paymentBox()->setEditText(QStringLiteral("przelew"));
        prompts.expectWarn(std::nullopt, QStringLiteral("UFE.ZZ.290"));
        QTest::keyClick(form.grid(), Qt::Key_Escape);
        // Told, and still open with what was typed.
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.paymentBox()->currentText(), QStringLiteral("przelew"));
        otherTr->rollback();
        // The lock is gone, so the second Esc saves and closes. run then finds the window hidden
        // and sends no further key.
        QTest::keyClick(form.grid(), Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(invoiceValue(1, "SPOSOB"), QStringLiteral("przelew"));
}

TEST_F(FakturyEdycjaTest, ReopeningIsSavedWhenTheWindowCloses)
{
    // A pro-forma reopens.
    run(3, [&] {
        EXPECT_FALSE(form.isEditable());
        EXPECT_TRUE(form.closedBox()->isChecked());
        EXPECT_TRUE(form.printAction()->isEnabled());
        EXPECT_FALSE(form.stateLabel()->isVisibleTo(&form));
        form.closedBox()->click();
        EXPECT_FALSE(form.closedBox()->isChecked());
        EXPECT_TRUE(form.isEditable());
        EXPECT_FALSE(form.printAction()->isEnabled());
        EXPECT_TRUE(form.addAction()->isEnabled());
        // Not yet stored.
        EXPECT_EQ(invoiceValue(3, "ZAMKNIETE"), QStringLiteral("T"));
    });
    EXPECT_EQ(invoiceValue(3, "ZAMKNIETE"), QStringLiteral("N"));

    // A VAT invoice closed before structured invoices does not.
    prepareIssuing();
    run(5, [&] {
        test::grabIfAsked(&form, QStringLiteral("fakturyedycja_closed"));
        EXPECT_FALSE(form.isEditable());
        EXPECT_TRUE(form.closedBox()->isChecked());
        EXPECT_FALSE(form.closedBox()->isEnabled());
        EXPECT_TRUE(form.paidBox()->isChecked());
        EXPECT_TRUE(form.stateLabel()->text().startsWith(QStringLiteral("Poza KSeF")));
        form.closedBox()->click();
        EXPECT_TRUE(form.closedBox()->isChecked());
        EXPECT_FALSE(form.isEditable());
    });
    EXPECT_EQ(invoiceValue(5, "ZAMKNIETE"), QStringLiteral("T"));
}

TEST_F(FakturyEdycjaTest, PaidFlagIsStoredAtOnceOnAClosedInvoiceAndOnClosingOnAnOpenOne)
{
    run(5, [&] {
        form.paidBox()->click();
        EXPECT_FALSE(form.paidBox()->isChecked());
        EXPECT_EQ(invoiceValue(5, "ZAPLACONO"), QStringLiteral("N"));
        // The row is not left in edit mode after the immediate save, so nothing stays pending
        // until the window closes.
        EXPECT_FALSE(m_invoices->isEditing());
        form.paidBox()->click();
        EXPECT_EQ(invoiceValue(5, "ZAPLACONO"), QStringLiteral("T"));
    });
    // Invoice 2 is open, so here the flag waits with the rest of the header: N in the database
    // while the window is up, T after it closes.
    run(2, [&] {
        form.paidBox()->click();
        EXPECT_TRUE(form.paidBox()->isChecked());
        EXPECT_EQ(invoiceValue(2, "ZAPLACONO"), QStringLiteral("N"));
    });
    EXPECT_EQ(invoiceValue(2, "ZAPLACONO"), QStringLiteral("T"));
    // The list's row shows what was saved.
    EXPECT_EQ(m_invoices->value(QStringLiteral("ZAPLACONO")).toString(), QStringLiteral("T"));
    EXPECT_FALSE(m_invoices->isEditing());
}

TEST_F(FakturyEdycjaTest, DaysAndDueDateFollowEachOtherButNotTheIssueDate)
{
    run(2, [&] {
        // 05-04-2025 to 19-04-2025.
        EXPECT_EQ(form.daysEdit()->value(), 14);
        form.daysEdit()->setValue(30);
        EXPECT_EQ(form.dueEdit()->date(), QDate(2025, 5, 5));
        form.dueEdit()->setDate(QDate(2025, 4, 12));
        EXPECT_EQ(form.daysEdit()->value(), 7);
        // The issue date moves neither.
        form.issuedEdit()->setDate(QDate(2025, 4, 1));
        EXPECT_EQ(form.daysEdit()->value(), 7);
        EXPECT_EQ(form.dueEdit()->date(), QDate(2025, 4, 12));
        form.soldEdit()->setDate(QDate(2025, 3, 31));
        // A draft VAT invoice is dated when it is issued.
        EXPECT_FALSE(form.issuedEdit()->isEnabled());
        // A VAT invoice is in złoty.
        EXPECT_FALSE(form.currencyEdit()->isEnabled());
    });
    EXPECT_EQ(committed(QStringLiteral("select DATAW, DATAS, TERMIN, WALUTA, NUMER from FAKTURY where ID = 2")).value(0),
              QStringLiteral("2025-04-01|2025-03-31|2025-04-12|PLN|FV/2025/1"));
    // A pro-forma's currency is typed.
    run(1, [&] {
        EXPECT_TRUE(form.currencyEdit()->isEnabled());
        form.currencyEdit()->selectAll();
        QTest::keyClicks(form.currencyEdit(), QStringLiteral("EURO"));
        EXPECT_EQ(form.currencyEdit()->text(), QStringLiteral("EUR"));
    });
    EXPECT_EQ(invoiceValue(1, "WALUTA"), QStringLiteral("EUR"));
}

TEST_F(FakturyEdycjaTest, ARefusedIssueIsToldWithItsReasonsAndTheDraftStays)
{
    // The buyer's NIP fails its checksum and the property has no data.
    run(2, [&] {
        prompts.expectAsk(invoicing::issueQuestion(), hv::Prompts::Answer::Yes);
        prompts.expectWarn(std::nullopt, QStringLiteral("UFE.ZF.256"));
        form.closedBox()->click();
        ASSERT_EQ(prompts.callsOf(Kind::Warn).size(), 1u);
        const QString text = prompts.callsOf(Kind::Warn)[0].text;
        EXPECT_TRUE(text.contains(QStringLiteral("NIP"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("sprzedawcy"))) << text.toStdString();
        EXPECT_FALSE(form.closedBox()->isChecked());
        EXPECT_TRUE(form.isEditable());
    });
    EXPECT_EQ(committed(QStringLiteral("select ZAMKNIETE, KSEF, NUMER, KSEFPLIK from FAKTURY where ID = 2")),
              QStringList({"N|null|FV/2025/1|null"}));
    EXPECT_EQ(committed(QStringLiteral("select count(*) from PARAMETRY where NAZWA starting with 'ANumerF'")),
              QStringList({"0"}));
}

TEST_F(FakturyEdycjaTest, ADraftIsIssuedFromTheEditorAndTheFooterReadsItsGrosze)
{
    prepareIssuing();
    // A new draft: two stays typed at 750,00 (their net at four decimals), one
    // "zw" line would need a basis, so 23 % for the other rate.
    exec(QStringLiteral("insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, "
                        "ZAMKNIETE, ZAPLACONO, FAKTURAPROF) values (50, 1, 'F', null, current_date, current_date, "
                        "current_date + 14, 'przelew', 'PLN', 'N', 'N', 0)"));
    const char *lines[] = {"(51, 50, 'REZERWACJE', 11, 'Pobyt, pokój 101', 694.4443, '8 %', 749.9998)",
                           "(52, 50, 'REZERWACJE', 12, 'Pobyt, pokój 102', 694.4445, '8 %', 750.0001)",
                           "(53, 50, 'REZERWACJE', 13, 'Parking', 81.3049, '23 %', 100.005)"};
    for (const char *l : lines)
        exec(QStringLiteral("insert into FAKTURYDETAL (ID, FAKTURA_ID, TABELA, REKORD, NAZWA1, NETTO, SVAT, BRUTTO) "
                            "values ") + QString::fromUtf8(l));
    run(50, [&] {
        EXPECT_EQ(form.numberEdit()->text(), QStringLiteral("(szkic)"));
        EXPECT_TRUE(form.stateLabel()->text().startsWith(QStringLiteral("Szkic")));
        EXPECT_TRUE(form.receiptBox()->isEnabled());
        // The footer: per line rounded, per rate taken out of the gross sum.
        EXPECT_EQ(footer(4), QString::fromUtf8("1\u00a0600,01"));
        EXPECT_EQ(footer(3), QStringLiteral("129,81"));
        EXPECT_EQ(footer(1), QString::fromUtf8("1\u00a0470,20"));
        ASSERT_EQ(form.rateRowCount(), 2);
        EXPECT_EQ(form.rateCell(0, 0)->text(), QStringLiteral("W tym:"));
        EXPECT_EQ(form.rateCell(0, 2)->text(), QStringLiteral("23 %"));
        EXPECT_EQ(form.rateCell(0, 1)->text(), QStringLiteral("81,31"));
        EXPECT_EQ(form.rateCell(0, 3)->text(), QStringLiteral("18,70"));
        EXPECT_EQ(form.rateCell(0, 4)->text(), QStringLiteral("100,01"));
        EXPECT_EQ(form.rateCell(1, 2)->text(), QStringLiteral("8 %"));
        EXPECT_EQ(form.rateCell(1, 1)->text(), QString::fromUtf8("1\u00a0388,89"));
        EXPECT_EQ(form.rateCell(1, 3)->text(), QStringLiteral("111,11"));
        EXPECT_EQ(form.rateCell(1, 4)->text(), QString::fromUtf8("1\u00a0500,00"));
        test::grabIfAsked(&form, QStringLiteral("fakturyedycja_draft"));

        QTest::mouseClick(form.receiptBox(), Qt::LeftButton);
        prompts.expectAsk(invoicing::issueQuestion(), hv::Prompts::Answer::Yes);
        form.closedBox()->click();
        EXPECT_FALSE(form.isEditable());
        EXPECT_EQ(form.numberEdit()->text(), QStringLiteral("FV/%1/1").arg(QDate::currentDate().year()));
        EXPECT_TRUE(form.stateLabel()->text().contains(QStringLiteral("do wysłania do KSeF")));
        EXPECT_TRUE(form.receiptBox()->isChecked());
        EXPECT_FALSE(form.receiptBox()->isEnabled());
        // The same figures, now from the stored grosze.
        EXPECT_EQ(footer(4), QString::fromUtf8("1\u00a0600,01"));
        EXPECT_EQ(form.rateCell(1, 3)->text(), QStringLiteral("111,11"));
        test::grabIfAsked(&form, QStringLiteral("fakturyedycja_issued"));

        // Paid: the day shown beside the flag.
        form.paidBox()->click();
        EXPECT_EQ(form.paidOnLabel()->text(), QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
    });
    EXPECT_EQ(committed(QStringLiteral("select BRUTTOGR from FAKTURYDETAL where FAKTURA_ID = 50 order by ID")),
              QStringList({"75000", "75000", "10001"}));
    EXPECT_EQ(invoiceValue(50, "DOPARAGONU"), QStringLiteral("T"));
    EXPECT_EQ(invoiceValue(50, "KSEF"), QStringLiteral("W"));
    EXPECT_EQ(invoiceValue(50, "ZAPLACONO"), QStringLiteral("T"));
}

TEST_F(FakturyEdycjaTest, AVatInvoiceFromAProformaGetsItsLinesOnce)
{
    // Invoice 4 was made from pro-forma 3 and has no lines yet: they are copied.
    run(4, [&] {
        EXPECT_EQ(form.lines()->rowCount(), 2);
        // The sum of both copied lines, so the totals are already right on opening, without any
        // action by the user.
        EXPECT_EQ(form.totals().gross, Money::fromInt(1080 + 1081080));
    }, 3);
    // The copies point to the same stays as the pro-forma's lines, which is how each stay comes to
    // carry both marks, "4|3".
    EXPECT_EQ(lineSources(4), lineSources(3));
    EXPECT_EQ(stayMarks(31), QStringLiteral("4|3"));
    EXPECT_EQ(stayMarks(32), QStringLiteral("4|3"));
    // Opened again the same way, it keeps its two lines; deleting one frees
    // its stay of the VAT invoice only: the pro-forma's mark stays.
    run(4, [&] {
        // A second copy would make four lines. Lines are copied only when the invoice has none.
        EXPECT_EQ(form.lines()->rowCount(), 2);
        form.lines()->first();
        prompts.expectAsk(std::nullopt, Prompts::Answer::Yes);
        form.deleteButton()->click();
    }, 3);
    EXPECT_EQ(lineSources(4).size(), 1);
    EXPECT_EQ(stayMarks(31), QStringLiteral("0|3"));
    EXPECT_EQ(stayMarks(32), QStringLiteral("4|3"));
    EXPECT_EQ(lineSources(3).size(), 2);
}

TEST_F(FakturyEdycjaTest, AStayInvoicedMeanwhileIsRefusedPlainlyAndNothingIsKept)
{
    run(2, [&] {
        // addStays is not used here because the other workstation has to act between the opening
        // of the stays window and its OK.
        NextModal stays([&](QWidget *) {
            // Another workstation puts stay 12 on a VAT invoice while the window is open.
            fb::Connection other;
            openOther(other);
            {
                // Committed before OK is pressed, so no row lock remains: the editor meets a stay
                // that is already taken, not a write conflict, and the warning differs
                // accordingly.
                fb::Transaction tr(other);
                fb::Statement st(tr, QStringLiteral("update REZERWACJE set FAKTURA = 99 where ID = 12"));
                st.execute();
                tr.commit();
            }
            form.staysWindow()->okButton()->click();
        });
        // The warning is raised during the click below, after the stays window has been confirmed.
        prompts.expectWarn(std::nullopt, QStringLiteral("UFE.DZ.392"));
        form.addButton()->click();
        ASSERT_TRUE(stays.seen());
        const auto warns = prompts.callsOf(Kind::Warn);
        ASSERT_EQ(warns.size(), 1u);
        EXPECT_TRUE(warns[0].text.contains(QStringLiteral("jest już na innej fakturze"))) << warns[0].text.toStdString();
        EXPECT_EQ(form.lines()->rowCount(), 2);
        EXPECT_EQ(footer(0), QStringLiteral("Pozycji: 2"));
    });
    // Neither the line of stay 11 nor its mark was kept.
    EXPECT_EQ(lineSources(2).size(), 2);
    // Adding stays is all or nothing: one refused stay also undoes the others chosen with it.
    EXPECT_EQ(stayMarks(11), QStringLiteral("0|0"));
    // The other workstation's mark survives, so undoing the addition did not overwrite it.
    EXPECT_EQ(stayMarks(12), QStringLiteral("99|0"));
    EXPECT_TRUE(logText().contains(QStringLiteral("[UFE.DZ.392]")));
}

TEST_F(FakturyEdycjaTest, CancellingTheStaysWindowAddsNothing)
{
    run(1, [&] {
        // The window is cancelled with its rows as offered, so ticked rows alone add nothing
        // without OK.
        NextModal stays([&](QWidget *) { form.staysWindow()->cancelButton()->click(); });
        // Insert is the keyboard way to the same window that the add button opens.
        QTest::keyClick(form.grid(), Qt::Key_Insert);
        EXPECT_TRUE(stays.seen());
        EXPECT_EQ(form.lines()->rowCount(), 0);
    });
    EXPECT_EQ(stayMarks(11), QStringLiteral("0|0"));
}

TEST_F(FakturyEdycjaTest, EscSavesTheHeaderOfAnOpenInvoice)
{
    const int rc = run(1, [&] {
        form.paymentBox()->setEditText(QStringLiteral("przelew"));
        form.daysEdit()->setValue(3);
        // The test closes the window itself, so the check that follows sees the effect of this key
        // and not of the one in run.
        QTest::keyClick(form.grid(), Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    });
    // Rejected does not mean that nothing was saved: Esc stores the header and still returns this
    // code, so a caller cannot use it to tell whether the row changed.
    EXPECT_EQ(rc, QDialog::Rejected);
    // Three days give 17 May, counted from an issue date of 14 May. The due date is stored
    // although only the number of days was set.
    EXPECT_EQ(committed(QStringLiteral("select SPOSOB, TERMIN from FAKTURY where ID = 1")).value(0),
              QStringLiteral("przelew|2025-05-17"));
    EXPECT_FALSE(m_invoices->isEditing());
    EXPECT_EQ(prompts.count(Kind::Warn), 0);
}

} // namespace
