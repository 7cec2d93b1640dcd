// The room standards window over a temporary database: the list with the
// rate texts, enabling, add and edit through the record editor with the VAT
// chooser, the delete together with the price rows, moving and choosing.
#include "data/base/IniFile.h"
#include "app/TForm_1HV2.h"
#include "data/fb/Dataset.h"
#include "masterdata/ui/TForm_Cennik.h"
#include "masterdata/ui/TForm_Standardy.h"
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

// Drives the standards window with keys, actions and nested dialogs, then compares what the grid
// shows with what the database holds. A test usually calls open(), which loads the list, shows the
// window and puts the focus on the grid so that key presses arrive there. Dialogs block the call
// that opens them, so a NextModal handler must be in place before the key or click, and it must
// also close the dialog. ScriptedPrompts is likewise set up before an action that warns or asks.
// SQL run directly on the session does not reach the open list until it is reloaded.
class StandardyTest : public hv::test::MasterListFixture
{
protected:
    void SetUp() override
    {
        MasterListFixture::SetUp();
        // The rates window is needed although most tests never show it: the VAT chooser behind the
        // editor's lookup button opens this very window.
        ratesWindow = std::make_unique<TForm_StawkiVAT>();
        window = std::make_unique<TForm_Standardy>();
    }
    void TearDown() override
    {
        // Both windows go before the fixture they were built on. A test may already have reset the
        // window itself, and a second reset does nothing.
        window.reset();
        ratesWindow.reset();
        MasterListFixture::TearDown();
    }

    void open(qint64 id = 0)
    {
        // The id is the row to start on. Tests that open at 2 or 3 and act at once rely on it.
        window->openWindow(TForm_Standardy::ListMode, id);
        show(window.get());
        window->grid()->setFocus();
    }
    fb::Dataset &ds() const { return *window->standards(); }
    QAction *action(const char *name) const { return MasterListFixture::action(window.get(), name); }
    QStringList enabled() const
    {
        // The names come out in this fixed order, so expected lists have to be written in the same
        // order.
        QStringList out;
        for (const char *name : {"aDodaj", "aEdytuj", "aUsun", "aWGore", "aWDol"})
            if (action(name)->isEnabled())
                out << QString::fromLatin1(name);
        return out;
    }
    QStringList column(const QString &field) const
    {
        QStringList out;
        // Reads the text as displayed, not the stored value: a stored CENAZA of 'O' comes out as
        // "Osobę".
        for (int r = 0; r < ds().rowCount(); ++r)
            out << window->grid()->cellText(r, field);
        return out;
    }
    void emptyTheHotel()
    {
        // The standards go last, because price rows and rooms refer to them. The VAT rates stay,
        // so a new standard can still be given one.
        for (const char *sql : {"delete from REZERWACJE", "delete from POKOJE", "delete from CENNIK",
                                "delete from STANDARDY"}) {
            fb::Statement st(session.transaction(), QString::fromLatin1(sql));
            st.execute();
        }
        // The commit keeps the transaction usable for what follows. An already open list still
        // shows its old rows until the caller triggers aPrzeladuj.
        session.transaction().commitRetaining();
    }
    // One "price ID|standard ID" per row, so "1|3" is price 1 of standard 3.
    QStringList committedPrices() { return committed(QStringLiteral("select ID, STANDARD_ID from CENNIK order by ID")); }

    std::unique_ptr<TForm_StawkiVAT> ratesWindow;
    std::unique_ptr<TForm_Standardy> window;
};

} // namespace

// ---------------------------------------------------------------- the list

TEST_F(StandardyTest, OpensWithRateTextsAndPriceBasis)
{
    open();
    EXPECT_EQ(TForm_Standardy::instance(), window.get());
    EXPECT_EQ(window->windowTitle(), "Standardy");

    struct ActionCase { const char *name; QString caption; QKeySequence key; };
    // Actions with an empty caption are reached by their key. An empty key sequence means the
    // action has no shortcut.
    const ActionCase actions[] = {
        {"aDodaj", "Dodaj", QKeySequence(QStringLiteral("Ins"))},
        {"aEdytuj", "Edytuj", QKeySequence(QStringLiteral("Return"))},
        {"aUsun", QString::fromUtf8("Usuń"), QKeySequence(QStringLiteral("Ctrl+Del"))},
        {"aWGore", QString::fromUtf8("Przesuń w górę"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up)},
        {"aWDol", QString::fromUtf8("Przesuń w dół"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down)},
        {"aPrzeladuj", QString::fromUtf8("Przeładuj"), QKeySequence()},
        {"aCennik", "Cennik", QKeySequence()},
        {"aKolumny", "Kolumny", QKeySequence()},
        {"aSzukaj", "", QKeySequence(QStringLiteral("Ctrl+F"))},
        {"aSzukajNastepne", "", QKeySequence(Qt::Key_F3)},
        {"aZamknij", "", QKeySequence(Qt::Key_Escape)},
    };
    for (const ActionCase &a : actions) {
        EXPECT_EQ(action(a.name)->text(), a.caption) << a.name;
        EXPECT_EQ(action(a.name)->shortcut(), a.key) << a.name;
    }
    EXPECT_EQ(window->findChild<QAction *>(QStringLiteral("aDrukuj")), nullptr);

    QStringList captions;
    // A column without a caption is listed under its field name, so it can still be recognised
    // when the comparison fails.
    for (const GridColumn &c : window->grid()->gridColumns())
        captions << (c.caption.isEmpty() ? c.field : c.caption);
    EXPECT_EQ(captions, QStringList({"ID", "Nazwa", "Stawka VAT", "Cena za", "Opis"}));
    const GridColumn *basis = window->grid()->findColumn(QStringLiteral("CENAZA"));
    EXPECT_EQ(basis->editMask, "STATUS");
    // Each item pairs the stored code with the text shown for it: 'P' in the table is "Pokój" in
    // the list.
    EXPECT_EQ(basis->comboItems, QStringList({QString::fromUtf8("O=Osobę"), QString::fromUtf8("P=Pokój")}));

    EXPECT_EQ(column(QStringLiteral("NAZWA")), QStringList({"Jedynka", QString::fromUtf8("Dwójka"), "Apartament"}));
    // _SVat is text derived from the rate that STAWKIVAT_ID points to. An exempt rate shows "zw"
    // instead of a percentage.
    EXPECT_EQ(column(QStringLiteral("_SVat")), QStringList({"8 %", "23 %", "zw"}));
    EXPECT_EQ(column(QStringLiteral("CENAZA")),
              QStringList({QString::fromUtf8("Osobę"), QString::fromUtf8("Pokój"), QString::fromUtf8("Pokój")}));
    EXPECT_EQ(TForm_Standardy::priceBasisName(QStringLiteral("X")), "");

    // A rate of 5,5 % and an unknown basis.
    fb::Statement st(session.transaction(), QStringLiteral("update STANDARDY set STAWKIVAT_ID = 4, CENAZA = 'X' where ID = 2"));
    // This update bypasses the window's dataset, hence the reload before the cells are read.
    st.execute();
    session.transaction().commitRetaining();
    action("aPrzeladuj")->trigger();
    // Grid rows count from 0, so row 1 is the second standard, ID 2. The unknown basis 'X' gives
    // an empty cell, not the raw code.
    EXPECT_EQ(window->grid()->cellText(1, QStringLiteral("_SVat")), "5,5 %");
    EXPECT_EQ(window->grid()->cellText(1, QStringLiteral("CENAZA")), "");

    QStringList menu;
    for (QAction *a : window->contextMenu()->actions())
        menu << a->text();
    EXPECT_EQ(menu, QStringList({"Dodaj", "Edytuj", "Kolumny"}));
    grab(window.get(), QStringLiteral("standardy_lista"));
}

TEST_F(StandardyTest, EnablingFollowsTheCurrentStandard)
{
    open();
    struct Case { qint64 id; QStringList actions; };
    // The first standard cannot go up and the last cannot go down, while the middle one can do
    // both. The IDs match the starting order of positions.
    const Case cases[] = {
        {1, {"aDodaj", "aEdytuj", "aUsun", "aWDol"}},
        {2, {"aDodaj", "aEdytuj", "aUsun", "aWGore", "aWDol"}},
        {3, {"aDodaj", "aEdytuj", "aUsun", "aWGore"}},
    };
    for (const Case &c : cases) {
        // Moving the current row is enough to update the actions; nothing is reloaded or clicked
        // in between.
        ASSERT_TRUE(ds().locate(c.id));
        EXPECT_EQ(enabled(), c.actions) << c.id;
    }
    emptyTheHotel();
    action("aPrzeladuj")->trigger();
    EXPECT_EQ(enabled(), QStringList({"aDodaj"}));
}

// ---------------------------------------------------------------- add and edit

TEST_F(StandardyTest, TheFirstStandardIsPricedPerPersonAndGetsItsRateFromTheChooser)
{
    // Emptied before opening, so there is no current standard to copy from and the new row gets
    // plain defaults: basis 'O', no rate, position 1.
    emptyTheHotel();
    open();
    bool chooserSeen = false;
    NextModal modal([&](QWidget *w) {
        auto *e = qobject_cast<TForm_EdycjaTabeli *>(w);
        // An ASSERT in a handler leaves only the handler, not the test, so the results are checked
        // again after the key press.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->windowTitle(), QString::fromUtf8("Edycja standardu pokojów"));
        EXPECT_EQ(ds().value(QStringLiteral("CENAZA")).toString(), "O");
        EXPECT_EQ(ds().value(QStringLiteral("STAWKIVAT_ID")).toLongLong(), 0);
        EXPECT_EQ(ds().value(QStringLiteral("KOLEJ")).toInt(), 1);
        // The lookup row displays the rate text, but what gets stored is STAWKIVAT_ID. It starts
        // at 0, shown as an empty text.
        const int rate = e->rowOf(QStringLiteral("_SVat"));
        EXPECT_EQ(e->rowKind(rate), "LOOKUP");
        EXPECT_EQ(e->rowValue(rate), "");
        EXPECT_EQ(e->rowValue(QStringLiteral("CENAZA")), QString::fromUtf8("Osobę"));
        typeText(e, QStringLiteral("NAZWA"), QStringLiteral("Rodzinny"));

        // Set up inside the first handler because the chooser opens on top of the editor, and
        // before the click, which does not return until the chooser closes.
        NextModal chooser([&](QWidget *c) {
            auto *v = qobject_cast<TForm_StawkiVAT *>(c);
            ASSERT_NE(v, nullptr);
            chooserSeen = true;
            EXPECT_EQ(v->mode(), TForm_StawkiVAT::ChooseMode);
            ASSERT_TRUE(v->rates()->locate(4));
            focusOn(v->grid());
            QTest::keyClick(v->grid(), Qt::Key_Return);
            // If Enter did not choose, the chooser would stay open and the click would never
            // return. Rejecting it turns a hang into a reported failure.
            if (v->isVisible()) {
                ADD_FAILURE() << "Enter did not choose";
                v->reject();
            }
        });
        e->rowButton(rate)->click();
        EXPECT_EQ(e->rowValue(rate), "5,5 %");
        e->okButton()->click();
    });
    QTest::keyClick(window->grid(), Qt::Key_Insert);
    ASSERT_TRUE(modal.seen());
    EXPECT_TRUE(chooserSeen);
    // The first 4 is the standard's ID: numbering goes on after the three deleted rows. The second
    // 4 is the chosen rate. The position, in contrast, starts again at 1.
    EXPECT_EQ(committed(QStringLiteral("select ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA from STANDARDY")),
              QStringList({"4|4|1|Rodzinny|O"}));
    EXPECT_EQ(ds().currentId(), 4);
    EXPECT_EQ(window->grid()->cellText(0, QStringLiteral("_SVat")), "5,5 %");
}

TEST_F(StandardyTest, AddingCopiesTheCurrentRateAndBasisAndEditingWritesTheCode)
{
    // The starting row matters here: rate 2 and basis 'P' are copied from standard 2. The position
    // is not copied but follows the last one, 3 + 1 = 4.
    open(2);
    NextModal modal([&](QWidget *w) {
        auto *e = qobject_cast<TForm_EdycjaTabeli *>(w);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(ds().value(QStringLiteral("STAWKIVAT_ID")).toLongLong(), 2);
        EXPECT_EQ(ds().value(QStringLiteral("CENAZA")).toString(), "P");
        EXPECT_EQ(ds().value(QStringLiteral("KOLEJ")).toInt(), 4);
        EXPECT_EQ(e->rowValue(QStringLiteral("_SVat")), "23 %");
        EXPECT_EQ(e->rowValue(QStringLiteral("CENAZA")), QString::fromUtf8("Pokój"));
        // Only the name is typed, so the saved row shows that the copied rate and basis are really
        // written.
        typeText(e, QStringLiteral("NAZWA"), QStringLiteral("Trójka"));
        e->okButton()->click();
    });
    action("aDodaj")->trigger();
    ASSERT_TRUE(modal.seen());
    EXPECT_EQ(committed(QStringLiteral("select STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA from STANDARDY where ID = 4")),
              QStringList({QString::fromUtf8("2|4|Trójka|P")}));
    // The new row is current after saving, and the edit below relies on that to reach ID 4.
    EXPECT_EQ(ds().currentId(), 4);

    // Editing: the basis from its list, the rate from the drop-down.
    NextModal edit([&](QWidget *w) {
        auto *e = qobject_cast<TForm_EdycjaTabeli *>(w);
        ASSERT_NE(e, nullptr);
        // The same editor serves adding and editing; the dataset state tells the two apart.
        EXPECT_EQ(ds().state(), fb::Dataset::State::Edit);
        // Both choices are made by displayed text, while the table receives codes: "Osobę" becomes
        // 'O' and "zw" becomes rate 3.
        chooseInList(e, QStringLiteral("CENAZA"), QString::fromUtf8("Osobę"));
        chooseInList(e, QStringLiteral("_SVat"), QStringLiteral("zw"));
        e->okButton()->click();
    });
    // The grid needs the focus back after the dialog, or Return would not start the edit.
    focusOn(window->grid());
    QTest::keyClick(window->grid(), Qt::Key_Return);
    ASSERT_TRUE(edit.seen());
    EXPECT_EQ(committed(QStringLiteral("select STAWKIVAT_ID, CENAZA from STANDARDY where ID = 4")),
              QStringList({"3|O"}));
    EXPECT_EQ(window->grid()->cellText(ds().recNo(), QStringLiteral("_SVat")), "zw");
}

// ---------------------------------------------------------------- delete

TEST_F(StandardyTest, DeletingAStandardTakesItsPricesAndClosesUpThePositions)
{
    // Puts the standard to be deleted in the middle, so that its removal leaves a gap to close.
    open(2);
    action("aWDol")->trigger();   // Apartament second, Dwójka third
    ASSERT_TRUE(ds().locate(3));
    ScriptedPrompts prompts;
    prompts.expectAsk(QString::fromUtf8("Czy na pewno usunąć wybrany wpis?\n[3] 'Apartament'?"), Prompts::Answer::Yes,
                      QString::fromUtf8("Usunięcie wpisu"));
    QTest::keyClick(window->grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(prompts.count(Kind::Ask), 1);
    // Positions were 1, 3, 2 by ID. With 3 gone, standard 2 moves from position 3 to 2.
    EXPECT_EQ(committed(QStringLiteral("select ID, KOLEJ from STANDARDY order by KOLEJ")),
              QStringList({"1|1", "2|2"}));
    // Price 1 belonged to standard 3 and went with it; the prices of the other two standards stay.
    EXPECT_EQ(committedPrices(), QStringList({"2|2", "3|1"}));
    EXPECT_EQ(ds().rowCount(), 2);
}

TEST_F(StandardyTest, ARefusedDeleteBringsThePricesBack)
{
    open(1);
    // Rooms use "Jedynka": the reference check refuses after its prices were taken.
    {
        ScriptedPrompts prompts;
        // Only a warning is scripted: a standard in use is refused without the yes/no question
        // being put first.
        prompts.expectWarn(QString::fromUtf8("Nie można usunąć wpisu ponieważ posiada powiązania w bazie danych."));
        action("aUsun")->trigger();
    }
    // Price 3 belongs to standard 1, so it is the row that has to reappear after the refusal.
    const QStringList all{"1|3", "2|2", "3|1"};
    EXPECT_EQ(committedPrices(), all);
    EXPECT_EQ(seen(QStringLiteral("select ID, STANDARD_ID from CENNIK order by ID")), all);

    // "No" to the question for an unused standard.
    ASSERT_TRUE(ds().locate(3));
    {
        ScriptedPrompts prompts;
        // No text is given because only the answer matters here. Its wording is checked in the
        // test of the successful delete.
        prompts.expectAsk(std::nullopt, Prompts::Answer::No);
        action("aUsun")->trigger();
    }
    // After "No", price 1 of standard 3 must still be there, along with all three standards and
    // the same current row.
    EXPECT_EQ(committedPrices(), all);
    EXPECT_EQ(seen(QStringLiteral("select ID, STANDARD_ID from CENNIK order by ID")), all);
    EXPECT_EQ(seen(QStringLiteral("select count(*) from STANDARDY")), QStringList({"3"}));
    EXPECT_EQ(ds().currentId(), 3);
}

// ---------------------------------------------------------------- order and choosing

TEST_F(StandardyTest, MovingSwapsPositions)
{
    // Starts on the last standard, so one step up swaps it with standard 2 and the order by
    // position becomes 1, 3, 2.
    open(3);
    QTest::keyClick(window->grid(), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(committed(QStringLiteral("select ID from STANDARDY order by KOLEJ")), QStringList({"1", "3", "2"}));
    // The current row follows the moved standard instead of staying at its old place in the list.
    EXPECT_EQ(ds().currentId(), 3);
    EXPECT_EQ(column(QStringLiteral("NAZWA")), QStringList({"Jedynka", "Apartament", QString::fromUtf8("Dwójka")}));
    ASSERT_TRUE(ds().locate(1));
    action("aWGore")->trigger();   // disabled on the first: nothing
    EXPECT_EQ(committed(QStringLiteral("select ID from STANDARDY order by KOLEJ")), QStringList({"1", "3", "2"}));
}

TEST_F(StandardyTest, TheChooserReturnsTheChosenStandard)
{
    // The chooser is a function that is set while the window exists, so it is checked before being
    // called.
    ASSERT_TRUE(Choosers::standard());
    NextModal modal([&](QWidget *w) {
        ASSERT_EQ(w, window.get());
        // The argument of the chooser call below becomes the current row.
        EXPECT_EQ(ds().currentId(), 2);
        focusOn(window->grid());
        // While choosing, Return picks the row, so editing gives up that key for Ctrl+Return.
        EXPECT_EQ(action("aEdytuj")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Return")));
        // Row 2 counted from 0 is the third standard, ID 3. It differs from the preselected 2, so
        // the result cannot simply be the argument handed back.
        doubleClick(window->grid(), 2, QStringLiteral("NAZWA"));
        if (window->isVisible()) {
            ADD_FAILURE() << "the double click did not choose";
            window->reject();
        }
    });
    // The call returns only once the handler has closed the window, and by then the list is closed
    // too.
    EXPECT_EQ(Choosers::standard()(2), 3);
    EXPECT_FALSE(ds().isOpen());

    NextModal esc([&](QWidget *) {
        focusOn(window->grid());
        QTest::keyClick(window->grid(), Qt::Key_Escape);
        if (window->isVisible()) {
            ADD_FAILURE() << "Esc did not close";
            window->reject();
        }
    });
    // Leaving with Esc gives 0 for "nothing chosen", even though standard 1 was preselected.
    EXPECT_EQ(Choosers::standard()(1), 0);
    EXPECT_TRUE(esc.seen());
}

TEST_F(StandardyTest, CennikOpensThePriceListAndSettingsTakePart)
{
    open();
    // The price list has to exist before aCennik is triggered; the handler checks that this very
    // object opens.
    TForm_Cennik priceList;
    NextModal modal([&](QWidget *w) {
        EXPECT_EQ(w, &priceList);
        EXPECT_EQ(priceList.table(0)->rowCount(), 3);
        priceList.cancelButton()->click();
    });
    action("aCennik")->trigger();
    EXPECT_TRUE(modal.seen());

    IniFile ini;
    // The grid's section has an entry named after the column's field, where 0 hides it. Szer in
    // the window's own section is the width.
    ini.writeInt(QStringLiteral("Form_Standardy_DBGrid1"), QStringLiteral("OPIS"), 0);
    ini.writeInt(QStringLiteral("TForm_Standardy"), QStringLiteral("Szer"), 612);
    window->loadSettings(ini);
    EXPECT_FALSE(window->grid()->isFieldVisible(QStringLiteral("OPIS")));
    EXPECT_EQ(window->width(), 612);
    // Saving goes to a fresh object, so the values can only come from the window. The default -1
    // would reveal an entry that was not written.
    IniFile out;
    window->saveSettings(out);
    EXPECT_EQ(out.readInt(QStringLiteral("Form_Standardy_DBGrid1"), QStringLiteral("OPIS"), -1), 0);
    EXPECT_EQ(out.readInt(QStringLiteral("TForm_Standardy"), QStringLiteral("Szer"), -1), 612);

    // The fixture's window goes first, leaving the one owned by the main window as the only one
    // the checks below can be about.
    window.reset();
    TForm_1HV2 main;
    // Constructing it with the main window as parent is enough to enter it in the settings
    // registry.
    auto *standards = new TForm_Standardy(&main);
    EXPECT_EQ(main.settingsRegistry().get(SettingsSlot::Standards), standards);
    // Deleted explicitly, ahead of its parent, to show that the destructor clears both the
    // registry slot and the chooser. Qt drops a deleted child from its parent, so it is not
    // deleted twice.
    delete standards;
    EXPECT_EQ(main.settingsRegistry().get(SettingsSlot::Standards), nullptr);
    EXPECT_FALSE(Choosers::standard());
}
