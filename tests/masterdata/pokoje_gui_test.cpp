// The rooms window and the rooms-not-cleaned window over a temporary
// database: the list, enabling, add, edit and delete through the record
// editor, renumbering, moving, the chooser, and the housekeeping ticks.
#include "data/base/IniFile.h"
#include "app/TForm_1HV2.h"
#include "data/fb/Dataset.h"
#include "masterdata/MasterListQueries.h"
#include "masterdata/ui/TForm_Cennik.h"
#include "masterdata/ui/TForm_Pokoje.h"
#include "masterdata/ui/TForm_PokojeNPosprzatane.h"
#include "masterdata/ui/TForm_Standardy.h"
#include "ui/Choosers.h"
#include "ui/grid/CheckBoxPainter.h"
#include "ui/grid/ListGrid.h"
#include "ui/grid/SearchBar.h"

#include "masterdata/ListPrintouts.h"
#include "support/PrintedValue.h"
#include "support/MasterListFixture.h"
#include "support/Grab.h"
#include "support/NextModal.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;
using Kind = ScriptedPrompts::Kind;

namespace {

// Gives whole rows in list order, with ID settling equal positions. committed() returns each row
// as one string with the fields joined by '|', such as "16|1|1A|3|2|0|T|T".
const QString kRooms = QStringLiteral("select ID, KOLEJ, NUMER, STANDARD_ID, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY "
                                      "from POKOJE order by KOLEJ, ID");

// Keeps a standards window alive beside the rooms window, because the record editor's lookup
// button is expected to bring up a TForm_Standardy. The tests act through the windows and then
// compare three views: the dataset, the grid text and the committed rows. The rooms have IDs 11 to
// 15 at positions 1 to 5.
class PokojeTest : public hv::test::MasterListFixture
{
protected:
    void SetUp() override
    {
        MasterListFixture::SetUp();
        standardsWindow = std::make_unique<TForm_Standardy>();
        window = std::make_unique<TForm_Pokoje>();
    }
    // The reverse of SetUp: both windows, with their datasets, are gone before the base fixture
    // tears down what they work on.
    void TearDown() override
    {
        window.reset();
        standardsWindow.reset();
        MasterListFixture::TearDown();
    }

    // The default 0 is the ID of none of the fixture's rooms, so it asks for no particular one.
    // The grid gets the focus last, once the window is shown, because the list shortcuts work
    // while the list has it and many tests send keys.
    void open(qint64 roomId = 0)
    {
        window->openWindow(TForm_Pokoje::ListMode, roomId);
        show(window.get());
        window->grid()->setFocus();
    }
    // The window's own dataset, not a copy: locate() here moves the current row the window acts
    // on, and state() tells whether an insert or edit is in progress.
    fb::Dataset &ds() const { return *window->rooms(); }
    QAction *action(const char *name) const { return MasterListFixture::action(window.get(), name); }
    // Names come out in the fixed order of the loop, so an expected list has to follow that order
    // too, whatever order the actions have in the window.
    QStringList enabled() const
    {
        QStringList out;
        for (const char *name : {"aDodaj", "aEdytuj", "aUsun", "aWGore", "aWDol", "aDrukuj"})
            if (action(name)->isEnabled())
                out << QString::fromLatin1(name);
        return out;
    }
    // Reads the text the grid shows, so it catches a list that was not refreshed even when the
    // database is right. committedOrder() is the counterpart that checks the database.
    QStringList numbers() const
    {
        QStringList out;
        for (int r = 0; r < ds().rowCount(); ++r)
            out << window->grid()->cellText(r, QStringLiteral("NUMER"));
        return out;
    }
    // "ID:KOLEJ" of the committed rooms in their order.
    QStringList committedOrder()
    {
        // A row such as "13|3" becomes "13:3", which keeps the expected orders below short.
        QStringList out;
        for (const QString &row : committed(QStringLiteral("select ID, KOLEJ from POKOJE order by KOLEJ, ID")))
            out << row.section('|', 0, 0) + ":" + row.section('|', 1, 1);
        return out;
    }

    std::unique_ptr<TForm_Standardy> standardsWindow;
    std::unique_ptr<TForm_Pokoje> window;
};

// Darkest pixel of a cell's text: the colour the text was written in.
int darkestIn(const QImage &image, const QRect &rect)
{
    // Starts at white, the highest grey value, and keeps the minimum. Smoothed glyph edges blend
    // into the background, so the darkest pixel is a better measure of the text colour than an
    // average. An empty rectangle gives 255. The loops use <= because QRect's bottom() and right()
    // are still inside the rectangle.
    int darkest = 255;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

} // namespace

// ---------------------------------------------------------------- the list

TEST_F(PokojeTest, OpensWithItsColumnsActionsAndRoomsInOrder)
{
    open();
    EXPECT_EQ(TForm_Pokoje::instance(), window.get());
    EXPECT_EQ(window->windowTitle(), "Pokoje");

    struct ActionCase { const char *name; QString caption; };
    const ActionCase actions[] = {
        {"aDodaj", "Dodaj"},
        {"aEdytuj", "Edytuj"},
        {"aUsun", QString::fromUtf8("Usuń")},
        {"aWGore", QString::fromUtf8("Przesuń w górę")},
        {"aWDol", QString::fromUtf8("Przesuń w dół")},
        {"aDrukuj", "Drukuj..."},
        {"aPrzeladuj", QString::fromUtf8("Przeładuj")},
        {"aKolumny", "Kolumny"},
        {"aCennik", "Cennik"},
        {"aSzukaj", ""},
        {"aSzukajNastepne", ""},
        {"aZamknij", ""},
    };
    for (const ActionCase &a : actions)
        EXPECT_EQ(action(a.name)->text(), a.caption) << a.name;
    // With the list focused the list keys are on; the window's own keys always.
    EXPECT_EQ(action("aDodaj")->shortcut(), QKeySequence(QStringLiteral("Ins")));
    EXPECT_EQ(action("aUsun")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Del")));
    EXPECT_EQ(action("aEdytuj")->shortcut(), QKeySequence(QStringLiteral("Return")));
    EXPECT_EQ(action("aSzukaj")->shortcut(), QKeySequence(QStringLiteral("Ctrl+F")));
    EXPECT_EQ(action("aDrukuj")->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_EQ(action("aWGore")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up));
    EXPECT_EQ(action("aWDol")->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down));
    EXPECT_EQ(action("aSzukajNastepne")->shortcut(), QKeySequence(Qt::Key_F3));
    EXPECT_EQ(action("aZamknij")->shortcut(), QKeySequence(Qt::Key_Escape));

    // Columns, which are also the editor's rows.
    ListGrid *grid = window->grid();
    QStringList captions, fields;
    // A column without a caption is listed by its field name, so a blank one still shows up
    // recognisably in the comparison.
    for (const GridColumn &c : grid->gridColumns()) {
        captions << (c.caption.isEmpty() ? c.field : c.caption);
        fields << c.field;
    }
    EXPECT_EQ(captions, QStringList({"ID", "Numer", "Standard", "Miejsc", "Dostawek", "Aktywny",
                                     QString::fromUtf8("Posprzątany"), "Opis"}));
    EXPECT_EQ(fields, QStringList({"ID", "NUMER", "_StandardNazwa", "MIEJSC", "DOSTAWEK", "AKTYWNY", "POSPRZATANY",
                                   "OPIS"}));
    EXPECT_EQ(grid->findColumn(QStringLiteral("AKTYWNY"))->editMask, "CHECKBOX");
    EXPECT_EQ(grid->findColumn(QStringLiteral("POSPRZATANY"))->editMask, "CHECKBOX");
    EXPECT_EQ(grid->findColumn(QStringLiteral("OPIS"))->editMask, "MEMO");
    // These limits reach the record editor as well: the add test finds the same range there as
    // "1-100".
    EXPECT_EQ(grid->findColumn(QStringLiteral("MIEJSC"))->spinMin, 1);
    EXPECT_EQ(grid->findColumn(QStringLiteral("MIEJSC"))->spinMax, 100);
    EXPECT_EQ(grid->findColumn(QStringLiteral("DOSTAWEK"))->spinMin, 0);
    EXPECT_EQ(grid->findColumn(QStringLiteral("DOSTAWEK"))->spinMax, 100);

    // Rooms in KOLEJ order; the standard's name looked up; flags as "Tak".
    EXPECT_EQ(numbers(), QStringList({"101", "102", "103", "201", "202"}));
    // Row indexes count from 0 in KOLEJ order: row 2 is room 103, which is out of use, and row 1
    // is room 102, which is not cleaned. A flag that is not set shows as empty text, not as a word
    // for no.
    EXPECT_EQ(grid->cellText(0, QStringLiteral("_StandardNazwa")), "Jedynka");
    EXPECT_EQ(grid->cellText(1, QStringLiteral("_StandardNazwa")), QString::fromUtf8("Dwójka"));
    EXPECT_EQ(grid->cellText(0, QStringLiteral("AKTYWNY")), "Tak");
    EXPECT_EQ(grid->cellText(2, QStringLiteral("AKTYWNY")), "");
    EXPECT_EQ(grid->cellText(1, QStringLiteral("POSPRZATANY")), "");
    EXPECT_EQ(grid->cellText(4, QStringLiteral("POSPRZATANY")), "Tak");

    // The context menu.
    QStringList menu;
    // The menu is a subset of the actions: aUsun and aDrukuj belong to the window but have no
    // entry here.
    for (QAction *a : window->contextMenu()->actions())
        menu << a->text();
    EXPECT_EQ(menu, QStringList({"Dodaj", "Edytuj", QString::fromUtf8("Przesuń w górę"),
                                 QString::fromUtf8("Przesuń w dół"), "Kolumny"}));
    // The first column stays first; no column narrower than a row.
    EXPECT_TRUE(grid->isFirstColumnPinned());
    EXPECT_GE(grid->horizontalHeader()->minimumSectionSize(), grid->verticalHeader()->defaultSectionSize());
    grab(window.get(), QStringLiteral("pokoje_lista"));
}

TEST_F(PokojeTest, RoomsNotInUseAreWrittenInGrey)
{
    open(15);   // the current row is drawn in its own colours: keep it away
    // Lets pending layout and paint events run, so the picture shows the finished list.
    QApplication::processEvents();
    const QImage image = window->grid()->viewport()->grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    // cellRect() is in the viewport's logical pixels while the image is in device pixels, so both
    // corner and size are scaled. At a ratio of 2, a 50 by 18 cell at (10, 20) is read as 100 by
    // 36 at (20, 40). The one-pixel inset keeps grid lines, which could be darker than the text,
    // out of the measurement.
    auto cellImageRect = [&](int row) {
        const QRect r = window->grid()->cellRect(row, QStringLiteral("NUMER")).adjusted(1, 1, -1, -1);
        return QRect(r.topLeft() * dpr, r.size() * dpr);
    };
    const int active = darkestIn(image, cellImageRect(0));     // 101
    const int inactive = darkestIn(image, cellImageRect(2));   // 103, not in use
    // 0 is black and 255 white. The upper limit of 170 on the grey text matters as much as the
    // lower one: a cell in which nothing was drawn would be about as light as its background and
    // would fail there.
    EXPECT_LT(active, 60);
    EXPECT_GT(inactive, 90);
    EXPECT_LT(inactive, 170);
}

TEST_F(PokojeTest, EnablingFollowsTheCurrentRoom)
{
    open();
    struct Case { qint64 id; QStringList actions; };
    // First, middle and last position: room 11 has nothing above it, so aWGore is off, and room 15
    // has nothing below it, so aWDol is off. Moving the current row with locate() must be enough
    // to update the actions.
    const Case cases[] = {
        {11, {"aDodaj", "aEdytuj", "aUsun", "aWDol", "aDrukuj"}},
        {13, {"aDodaj", "aEdytuj", "aUsun", "aWGore", "aWDol", "aDrukuj"}},
        {15, {"aDodaj", "aEdytuj", "aUsun", "aWGore", "aDrukuj"}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(ds().locate(c.id));
        EXPECT_EQ(enabled(), c.actions) << c.id;
    }
    // The last room cannot be deleted.
    fb::Statement st(session.transaction(), QStringLiteral("delete from POKOJE where ID in (11, 13, 14, 15)"));
    st.execute();
    session.transaction().commitRetaining();
    action("aPrzeladuj")->trigger();
    ASSERT_EQ(ds().rowCount(), 1);
    EXPECT_EQ(enabled(), QStringList({"aDodaj", "aEdytuj", "aDrukuj"}));
}

// ---------------------------------------------------------------- add and edit

TEST_F(PokojeTest, AddingCopiesTheCurrentRoomsKindAndGoesLast)
{
    open(15);
    // The handler has to be in place before the key is sent: the key click does not return until
    // the modal editor has closed, so everything done inside the editor happens in this lambda.
    NextModal modal([&](QWidget *w) {
        auto *e = qobject_cast<TForm_EdycjaTabeli *>(w);
        // A failed ASSERT leaves just this lambda, not the test, which is why the test body checks
        // the outcome again after the editor has closed.
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->windowTitle(), "Edycja pokoju");
        EXPECT_EQ(ds().state(), fb::Dataset::State::Insert);
        // The new row is filled in before the editor appears. Its position is one past the last, 5
        // + 1 = 6, while the standard, MIEJSC and DOSTAWEK are taken from room 15, the current
        // one.
        EXPECT_EQ(ds().value(QStringLiteral("KOLEJ")).toInt(), 6);
        EXPECT_EQ(ds().value(QStringLiteral("STANDARD_ID")).toLongLong(), 2);
        EXPECT_EQ(ds().value(QStringLiteral("MIEJSC")).toInt(), 4);
        EXPECT_EQ(ds().value(QStringLiteral("DOSTAWEK")).toInt(), 2);
        EXPECT_EQ(e->rowValue(QStringLiteral("_StandardNazwa")), QString::fromUtf8("Dwójka"));
        EXPECT_EQ(e->rowKind(e->rowOf(QStringLiteral("_StandardNazwa"))), "LOOKUP");
        // Both flags start as T. The empty-list test gets the same values with no room to copy
        // from, so they are defaults.
        EXPECT_EQ(e->rowValue(QStringLiteral("AKTYWNY")), "T");
        EXPECT_EQ(e->rowValue(QStringLiteral("POSPRZATANY")), "T");
        EXPECT_EQ(e->rowChoices(e->rowOf(QStringLiteral("MIEJSC"))), QStringList({"1-100"}));
        typeText(e, QStringLiteral("NUMER"), QStringLiteral("301"));
        grab(e, QStringLiteral("pokoje_edycja"));
        e->okButton()->click();
    });
    QTest::keyClick(window->grid(), Qt::Key_Insert);
    ASSERT_TRUE(modal.seen());

    // Reads the committed row, which proves that OK stored it: ID 16, position 6, the typed
    // number, then the values copied from room 15.
    EXPECT_EQ(committed(QStringLiteral("select ID, KOLEJ, NUMER, STANDARD_ID, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY "
                                       "from POKOJE where ID = 16")),
              QStringList({"16|6|301|2|4|2|T|T"}));
    // The list has to end up on the new room, not go back to room 15.
    EXPECT_EQ(ds().currentId(), 16);
    EXPECT_EQ(numbers().last(), "301");
    EXPECT_EQ(ds().state(), fb::Dataset::State::Browse);
}

TEST_F(PokojeTest, AddingToAnEmptyListStartsFromNothingAndTheStandardComesFromTheChooser)
{
    {
        // Bookings refer to rooms, so they are deleted first. One commit covers both deletes, and
        // as a retaining commit it leaves the session's transaction usable for the window opened
        // next.
        fb::Statement st(session.transaction(), QStringLiteral("delete from REZERWACJE"));
        st.execute();
        fb::Statement rooms(session.transaction(), QStringLiteral("delete from POKOJE"));
        rooms.execute();
        session.transaction().commitRetaining();
    }
    open();
    ASSERT_TRUE(ds().isEmpty());
    EXPECT_EQ(enabled(), QStringList({"aDodaj", "aDrukuj"}));

    bool chooserSeen = false;
    NextModal modal([&](QWidget *w) {
        auto *e = qobject_cast<TForm_EdycjaTabeli *>(w);
        ASSERT_NE(e, nullptr);
        // With no current room to copy, the position starts at 1 and the other numbers at 0. A
        // standard key of 0 matches no standard, so the lookup row is blank. MIEJSC starts below
        // its column minimum of 1, and the test types a 2.
        EXPECT_EQ(ds().value(QStringLiteral("KOLEJ")).toInt(), 1);
        EXPECT_EQ(ds().value(QStringLiteral("STANDARD_ID")).toLongLong(), 0);
        EXPECT_EQ(ds().value(QStringLiteral("MIEJSC")).toInt(), 0);
        EXPECT_EQ(ds().value(QStringLiteral("DOSTAWEK")).toInt(), 0);
        const int standardRow = e->rowOf(QStringLiteral("_StandardNazwa"));
        EXPECT_EQ(e->rowValue(standardRow), "");
        typeText(e, QStringLiteral("NUMER"), QStringLiteral("1A"));
        typeNumber(e, QStringLiteral("MIEJSC"), QStringLiteral("2"));

        // "···" opens the standards window in choose mode on the row's key.
        NextModal chooser([&](QWidget *c) {
            auto *s = qobject_cast<TForm_Standardy *>(c);
            ASSERT_NE(s, nullptr);
            chooserSeen = true;
            EXPECT_EQ(s->mode(), TForm_Standardy::ChooseMode);
            ASSERT_TRUE(s->standards()->locate(3));
            focusOn(s->grid());
            QTest::keyClick(s->grid(), Qt::Key_Return);
            // If the choice failed, the chooser would stay open and its modal loop would block the
            // test, so the failure is recorded and the window closed by hand.
            if (s->isVisible()) {
                ADD_FAILURE() << "Enter did not choose";
                s->reject();
            }
        });
        ASSERT_NE(e->rowButton(standardRow), nullptr);
        e->rowButton(standardRow)->click();
        // The editor row holds the name for display and the key separately. The key is what ends
        // up in STANDARD_ID, the 3 in the committed row below.
        EXPECT_EQ(e->rowValue(standardRow), "Apartament");
        EXPECT_EQ(e->rowKey(standardRow), "3");
        e->okButton()->click();
    });
    action("aDodaj")->trigger();
    ASSERT_TRUE(modal.seen());
    EXPECT_TRUE(chooserSeen);
    // The ID is 16 although the table was empty, so new IDs do not follow from the rows present.
    EXPECT_EQ(committed(kRooms), QStringList({"16|1|1A|3|2|0|T|T"}));
    EXPECT_EQ(window->grid()->cellText(0, QStringLiteral("_StandardNazwa")), "Apartament");
}

TEST_F(PokojeTest, AStandardAddedInTheChooserShowsAtOnce)
{
    open(11);
    NextModal modal([&](QWidget *w) {
        auto *e = qobject_cast<TForm_EdycjaTabeli *>(w);
        ASSERT_NE(e, nullptr);
        const int standardRow = e->rowOf(QStringLiteral("_StandardNazwa"));
        EXPECT_EQ(e->rowKey(standardRow), "1");
        NextModal chooser([&](QWidget *c) {
            auto *s = qobject_cast<TForm_Standardy *>(c);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(s->standards()->currentId(), 1);   // preselected
            // Another workstation adds a standard; the chooser reloads and picks it.
            {
                // Goes straight to the database through the session, so the open chooser does not
                // know about standard 9 until aPrzeladuj reloads it. Without that reload the
                // locate() below would not find the row.
                fb::Statement st(session.transaction(),
                                 QStringLiteral("insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) "
                                                "values (9, 1, 4, 'Studio', 'P')"));
                st.execute();
                session.transaction().commitRetaining();
            }
            MasterListFixture::action(s, "aPrzeladuj")->trigger();
            ASSERT_TRUE(s->standards()->locate(9));
            // recNo() serves directly as the grid's row index, counted from 0 like the rows passed
            // to cellText().
            doubleClick(s->grid(), s->standards()->recNo(), QStringLiteral("NAZWA"));
            if (s->isVisible()) {
                ADD_FAILURE() << "the double click did not choose";
                s->reject();
            }
        });
        e->rowButton(standardRow)->click();
        EXPECT_EQ(e->rowValue(standardRow), "Studio");
        // Choices are written as "key=name". The editor was opened before standard 9 existed, so
        // its choice list has to be refreshed after the chooser returns.
        EXPECT_TRUE(e->rowChoices(standardRow).contains(QStringLiteral("9=Studio")));
        e->okButton()->click();
    });
    QTest::keyClick(window->grid(), Qt::Key_Return);
    ASSERT_TRUE(modal.seen());
    EXPECT_EQ(committed(QStringLiteral("select STANDARD_ID from POKOJE where ID = 11")), QStringList({"9"}));
    // The rooms list looks up names in its own standards data, which must have picked up the new
    // standard too, or this cell could not show it.
    EXPECT_EQ(window->grid()->cellText(ds().recNo(), QStringLiteral("_StandardNazwa")), "Studio");
    EXPECT_EQ(ds().currentId(), 11);
}

TEST_F(PokojeTest, EditingChangesTheCurrentRoomAndCancelChangesNothing)
{
    open(14);
    NextModal modal([&](QWidget *w) {
        auto *e = qobject_cast<TForm_EdycjaTabeli *>(w);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(ds().state(), fb::Dataset::State::Edit);
        EXPECT_EQ(e->rowValue(QStringLiteral("NUMER")), "201");
        typeText(e, QStringLiteral("NUMER"), QStringLiteral("201a"));
        typeNumber(e, QStringLiteral("DOSTAWEK"), QStringLiteral("3"));
        e->okButton()->click();
    });
    // A double click on a data row edits in list mode.
    doubleClick(window->grid(), 3, QStringLiteral("NUMER"));
    ASSERT_TRUE(modal.seen());
    // Room 14 is on grid row 3. Its position 4 is read back as well, to show that editing does not
    // reorder the list.
    EXPECT_EQ(committed(QStringLiteral("select NUMER, DOSTAWEK, KOLEJ from POKOJE where ID = 14")),
              QStringList({"201a|3|4"}));
    EXPECT_EQ(ds().currentId(), 14);

    // A second handler for a second editor. The typed "xxx" has to be dropped, so the number stays
    // at "201a" from the first edit, and the dataset must leave the Edit state.
    NextModal cancel([&](QWidget *w) {
        auto *e = qobject_cast<TForm_EdycjaTabeli *>(w);
        ASSERT_NE(e, nullptr);
        typeText(e, QStringLiteral("NUMER"), QStringLiteral("xxx"));
        e->cancelButton()->click();
    });
    action("aEdytuj")->trigger();
    ASSERT_TRUE(cancel.seen());
    EXPECT_EQ(committed(QStringLiteral("select NUMER from POKOJE where ID = 14")), QStringList({"201a"}));
    EXPECT_EQ(ds().state(), fb::Dataset::State::Browse);
}

// ---------------------------------------------------------------- delete and order

TEST_F(PokojeTest, DeletingTheThirdOfFiveLeavesPositionsOneToFour)
{
    open(13);
    ScriptedPrompts prompts;
    // The expected question is registered before the key is sent, since the prompt is answered
    // while the key is being handled. Its text contains the room's ID in brackets and its number
    // in quotes.
    prompts.expectAsk(QString::fromUtf8("Czy na pewno usunąć wybrany wpis?\n[13] '103'?"), Prompts::Answer::Yes,
                      QString::fromUtf8("Usunięcie wpisu"));
    QTest::keyClick(window->grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(prompts.count(Kind::Ask), 1);
    // Removing position 3 leaves a gap, so the rooms behind it move up by one: 14 goes from 4 to 3
    // and 15 from 5 to 4. Rooms 11 and 12 keep their positions.
    EXPECT_EQ(committedOrder(), QStringList({"11:1", "12:2", "14:3", "15:4"}));
    EXPECT_EQ(numbers(), QStringList({"101", "102", "201", "202"}));
    // Checks the position in the window's own data too. Stale values there would mislead the next
    // move or add.
    EXPECT_EQ(ds().value(2, ds().fieldIndex(QStringLiteral("KOLEJ"))).toInt(), 3);
}

TEST_F(PokojeTest, ARefusedOrUnansweredDeleteChangesNothing)
{
    open(12);
    // Room 102 is booked: the reference check refuses before any question.
    {
        // Each block has a prompt script of its own, so the warning and the question cannot be
        // mixed up: the booked room gets just the warning, room 14 just the question.
        ScriptedPrompts prompts;
        prompts.expectWarn(QString::fromUtf8("Nie można usunąć wpisu ponieważ posiada powiązania w bazie danych."));
        action("aUsun")->trigger();
    }
    // "No" to the question.
    ASSERT_TRUE(ds().locate(14));
    {
        ScriptedPrompts prompts;
        // The wording of the question is checked in the test above, so no text is given here.
        prompts.expectAsk(std::nullopt, Prompts::Answer::No);
        action("aUsun")->trigger();
    }
    const QStringList all{"11:1", "12:2", "13:3", "14:4", "15:5"};
    EXPECT_EQ(committedOrder(), all);
    EXPECT_EQ(seen(QStringLiteral("select count(*) from POKOJE")), QStringList({"5"}));
    EXPECT_EQ(ds().rowCount(), 5);
    EXPECT_EQ(ds().currentId(), 14);
}

TEST_F(PokojeTest, MovingSwapsWithTheNeighbourAndStaysOnTheRoom)
{
    open(13);
    QTest::keyClick(window->grid(), Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    // Rooms 13 and 12 exchange positions 3 and 2, and the others keep theirs. The result is
    // committed at once, without a separate save.
    EXPECT_EQ(committedOrder(), QStringList({"11:1", "13:2", "12:3", "14:4", "15:5"}));
    EXPECT_EQ(ds().currentId(), 13);
    EXPECT_EQ(numbers(), QStringList({"101", "103", "102", "201", "202"}));

    // Two moves in a row work on the same room only if the current row follows it: 13 goes from 2
    // to 3, past room 12, then from 3 to 4, past room 14.
    action("aWDol")->trigger();
    action("aWDol")->trigger();
    EXPECT_EQ(committedOrder(), QStringList({"11:1", "12:2", "14:3", "13:4", "15:5"}));
    EXPECT_EQ(ds().currentId(), 13);

    // The first room cannot go up, the last not down.
    ASSERT_TRUE(ds().locate(11));
    EXPECT_FALSE(action("aWGore")->isEnabled());
    // Triggering a disabled action does nothing in Qt, and the shortcut tried below is equally
    // dead, so the order must be the one left by the two moves down.
    action("aWGore")->trigger();
    ASSERT_TRUE(ds().locate(15));
    EXPECT_FALSE(action("aWDol")->isEnabled());
    QTest::keyClick(window->grid(), Qt::Key_Down, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(committedOrder(), QStringList({"11:1", "12:2", "14:3", "13:4", "15:5"}));
}

// ---------------------------------------------------------------- choosing

TEST_F(PokojeTest, TheChooserReturnsAnActiveRoomOnly)
{
    // Yields a callable while a rooms window exists. It takes the ID to preselect and returns the
    // chosen one; the settings test below shows that it is empty once no such window is left.
    ASSERT_TRUE(Choosers::room());
    // Set to 1 once both refusals have been checked, so the test can tell that the handler got
    // that far and did not stop at an early assertion.
    int step = 0;
    NextModal modal([&](QWidget *w) {
        ASSERT_EQ(w, window.get());
        EXPECT_EQ(window->mode(), TForm_Pokoje::ChooseMode);
        EXPECT_EQ(ds().currentId(), 13);   // preselected
        focusOn(window->grid());
        // Editing is Ctrl+Enter here; Enter chooses, but not a room out of use.
        EXPECT_EQ(action("aEdytuj")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Return")));
        // Room 13 may be preselected although it is out of use, but neither Enter nor a double
        // click on its row, index 2, may return it. The window has to stay open for both.
        QTest::keyClick(window->grid(), Qt::Key_Return);
        EXPECT_TRUE(window->isVisible());
        doubleClick(window->grid(), 2, QStringLiteral("NUMER"));
        EXPECT_TRUE(window->isVisible());
        step = 1;
        ASSERT_TRUE(ds().locate(14));
        QTest::keyClick(window->grid(), Qt::Key_Return);
        if (window->isVisible()) {
            ADD_FAILURE() << "Enter did not choose";
            window->reject();
        }
    });
    // Blocks while the handler above works in the window. Asked with 13, it returns 14, the room
    // the handler moved to.
    EXPECT_EQ(Choosers::room()(13), 14);
    EXPECT_EQ(step, 1);
    EXPECT_FALSE(ds().isOpen());   // closing closes the lists

    // Esc closes without a choice; so does opening in list mode.
    NextModal esc([&](QWidget *) {
        focusOn(window->grid());
        QTest::keyClick(window->grid(), Qt::Key_Escape);
        if (window->isVisible()) {
            ADD_FAILURE() << "Esc did not close";
            window->reject();
        }
    });
    // 0 stands for no choice, which works because it is not the ID of a room that can be picked
    // here.
    EXPECT_EQ(window->execute(TForm_Pokoje::ChooseMode, 11), 0);
    EXPECT_TRUE(esc.seen());
    NextModal list([&](QWidget *) {
        EXPECT_EQ(window->mode(), TForm_Pokoje::ListMode);
        EXPECT_EQ(action("aEdytuj")->shortcut(), QKeySequence(QStringLiteral("Return")));
        window->reject();
    });
    // The same window was just used as a chooser, so this also checks that list mode gives aEdytuj
    // its Return shortcut back.
    EXPECT_EQ(window->execute(), 0);
    EXPECT_TRUE(list.seen());
}

TEST_F(PokojeTest, TheChooserHasOkAndAnulujForAnActiveRoom)
{
    NextModal modal([&](QWidget *) {
        ASSERT_NE(window->choosePanel(), nullptr);
        EXPECT_TRUE(window->choosePanel()->isVisible());
        EXPECT_EQ(window->okButton()->text(), QStringLiteral("OK"));
        EXPECT_EQ(window->cancelButton()->text(), QStringLiteral("Anuluj"));
        EXPECT_EQ(ds().currentId(), 13);   // preselected, not in use
        EXPECT_FALSE(window->okButton()->isEnabled());
        ASSERT_TRUE(ds().locate(14));
        EXPECT_TRUE(window->okButton()->isEnabled());
        test::grabIfAsked(window.get(), QStringLiteral("pokoje_wybor"));
        QTest::mouseClick(window->okButton(), Qt::LeftButton);
        if (window->isVisible()) {
            ADD_FAILURE() << "OK did not choose";
            window->reject();
        }
    });
    EXPECT_EQ(window->execute(TForm_Pokoje::ChooseMode, 13), 14);
    EXPECT_TRUE(modal.seen());

    NextModal cancel([&](QWidget *) {
        ASSERT_TRUE(ds().locate(14));
        QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
        if (window->isVisible()) {
            ADD_FAILURE() << "Anuluj did not close";
            window->reject();
        }
    });
    EXPECT_EQ(window->execute(TForm_Pokoje::ChooseMode, 14), 0);
    NextModal list([&](QWidget *) {
        EXPECT_FALSE(window->choosePanel()->isVisible()) << "the list itself has no OK";
        window->reject();
    });
    EXPECT_EQ(window->execute(), 0);
}

// ---------------------------------------------------------------- search, close, reload

TEST_F(PokojeTest, EscHidesTheSearchThenClearsItThenCloses)
{
    open();
    // The search looks in the current column, so that column has to be the room number. "20" stops
    // at 201, room 14, and F3 goes on to 202, room 15.
    window->grid()->setCurrentField(QStringLiteral("NUMER"));
    QTest::keyClick(window->grid(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(window->searchBar()->isVisible());
    QTest::keyClicks(window->searchBar()->field(), QStringLiteral("20"));
    EXPECT_EQ(ds().currentId(), 14);
    QTest::keyClick(window->searchBar()->field(), Qt::Key_F3);
    EXPECT_EQ(ds().currentId(), 15);

    // Three presses do three different things, in this order: hide the bar but keep the text,
    // clear the text, close the window. The first goes to the search field, which has the focus,
    // the other two to the grid.
    QTest::keyClick(window->searchBar()->field(), Qt::Key_Escape);
    EXPECT_FALSE(window->searchBar()->isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->grid()->searchText(), "20");
    QTest::keyClick(window->grid(), Qt::Key_Escape);
    EXPECT_EQ(window->grid()->searchText(), "");
    EXPECT_TRUE(window->isVisible());
    QTest::keyClick(window->grid(), Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(ds().isOpen());
    // Closing the window must also close the standards data used for the name lookup, not just the
    // rooms.
    EXPECT_FALSE(window->standards()->isOpen());
}

TEST_F(PokojeTest, ReloadShowsChangesFromElsewhereAndKeepsTheRoom)
{
    open(14);
    // Gives the reload something to clear; otherwise the check for an empty search text would
    // prove nothing.
    window->grid()->setSearchText(QStringLiteral("2"));
    {
        // A real second connection with its own transaction, committed before the reload so the
        // session can see the changes. It changes both a standard and a room, because the reload
        // has to refresh the name lookup as well as the list. The inner block closes the
        // connection before the window is used again.
        fb::Connection other;
        other.open(db->path(), hv::test::TempDatabase::connectParams());
        fb::Transaction tr(other);
        fb::Statement st(tr, QStringLiteral("update STANDARDY set NAZWA = 'Pojedynczy' where ID = 1"));
        st.execute();
        fb::Statement room(tr, QStringLiteral("update POKOJE set NUMER = '201b' where ID = 14"));
        room.execute();
        tr.commit();
    }
    action("aPrzeladuj")->trigger();
    EXPECT_EQ(window->grid()->searchText(), "");
    EXPECT_EQ(ds().currentId(), 14);
    EXPECT_EQ(window->grid()->cellText(ds().recNo(), QStringLiteral("NUMER")), "201b");
    EXPECT_EQ(window->grid()->cellText(ds().recNo(), QStringLiteral("_StandardNazwa")), "Pojedynczy");
}

TEST_F(PokojeTest, CennikOpensThePriceList)
{
    open();
    // Merely creating the price list is enough for the action to find it: the handler checks that
    // the window shown is this very object and not a new one.
    TForm_Cennik priceList;
    NextModal modal([&](QWidget *w) {
        EXPECT_EQ(w, &priceList);
        EXPECT_EQ(w->windowTitle(), "Cennik");
        priceList.cancelButton()->click();
    });
    action("aCennik")->trigger();
    EXPECT_TRUE(modal.seen());
}

TEST_F(PokojeTest, SettingsKeepPlacementAndLayout)
{
    IniFile ini;
    // Szer and Wys set the window's width and height. In the grid section a column's entry is its
    // width, and 0 hides it: OPIS disappears and NUMER becomes 99 wide.
    ini.writeInt(QStringLiteral("TForm_Pokoje"), QStringLiteral("Szer"), 701);
    ini.writeInt(QStringLiteral("TForm_Pokoje"), QStringLiteral("Wys"), 333);
    ini.writeInt(QStringLiteral("Form_Pokoje_DBGrid1"), QStringLiteral("OPIS"), 0);
    ini.writeInt(QStringLiteral("Form_Pokoje_DBGrid1"), QStringLiteral("NUMER"), 99);
    window->loadSettings(ini);
    EXPECT_EQ(window->size(), QSize(701, 333));
    EXPECT_FALSE(window->grid()->isFieldVisible(QStringLiteral("OPIS")));
    EXPECT_EQ(window->grid()->fieldWidth(QStringLiteral("NUMER")), 99);
    // Opening the window must not reset the layout that was loaded before it.
    open();
    EXPECT_FALSE(window->grid()->isFieldVisible(QStringLiteral("OPIS")));

    // A fresh object, so the values read back can come only from saveSettings(). The default of -1
    // differs from the 0 of a hidden column, so a missing entry cannot pass as one.
    IniFile out;
    window->saveSettings(out);
    EXPECT_EQ(out.readInt(QStringLiteral("TForm_Pokoje"), QStringLiteral("Szer"), -1), 701);
    EXPECT_EQ(out.readInt(QStringLiteral("Form_Pokoje_DBGrid1"), QStringLiteral("OPIS"), -1), 0);
    EXPECT_EQ(out.readInt(QStringLiteral("Form_Pokoje_DBGrid1"), QStringLiteral("NUMER"), -1), 99);

    // With the main window as parent it takes part in the main window's settings.
    window.reset();
    TForm_1HV2 main;
    auto *rooms = new TForm_Pokoje(&main);
    EXPECT_EQ(main.settingsRegistry().get(SettingsSlot::Rooms), rooms);
    // Deleting a child by hand is allowed in Qt: it removes itself from its parent, so main does
    // not delete it again. It must also clear its settings slot, or the registry would keep a
    // dangling pointer.
    delete rooms;
    EXPECT_EQ(main.settingsRegistry().get(SettingsSlot::Rooms), nullptr);
    EXPECT_FALSE(Choosers::room());
}

// ---------------------------------------------------------------- rooms not cleaned

class PokojeNPTest : public hv::test::MasterListFixture
{
protected:
    void SetUp() override
    {
        MasterListFixture::SetUp();
        window = std::make_unique<TForm_PokojeNPosprzatane>();
    }
    void TearDown() override
    {
        window.reset();
        MasterListFixture::TearDown();
    }
    // Each opening starts with both filter buttons pressed, so a test begins with the rooms that
    // are in use and not cleaned: 102 and 201.
    void open()
    {
        window->openWindow();
        show(window.get());
        window->grid()->setFocus();
    }
    fb::Dataset &ds() const { return *window->dataset(); }
    // Takes the numbers from the dataset, so the result shows what the query returned regardless
    // of how the grid displays it.
    QStringList listed() const
    {
        QStringList out;
        for (int r = 0; r < ds().rowCount(); ++r)
            out << ds().value(r, ds().fieldIndex(QStringLiteral("NUMER"))).toString();
        return out;
    }
    // Asks the column's painter where it draws the box and clicks its centre, because a click
    // elsewhere in the cell does not tick. Cell rectangles are in viewport coordinates, so the
    // click goes to the viewport and not to the grid itself.
    void clickBox(int row)
    {
        const QRect cell = window->grid()->cellRect(row, QStringLiteral("POSPRZATANY"));
        const auto *painter = dynamic_cast<const CheckBoxPainter *>(
            window->grid()->findColumn(QStringLiteral("POSPRZATANY"))->painter.get());
        ASSERT_NE(painter, nullptr);
        QTest::mouseClick(window->grid()->viewport(), Qt::LeftButton, {},
                          painter->boxRect(cell, window->grid()).center());
    }

    std::unique_ptr<TForm_PokojeNPosprzatane> window;
};

TEST_F(PokojeNPTest, TheFilterButtonsChooseWhatIsListed)
{
    open();
    EXPECT_EQ(window->windowTitle(), QString::fromUtf8("Pokoje nieposprzątane"));
    EXPECT_EQ(window->notCleanedButton()->text(), QString::fromUtf8("Nieposprzątane"));
    EXPECT_EQ(window->notCleanedButton()->toolTip(), QString::fromUtf8("Tylko pokoje nieposprzątane"));
    EXPECT_EQ(window->activeButton()->text(), "Aktywne");
    EXPECT_EQ(window->activeButton()->toolTip(), "Tylko pokoje aktywne");
    grab(window.get(), QStringLiteral("pokoje_np"));
    QStringList captions;
    for (const QString &f : window->grid()->visibleFields())
        captions << window->grid()->findColumn(f)->caption;
    EXPECT_EQ(captions, QStringList({QString::fromUtf8("Posprzątany"), "Numer", "Aktywny", "Opis"}));
    QAction *print = MasterListFixture::action(window.get(), "aDrukuj");
    EXPECT_EQ(print->text(), "Drukuj...");
    EXPECT_TRUE(print->isEnabled());

    struct Case { bool notCleaned; bool active; QStringList rooms; };
    // Room 103 is neither cleaned nor in use, so it appears as soon as the second filter is off.
    // Rooms 101 and 202 are cleaned and appear when the first is off.
    const Case cases[] = {
        {true, true, {"102", "201"}},
        {true, false, {"102", "103", "201"}},
        {false, true, {"101", "102", "201", "202"}},
        {false, false, {"101", "102", "103", "201", "202"}},   // every room, KOLEJ order
    };
    // Changing a button reloads the list at once, with no further call. The first case changes
    // nothing, since opening has already pressed both.
    for (const Case &c : cases) {
        window->notCleanedButton()->setChecked(c.notCleaned);
        window->activeButton()->setChecked(c.active);
        EXPECT_EQ(listed(), c.rooms) << c.notCleaned << c.active;
    }
    // Relies on the last case having left both filters off: with every room listed, row 2 is 103
    // and row 1 is 102.
    EXPECT_EQ(window->grid()->cellText(2, QStringLiteral("AKTYWNY")), "");
    EXPECT_EQ(window->grid()->cellText(1, QStringLiteral("AKTYWNY")), "Tak");

    // Opening again presses both buttons.
    window->close();
    EXPECT_FALSE(ds().isOpen());
    open();
    // The last case left both buttons up, so finding them pressed shows that opening resets them.
    EXPECT_TRUE(window->notCleanedButton()->isChecked());
    EXPECT_TRUE(window->activeButton()->isChecked());
    EXPECT_EQ(listed(), QStringList({"102", "201"}));
}

TEST_F(PokojeNPTest, TheSelectIsBuiltFromTheButtons)
{
    EXPECT_EQ(masterlists::roomsToClean({true, true}),
              QStringList({"select ID, NUMER, AKTYWNY, POSPRZATANY, OPIS", "from POKOJE", "where ID > 0",
                           "  and POSPRZATANY = 'N'", "  and AKTYWNY = 'T'", "order by KOLEJ"}));
    EXPECT_EQ(masterlists::roomsToClean({false, false}),
              QStringList({"select ID, NUMER, AKTYWNY, POSPRZATANY, OPIS", "from POKOJE", "where ID > 0",
                           "order by KOLEJ"}));
    const auto filterText = [](bool notCleanedOnly, bool activeOnly) {
        return test::printedValue({}, masterlist::roomsToCleanPrintValues(notCleanedOnly, activeOnly),
                                  QStringLiteral("FILTR"));
    };
    EXPECT_EQ(filterText(true, true),
              QString::fromUtf8("<b>Filtr</b>: \r\n    Pokoje nieposprzątane, aktywne\r\n"));
    EXPECT_EQ(filterText(false, true), "<b>Filtr</b>: \r\n    Pokoje aktywne\r\n");
    EXPECT_EQ(filterText(false, false), "");
}

TEST_F(PokojeNPTest, TickingMarksCleanedAtOnceAndTickingAgainUndoes)
{
    open();
    ASSERT_EQ(listed(), QStringList({"102", "201"}));
    // Row 0 is room 102. The tick is committed by the click itself; there is no save step.
    clickBox(0);
    EXPECT_EQ(committed(QStringLiteral("select POSPRZATANY from POKOJE where ID = 12")), QStringList({"T"}));
    // The row stays until the next load.
    EXPECT_EQ(listed(), QStringList({"102", "201"}));
    EXPECT_EQ(ds().value(0, ds().fieldIndex(QStringLiteral("POSPRZATANY"))).toString(), "T");
    // This works because the row is still listed although it no longer fits the filter; a reload
    // after the first click would have removed it.
    clickBox(0);
    EXPECT_EQ(committed(QStringLiteral("select POSPRZATANY from POKOJE where ID = 12")), QStringList({"N"}));

    // Space on the tick column does the same; elsewhere it does nothing.
    ASSERT_TRUE(ds().locate(14));
    // The same key is tried on two columns of room 14: on NUMER the flag stays N, on POSPRZATANY
    // it becomes T.
    window->grid()->setCurrentField(QStringLiteral("NUMER"));
    QTest::keyClick(window->grid(), Qt::Key_Space);
    EXPECT_EQ(committed(QStringLiteral("select POSPRZATANY from POKOJE where ID = 14")), QStringList({"N"}));
    window->grid()->setCurrentField(QStringLiteral("POSPRZATANY"));
    QTest::keyClick(window->grid(), Qt::Key_Space);
    EXPECT_EQ(committed(QStringLiteral("select POSPRZATANY from POKOJE where ID = 14")), QStringList({"T"}));
    // A click beside the box is not a tick.
    const QRect cell = window->grid()->cellRect(0, QStringLiteral("POSPRZATANY"));
    // Two pixels in from the cell's corner lies outside the box that clickBox() aims at, so room
    // 102 keeps its N.
    QTest::mouseClick(window->grid()->viewport(), Qt::LeftButton, {}, QPoint(cell.left() + 2, cell.top() + 2));
    EXPECT_EQ(committed(QStringLiteral("select POSPRZATANY from POKOJE where ID = 12")), QStringList({"N"}));

    // Two clicks release the button and press it again, so the filter ends as it began but the
    // rows are freshly read. Room 201 is now cleaned and drops out, while 102 was unticked again
    // and stays.
    window->notCleanedButton()->click();   // reload: 201 is gone now
    window->notCleanedButton()->click();
    EXPECT_EQ(listed(), QStringList({"102"}));
}

TEST_F(PokojeNPTest, AFailedTickIsRolledBackAndReported)
{
    open();
    // Another workstation holds room 102.
    fb::Connection other;
    other.open(db->path(), hv::test::TempDatabase::connectParams());
    fb::Transaction tr(other);
    // An uncommitted update keeps the row locked in Firebird until its transaction ends, so the
    // tick below cannot write to room 102.
    fb::Statement lock(tr, QStringLiteral("update POKOJE set OPIS = 'zajęty' where ID = 12"));
    lock.execute();

    clickBox(0);
    EXPECT_TRUE(logText().contains(QStringLiteral("[UU.UPP.135]")));
    // After the failure the dataset must not be stuck in the Edit state, and the cell has to show
    // N again, as the database does.
    EXPECT_EQ(ds().state(), fb::Dataset::State::Browse);
    EXPECT_EQ(ds().value(0, ds().fieldIndex(QStringLiteral("POSPRZATANY"))).toString(), "N");
    // Releases the row. The N read next is the committed value, and the second tick then succeeds
    // in the same window without reopening it.
    tr.rollback();
    EXPECT_EQ(committed(QStringLiteral("select POSPRZATANY from POKOJE where ID = 12")), QStringList({"N"}));
    // The window goes on working.
    clickBox(0);
    EXPECT_EQ(committed(QStringLiteral("select POSPRZATANY from POKOJE where ID = 12")), QStringList({"T"}));
}

TEST_F(PokojeTest, OpensAgainAfterTheDatabaseWasChosenAgain)
{
    open(12);
    // The window is closed before the session disconnects, so no list is open while the connection
    // goes away.
    window->close();
    // What the database selection and backup windows do around themselves.
    session.disconnect();
    // The same database file is used again, so the same five rooms are expected back.
    session.connect(db->path(), hv::test::TempDatabase::connectParams());
    open(14);
    EXPECT_EQ(numbers(), QStringList({"101", "102", "103", "201", "202"}));
    EXPECT_EQ(ds().currentId(), 14);
    // Reading alone would not show that the window can still write. Moving room 14 up exchanges
    // positions 4 and 3 with room 13, and the committed order confirms it over the new connection.
    action("aWGore")->trigger();
    EXPECT_EQ(committedOrder(), QStringList({"11:1", "12:2", "14:3", "13:4", "15:5"}));
}
