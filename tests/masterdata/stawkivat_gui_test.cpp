// The VAT rates window over a temporary database: the order of the rates,
// add and edit through the record editor (with the 0-100 bound), the
// reference-checked delete, and the chooser.
#include "data/fb/Dataset.h"
#include "masterdata/MasterListQueries.h"
#include "masterdata/ui/TForm_StawkiVAT.h"
#include "ui/Choosers.h"
#include "ui/grid/ListGrid.h"

#include "support/MasterListFixture.h"
#include "support/NextModal.h"
#include "support/ScriptedPrompts.h"

#include <QMenu>
#include <QPushButton>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;
using Kind = ScriptedPrompts::Kind;

namespace {

// Exercises the VAT rates window as a list, as the source of the rate text for standards, and as a
// chooser that returns an ID. Most tests go through open(), then send keys or trigger actions and
// compare the grid with the committed table. Handlers for modal windows and scripted answers are
// set up before the step that needs them, since that step blocks until the dialog closes. Rows and
// recNo() count from 0 in the sorted list, so they are not IDs.
class StawkiVATTest : public hv::test::MasterListFixture
{
protected:
    void SetUp() override
    {
        // The fixture is set up before the window and torn down after it, so the window lives
        // entirely within it.
        MasterListFixture::SetUp();
        window = std::make_unique<TForm_StawkiVAT>();
    }
    void TearDown() override
    {
        window.reset();
        MasterListFixture::TearDown();
    }
    void open(qint64 id = 0)
    {
        window->openWindow(TForm_StawkiVAT::ListMode, id);
        show(window.get());
        window->grid()->setFocus();
    }
    fb::Dataset &ds() const { return *window->rates(); }
    QAction *action(const char *name) const { return MasterListFixture::action(window.get(), name); }
    // "rate text|exempt text" of every listed rate, as the list shows them.
    QStringList listed() const
    {
        QStringList out;
        // An ordinary rate ends in a bare separator, as in "23,00 %|", while an exempt one reads
        // "0,00 %|Tak".
        for (int r = 0; r < ds().rowCount(); ++r)
            out << window->grid()->cellText(r, QStringLiteral("STAWKA")) + "|"
                       + window->grid()->cellText(r, QStringLiteral("ZWOL"));
        return out;
    }

    std::unique_ptr<TForm_StawkiVAT> window;
};

} // namespace

TEST_F(StawkiVATTest, RatesGoFromTheHighestWithTheExemptionAfterTheSameValue)
{
    open();
    EXPECT_EQ(TForm_StawkiVAT::instance(), window.get());
    EXPECT_EQ(window->windowTitle(), "Stawki VAT");
    // Two rows share the value 0, so the rate alone does not settle the order: the ordinary zero
    // comes before the exempt one.
    EXPECT_EQ(listed(), QStringList({QString::fromUtf8("23,00 %|"), QString::fromUtf8("8,00 %|"),
                                     QString::fromUtf8("5,50 %|"), QString::fromUtf8("0,00 %|"),
                                     QString::fromUtf8("0,00 %|Tak")}));
    QStringList captions;
    for (const GridColumn &c : window->grid()->gridColumns())
        captions << (c.caption.isEmpty() ? c.field : c.caption);
    EXPECT_EQ(captions, QStringList({"ID", "Stawka", "Zwolniona"}));
    const GridColumn *rate = window->grid()->findColumn(QStringLiteral("STAWKA"));
    EXPECT_EQ(rate->editMask, "FLOAT");
    // The add test relies on these bounds when it types 150.
    EXPECT_EQ(rate->spinMin, 0);
    EXPECT_EQ(rate->spinMax, 100);
    EXPECT_EQ(window->grid()->findColumn(QStringLiteral("ZWOL"))->editMask, "CHECKBOX");

    struct ActionCase { const char *name; QString caption; QKeySequence key; };
    const ActionCase actions[] = {
        {"aDodaj", "Dodaj", QKeySequence(QStringLiteral("Ins"))},
        {"aEdytuj", "Edytuj", QKeySequence(QStringLiteral("Return"))},
        {"aUsun", QString::fromUtf8("Usuń"), QKeySequence(QStringLiteral("Ctrl+Del"))},
        {"aZamknij", "", QKeySequence(Qt::Key_Escape)},
    };
    for (const ActionCase &a : actions) {
        EXPECT_EQ(action(a.name)->text(), a.caption) << a.name;
        EXPECT_EQ(action(a.name)->shortcut(), a.key) << a.name;
    }
    QStringList menu;
    for (QAction *a : window->contextMenu()->actions())
        menu << a->text();
    EXPECT_EQ(menu, QStringList({"Dodaj", QString::fromUtf8("Usuń"), "Edytuj"}));
    EXPECT_TRUE(action("aEdytuj")->isEnabled());
    EXPECT_TRUE(action("aUsun")->isEnabled());
    grab(window.get(), QStringLiteral("stawkivat_lista"));

    // Esc closes the window, which closes the list.
    QTest::keyClick(window->grid(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(ds().isOpen());
}

TEST_F(StawkiVATTest, TheRateTextOfTheStandardsList)
{
    // What the standards list shows in "Stawka VAT".
    fb::Dataset rates(session.transaction());
    // Uses a dataset of its own, since the rate text can be added to a rates query without opening
    // the window.
    rates.setSql(masterlists::vatRates());
    // The text field is added before opening and is then found by name like a column of the query.
    TForm_StawkiVAT::addRateText(rates);
    rates.open();
    QStringList texts;
    for (int r = 0; r < rates.rowCount(); ++r)
        texts << rates.value(r, rates.fieldIndex(TForm_StawkiVAT::rateTextField())).toString();
    // Shorter than in the rates list: "5,50 %" becomes "5,5 %", and the exempt rate is "zw", which
    // tells it apart from the ordinary "0 %".
    EXPECT_EQ(texts, QStringList({"23 %", "8 %", "5,5 %", "0 %", "zw"}));
}

TEST_F(StawkiVATTest, AddingStartsAtZeroAndTheRateIsHeldWithinAHundred)
{
    open();
    NextModal modal([&](QWidget *w) {
        auto *e = qobject_cast<TForm_EdycjaTabeli *>(w);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->windowTitle(), "Edycja stawki VAT");
        EXPECT_EQ(ds().state(), fb::Dataset::State::Insert);
        // The editor starts with a zero rate that is not exempt, whatever row was current.
        EXPECT_EQ(e->rowValue(QStringLiteral("STAWKA")), "0,00");
        EXPECT_EQ(e->rowValue(QStringLiteral("ZWOL")), "N");
        // The value above the bound is pulled down to 100,00 rather than refused, and the editor
        // stays open for the next entry.
        typeNumber(e, QStringLiteral("STAWKA"), QStringLiteral("150"));
        EXPECT_EQ(e->rowValue(QStringLiteral("STAWKA")), "100,00");
        typeNumber(e, QStringLiteral("STAWKA"), QStringLiteral("7"));
        e->okButton()->click();
    });
    QTest::keyClick(window->grid(), Qt::Key_Insert);
    ASSERT_TRUE(modal.seen());
    // The five existing rates make the new ID 6. The query gives the number with a point, the
    // editor with a comma.
    EXPECT_EQ(committed(QStringLiteral("select ID, STAWKA, ZWOL from STAWKIVAT where ID = 6")),
              QStringList({"6|7.00|N"}));
    EXPECT_EQ(ds().currentId(), 6);
    // Sorted from the highest, the list is now 23, 8, 7 and so on, which puts the new rate at
    // index 2 at once.
    EXPECT_EQ(ds().recNo(), 2);   // between 8 and 5,5

    NextModal edit([&](QWidget *w) {
        auto *e = qobject_cast<TForm_EdycjaTabeli *>(w);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(ds().state(), fb::Dataset::State::Edit);
        EXPECT_EQ(e->rowValue(QStringLiteral("STAWKA")), "7,00");
        // Ticking the box turns the stored 'N' into 'T', which the grid shows as "Tak". The rate
        // itself stays 7.
        toggleCheckBox(e, QStringLiteral("ZWOL"));
        e->okButton()->click();
    });
    // Double-clicking row 2 opens the editor here because the window is in list mode.
    doubleClick(window->grid(), 2, QStringLiteral("STAWKA"));
    ASSERT_TRUE(edit.seen());
    EXPECT_EQ(committed(QStringLiteral("select STAWKA, ZWOL from STAWKIVAT where ID = 6")), QStringList({"7.00|T"}));
    EXPECT_EQ(window->grid()->cellText(ds().recNo(), QStringLiteral("ZWOL")), "Tak");
}

TEST_F(StawkiVATTest, DeletingARateInUseIsRefusedAnUnusedOneGoes)
{
    open(1);
    {
        ScriptedPrompts prompts;
        prompts.expectWarn(QString::fromUtf8("Nie można usunąć wpisu ponieważ posiada powiązania w bazie danych."));
        QTest::keyClick(window->grid(), Qt::Key_Delete, Qt::ControlModifier);
    }
    EXPECT_EQ(committed(QStringLiteral("select count(*) from STAWKIVAT")), QStringList({"5"}));

    ASSERT_TRUE(ds().locate(4));
    // The list reopens on the rate that took the deleted one's place.
    const int row = ds().recNo();
    const qint64 following = ds().value(row + 1 < ds().rowCount() ? row + 1 : row - 1, ds().idField()).toLongLong();
    {
        ScriptedPrompts prompts;
        prompts.expectAsk(std::nullopt, Prompts::Answer::Yes, QString::fromUtf8("Usunięcie wpisu"));
        action("aUsun")->trigger();
        ASSERT_EQ(prompts.count(Kind::Ask), 1);
        EXPECT_EQ(prompts.callsOf(Kind::Ask).front().text,
                  QString::fromUtf8("Czy na pewno usunąć wybrany wpis?\n[4] '5,5'?"));
    }
    EXPECT_EQ(committed(QStringLiteral("select ID from STAWKIVAT order by ID")), QStringList({"1", "2", "3", "5"}));
    EXPECT_EQ(ds().rowCount(), 4);
    EXPECT_EQ(ds().currentId(), following);

    // An empty list leaves only adding.
    for (const char *sql : {"delete from REZERWACJE", "delete from POKOJE", "delete from CENNIK",
                            "delete from STANDARDY", "delete from STAWKIVAT"}) {
        fb::Statement st(session.transaction(), QString::fromLatin1(sql));
        st.execute();
    }
    session.transaction().commitRetaining();
    window->closeWindow();
    window->openWindow(TForm_StawkiVAT::ListMode, 0);
    EXPECT_TRUE(ds().isEmpty());
    EXPECT_TRUE(action("aDodaj")->isEnabled());
    EXPECT_FALSE(action("aEdytuj")->isEnabled());
    EXPECT_FALSE(action("aUsun")->isEnabled());
    ScriptedPrompts none;   // nothing may be asked
    action("aUsun")->trigger();
}

TEST_F(StawkiVATTest, TheChooserReturnsTheChosenRate)
{
    ASSERT_TRUE(Choosers::vatRate());
    NextModal modal([&](QWidget *w) {
        ASSERT_EQ(w, window.get());
        EXPECT_EQ(window->mode(), TForm_StawkiVAT::ChooseMode);
        // The 3 passed to the chooser below selects the starting row.
        EXPECT_EQ(ds().currentId(), 3);
        focusOn(window->grid());
        EXPECT_EQ(action("aEdytuj")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Return")));
        // Moves away from the preselected rate 3, so a result of 2 proves that the row current at
        // Return is what comes back.
        ASSERT_TRUE(ds().locate(2));
        QTest::keyClick(window->grid(), Qt::Key_Return);
        // A window still visible here would keep the chooser call from returning, so it is
        // rejected and reported as a failure.
        if (window->isVisible()) {
            ADD_FAILURE() << "Enter did not choose";
            window->reject();
        }
    });
    EXPECT_EQ(Choosers::vatRate()(3), 2);
    EXPECT_FALSE(ds().isOpen());

    NextModal esc([&](QWidget *) {
        focusOn(window->grid());
        QTest::keyClick(window->grid(), Qt::Key_Escape);
        if (window->isVisible()) {
            ADD_FAILURE() << "Esc did not close";
            window->reject();
        }
    });
    // Here 0 is used both ways: as the argument it names no rate, and as the result it means that
    // Esc chose nothing.
    EXPECT_EQ(Choosers::vatRate()(0), 0);
    EXPECT_TRUE(esc.seen());

    // The chooser is withdrawn together with its window, so callers can test it before use.
    window.reset();
    EXPECT_FALSE(Choosers::vatRate());
}
