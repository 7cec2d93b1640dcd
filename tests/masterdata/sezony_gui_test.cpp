// The seasons window over a temporary database: the painted calendar, the
// list, moving and enabling, add, edit and delete through the record editor.
#include "data/base/IniFile.h"
#include "app/TForm_1HV2.h"
#include "data/DataServices.h"
#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "masterdata/ui/SeasonCalendarView.h"
#include "ui/ColorChooser.h"
#include "masterdata/ui/TForm_Cennik.h"
#include "masterdata/ui/TForm_EdycjaTabeli.h"
#include "masterdata/ui/TForm_Sezony.h"
#include "ui/grid/ListGrid.h"

#include "support/QtPrinters.h"
#include "support/NextModal.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDataDir.h"
#include "support/ServicesFixture.h"
#include "support/TempDatabase.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QHelpEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

#include <memory>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;
using Kind = ScriptedPrompts::Kind;

namespace {

// List order (MIES1, DZIEN1, ID): base 1, Ferie 5 (15.02-29.02), Lato 3
// (01.07-31.08), Szczyt 4 (10.07-20.07, over Lato), Sylwester 6 (20.12-10.01,
// over the year's end: paints nothing). Prices for Lato and the base season.
const char *kFixture = R"SQL(
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (10, 1, 1, 'Dwójka', 'O');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (20, 1, 2, 'Apartament', 'P');
insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) values (3, 'Lato', 1, 7, 31, 8, 65280);
insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) values (4, 'Szczyt', 10, 7, 20, 7, 255);
insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) values (5, 'Ferie', 15, 2, 29, 2, 16711680);
insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) values (6, 'Sylwester', 20, 12, 10, 1, 8421504);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (1, 3, 10, 200, 50);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (2, 3, 20, 500, 0);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (3, 1, 10, 150, 40);
set generator GEN_SEZONY_ID to 6;
set generator GEN_CENNIK_ID to 3;
)SQL";

// One SEZONY row as read back from the database. The default id of 0 marks a row that was not
// found, since the seasons used here have positive numbers.
struct SeasonRow
{
    qint64 id = 0;
    QString name;
    int d1 = 0, m1 = 0, d2 = 0, m2 = 0;
    qint64 color = 0;
};

// Each test gets a fresh database filled from kFixture, a record editor and a seasons window that
// is not yet shown. Tests call open() when they need the window on screen, act through keys, mouse
// or actions, then compare three views: the window's dataset, the calendar and the rows committed
// to the database.
class SezonyTest : public hv::test::ServicesFixture
{
protected:
    // The SQL holds Polish letters such as the one in 'Dwójka', so it is decoded as UTF-8.
    QString fixture() const override { return QString::fromUtf8(kFixture); }

    void SetUp() override
    {
        // The base fixture goes first because it provides the database and session that the tests
        // and windows work on.
        ServicesFixture::SetUp();
        // The window is never handed this editor, yet adding and editing in it open a
        // TForm_EdycjaTabeli, so one has to exist before a test starts either.
        editor = std::make_unique<TForm_EdycjaTabeli>();
        window = std::make_unique<TForm_Sezony>();
    }
    void TearDown() override
    {
        // The pointer may already be null: the last test destroys the window itself. Otherwise the
        // window is closed and destroyed before the editor and before the base fixture takes down
        // its services.
        if (window)
            window->close();
        window.reset();
        editor.reset();
        ServicesFixture::TearDown();
    }

    // A failed ASSERT here leaves only this helper, not the calling test, which then goes on with
    // a window that may not be exposed.
    void open()
    {
        // Shown without blocking; only the windows it opens are modal.
        window->setWindowModality(Qt::NonModal);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Key clicks and focus changes in the tests need an active window, so it is activated once
        // it is exposed.
        QApplication::setActiveWindow(window.get());
    }
    QAction *action(const char *name) const
    {
        // Actions are found by object name. A missing one is reported with EXPECT, as ASSERT
        // cannot be used in a function that returns a value, so null still reaches the caller, and
        // most callers dereference it at once.
        auto *a = window->findChild<QAction *>(QString::fromLatin1(name));
        EXPECT_NE(a, nullptr) << name;
        return a;
    }
    SeasonCalendarView *view() const { return window->calendarView(); }
    fb::Dataset &ds() const { return *window->dataset(); }
    // Cells are addressed month first: cell(7, 5) is the 5th of July.
    QString cell(int month, int day) const { return window->calendar().cellText({month, day}); }
    void showPage(int page)
    {
        window->pages()->setCurrentIndex(page);
        // Lets events queued by the page change run before the test looks at the list or the
        // actions.
        QApplication::processEvents();
    }
    // Puts the list on a season (list page).
    void selectInList(qint64 id)
    {
        // The page is changed before locating, because showing the calendar page ties the list to
        // the focused day. The grid gets the focus last so that key clicks sent to it meet the
        // list's shortcuts.
        showPage(TForm_Sezony::ListPage);
        ASSERT_TRUE(ds().locate(id)) << id;
        window->grid()->setFocus();
    }
    // Committed rows, read through a connection of their own.
    std::vector<SeasonRow> committedSeasons()
    {
        // A new connection for each call sees only what has been committed by then. Changes still
        // pending in the window's own transaction stay invisible here, which is what lets the
        // tests tell a commit from an edit.
        hv::fb::Connection other;
        other.open(db->path(), hv::test::TempDatabase::connectParams());
        hv::fb::Transaction tr(other);
        // The column order must match the member order of SeasonRow, because the rows are built by
        // position below.
        hv::fb::Statement st(tr, QStringLiteral("select ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR from SEZONY order by ID"));
        st.execute();
        std::vector<SeasonRow> out;
        while (st.next())
            out.push_back({st.toInt(0), st.toString(1), int(st.toInt(2)), int(st.toInt(3)), int(st.toInt(4)),
                           int(st.toInt(5)), st.toInt(6)});
        return out;
    }
    // Returns a default row with id 0 when the season does not exist; the delete test relies on
    // that.
    SeasonRow committedSeason(qint64 id)
    {
        for (const SeasonRow &s : committedSeasons())
            if (s.id == id)
                return s;
        return {};
    }
    // Counts committed CENNIK rows matching a condition, which is pasted into the SQL as it
    // stands, so it must be a complete expression such as "SEZON_ID = 3". If no row comes back the
    // result is -1, which cannot be mistaken for a count of zero.
    int committedPrices(const QString &where)
    {
        hv::fb::Connection other;
        other.open(db->path(), hv::test::TempDatabase::connectParams());
        hv::fb::Transaction tr(other);
        hv::fb::Statement st(tr, QStringLiteral("select count(*) from CENNIK where ") + where);
        st.execute();
        return st.next() ? int(st.toInt(0)) : -1;
    }
    // Names the enabled ones among add, edit and delete, always in that order, so expected lists
    // have to be written in the same order to compare equal.
    QStringList enabled() const
    {
        QStringList out;
        for (const char *name : {"aDodaj", "aEdytuj", "aUsun"})
            if (action(name)->isEnabled())
                out << QString::fromLatin1(name);
        return out;
    }
    // Saves a picture for a person to look at. The result of save() is ignored, so a failed write
    // does not fail the test.
    void grab(QWidget *w, const QString &name) { w->grab().save(QStringLiteral("/tmp/%1.png").arg(name)); }

    // Record editor helpers: the row of a field and typing a value in it.
    static int editorRow(TForm_EdycjaTabeli *e, const QString &field)
    {
        // On an unknown field the failure is recorded but the negative row is still returned.
        const int r = e->rowOf(field);
        EXPECT_GE(r, 0) << field.toStdString();
        return r;
    }
    // Types a value the way a user would: makes the row current, opens the cell editor in column
    // 1, fills it and ends with Return. It is static and works on the editor passed in, as the
    // tests call it from inside modal handlers.
    static void typeText(TForm_EdycjaTabeli *e, const QString &field, const QString &text)
    {
        const int r = editorRow(e, field);
        e->setCurrentRow(r);
        e->table()->editItem(e->table()->item(r, 1));
        // The input widget is looked up at the table's current index, so it is found only if the
        // edited cell is the current one. The cast gives null when the row opens another kind of
        // widget.
        auto *line = qobject_cast<QLineEdit *>(e->table()->indexWidget(e->table()->currentIndex()));
        ASSERT_NE(line, nullptr);
        line->setText(text);
        QTest::keyClick(line, Qt::Key_Return);
    }
    // The same steps as typeText for a row whose cell editor is a QDateEdit. Setting the date
    // directly avoids depending on the display format or on which section of the date has the
    // focus.
    static void pickDate(TForm_EdycjaTabeli *e, const QString &field, const QDate &date)
    {
        const int r = editorRow(e, field);
        e->setCurrentRow(r);
        e->table()->editItem(e->table()->item(r, 1));
        auto *picker = qobject_cast<QDateEdit *>(e->table()->indexWidget(e->table()->currentIndex()));
        ASSERT_NE(picker, nullptr);
        picker->setDate(date);
        QTest::keyClick(picker, Qt::Key_Return);
    }

    // Members are destroyed in reverse order, so with the editor declared first the window goes
    // before it even without TearDown.
    std::unique_ptr<TForm_EdycjaTabeli> editor;
    std::unique_ptr<TForm_Sezony> window;
};

} // namespace

// ---------------------------------------------------------------- opening

TEST_F(SezonyTest, OpensWithThePaintedCalendarAndTheList)
{
    open();
    EXPECT_EQ(TForm_Sezony::instance(), window.get());
    EXPECT_EQ(window->windowTitle(), "Sezony");
    ASSERT_EQ(window->pages()->count(), 2);
    EXPECT_EQ(window->pages()->tabText(0), "Grafik");
    EXPECT_EQ(window->pages()->tabText(1), "Lista");

    // The close action has an empty caption but still carries Escape, so it is reached by key
    // rather than by text.
    struct ActionCase { const char *name; QString caption; QKeySequence key; };
    const ActionCase actions[] = {
        {"aDodaj", "Dodaj", QKeySequence(Qt::Key_Insert)},
        {"aEdytuj", "Edytuj", QKeySequence(Qt::Key_Return)},
        {"aUsun", QString::fromUtf8("Usuń"), QKeySequence(Qt::CTRL | Qt::Key_Delete)},
        {"aPrzeladuj", QString::fromUtf8("Przeładuj"), QKeySequence()},
        {"aCennik", "Cennik", QKeySequence()},
        {"aZamknij", "", QKeySequence(Qt::Key_Escape)},
    };
    for (const ActionCase &a : actions) {
        EXPECT_EQ(action(a.name)->text(), a.caption) << a.name;
        EXPECT_EQ(action(a.name)->shortcut(), a.key) << a.name;
    }

    // Calendar: later seasons in list order show over earlier ones; the
    // season over the year's end paints nothing; missing days are "X".
    EXPECT_EQ(cell(7, 5), "3");
    // Both ends of a season count. Szczyt covers Lato from the 10th to the 20th of July, and on
    // the 21st Lato shows again.
    EXPECT_EQ(cell(7, 10), "4");
    EXPECT_EQ(cell(7, 20), "4");
    EXPECT_EQ(cell(7, 21), "3");
    EXPECT_EQ(cell(8, 31), "3");
    // The base season runs from 01.01 to 31.12, yet a day that only it covers has an empty text.
    EXPECT_EQ(cell(2, 14), "");
    EXPECT_EQ(cell(2, 15), "5");
    EXPECT_EQ(cell(2, 29), "5");
    EXPECT_EQ(cell(2, 30), "X");
    EXPECT_EQ(cell(2, 31), "X");
    EXPECT_EQ(cell(12, 25), "");
    EXPECT_EQ(cell(1, 5), "");
    // The hint names the season on top: the 15th of July lies in both Lato and Szczyt and gives
    // Szczyt. A day with nothing painted has no hint, although the names label speaks of the base
    // season there.
    EXPECT_EQ(view()->hintFor({7, 15}), "Szczyt");
    EXPECT_EQ(view()->hintFor({7, 5}), "Lato");
    EXPECT_EQ(view()->hintFor({3, 5}), "");

    // The list in its fixed order, dates as "dd mmmm".
    ListGrid *grid = window->grid();
    // kFixture inserts four seasons; the fifth row is the base season with ID 1, which the
    // database already has.
    ASSERT_EQ(ds().rowCount(), 5);
    QStringList captions;
    // A column without a caption is listed under its field name, so the comparison also shows
    // which columns have none.
    for (const GridColumn &c : grid->gridColumns())
        captions << (c.caption.isEmpty() ? c.field : c.caption);
    EXPECT_EQ(captions, QStringList({"ID", "Nazwa", "Od", "Do", "Kolor"}));
    QStringList names;
    for (int r = 0; r < ds().rowCount(); ++r)
        names << grid->cellText(r, QStringLiteral("NAZWA"));
    EXPECT_EQ(names, QStringList({"Sezon podstawowy", "Ferie", "Lato", "Szczyt", "Sylwester"}));
    // Row 2 is Lato, as rows count from zero. The grid shows the month in words while the dataset
    // field behind the cell holds the short "01.07", so the wording is made on display only.
    EXPECT_EQ(grid->cellText(2, QStringLiteral("_Data1")), "01 lipca");
    EXPECT_EQ(grid->cellText(2, QStringLiteral("_Data2")), "31 sierpnia");
    EXPECT_EQ(grid->cellText(1, QStringLiteral("_Data2")), "29 lutego");
    EXPECT_EQ(ds().value(2, ds().fieldIndex(QStringLiteral("_Data1"))).toString(), "01.07");
    EXPECT_EQ(grid->findColumn(QStringLiteral("_Data1"))->editMask, "DATADDMM");
    EXPECT_EQ(grid->findColumn(QStringLiteral("KOLOR"))->editMask, "COLOR");

    // The run starts as the 1st of January alone: the base season.
    EXPECT_EQ(window->namesLabel()->text(), "Sezon podstawowy");
    EXPECT_EQ(ds().currentId(), 1);

    // Look at both pages.
    showPage(TForm_Sezony::CalendarPage);
    // This run crosses from Lato into Szczyt, so the saved picture shows a selection over two
    // colours.
    view()->setRun({7, 8}, {7, 12});
    grab(window.get(), QStringLiteral("sezony_grafik"));
    showPage(TForm_Sezony::ListPage);
    grab(window.get(), QStringLiteral("sezony_lista"));
}

TEST_F(SezonyTest, ASeasonWithoutDatesIsListedAsTheFirstOfJanuary)
{
    {
        // The end has a month but no day (0 and 3), so it checks that a half-filled date is
        // treated like a missing one. The row is committed before open() so that the list includes
        // it when it first loads.
        fb::Statement st(session.transaction(), QStringLiteral("insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, "
                                                               "MIES2, KOLOR) values (9, 'Bez dat', 0, 0, 0, 3, 0)"));
        st.execute();
        session.transaction().commitRetaining();
    }
    open();
    ASSERT_TRUE(ds().locate(9));
    // The field itself stays empty; the 1st of January appears only in the text the grid draws.
    EXPECT_EQ(ds().value(QStringLiteral("_Data1")).toString(), "");
    EXPECT_EQ(window->grid()->cellText(ds().recNo(), QStringLiteral("_Data1")), "01 stycznia");
    EXPECT_EQ(window->grid()->cellText(ds().recNo(), QStringLiteral("_Data2")), "01 stycznia");
}

// ---------------------------------------------------------------- moving and enabling

TEST_F(SezonyTest, MovingInTheCalendarPositionsTheListAndSetsTheActions)
{
    open();
    showPage(TForm_Sezony::CalendarPage);
    // listId is where the list should stand and n the season painted on the focused day. They
    // differ on a day without a painted season: the list goes to the base season, 1, while
    // currentNumber() gives 0.
    struct Case { CalendarCell cell; qint64 listId; qint64 n; QStringList actions; };
    // The order matters: the 30th of February expects list position 3 only because the case before
    // it left the list on Lato.
    const Case cases[] = {
        {{1, 1}, 1, 0, {"aDodaj"}},                    // an empty day: the base season
        {{7, 15}, 4, 4, {"aEdytuj", "aUsun"}},          // a painted day: no adding over it
        {{7, 5}, 3, 3, {"aEdytuj", "aUsun"}},
        {{2, 30}, 3, 0, {"aDodaj"}},                    // a missing day: the list stays where it was
        {{12, 25}, 1, 0, {"aDodaj"}},
    };
    for (const Case &c : cases) {
        view()->setFocusedCell(c.cell);
        EXPECT_EQ(ds().currentId(), c.listId) << c.cell.month << "." << c.cell.day;
        EXPECT_EQ(window->currentNumber(), c.n) << c.cell.month << "." << c.cell.day;
        EXPECT_EQ(enabled(), c.actions) << c.cell.month << "." << c.cell.day;
    }

    // A run of empty days allows adding; one painted day in it does not.
    view()->setRun({3, 1}, {3, 20});
    EXPECT_TRUE(action("aDodaj")->isEnabled());
    EXPECT_EQ(window->namesLabel()->text(), "Sezon podstawowy");
    // The names follow the days of the run: the end of June belongs to the base season, 1 to 9
    // July to Lato and 10 to 12 July to Szczyt.
    view()->setRun({6, 25}, {7, 12});
    EXPECT_FALSE(action("aDodaj")->isEnabled());
    EXPECT_EQ(window->namesLabel()->text(), "Sezon podstawowy, Lato, Szczyt");

    // Keys: arrows move, Shift extends the run.
    view()->setFocus();
    view()->setFocusedCell({7, 20});
    QTest::keyClick(view(), Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view(), Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(view()->run().first(), (CalendarCell{7, 20}));
    EXPECT_EQ(view()->run().last(), (CalendarCell{7, 22}));
    // Names come in order of first appearance, not in list order: the 20th is Szczyt, the 21st and
    // 22nd are Lato, although Lato stands earlier in the list.
    EXPECT_EQ(window->namesLabel()->text(), "Szczyt, Lato");
    // Without Shift the run collapses to one day. Down keeps the day and moves a month on, from 22
    // July to 22 August, which is still Lato.
    QTest::keyClick(view(), Qt::Key_Down);
    EXPECT_EQ(view()->run().first(), (CalendarCell{8, 22}));
    EXPECT_EQ(view()->run().last(), (CalendarCell{8, 22}));
    EXPECT_EQ(ds().currentId(), 3);

    // Mouse: a press picks a day, a drag makes a run across months.
    QTest::mousePress(view(), Qt::LeftButton, {}, view()->cellRect({1, 30}).center());
    // Built by hand so that the move carries the left button as held. In a move event the changed
    // button is NoButton and the held ones are given separately; a drag is recognised by the
    // latter.
    QMouseEvent move(QEvent::MouseMove, QPointF(view()->cellRect({2, 2}).center()),
                     view()->mapToGlobal(QPointF(view()->cellRect({2, 2}).center())), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view(), &move);
    QTest::mouseRelease(view(), Qt::LeftButton, {}, view()->cellRect({2, 2}).center());
    // The anchor stays where the press was and the current end follows the pointer, here from
    // January into February.
    EXPECT_EQ(view()->run().anchor(), (CalendarCell{1, 30}));
    EXPECT_EQ(view()->run().current(), (CalendarCell{2, 2}));
    // cellAt() must undo cellRect(), while a point in the top left corner belongs to no day and
    // gives an invalid cell.
    EXPECT_EQ(view()->cellAt(view()->cellRect({5, 17}).center()), (CalendarCell{5, 17}));
    EXPECT_FALSE(view()->cellAt(QPoint(2, 2)).isValid());
}

TEST_F(SezonyTest, ListPageEnablingAndPageChange)
{
    open();
    showPage(TForm_Sezony::ListPage);
    struct Case { qint64 id; QStringList actions; };
    // Unlike on the calendar page, adding is allowed whichever of these seasons is current, since
    // no painted day stands in the way.
    const Case cases[] = {
        {1, {"aDodaj", "aEdytuj"}},   // the base season is never deleted
        {3, {"aDodaj", "aEdytuj", "aUsun"}},
        {6, {"aDodaj", "aEdytuj", "aUsun"}},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(ds().locate(c.id));
        EXPECT_EQ(enabled(), c.actions) << c.id;
        EXPECT_EQ(window->currentSeason(), c.id);
    }
    // Back on the calendar the list follows the focused day.
    view()->setRun({2, 20}, {2, 20});
    EXPECT_EQ(ds().currentId(), 6);   // the calendar page is not showing: the list stays
    // Showing the calendar moves the list from 6, left by the last case above, to Ferie, because
    // the run set meanwhile stands on the 20th of February. That day is painted, so adding goes
    // off as well.
    showPage(TForm_Sezony::CalendarPage);
    EXPECT_EQ(ds().currentId(), 5);
    EXPECT_EQ(enabled(), QStringList({"aEdytuj", "aUsun"}));

    // The list's context menu.
    QStringList menu;
    for (QAction *a : window->contextMenu()->actions())
        menu << a->text();
    EXPECT_EQ(menu, QStringList({"Dodaj", QString::fromUtf8("Usuń"), "Edytuj"}));

    // Esc closes the window, which closes the list.
    QTest::keyClick(window->grid(), Qt::Key_Escape);
    // The window is only hidden, not destroyed, so its dataset can still be asked whether it is
    // open.
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(ds().isOpen());
}

// ---------------------------------------------------------------- delete

TEST_F(SezonyTest, DeletingASeasonTakesItsPricesInTheSameCommit)
{
    open();
    selectInList(3);
    ScriptedPrompts prompts;
    // The expected question and its answer are set up before the key is sent, because the prompt
    // is answered while the key click is still being handled. The text carries both the number and
    // the name of the season.
    prompts.expectAsk(QString::fromUtf8("Czy na pewno usunąć wybrany wpis?\n[3] 'Lato'?"), Prompts::Answer::Yes,
                      QString::fromUtf8("Usunięcie wpisu"));
    QTest::keyClick(window->grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(prompts.count(Kind::Ask), 1);

    EXPECT_EQ(committedSeason(3).id, 0);
    // Lato had two prices and both must go; the single price of the base season shows that the
    // delete is limited to the chosen season.
    EXPECT_EQ(committedPrices(QStringLiteral("SEZON_ID = 3")), 0);
    EXPECT_EQ(committedPrices(QStringLiteral("SEZON_ID = 1")), 1);
    EXPECT_EQ(committedSeasons().size(), 4u);
    // The list and the calendar follow.
    EXPECT_EQ(ds().rowCount(), 4);
    // The 5th of July was covered by Lato alone and becomes empty, while the 15th keeps Szczyt.
    EXPECT_EQ(cell(7, 5), "");
    EXPECT_EQ(cell(7, 15), "4");
}

TEST_F(SezonyTest, RefusingTheQuestionKeepsTheSeasonAndItsPrices)
{
    open();
    showPage(TForm_Sezony::CalendarPage);
    view()->setFocus();
    // Here the season to delete comes from the focused day rather than from a list row; the 3rd of
    // July is Lato.
    view()->setFocusedCell({7, 3});
    ScriptedPrompts prompts;
    prompts.expectAsk(QString::fromUtf8("Czy na pewno usunąć wybrany wpis?\n[3] 'Lato'?"), Prompts::Answer::No);
    QTest::keyClick(view(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(prompts.count(Kind::Ask), 1);

    EXPECT_EQ(committedSeason(3).name, "Lato");
    EXPECT_EQ(committedPrices(QStringLiteral("SEZON_ID = 3")), 2);
    // Nothing is left pending in the shared transaction either.
    fb::Statement st(session.transaction(), QStringLiteral("select count(*) from CENNIK where SEZON_ID = 3"));
    // This reads through the window's own session, which would see its uncommitted deletes; the
    // separate connection used above could not.
    st.execute();
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.toInt(0), 2);
    EXPECT_EQ(ds().currentId(), 3);
    EXPECT_EQ(cell(7, 5), "3");
}

TEST_F(SezonyTest, TheBaseSeasonCannotBeDeleted)
{
    open();
    selectInList(1);
    ScriptedPrompts prompts;   // no question may come
    EXPECT_FALSE(action("aUsun")->isEnabled());
    // A disabled QAction ignores trigger(), and its shortcut does not fire either, so both ways in
    // are tried.
    action("aUsun")->trigger();
    QTest::keyClick(window->grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(prompts.count(Kind::Ask), 0);
    EXPECT_EQ(committedSeason(1).name, "Sezon podstawowy");
}

// ---------------------------------------------------------------- add and edit

TEST_F(SezonyTest, InsertOnARunOfEmptyDaysProposesASeasonWithThoseDates)
{
    open();
    showPage(TForm_Sezony::CalendarPage);
    view()->setFocus();
    view()->setRun({3, 10}, {3, 14});
    // A failed ASSERT inside the handler leaves only the lambda. This flag is set near its end, so
    // the test can tell that the checks before it were passed.
    bool checked = false;
    // The handler has to be in place before the key click, which does not return until the modal
    // editor is closed.
    NextModal modal([&](QWidget *w) {
        auto *e = qobject_cast<TForm_EdycjaTabeli *>(w);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->windowTitle(), "Edycja sezonu");
        EXPECT_EQ(ds().state(), fb::Dataset::State::Insert);
        EXPECT_EQ(ds().value(QStringLiteral("DZIEN1")).toInt(), 10);
        EXPECT_EQ(ds().value(QStringLiteral("MIES1")).toInt(), 3);
        EXPECT_EQ(ds().value(QStringLiteral("DZIEN2")).toInt(), 14);
        EXPECT_EQ(ds().value(QStringLiteral("MIES2")).toInt(), 3);
        const quint32 color = quint32(ds().value(QStringLiteral("KOLOR")).toLongLong());
        // The proposed colour is not compared with a fixed value; each of its three bytes must be
        // at least 127, which keeps it light.
        for (int shift : {0, 8, 16})
            EXPECT_GE((color >> shift) & 0xFF, 127u);
        // Seasons store only day and month, while the editor works with full dates and fills in
        // the year 2000. That is a leap year, so the 29th of February remains a valid date.
        EXPECT_EQ(e->rowValue(QStringLiteral("_Data1")), "10.03.2000");
        EXPECT_EQ(e->rowValue(QStringLiteral("_Data2")), "14.03.2000");
        EXPECT_NE(e->rowKind(e->rowOf(QStringLiteral("_Data1"))), "READONLY");
        typeText(e, QStringLiteral("NAZWA"), QStringLiteral("Wielkanoc"));
        checked = true;
        e->okButton()->click();
    });
    QTest::keyClick(view(), Qt::Key_Insert);
    ASSERT_TRUE(modal.seen());
    ASSERT_TRUE(checked);

    const SeasonRow added = committedSeason(7);   // the next number of GEN_SEZONY_ID
    EXPECT_EQ(added.name, "Wielkanoc");
    EXPECT_EQ(added.d1, 10);
    EXPECT_EQ(added.m1, 3);
    EXPECT_EQ(added.d2, 14);
    EXPECT_EQ(added.m2, 3);
    for (int d = 10; d <= 14; ++d)
        EXPECT_EQ(cell(3, d), "7") << d;
    EXPECT_EQ(cell(3, 9), "");
    // After the commit the list stands on the new season instead of returning to the earlier
    // position.
    EXPECT_EQ(ds().currentId(), 7);
    EXPECT_FALSE(action("aDodaj")->isEnabled());   // the run is painted now
    EXPECT_EQ(window->namesLabel()->text(), "Wielkanoc");
}

TEST_F(SezonyTest, InsertOverAPaintedDayDoesNothing)
{
    open();
    showPage(TForm_Sezony::CalendarPage);
    view()->setFocus();
    // Only the last two days of this run, 1 and 2 July, are painted by Lato; that is enough to
    // block adding.
    view()->setRun({6, 28}, {7, 2});
    int modals = 0;
    NextModal modal([&](QWidget *w) {
        ++modals;
        // If a window does open it is closed at once, so the test fails on the count instead of
        // hanging.
        w->close();
    });
    QTest::keyClick(view(), Qt::Key_Insert);
    // Leaves time for a window opened late through the event loop to be counted.
    QTest::qWait(50);
    EXPECT_EQ(modals, 0);
    EXPECT_EQ(ds().state(), fb::Dataset::State::Browse);
    EXPECT_EQ(committedSeasons().size(), 5u);
}

TEST_F(SezonyTest, AddingOnTheListProposesTheCurrentSeasonsDatesAndCancelAddsNothing)
{
    open();
    selectInList(5);
    NextModal modal([&](QWidget *w) {
        EXPECT_EQ(ds().state(), fb::Dataset::State::Insert);
        // The proposed dates are those of Ferie, 15.02 to 29.02, the season the list was on when
        // Insert was pressed.
        EXPECT_EQ(ds().value(QStringLiteral("DZIEN1")).toInt(), 15);
        EXPECT_EQ(ds().value(QStringLiteral("MIES1")).toInt(), 2);
        EXPECT_EQ(ds().value(QStringLiteral("DZIEN2")).toInt(), 29);
        EXPECT_EQ(ds().value(QStringLiteral("MIES2")).toInt(), 2);
        qobject_cast<TForm_EdycjaTabeli *>(w)->cancelButton()->click();
    });
    QTest::keyClick(window->grid(), Qt::Key_Insert);
    ASSERT_TRUE(modal.seen());
    EXPECT_EQ(ds().state(), fb::Dataset::State::Browse);
    EXPECT_EQ(ds().rowCount(), 5);
    // Cancelling drops the new row and puts the list back on the season it started from.
    EXPECT_EQ(ds().currentId(), 5);
    EXPECT_EQ(committedSeasons().size(), 5u);
}

TEST_F(SezonyTest, EditingTakesTheDatesFromTheEditorsRowsIgnoringTheYear)
{
    open();
    showPage(TForm_Sezony::CalendarPage);
    NextModal modal([&](QWidget *w) {
        auto *e = qobject_cast<TForm_EdycjaTabeli *>(w);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(ds().state(), fb::Dataset::State::Edit);
        EXPECT_EQ(ds().currentId(), 5);
        EXPECT_EQ(e->rowValue(QStringLiteral("_Data1")), "15.02.2000");
        // With its year this start, in 2013, lies long after the end, in 2000. Since only day and
        // month are taken over, the season becomes 10.02 to 03.03.
        pickDate(e, QStringLiteral("_Data1"), QDate(2013, 2, 10));
        pickDate(e, QStringLiteral("_Data2"), QDate(2000, 3, 3));
        e->okButton()->click();
    });
    // A double click on a painted day edits its season.
    QTest::mouseDClick(view(), Qt::LeftButton, {}, view()->cellRect({2, 20}).center());
    ASSERT_TRUE(modal.seen());

    const SeasonRow s = committedSeason(5);
    EXPECT_EQ(s.name, "Ferie");
    EXPECT_EQ(s.d1, 10);
    EXPECT_EQ(s.m1, 2);
    EXPECT_EQ(s.d2, 3);
    EXPECT_EQ(s.m2, 3);
    EXPECT_EQ(cell(2, 10), "5");
    EXPECT_EQ(cell(3, 3), "5");
    EXPECT_EQ(cell(3, 4), "");
    EXPECT_EQ(ds().currentId(), 5);
}

TEST_F(SezonyTest, TheBaseSeasonKeepsItsDatesInTheEditor)
{
    open();
    selectInList(1);
    NextModal modal([&](QWidget *w) {
        auto *e = qobject_cast<TForm_EdycjaTabeli *>(w);
        ASSERT_NE(e, nullptr);
        for (const QString &field : {QStringLiteral("_Data1"), QStringLiteral("_Data2")})
            EXPECT_EQ(e->rowKind(e->rowOf(field)), "READONLY") << field.toStdString();
        EXPECT_EQ(e->rowValue(QStringLiteral("_Data1")), "01.01");
        typeText(e, QStringLiteral("NAZWA"), QStringLiteral("Podstawowy"));
        e->okButton()->click();
    });
    QTest::keyClick(window->grid(), Qt::Key_Return);
    ASSERT_TRUE(modal.seen());
    const SeasonRow s = committedSeason(1);
    EXPECT_EQ(s.name, "Podstawowy");
    EXPECT_EQ(s.d1, 1);
    EXPECT_EQ(s.m1, 1);
    EXPECT_EQ(s.d2, 31);
    EXPECT_EQ(s.m2, 12);
    // Another season's dates are editable again afterwards.
    EXPECT_FALSE(window->grid()->findColumn(QStringLiteral("_Data1"))->readOnly);
    selectInList(3);
    NextModal again([&](QWidget *w) {
        auto *e = qobject_cast<TForm_EdycjaTabeli *>(w);
        ASSERT_NE(e, nullptr);
        EXPECT_NE(e->rowKind(e->rowOf(QStringLiteral("_Data1"))), "READONLY");
        e->cancelButton()->click();
    });
    action("aEdytuj")->trigger();
    ASSERT_TRUE(again.seen());
}

TEST_F(SezonyTest, TheColourIsChosenFromThePaletteInTheEditor)
{
    open();
    selectInList(3);
    NextModal modal([&](QWidget *w) {
        auto *e = qobject_cast<TForm_EdycjaTabeli *>(w);
        ASSERT_NE(e, nullptr);
        const int r = editorRow(e, QStringLiteral("KOLOR"));
        EXPECT_EQ(e->rowKind(r), "COLOR");
        // The editor row holds the colour as a decimal number with red in the lowest byte:
        // choosing Red turns 65280 into 255.
        EXPECT_EQ(e->rowValue(r), "65280");
        e->setCurrentRow(r);
        QTest::keyClick(e->table(), Qt::Key_F2);
        ASSERT_TRUE(e->colorChooser()->isPopupVisible());
        QToolButton *red = e->colorChooser()->colorPalette()->swatchButton(QStringLiteral("Red"));
        ASSERT_NE(red, nullptr);
        red->click();
        EXPECT_EQ(e->rowValue(r), "255");
        e->okButton()->click();
    });
    action("aEdytuj")->trigger();
    ASSERT_TRUE(modal.seen());
    EXPECT_EQ(committedSeason(3).color, 255);
    // The calendar takes the new colour along with the commit, without a reload.
    EXPECT_EQ(window->calendar().color(3), 255u);
    // The dates stayed as they were.
    EXPECT_EQ(committedSeason(3).d1, 1);
    EXPECT_EQ(committedSeason(3).m2, 8);
}

// ---------------------------------------------------------------- reload, price list, settings

TEST_F(SezonyTest, ReloadShowsSeasonsAddedElsewhere)
{
    open();
    {
        // The row is added and committed on a separate connection, so the window gets no notice of
        // it and shows it only after the reload action.
        hv::fb::Connection other;
        other.open(db->path(), hv::test::TempDatabase::connectParams());
        hv::fb::Transaction tr(other);
        hv::fb::Statement st(tr, QStringLiteral("insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) "
                                                "values (20, 'Jesień', 1, 10, 15, 10, 4210752)"));
        st.execute();
        tr.commit();
    }
    EXPECT_EQ(cell(10, 1), "");
    action("aPrzeladuj")->trigger();
    EXPECT_EQ(cell(10, 1), "20");
    EXPECT_EQ(cell(10, 15), "20");
    EXPECT_EQ(ds().rowCount(), 6);
}

// A season's name is shown as the text it is: markup typed into it is not rendered.
TEST_F(SezonyTest, TheDaysHintShowsMarkupInTheSeasonsNameAsText)
{
    const QString name = QStringLiteral("<h1>LATO</h1><img src=\"x\"> & <b>");
    {
        hv::fb::Connection other;
        other.open(db->path(), hv::test::TempDatabase::connectParams());
        hv::fb::Transaction tr(other);
        hv::fb::Statement st(tr, QStringLiteral("update SEZONY set NAZWA = :Nazwa where ID = 3"));
        st.setString(QStringLiteral("Nazwa"), name);
        st.execute();
        tr.commit();
    }
    open();
    action("aPrzeladuj")->trigger();
    const QRect day = view()->cellRect({8, 5});
    QHelpEvent help(QEvent::ToolTip, day.center(), view()->mapToGlobal(day.center()));
    QApplication::sendEvent(view(), &help);
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
    const QString shown = QToolTip::text();
    EXPECT_TRUE(Qt::mightBeRichText(shown)) << "else Qt would show the escapes themselves";
    QTextDocument rendered;
    rendered.setHtml(shown);
    EXPECT_EQ(rendered.toPlainText(), name);
    EXPECT_FALSE(rendered.toHtml().contains(QStringLiteral("<img"))) << qPrintable(shown);
    EXPECT_FALSE(rendered.toHtml().contains(QStringLiteral("<h1"))) << qPrintable(shown);
    QToolTip::hideText();
}

TEST_F(SezonyTest, CennikOpensThePriceList)
{
    open();
    // The action is given no pointer to this form, yet the modal that appears must be this very
    // instance, so it has to exist before the trigger.
    TForm_Cennik priceList;
    QString title;
    NextModal modal([&](QWidget *w) {
        title = w->windowTitle();
        EXPECT_EQ(w, &priceList);
        EXPECT_EQ(priceList.table(0)->columnCount(), 5);
        priceList.cancelButton()->click();
    });
    action("aCennik")->trigger();
    EXPECT_TRUE(modal.seen());
    EXPECT_EQ(title, "Cennik");
}

TEST_F(SezonyTest, SettingsKeepPlacementLayoutAndPage)
{
    // The window is never shown here; settings are loaded into and saved from a hidden window.
    IniFile ini;
    ini.writeInt(QStringLiteral("Sezony"), QStringLiteral("PageIndex"), 1);
    ini.writeInt(QStringLiteral("TForm_Sezony"), QStringLiteral("Szer"), 777);
    ini.writeInt(QStringLiteral("TForm_Sezony"), QStringLiteral("Wys"), 444);
    ini.writeInt(QStringLiteral("Form_Sezony_DBGrid1"), QStringLiteral("NAZWA"), 123);
    window->loadSettings(ini);
    EXPECT_EQ(window->pages()->currentIndex(), TForm_Sezony::ListPage);
    EXPECT_EQ(window->size(), QSize(777, 444));
    EXPECT_EQ(window->grid()->fieldWidth(QStringLiteral("NAZWA")), 123);

    window->pages()->setCurrentIndex(TForm_Sezony::CalendarPage);
    IniFile out;
    window->saveSettings(out);
    // Reading with a default of -1 tells a missing key from a stored 0, the number of the calendar
    // page.
    EXPECT_EQ(out.readInt(QStringLiteral("Sezony"), QStringLiteral("PageIndex"), -1), 0);
    EXPECT_EQ(out.readInt(QStringLiteral("TForm_Sezony"), QStringLiteral("Szer"), -1), 777);
    // No position was set before, so only the presence of the key is checked, not its value.
    EXPECT_TRUE(out.hasKey(QStringLiteral("TForm_Sezony"), QStringLiteral("OdLewej")));
    EXPECT_EQ(out.readInt(QStringLiteral("Form_Sezony_DBGrid1"), QStringLiteral("NAZWA"), -1), 123);

    // An unknown page number falls back to the calendar.
    ini.writeInt(QStringLiteral("Sezony"), QStringLiteral("PageIndex"), 7);
    window->loadSettings(ini);
    EXPECT_EQ(window->pages()->currentIndex(), TForm_Sezony::CalendarPage);
}

TEST_F(SezonyTest, TakesPartInTheMainWindowsSettings)
{
    // The fixture's window goes first so that instance() can refer to the one created below.
    window.reset();
    TForm_1HV2 main;
    auto *seasons = new TForm_Sezony(&main);
    EXPECT_EQ(main.settingsRegistry().get(SettingsSlot::Seasons), seasons);
    EXPECT_EQ(TForm_Sezony::instance(), seasons);
    // Deleted by hand while its parent still lives, to show that the destructor clears both the
    // registry slot and instance(). Qt also removes it from the parent's children, so main does
    // not delete it again.
    delete seasons;
    EXPECT_EQ(main.settingsRegistry().get(SettingsSlot::Seasons), nullptr);
    EXPECT_EQ(TForm_Sezony::instance(), nullptr);
}
