// The invoice list driven offscreen: filters, columns, enabling, making
// documents (also from a pro-forma), deleting them and the kept sort order.
#include "invoicing/ui/TForm_Faktury.h"
#include "invoicing/ui/TForm_FakturyEdycja.h"

#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "data/fb/Connection.h"
#include "data/fb/Dataset.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "invoicing/InvoiceDocuments.h"
#include "ui/Choosers.h"
#include "ui/DateRangeFilter.h"
#include "ui/grid/ListGrid.h"
#include "ui/grid/ListScrollBar.h"

#include "support/InvoiceEditorFixture.h"
#include "support/Grab.h"
#include "support/NextModal.h"
#include "support/PrintCapture.h"
#include "support/ScriptedPrompts.h"

#include "data/fb/DatasetModel.h"

#include <QHeaderView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;
using Kind = ScriptedPrompts::Kind;

namespace {

// Beside the editor's invoices (1 open pro-forma, 2 open VAT invoice with
// lines, 3 closed pro-forma made into VAT invoice 4, 5 closed paid VAT
// invoice; 2 due in 7 days, 5 in 30, the others in 14): 6, a closed and paid pro-forma of 1 March (due 15 March, sold
// 28 February) with one line on stay 14 and no VAT invoice yet. Client 1's NIP
// holds its checksum, client 3's does not.
const char *kListRows = R"SQL(
update KLIENCI set NIP = '5260001128' where ID = 1;
update FAKTURY set TERMIN = '2025-04-12' where ID = 2;
update FAKTURY set TERMIN = '2025-05-05' where ID = 5;
insert into KLIENCI (ID, NAZWISKO, NIP) values (3, 'Kowalski', '1234567890');
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA)
  values (14, 2, 1, 10, '2026-02-25', '2026-02-28', 'N', 300, '8 %', 324, 0, 6);
insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, ZAMKNIETE, ZAPLACONO, FAKTURAPROF)
  values (6, 1, 'P', 'Pro/2026/1', '2026-03-01', '2026-02-28', '2026-03-15', 'przelew', 'PLN', 'T', 'T', 0);
insert into FAKTURYDETAL (ID, FAKTURA_ID, TABELA, REKORD, NAZWA1, NAZWA2, PKWIU, NETTO, SVAT, BRUTTO)
  values (7, 6, 'REZERWACJE', 14, 'Pobyt, pokój 102', '25-02-2026 ÷ 28-02-2026', '55.10', 300, '8 %', 324);
)SQL";

class FakturyTest : public hv::test::InvoiceEditorFixture
{
protected:
    // The editor's rows have to come first, because kListRows updates some of them and its stay
    // refers to a room and a client that it does not insert itself.
    QString fixture() const override
    {
        return QString::fromUtf8(hv::test::kInvoiceEditorFixture) + QString::fromUtf8(kListRows);
    }

    void SetUp() override
    {
        InvoiceEditorFixture::SetUp();
        AppPaths::setProgramFolderOverride(QStringLiteral(HV_PROGRAM_DIR));
        window = std::make_unique<TForm_Faktury>();
        // The hook is shared by the whole program and this function holds a pointer to the
        // fixture, so it must not stay installed after the test; TearDown removes it.
        Choosers::client() = [this](qint64 preselect) {
            preselected << preselect;
            return chosen;
        };
    }
    void TearDown() override
    {
        // Undoes SetUp backwards: the window goes while the fixture's database is still there, and
        // the base class is taken down last.
        Choosers::client() = nullptr;
        window.reset();
        AppPaths::setProgramFolderOverride(QString());
        InvoiceEditorFixture::TearDown();
    }

    // Opened as the main window opens it, then every document of the fixture listed.
    void openAll()
    {
        window->prepare(0, QString());
        window->dateFilter()->setRange(QDate(2025, 1, 1), QDate(2099, 12, 31));
        window->reloadList();
    }
    fb::Dataset &ds() { return *window->dataset(); }
    QList<qint64> listed()
    {
        QList<qint64> ids;
        if (!window->dataset() || !ds().isOpen())
            return ids;
        for (int r = 0; r < ds().rowCount(); ++r)
            ids << ds().value(r, ds().idField()).toLongLong();
        return ids;
    }
    int rowOf(qint64 id) { return ds().findRow(ds().idField(), id); }
    void goTo(qint64 id)
    {
        ASSERT_TRUE(ds().locate(id)) << id;
        window->updateActions();
    }
    QString cell(qint64 id, const char *field) { return window->grid()->cellText(rowOf(id), QString::fromLatin1(field)); }
    QString typeOf(qint64 id) { return window->typeCell(rowOf(id)).text; }
    int count(const QString &sql) { return committed(sql).value(0).toInt(); }
    QString today(int days = 0) { return QDate::currentDate().addDays(days).toString(Qt::ISODate); }
    // Runs action while the editor that it opens is answered by closing it.
    bool throughEditor(QAction *action, const std::function<void()> &inside = {})
    {
        NextModal editor([&](QWidget *w) {
            EXPECT_EQ(w, window->editor());
            if (inside)
                inside();
            if (window->editor()->isVisible())
                QTest::keyClick(window->editor()->grid(), Qt::Key_Escape);
        });
        action->trigger();
        return editor.seen();
    }

    ScriptedPrompts prompts;
    std::unique_ptr<TForm_Faktury> window;
    // Client 1 is the answer unless a test sets another; a default ChosenClient stands for leaving
    // the chooser without a choice.
    ChosenClient chosen{1, QStringLiteral("Nowak Sp. z o.o."), QString()};
    QList<qint64> preselected;
};

TEST_F(FakturyTest, OpeningWithoutAClientListsTheMonthWithEveryFilterReleased)
{
    window->prepare(0, QString());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Faktury"));
    EXPECT_TRUE(window->clientEdit()->text().isEmpty());
    EXPECT_EQ(window->clientEdit()->placeholderText(), QStringLiteral("Klient"));
    DateRangeFilter *dates = window->dateFilter();
    EXPECT_TRUE(dates->isOn());
    EXPECT_TRUE(dates->toEdit()->isEnabled());
    const QDate today = QDate::currentDate();
    EXPECT_EQ(dates->from(), QDate(today.year(), today.month(), 1));
    EXPECT_EQ(dates->to(), QDate(today.year(), today.month(), today.daysInMonth()));
    // The combo box counts from 0 and QDate from 1, so April is index 3.
    EXPECT_EQ(dates->monthCombo()->currentIndex(), today.month() - 1);
    EXPECT_EQ(dates->yearSpin()->value(), today.year());
    EXPECT_FALSE(dates->monthButton()->isChecked());
    EXPECT_FALSE(window->typeButton('F')->isChecked());
    EXPECT_FALSE(window->typeButton('P')->isChecked());
    EXPECT_EQ(window->typeButton('F')->toolTip(), QStringLiteral("Faktura"));
    EXPECT_EQ(window->typeButton('P')->toolTip(), QStringLiteral("Proforma"));
    QStringList kinds;
    for (int i = 0; i < window->dateKindBox()->count(); ++i)
        kinds << window->dateKindBox()->itemText(i);
    EXPECT_EQ(kinds, (QStringList{"Wystawiono", "Sprzedano", "Termin"}));
    EXPECT_TRUE(listed().isEmpty()) << "nothing was issued this month";

    // The range chosen is kept for the next opening; a client opens without dates.
    dates->setRange(QDate(2025, 4, 1), QDate(2025, 4, 30));
    window->closeWindow();
    window->prepare(1, QString());
    EXPECT_EQ(window->clientEdit()->text(), QStringLiteral("Nowak Sp. z o.o.")) << "the name is read when not given";
    EXPECT_FALSE(dates->isOn());
    EXPECT_FALSE(dates->toEdit()->isEnabled());
    // The range survives being switched off: the fields are disabled but keep their April dates,
    // while the client's documents of 2026 are listed too.
    EXPECT_EQ(dates->from(), QDate(2025, 4, 1));
    EXPECT_EQ(listed(), (QList<qint64>{1, 2, 3, 4, 5, 6}));
    window->closeWindow();
    // Closing the window closes its dataset as well, so a later opening reads the rows afresh.
    EXPECT_FALSE(ds().isOpen());
}

TEST_F(FakturyTest, ToolBarMenusAndColumns)
{
    openAll();
    auto *bar = window->findChild<QToolBar *>("tbFaktury");
    ASSERT_NE(bar, nullptr);
    QStringList toolTexts;
    for (QAction *a : bar->actions()) {
        if (a->isSeparator())
            toolTexts << "-";
        else if (!a->text().isEmpty())
            toolTexts << a->text();
    }
    EXPECT_EQ(toolTexts,
              (QStringList{"Dodaj fakturę", "Edytuj", "Usuń", "-", "Faktura", "Eksport XML", "Wyślij do KSeF",
                           "Przeładuj", "-", "Korekta"}));
    // The filter row stands under the tool bar, whole even in a narrow window.
    QWidget *filters = window->findChild<QWidget *>("pnFiltr");
    ASSERT_NE(filters, nullptr);
    EXPECT_FALSE(bar->isAncestorOf(filters));
    EXPECT_EQ(window->addInvoiceAction()->toolTip(), QStringLiteral("Dodaj Fakturę"));
    EXPECT_EQ(window->printAction()->toolTip(), QStringLiteral("Drukuj fakturę..."));
    ASSERT_NE(window->addButton(), nullptr);
    EXPECT_EQ(window->addButton()->menu(), window->addMenu());
    EXPECT_EQ(window->addButton()->popupMode(), QToolButton::MenuButtonPopup);
    QStringList addItems;
    for (QAction *a : window->addMenu()->actions())
        addItems << a->text();
    EXPECT_EQ(addItems, (QStringList{"Dodaj fakturę", "Dodaj Proformę", "Dodaj Fakturę wg Proformy"}));
    QStringList context;
    for (QAction *a : window->contextMenu()->actions())
        context << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(context, (QStringList{"Dodaj fakturę", "Dodaj Proformę", "Dodaj Fakturę wg Proformy", "Edytuj", "Usuń",
                                    "-", "Faktura", "Eksport XML", "Zapisz UPO", "Wyślij do KSeF", "Awaria KSeF...", "-",
                                    "Korekta", "Błędny NIP nabywcy", "Korekta techniczna"}));

    struct Column { const char *field; const char *caption; int width; };
    const Column columns[] = {
        {"ID", "ID", 60}, {"TYP", "Typ", 70}, {"NUMER", "Numer", 100}, {"KSEF", "KSeF", 250}, {"DATAW", "Wystawiono", 70},
        {"DATAS", "Sprzedano", 70}, {"TERMIN", "Termin", 70}, {"_TerminDni", "Dni", 40},
        {"SPOSOB", "Sposób zapłaty", 70}, {"WALUTA", "Waluta", 60}, {"ZAMKNIETE", "Zamknięte", 60},
        {"ZAPLACONO", "Zapłacono", 60}, {"NAZWISKO", "Klient", 200}, {"NRFAKPROF", "Faktura wg Proformy", 100},
    };
    const QStringList shown = window->grid()->visibleFields();
    ASSERT_EQ(shown.size(), int(std::size(columns)));
    for (int i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(columns[i].field);
        EXPECT_EQ(shown.at(i), QString::fromLatin1(columns[i].field));
        const GridColumn *c = window->grid()->findColumn(shown.at(i));
        EXPECT_EQ(c->caption, QString::fromUtf8(columns[i].caption));
        // Its own width, or wider where the header's text needs it: no header is cut.
        EXPECT_EQ(c->width, qMax(columns[i].width, window->grid()->minimumWidth(*c)));
        const int section = window->grid()->horizontalHeader()->sectionSize(
            window->grid()->datasetModel()->fieldColumn(c->field));
        EXPECT_GE(section, window->grid()->horizontalHeader()->fontMetrics().horizontalAdvance(c->caption) + 8);
    }
    EXPECT_TRUE(window->grid()->isFirstColumnPinned()) << "the ID column stays in front";
}

TEST_F(FakturyTest, CellsShowTypeClosedPaidAndTheProformaLink)
{
    openAll();
    EXPECT_EQ(window->printAs(), QStringLiteral("Faktura"));
    EXPECT_EQ(typeOf(2), QStringLiteral("Faktura"));
    EXPECT_EQ(typeOf(1), QStringLiteral("Proforma"));
    EXPECT_EQ(cell(5, "ZAMKNIETE"), QString()) << "the icon, not the letter";
    EXPECT_EQ(cell(5, "ZAPLACONO"), QStringLiteral("Tak"));
    EXPECT_EQ(cell(2, "ZAPLACONO"), QString());
    EXPECT_EQ(cell(6, "_TerminDni"), QStringLiteral("14"));
    EXPECT_EQ(cell(2, "_TerminDni"), QStringLiteral("7"));
    EXPECT_EQ(cell(6, "DATAW"), QStringLiteral("01-03-2026"));
    test::grabIfAsked(window.get(), QStringLiteral("faktury"));

    struct Link { qint64 id; const char *text; QColor color; };
    for (const Link &l : {Link{2, "Nie dotyczy", QColor(170, 170, 170)}, Link{1, "Nie utworzono", QColor(128, 0, 0)},
                          Link{3, "FV/2025/2", QColor(0, 0, 0)}, Link{6, "Nie utworzono", QColor(128, 0, 0)}}) {
        SCOPED_TRACE(l.id);
        const TForm_Faktury::LinkCell c = window->proformaLink(rowOf(l.id));
        EXPECT_EQ(c.text, QString::fromUtf8(l.text));
        EXPECT_EQ(c.color, l.color);
    }

    // The print-as title names the VAT invoices issued before structured ones; it is
    // read at each opening. A structured invoice (here a draft) is a "Faktura" whatever the title.
    exec(QStringLiteral("insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('Faktura', 'DrukujJako', 'Rachunek')"));
    exec(QStringLiteral("update FAKTURY set KSEF = 'P' where ID = 5"));
    window->closeWindow();
    openAll();
    EXPECT_EQ(typeOf(5), QStringLiteral("Rachunek"));
    EXPECT_EQ(typeOf(2), QStringLiteral("Faktura"));
    EXPECT_EQ(typeOf(1), QStringLiteral("Proforma"));
}

TEST_F(FakturyTest, WhatIsOfferedForEachRow)
{
    openAll();
    struct Case { qint64 id; bool fromProforma; bool print; const char *why; };
    // Printing needs a closed document of either type. Making a VAT invoice needs a pro-forma that
    // is closed and not invoiced yet, which leaves only row 6. Editing and deleting are offered on
    // each of these rows, closed ones included.
    const Case cases[] = {
        {1, false, false, "an open pro-forma"},
        {2, false, false, "an open VAT invoice"},
        {3, false, true, "a closed pro-forma already invoiced"},
        {4, false, false, "an open VAT invoice made from a pro-forma"},
        {5, false, true, "a closed VAT invoice"},
        {6, true, true, "a closed pro-forma without its VAT invoice"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        goTo(c.id);
        EXPECT_TRUE(window->addInvoiceAction()->isEnabled());
        EXPECT_TRUE(window->addProformaAction()->isEnabled());
        EXPECT_EQ(window->addFromProformaAction()->isEnabled(), c.fromProforma);
        EXPECT_TRUE(window->editAction()->isEnabled());
        EXPECT_TRUE(window->deleteAction()->isEnabled());
        EXPECT_EQ(window->printAction()->isEnabled(), c.print);
        EXPECT_TRUE(window->reloadAction()->isEnabled());
    }

    // An empty list offers adding only.
    window->dateFilter()->setRange(QDate(2030, 1, 1), QDate(2030, 1, 31));
    window->reloadList();
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(window->addInvoiceAction()->isEnabled());
    EXPECT_TRUE(window->addProformaAction()->isEnabled());
    for (QAction *a : {window->addFromProformaAction(), window->editAction(), window->deleteAction(),
                       window->printAction()})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
}

TEST_F(FakturyTest, WithoutAClientChosenNothingIsMadeAndNoNumberDrawn)
{
    openAll();
    // The empty choice has id 0, which the window must take as giving up.
    chosen = ChosenClient{};
    window->addInvoiceAction()->trigger();
    window->addProformaAction()->trigger();
    // Both actions did ask for a client, each with nothing preselected, so the unchanged table
    // below comes from the empty choice and not from an action that never ran.
    EXPECT_EQ(preselected, (QList<qint64>{0, 0}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from FAKTURY")), 6);
    // The last number given out is kept in PARAMETRY under a name beginning with ANumer, and the
    // row appears only when a number is first drawn. No such row means that the numbering has no
    // gap.
    EXPECT_EQ(count(QStringLiteral("select count(*) from PARAMETRY where NAZWA starting with 'ANumer'")), 0);
    EXPECT_EQ(listed().size(), 6);
}

TEST_F(FakturyTest, AVatInvoiceIsMadeForTheChosenClientAndOpenedInTheEditor)
{
    openAll();
    qint64 opened = 0;
    ASSERT_TRUE(throughEditor(window->addInvoiceAction(), [&] {
        // The editor works on the list's new row, in edit mode.
        opened = ds().currentId();
        EXPECT_TRUE(ds().isEditing());
        EXPECT_TRUE(window->editor()->isEditable());
        EXPECT_EQ(window->editor()->typeLabel()->text(), QStringLiteral("Faktura"));
    }));
    EXPECT_GT(opened, 100);
    const QString year = QString::number(QDate::currentDate().year());
    EXPECT_EQ(committed(QStringLiteral("select TYP, NUMER, KLIENT_ID, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, ZAMKNIETE,"
                                       " ZAPLACONO, FAKTURAPROF from FAKTURY where ID = %1").arg(opened)),
              QStringList{QStringLiteral("F|null|1|%1|%1|%2|gotówka|PLN|N|N|0").arg(today(), today(14))});
    // A draft: its number is drawn when it is issued.
    EXPECT_EQ(committed(QStringLiteral("select WARTOSC from PARAMETRY where NAZWA = 'ANumerF%1'").arg(year)),
              QStringList{});
    EXPECT_EQ(ds().currentId(), opened) << "the list stays on the new document";
    EXPECT_FALSE(ds().isEditing());

    // A pro-forma has its own numbers.
    ASSERT_TRUE(throughEditor(window->addProformaAction()));
    EXPECT_EQ(preselected, (QList<qint64>{0, 0})) << "no client filter to preselect";
    EXPECT_EQ(committed(QStringLiteral("select TYP, NUMER from FAKTURY where ID = %1").arg(ds().currentId())),
              QStringList{QStringLiteral("P|Pro/%1/1").arg(year)});
    EXPECT_EQ(count(QStringLiteral("select count(*) from FAKTURY")), 8);
}

TEST_F(FakturyTest, ANewDocumentHiddenByTheFiltersIsShownWithItsClientsDocuments)
{
    openAll();
    // Two filters would hide the new document, the type (only pro-formas) and the dates (January
    // 2025), so the window has to release both.
    window->typeButton('P')->click();
    window->dateFilter()->setRange(QDate(2025, 1, 1), QDate(2025, 1, 31));
    window->reloadList();
    ASSERT_TRUE(listed().isEmpty());
    chosen = ChosenClient{2, QStringLiteral("Wiśniewska"), QString()};
    qint64 opened = 0;
    ASSERT_TRUE(throughEditor(window->addInvoiceAction(), [&] { opened = ds().currentId(); }));
    EXPECT_GT(opened, 100);
    EXPECT_EQ(window->clientFilterId(), 2);
    EXPECT_EQ(window->clientEdit()->text(), QStringLiteral("Wiśniewska"));
    EXPECT_FALSE(window->typeButton('P')->isChecked());
    EXPECT_FALSE(window->dateFilter()->isOn());
    // Only the new document is listed because client 2 has no other in the fixture; the client
    // filter that was set along the way leaves out the documents of client 1.
    EXPECT_EQ(listed(), QList<qint64>{opened});
}

TEST_F(FakturyTest, AVatInvoiceFromAProformaTakesItsDataLinesAndLinkUntilItIsDeleted)
{
    openAll();
    goTo(6);
    ASSERT_TRUE(window->addFromProformaAction()->isEnabled());
    qint64 invoice = 0;
    ASSERT_TRUE(throughEditor(window->addFromProformaAction(), [&] {
        invoice = ds().currentId();
        EXPECT_TRUE(window->editor()->isEditable()) << "made from a closed pro-forma, it is a draft until issued";
    }));
    ASSERT_GT(invoice, 100);
    const QString year = QString::number(QDate::currentDate().year());
    // Made today, sold when the pro-forma says, due after the pro-forma's 14 days; paid as it was,
    // a draft without a number.
    EXPECT_EQ(committed(QStringLiteral("select TYP, NUMER, KLIENT_ID, DATAW, DATAS, TERMIN, SPOSOB, ZAMKNIETE,"
                                       " ZAPLACONO, FAKTURAPROF from FAKTURY where ID = %1").arg(invoice)),
              QStringList{QStringLiteral("F|null|1|%2|2026-02-28|%3|przelew|N|T|0").arg(today(), today(14))});
    EXPECT_EQ(invoiceValue(6, "FAKTURAPROF"), QString::number(invoice));
    EXPECT_EQ(lineSources(invoice), QStringList{"14|Pobyt, pokój 102|300.00|8 %|324.00"});
    EXPECT_EQ(stayMarks(14), QStringLiteral("%1|6").arg(invoice));

    // The pro-forma now shows its VAT invoice and offers no second one.
    goTo(6);
    const TForm_Faktury::LinkCell link = window->proformaLink(rowOf(6));
    EXPECT_EQ(link.text, QStringLiteral("(szkic)"));
    EXPECT_EQ(link.color, QColor(0, 0, 0));
    EXPECT_FALSE(window->addFromProformaAction()->isEnabled());

    // With its line the VAT invoice is not deleted.
    goTo(invoice);
    prompts.expectWarn(QStringLiteral("Nie można usunąć wpisu ponieważ posiada powiązania w bazie danych."));
    window->deleteAction()->trigger();
    EXPECT_EQ(count(QStringLiteral("select count(*) from FAKTURY where ID = %1").arg(invoice)), 1);
    EXPECT_EQ(invoiceValue(6, "FAKTURAPROF"), QString::number(invoice));
    EXPECT_EQ(ds().currentId(), invoice);

    // Its line deleted (and its stay freed, as the editor does), the invoice goes and the pro-forma is free again.
    exec(QStringLiteral("delete from FAKTURYDETAL where FAKTURA_ID = %1").arg(invoice));
    exec(QStringLiteral("update REZERWACJE set FAKTURA = 0 where ID = 14"));
    prompts.expectAsk(QStringLiteral("Czy na pewno usunąć wybrany wpis?\n[%1] ''?").arg(invoice), Prompts::Answer::Yes);
    window->deleteAction()->trigger();
    EXPECT_EQ(count(QStringLiteral("select count(*) from FAKTURY where ID = %1").arg(invoice)), 0);
    EXPECT_EQ(invoiceValue(6, "FAKTURAPROF"), QStringLiteral("0"));
    EXPECT_FALSE(listed().contains(invoice));
    goTo(6);
    EXPECT_EQ(window->proformaLink(rowOf(6)).text, QStringLiteral("Nie utworzono"));
    EXPECT_TRUE(window->addFromProformaAction()->isEnabled());
}

TEST_F(FakturyTest, AProformaInvoicedMeanwhileOnAnotherWorkstationIsNotInvoicedAgain)
{
    openAll();
    goTo(6);
    ASSERT_TRUE(window->addFromProformaAction()->isEnabled());
    {
        // The change is committed after the list has read row 6, so the window still offers the
        // action on outdated data. The creation therefore has to look at the stored link again
        // instead of relying on the list. The block ends the other connection before the action
        // runs.
        fb::Connection other;
        openOther(other);
        fb::Transaction tr(other);
        fb::Statement st(tr, QStringLiteral("update FAKTURY set FAKTURAPROF = 4 where ID = 6"));
        st.execute();
        tr.commit();
    }
    // std::nullopt leaves the message text open and only the title is matched; the beginning of
    // the text is checked afterwards on the recorded call.
    prompts.expectWarn(std::nullopt, QStringLiteral("UF.DFP.275"));
    window->addFromProformaAction()->trigger();
    ASSERT_EQ(prompts.callsOf(Kind::Warn).size(), 1u);
    EXPECT_TRUE(prompts.callsOf(Kind::Warn)[0].text.startsWith(QStringLiteral("Nie utworzono faktury z proformy.\n")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from FAKTURY")), 6);
    // The refusal comes without using up a number, so the next VAT invoice of the year can still
    // be the first.
    EXPECT_EQ(count(QStringLiteral("select count(*) from PARAMETRY where NAZWA starting with 'ANumer'")), 0);
    // The list now shows what the other workstation did.
    EXPECT_EQ(ds().currentId(), 6);
    // FV/2025/2 is the number of invoice 4, the one the other connection linked.
    EXPECT_EQ(window->proformaLink(rowOf(6)).text, QStringLiteral("FV/2025/2"));
    EXPECT_FALSE(window->addFromProformaAction()->isEnabled());
}

TEST_F(FakturyTest, TheProformaTermCountsFromTheDayTheVatInvoiceIsMade)
{
    // 1 March, due 15 March, made into a VAT invoice on 10 April: due 24 April.
    const invoicing::TDaneDoFaktury d = invoicing::dataFromProforma(session.transaction(), 6, QDate(2026, 4, 10));
    EXPECT_EQ(d.type, 'F');
    EXPECT_EQ(d.issued, QDate(2026, 4, 10));
    EXPECT_EQ(d.sold, QDate(2026, 2, 28));
    EXPECT_EQ(d.due, QDate(2026, 4, 24));
    EXPECT_EQ(d.proformaId, 6);
}

TEST_F(FakturyTest, DecliningADeleteChangesNothing)
{
    openAll();
    goTo(1);
    // Any question will do here; what counts is that the answer No leaves the row, the selection
    // and the length of the list alone.
    prompts.expectAsk(std::nullopt, Prompts::Answer::No);
    window->deleteAction()->trigger();
    EXPECT_EQ(count(QStringLiteral("select count(*) from FAKTURY where ID = 1")), 1);
    EXPECT_EQ(ds().currentId(), 1);
    EXPECT_EQ(listed().size(), 6);
}

TEST_F(FakturyTest, ARefusedCreationIsToldAndLeavesNothing)
{
    openAll();
    const QString year = QString::number(QDate::currentDate().year());
    // A pro-forma pattern whose number would not fit the column (stored
    // before patterns were checked on saving).
    exec(QStringLiteral("insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('Faktura', 'FormatProforma', "
                        "'Faktura VAT numer <nr> wystawiona w roku <rrrr>')"));
    prompts.expectWarn(std::nullopt, QStringLiteral("UF.DFP.275"));
    window->addProformaAction()->trigger();
    ASSERT_EQ(prompts.callsOf(Kind::Warn).size(), 1u);
    EXPECT_TRUE(prompts.callsOf(Kind::Warn)[0].text.startsWith(QStringLiteral("Nie utworzono dokumentu.\n")));
    // "Faktura VAT numer 1 wystawiona w roku YYYY"
    EXPECT_TRUE(prompts.callsOf(Kind::Warn)[0].text.contains(QStringLiteral("ma 42 znaki;")))
        << prompts.callsOf(Kind::Warn)[0].text.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from FAKTURY")), 6);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PARAMETRY where NAZWA = 'ANumerP%1'").arg(year)), 0);
    EXPECT_TRUE(logText().contains(QStringLiteral("[UF.DFP.275]")));
    exec(QStringLiteral("delete from PARAMETRY where NAZWA = 'FormatProforma'"));

    // Another workstation drawing a pro-forma number right now: refused in plain words, nothing kept.
    exec(QStringLiteral("insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('Faktura', 'ANumerP%1', '7')").arg(year));
    fb::Connection other;
    openOther(other);
    auto otherTr = std::make_unique<fb::Transaction>(other);
    fb::Statement lock(*otherTr, QStringLiteral("update PARAMETRY set WARTOSC = '8' where GRUPA = 'Faktura' "
                                                "and NAZWA = 'ANumerP%1'").arg(year));
    lock.execute();
    prompts.expectWarn(std::nullopt, QStringLiteral("UF.DFP.275"));
    window->addProformaAction()->trigger();
    ASSERT_EQ(prompts.callsOf(Kind::Warn).size(), 2u);
    EXPECT_TRUE(prompts.callsOf(Kind::Warn)[1].text.contains(QStringLiteral("na innym stanowisku")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from FAKTURY")), 6);
    otherTr->rollback();
    EXPECT_EQ(committed(QStringLiteral("select WARTOSC from PARAMETRY where NAZWA = 'ANumerP%1'").arg(year)),
              QStringList{"7"});
    // Once it has let go, the next pro-forma takes the next number.
    ASSERT_TRUE(throughEditor(window->addProformaAction()));
    EXPECT_EQ(committed(QStringLiteral("select NUMER from FAKTURY where ID = %1").arg(ds().currentId())),
              QStringList{QStringLiteral("Pro/%1/8").arg(year)});
}

TEST_F(FakturyTest, AWrongBuyerNipIsWarnedOfButTheInvoiceIsMade)
{
    openAll();
    // The first nine digits of this NIP, weighted 6, 5, 7, 2, 3, 4, 5, 6, 7, add up to 230, and
    // 230 % 11 is 10, which no single check digit can match. For client 1 the sum is 107, and 107
    // % 11 = 8 is its last digit.
    chosen = ChosenClient{3, QStringLiteral("Kowalski"), QString()};
    prompts.expectWarn(std::nullopt, appTitle());
    // The warning does not stop the work: the editor still opens and the invoice is stored.
    ASSERT_TRUE(throughEditor(window->addInvoiceAction()));
    ASSERT_EQ(prompts.callsOf(Kind::Warn).size(), 1u);
    EXPECT_TRUE(prompts.callsOf(Kind::Warn)[0].text.contains(QStringLiteral("1234567890")));
    EXPECT_TRUE(prompts.callsOf(Kind::Warn)[0].text.contains(QStringLiteral("niepoprawny")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from FAKTURY where KLIENT_ID = 3 and TYP = 'F'")), 1);

    // A pro-forma is not the tax document; a valid or missing NIP says nothing.
    struct Case { qint64 client; QAction *action; };
    // One case for each reason to stay silent: a pro-forma for the client with the wrong NIP, a
    // valid NIP, and a client without one.
    for (const Case &c : {Case{3, window->addProformaAction()}, Case{1, window->addInvoiceAction()},
                          Case{2, window->addInvoiceAction()}}) {
        chosen = ChosenClient{c.client, QStringLiteral("x"), QString()};
        ASSERT_TRUE(throughEditor(c.action));
    }
    // Still the one warning from the first invoice, so the three documents above raised none. With
    // the 6 of the fixture and the first invoice they make 10.
    EXPECT_EQ(prompts.callsOf(Kind::Warn).size(), 1u);
    EXPECT_EQ(count(QStringLiteral("select count(*) from FAKTURY")), 10);
}

TEST_F(FakturyTest, TypeButtonsNarrowTheListAtOnce)
{
    openAll();
    window->typeButton('F')->click();
    EXPECT_EQ(listed(), (QList<qint64>{2, 4, 5}));
    window->typeButton('P')->click();
    EXPECT_FALSE(window->typeButton('F')->isChecked()) << "one releases the other";
    EXPECT_EQ(listed(), (QList<qint64>{1, 3, 6}));
    // A second click on the pressed button releases it, so both types are listed again.
    window->typeButton('P')->click();
    EXPECT_EQ(listed(), (QList<qint64>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(window->dateFilter()->timer().isActive()) << "no delayed reload for the type";
}

TEST_F(FakturyTest, ClientBoxAndDates)
{
    openAll();
    // The check that Esc leaves the window open has a meaning only when the window is really on
    // the screen.
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    chosen = ChosenClient{2, QStringLiteral("Wiśniewska"), QString()};
    // Issued, sold and due fall on 1 July, 30 June and 31 July, so the ranges below can tell which
    // of the three dates the filter looks at.
    exec(QStringLiteral("insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, "
                        "ZAMKNIETE, ZAPLACONO, FAKTURAPROF) values (7, 2, 'F', 'FV/2025/9', '2025-07-01', "
                        "'2025-06-30', '2025-07-31', 'gotówka', 'PLN', 'N', 'N', 0)"));
    // The button goes through the replaced chooser, so client 2 comes back at once and the list is
    // already narrowed when the click returns.
    window->clientButton()->click();
    EXPECT_EQ(window->clientFilterId(), 2);
    EXPECT_EQ(window->clientEdit()->text(), QStringLiteral("Wiśniewska"));
    EXPECT_EQ(listed(), QList<qint64>{7});
    // With a client the dates may go off; typing into the box changes nothing.
    window->dateFilter()->check()->setChecked(false);
    EXPECT_FALSE(window->dateFilter()->isOn());
    QTest::keyClick(window->clientEdit(), Qt::Key_X);
    EXPECT_EQ(window->clientEdit()->text(), QStringLiteral("Wiśniewska"));
    // Esc gives the focus to the list and leaves the window open.
    window->clientEdit()->setFocus();
    QTest::keyClick(window->clientEdit(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    // Backspace drops the client, turns the dates on and reloads at once.
    QTest::keyClick(window->clientEdit(), Qt::Key_Backspace);
    EXPECT_EQ(window->clientFilterId(), 0);
    EXPECT_TRUE(window->clientEdit()->text().isEmpty());
    EXPECT_TRUE(window->dateFilter()->isOn());
    EXPECT_EQ(listed().size(), 7);

    // Which date the range is on; a change reloads 200 ms later.
    window->dateFilter()->setRange(QDate(2025, 7, 1), QDate(2025, 7, 31));
    struct Case { int kind; QList<qint64> ids; };
    // The kinds follow the order of the box: issued on 1 July and due on 31 July lie within July,
    // while sold on 30 June falls one day short of it.
    for (const Case &c : {Case{0, {7}}, Case{1, {}}, Case{2, {7}}}) {
        SCOPED_TRACE(c.kind);
        window->dateKindBox()->setCurrentIndex(c.kind);
        // QComboBox sends activated only for a choice made by the user, not for setCurrentIndex,
        // so the test sends it itself.
        emit window->dateKindBox()->activated(c.kind);
        EXPECT_TRUE(window->dateFilter()->timer().isActive());
        // The reload is delayed, so the list may be read only when the timer has run out; the 3
        // seconds are an upper limit, not a fixed wait.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !window->dateFilter()->timer().isActive(); }, 3000));
        EXPECT_EQ(listed(), c.ids);
    }
    // A range of a single day: nothing is due on 30 June, but once the box is set to the sale date
    // document 7 is found.
    window->dateFilter()->setRange(QDate(2025, 6, 30), QDate(2025, 6, 30));
    window->reloadList();
    EXPECT_TRUE(listed().isEmpty()) << "due 31 July";
    window->dateKindBox()->setCurrentIndex(1);
    emit window->dateKindBox()->activated(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->dateFilter()->timer().isActive(); }, 3000));
    EXPECT_EQ(listed(), QList<qint64>{7}) << "both ends are in the range";
    window->hide();
}

TEST_F(FakturyTest, TheMonthButtonSetsItsMonthAndLeavesTheTickBox)
{
    window->prepare(1, QStringLiteral("Nowak Sp. z o.o."));
    DateRangeFilter *dates = window->dateFilter();
    ASSERT_FALSE(dates->isOn());
    dates->yearSpin()->blockSignals(true);
    dates->yearSpin()->setValue(2025);
    dates->yearSpin()->blockSignals(false);
    dates->monthCombo()->setCurrentIndex(3);
    EXPECT_FALSE(dates->toEdit()->isEnabled()) << "the dates are off";
    dates->monthButton()->click();
    EXPECT_EQ(dates->from(), QDate(2025, 4, 1));
    EXPECT_EQ(dates->to(), QDate(2025, 4, 30));
    EXPECT_FALSE(dates->isOn());
    EXPECT_TRUE(dates->toEdit()->isEnabled()) << "the month's end can be changed";
    EXPECT_TRUE(dates->timer().isActive());
    EXPECT_FALSE(dates->monthPanel()->isHidden());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dates->timer().isActive(); }, 3000));
    EXPECT_EQ(listed().size(), 6) << "the client's documents, the dates being off";
    dates->check()->setChecked(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dates->timer().isActive(); }, 3000));
    EXPECT_EQ(listed(), (QList<qint64>{2, 4, 5}));
    // Closing the window releases the button.
    window->closeWindow();
    EXPECT_FALSE(dates->monthButton()->isChecked());
}

TEST_F(FakturyTest, SortingFromTheHeaderIsKeptAndChecked)
{
    openAll();
    goTo(3);
    // Sends what the grid sends when a header is clicked; the window has to sort, set the mark and
    // find the row again.
    emit window->grid()->sortRequested(QStringLiteral("NUMER"));
    EXPECT_EQ(window->orderBy(), QStringLiteral("NUMER"));
    // Numbers are sorted as text, so "FV/..." comes before "Pro/...": 2, 4 and 5 are FV/2025/1 to
    // 3, and the last, 6, is Pro/2026/1.
    EXPECT_EQ(listed(), (QList<qint64>{2, 4, 5, 1, 3, 6}));
    EXPECT_EQ(window->grid()->sortMarkField(), QStringLiteral("NUMER"));
    EXPECT_EQ(ds().currentId(), 3) << "the list stays on its row";
    // Asking for the same field a second time turns the order round by adding "desc".
    emit window->grid()->sortRequested(QStringLiteral("NUMER"));
    EXPECT_EQ(window->orderBy(), QStringLiteral("NUMER desc"));
    EXPECT_TRUE(window->grid()->sortMarkDescending());
    EXPECT_EQ(listed(), (QList<qint64>{6, 3, 1, 5, 4, 2}));
    // "Dni" has no column of its own in the table; it sorts all the same.
    emit window->grid()->sortRequested(QStringLiteral("_TerminDni"));
    EXPECT_EQ(window->orderBy(), QStringLiteral("_TerminDni"));
    const QList<qint64> byDays = listed();
    // Only the two ends are checked, because the four documents between them share a term of 14
    // days and have no order among themselves by this field.
    ASSERT_EQ(byDays.size(), 6);
    EXPECT_EQ(byDays.first(), 2) << "7 days";
    EXPECT_EQ(byDays.last(), 5) << "30 days";
    // A field the list does not show is no order.
    emit window->grid()->sortRequested(QStringLiteral("KLIENT_ID"));
    EXPECT_EQ(window->orderBy(), QStringLiteral("_TerminDni"));
    IniFile out;
    window->saveSettings(out);
    EXPECT_EQ(out.readString(QStringLiteral("Faktury"), QStringLiteral("OrderBy")), QStringLiteral("_TerminDni"));

    // A stored order is taken only if it is the name of a shown column, with or without "desc".
    // Case does not matter, and the name is then written as the grid spells it: "numer desc"
    // becomes "NUMER desc". Anything else here, the empty text included, falls back to "ID".
    struct Case { const char *stored; const char *used; };
    for (const Case &c : {Case{"NAZWISKO desc", "NAZWISKO desc"}, Case{"DATAW", "DATAW"},
                          Case{"numer desc", "NUMER desc"}, Case{"_TerminDni desc", "_TerminDni desc"},
                          Case{"KLIENT_ID", "ID"}, Case{"ADRES", "ID"},
                          Case{"NUMER; delete from FAKTURY", "ID"}, Case{"HASLO", "ID"},
                          Case{"(select 1 from RDB$DATABASE)", "ID"}, Case{"", "ID"}}) {
        SCOPED_TRACE(c.stored);
        IniFile ini;
        ini.writeString(QStringLiteral("Faktury"), QStringLiteral("OrderBy"), QString::fromLatin1(c.stored));
        window->loadSettings(ini);
        EXPECT_EQ(window->orderBy(), QString::fromLatin1(c.used));
        // The window is closed and opened again so that the list is read with the order just
        // loaded; the 6 rows show that it could be used.
        window->closeWindow();
        openAll();
        EXPECT_EQ(listed().size(), 6);
    }
    // Counted in the table itself after the whole round: loading and using these orders has
    // changed no document.
    EXPECT_EQ(count(QStringLiteral("select count(*) from FAKTURY")), 6);
}

TEST_F(FakturyTest, EditingOpensTheEditorOnTheRow)
{
    openAll();
    goTo(2);
    ASSERT_TRUE(throughEditor(window->editAction(), [&] {
        EXPECT_TRUE(ds().isEditing());
        EXPECT_EQ(window->editor()->numberEdit()->text(), QStringLiteral("FV/2025/1"));
        window->editor()->paymentBox()->setEditText(QStringLiteral("karta"));
    }));
    EXPECT_EQ(invoiceValue(2, "SPOSOB"), QStringLiteral("karta")) << "saved on closing";
    EXPECT_EQ(ds().currentId(), 2);
    EXPECT_EQ(ds().value(QStringLiteral("SPOSOB")).toString(), QStringLiteral("karta"));

    // A closed one opens read-only.
    goTo(5);
    ASSERT_TRUE(throughEditor(window->editAction(), [&] {
        EXPECT_FALSE(ds().isEditing());
        EXPECT_FALSE(window->editor()->isEditable());
    }));
    EXPECT_EQ(ds().currentId(), 5);
}

TEST_F(FakturyTest, PrintingAClosedDocumentGoesThroughThePrintWindowAndStaysOnTheRow)
{
    openAll();
    goTo(6);
    // Row 6 is closed, which printing requires. The capture runs the action and keeps the text of
    // the printout, so the heading can be compared by document type and number.
    const hv::test::PrintCapture proforma =
        hv::test::capturePrint(window->grid(), [&] { window->printAction()->trigger(); });
    ASSERT_TRUE(proforma.shown);
    EXPECT_TRUE(proforma.text().contains(QStringLiteral("PROFORMA nr Pro/2026/1"))) << proforma.text().toStdString();
    // Printing must not move the selection, or the next action would work on another document.
    EXPECT_EQ(ds().currentId(), 6);

    goTo(5);
    const hv::test::PrintCapture invoice =
        hv::test::capturePrint(window->grid(), [&] { window->printAction()->trigger(); });
    ASSERT_TRUE(invoice.shown);
    EXPECT_TRUE(invoice.text().contains(QStringLiteral("FAKTURA VAT nr FV/2025/3"))) << invoice.text().toStdString();
    EXPECT_EQ(ds().currentId(), 5);
    // The document is still closed and selected, so it can be printed again at once.
    EXPECT_TRUE(window->printAction()->isEnabled());
}

} // namespace

// Without a date filter a client's whole history is listed: it is read a
// block at a time, and the row kept after sorting is found by its place.
TEST_F(FakturyTest, ALongListWithoutADateFilterIsReadInBlocks)
{
    constexpr int kMany = 5 * fb::Dataset::kGridBlock + 50;   // long enough for a far jump to its end
    {
        fb::Statement insert(session.transaction(), QStringLiteral(
            "insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, ZAMKNIETE,"
            " ZAPLACONO, FAKTURAPROF)\n"
            "values (:ID, 1, 'F', :NUMER, :DATAW, :DATAW, :TERMIN, 'przelew', 'PLN', 'T', 'N', 0)"));
        for (int i = 1; i <= kMany; ++i) {
            insert.setInt(QStringLiteral("ID"), 1000 + i);
            insert.setString(QStringLiteral("NUMER"), QStringLiteral("H/%1").arg(i, 4, 10, QLatin1Char('0')));
            insert.setDate(QStringLiteral("DATAW"), QDate(2020, 1, 1).addDays(i));
            insert.setDate(QStringLiteral("TERMIN"), QDate(2020, 1, 1).addDays(i + i % 40));
            insert.execute();
        }
        session.transaction().commitRetaining();
    }
    window->prepare(1, QStringLiteral("Nowak Sp. z o.o."));
    ASSERT_FALSE(window->dateFilter()->isOn());
    EXPECT_EQ(ds().rowCount(), fb::Dataset::kGridBlock);
    EXPECT_TRUE(ds().canFetchMore());

    // The last of them, found without reading the whole list.
    goTo(1000 + kMany - 10);
    EXPECT_EQ(ds().value(QStringLiteral("NUMER")).toString(), QStringLiteral("H/%1").arg(kMany - 10, 4, 10, QLatin1Char('0')));
    for (const char *order : {"NUMER", "NUMER desc", "_TerminDni", "DATAW desc", "NAZWISKO", "KSEF desc"}) {
        SCOPED_TRACE(order);
        emit window->grid()->sortRequested(QString::fromLatin1(order).section(' ', 0, 0));
        if (window->orderBy() != QString::fromLatin1(order))
            emit window->grid()->sortRequested(QString::fromLatin1(order).section(' ', 0, 0));
        ASSERT_EQ(window->orderBy(), QString::fromLatin1(order));
        EXPECT_EQ(ds().currentId(), 1000 + kMany - 10) << "the list stays on its row";
    }
    // Ctrl+End in the newest-first order: the client's oldest document, its last block read only.
    emit window->grid()->sortRequested(QStringLiteral("DATAW"));
    if (window->orderBy() != QStringLiteral("DATAW desc"))
        emit window->grid()->sortRequested(QStringLiteral("DATAW"));
    ASSERT_EQ(window->orderBy(), QStringLiteral("DATAW desc"));
    fb::Statement span(session.transaction(),
                       QStringLiteral("select count(*), min(DATAW), max(DATAW) from FAKTURY where KLIENT_ID = 1"));
    span.execute();
    ASSERT_TRUE(span.next());
    const int total = span.value(0).toInt();
    const QDate oldest = span.value(1).toDate();
    const QDate newest = span.value(2).toDate();
    span.close();
    QTest::keyClick(window->grid(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(ds().value(QStringLiteral("DATAW")).toDate(), oldest);
    EXPECT_EQ(ds().recNo(), ds().rowCount() - 1);
    EXPECT_EQ(ds().rowsBefore() + ds().rowCount(), total);
    EXPECT_LE(ds().rowCount(), 2 * fb::Dataset::kGridBlock);
    EXPECT_GE(ds().value(ds().recNo() - 1, ds().fieldIndex(QStringLiteral("DATAW"))).toDate(), oldest);
    // The scroll bar spans the client's whole history, the window's place in it shown.
    {
        window->resize(1100, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ListGrid *grid = window->grid();
        ListScrollBar *bar = grid->listScrollBar();
        const int dataw = ds().fieldIndex(QStringLiteral("DATAW"));
        // The issue date `place` documents into the list, newest first.
        const auto dateAt = [&](int place) {
            fb::Statement st(session.transaction(),
                             QStringLiteral("select first 1 skip %1 DATAW from FAKTURY where KLIENT_ID = 1 order by DATAW desc")
                                 .arg(place));
            st.execute();
            return st.next() ? st.value(0).toDate() : QDate();
        };
        const auto topDate = [&] { return ds().value(grid->rowAt(0), dataw).toDate(); };
        const auto drag = [&](int place) {
            bar->setSliderDown(true);
            bar->setSliderPosition(place);
            bar->setSliderDown(false);
            QApplication::processEvents();
        };
        ASSERT_TRUE(bar->isVisible());
        const int page = bar->pageStep();
        EXPECT_EQ(bar->maximum(), total - page);
        // At the window's top its arrow reads back the document before it.
        grid->verticalScrollBar()->setValue(0);
        const qint64 before = ds().rowsBefore();
        ASSERT_GT(before, 0);
        EXPECT_EQ(bar->value(), before);
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        QApplication::processEvents();
        EXPECT_EQ(ds().rowsBefore() + grid->rowAt(0), before - 1);
        EXPECT_EQ(topDate(), dateAt(int(before - 1)));
        // Dragged to the middle: the middle's documents.
        drag(total / 2);
        EXPECT_EQ(ds().rowsBefore() + grid->rowAt(0), total / 2);
        EXPECT_EQ(topDate(), dateAt(total / 2));
        EXPECT_EQ(ds().value(grid->rowAt(0) + 3, dataw).toDate(), dateAt(total / 2 + 3));
        EXPECT_LE(ds().rowCount(), 2 * fb::Dataset::kGridBlock);
        // Dragged to its top: read back to the newest.
        drag(0);
        EXPECT_EQ(ds().rowsBefore(), 0);
        EXPECT_EQ(grid->rowAt(0), 0);
        EXPECT_EQ(topDate(), newest);
        EXPECT_EQ(bar->value(), 0);
        QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
        EXPECT_GT(ds().rowsBefore(), 0);
    }

    // Ctrl+Home: the newest again, the list read from its start.
    QTest::keyClick(window->grid(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(ds().rowsBefore(), 0);
    EXPECT_EQ(ds().recNo(), 0);
    EXPECT_EQ(ds().value(QStringLiteral("DATAW")).toDate(), newest);

    // Reading on to the end gives every document of the client once.
    ds().fetchAll();
    QList<qint64> ids = listed();
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids.size(), kMany + int(std::count_if(ids.begin(), ids.end(), [](qint64 id) { return id < 1000; })));
    EXPECT_EQ(std::adjacent_find(ids.begin(), ids.end()), ids.end());
}

namespace {

TEST_F(FakturyTest, ADraftShowsSzkicAndAnIssuedInvoiceIsNotDeleted)
{
    exec(QStringLiteral("insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, "
                        "ZAMKNIETE, ZAPLACONO, FAKTURAPROF) values (7, 2, 'F', null, '2026-03-02', '2026-03-02', "
                        "'2026-03-16', 'gotówka', 'PLN', 'N', 'N', 0)"));
    exec(QStringLiteral("update FAKTURY set KSEF = 'P' where ID = 5"));
    openAll();
    EXPECT_EQ(cell(7, "NUMER"), QStringLiteral("(szkic)"));
    EXPECT_EQ(cell(2, "NUMER"), QStringLiteral("FV/2025/1"));

    // Issued (here: before structured invoices): refused before the question, in words.
    goTo(5);
    prompts.expectWarn(QStringLiteral("Wystawionej faktury nie można usunąć; zmiany wprowadza się korektą."));
    window->deleteAction()->trigger();
    EXPECT_EQ(count(QStringLiteral("select count(*) from FAKTURY where ID = 5")), 1);
    EXPECT_EQ(prompts.count(Kind::Ask), 0);

    // A draft goes after the question, and no number was drawn for it.
    goTo(7);
    prompts.expectAsk(std::nullopt, Prompts::Answer::Yes);
    window->deleteAction()->trigger();
    EXPECT_EQ(count(QStringLiteral("select count(*) from FAKTURY where ID = 7")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from PARAMETRY where NAZWA starting with 'ANumerF'")), 0);
}

} // namespace
