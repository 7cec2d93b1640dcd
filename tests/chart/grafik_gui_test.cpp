// The chart in the main window on the demo hotel: selecting days and rooms
// with the mouse, the new-reservation request, clicking bookings, the info
// popup and its links, menus, resizing, and screenshots at two sizes.
#include "chart/ChartModel.h"
#include "chart/ui/ChartView.h"
#include "chart/ui/ReservationPopup.h"
#include "chart/ui/TForm_Grafik.h"
#include "chart/ui/ReservationListTab.h"
#include "payments/ui/TForm_Wplaty.h"
#include "chart/ui/TFunGDIPlus.h"
#include "data/base/AppPaths.h"
#include "core/DemoHotel.h"
#include "data/base/IniFile.h"
#include "app/TForm_1HV2.h"
#include "data/DataServices.h"
#include "data/Session.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "masterdata/ui/TForm_Klienci.h"
#include "reservations/ui/TForm_ListaRezerwacji.h"

#include "support/Grab.h"
#include "support/NextModal.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDataDir.h"
#include "support/TempDatabase.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace hv;

namespace {

// Fixture that runs the real main window against a temporary database, filled with the demo hotel
// around today's date. Each test gets its own data folder, database and window. What lies in a
// given cell depends on the demo data, so tests look for suitable cells with freeBlock() and
// stayCell() instead of relying on fixed positions.
class ChartWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        AppPaths::setProgramFolderOverride(QStringLiteral(HV_SOURCE_DIR "/resources/"));
        db = std::make_unique<test::TempDatabase>();
        fillDemoHotel(db->connection(), QDate::currentDate());
        // The settings file must be complete before the window is created: it names the database
        // the window connects to.
        IniFile ini;
        ini.setPath(AppPaths::settingsFile());
        ini.writeString("FB", "Database", db->path());
        // Hook for derived fixtures. It runs before the save, so the window starts with the values
        // written here.
        prepareSettings(ini);
        ASSERT_TRUE(ini.save());
        // The fixture's own connection is closed before the window opens the same database.
        db->close();

        window = std::make_unique<TForm_1HV2>();
        dm = std::make_unique<TDM>(window->session());
        dm->openLog(AppPaths::logFile());
        const fb::ConnectParams params = test::TempDatabase::connectParams();
        // The provider is used after SetUp() has returned from this block of locals at the latest,
        // so it holds its own copy of params.
        window->setConnectionLinesProvider([params] {
            return QStringList{"user_name=" + params.userName, "password=" + params.password, "lc_ctype=UNICODE_FSS"};
        });
        // A raw pointer is enough, since the chart becomes a child widget of the window and is
        // destroyed with it.
        grafik = new TForm_Grafik(window.get());
        // Tests compare this counter with an earlier reading instead of a fixed number, because
        // starting up may request reloads too.
        QObject::connect(window.get(), &TForm_1HV2::chartReloadRequested, [this] { ++reloads; });
        window->resize(1280, 800);
        window->show();
        // qWaitFor() keeps the event loop running while it polls, so a connection started after
        // show() can complete.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isConnected(); }, 20000));
        view = grafik->chartView();
        // With the list tab stored as active the chart view stays hidden, so its width counts only
        // when it is visible. Waiting for the width lets the layout settle before tests compute
        // pixel positions.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return grafik->isVisible() && (!view->isVisible() || view->viewport()->width() > 400); }, 5000));
        // The selection tests need two neighbouring rooms and at least one other. A failed
        // assertion in SetUp() skips the test body, but TearDown() still runs.
        ASSERT_GT(model().rowCount(), 3);
    }
    void TearDown() override
    {
        // The window goes first and takes grafik with it; the database object goes last, when
        // nothing uses it any more. The folder override is global and has to be reset for the next
        // test.
        window.reset();
        dm.reset();
        db.reset();
        AppPaths::setProgramFolderOverride(QString());
    }

    virtual void prepareSettings(IniFile &) {}
    ChartModel &model() { return grafik->model(); }
    QAction *action(const char *name) { return window->findChild<QAction *>(QString::fromLatin1(name)); }

    // sendEvent() delivers the event before it returns, so a test can check the effect on the next
    // line. Positions are in viewport coordinates; the global position is derived from them.
    void mouse(QEvent::Type type, const QPoint &pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QWidget *vp = view->viewport();
        QMouseEvent e(type, QPointF(pos), QPointF(vp->mapToGlobal(pos)), button, buttons, mods);
        QApplication::sendEvent(vp, &e);
    }
    void click(const QPoint &pos, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, pos, button, button, mods);
        // On release the button is named as the cause, but it no longer counts among the pressed
        // ones.
        mouse(QEvent::MouseButtonRelease, pos, button, Qt::NoButton, mods);
    }
    void drag(const QPoint &from, const QPoint &to)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        // A move has no button of its own, only the one held down. The stop halfway gives the view
        // a move within the drag before the final position.
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // The flag picks the half of the cell, which matters where one stay leaves and another arrives
    // on the same day. The view scrolls first because the rectangle depends on the scroll
    // position; a point goes stale with the next scroll or resize.
    QPoint cellPoint(int row, int column, bool right = false)
    {
        view->ensureVisible(row, column);
        const QRect r = view->dayCellRect(row, column);
        return QPoint(right ? r.right() - 3 : r.left() + 3, r.center().y());
    }

    // Two neighbouring active rooms free for three days from the chart date on.
    struct FreeBlock { int row, column; };
    // Columns form the outer loop, so the earliest day wins, then the topmost pair of rows. The
    // loop bounds keep c + 2 and r + 1 inside the model, and qMax() covers a chart date column
    // below 0. There may be no such block, so callers check the result before using it.
    std::optional<FreeBlock> freeBlock()
    {
        for (int c = qMax(0, model().chartDateColumn()); c + 2 < model().dayCount(); ++c)
            for (int r = 0; r + 1 < model().rowCount(); ++r) {
                bool free = model().row(r).active && model().row(r + 1).active;
                for (int dr = 0; dr < 2 && free; ++dr)
                    for (int dc = 0; dc < 3 && free; ++dc)
                        free = model().cell(r + dr, c + dc).isEmpty();
                if (free)
                    return FreeBlock{r, c};
            }
        return std::nullopt;
    }
    // A whole-day cell of some stay.
    std::optional<FreeBlock> stayCell()
    {
        // Rows form the outer loop here. The whole field of the cell found is the id that
        // findReservation() takes.
        for (int r = 0; r < model().rowCount(); ++r)
            for (int c = 0; c < model().dayCount(); ++c)
                if (model().cell(r, c).isWhole())
                    return FreeBlock{r, c};
        return std::nullopt;
    }
    void grabTo(const QString &path) { window->grab().save(path); }

    test::TempDataDir data;
    std::unique_ptr<test::TempDatabase> db;
    std::unique_ptr<TForm_1HV2> window;
    std::unique_ptr<TDM> dm;
    TForm_Grafik *grafik = nullptr;
    ChartView *view = nullptr;
    int reloads = 0;
};

} // namespace

TEST_F(ChartWindowTest, TheChartSitsInTheMainWindowWithItsTwoTabs)
{
    EXPECT_EQ(TForm_Grafik::instance(), grafik);
    EXPECT_TRUE(window->chartHost()->isAncestorOf(grafik));
    QTabWidget *tabs = grafik->tabs();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Grafik rezerwacji");
    EXPECT_EQ(tabs->tabText(1), "Lista rezerwacji");
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(model().dayCount(), window->chartRange().dayCount());
    EXPECT_EQ(view->focusColumn(), model().chartDateColumn());
    ASSERT_NE(TFunGDIPlus::instance(), nullptr);
    for (int i = 0; i < TFunGDIPlus::kPictureCount; ++i)
        EXPECT_TRUE(TFunGDIPlus::instance()->hasPicture(i)) << i;
    // The screenshot is written only when HV_GRAB_DIR is set.
    if (const QByteArray dir = qgetenv("HV_GRAB_DIR"); !dir.isEmpty())
        window->grab().save(QString::fromLocal8Bit(dir) + "/mainwindow_chart.png");

    // The list tab disables "Sortuj wg:" and is remembered.
    tabs->setCurrentIndex(1);
    EXPECT_FALSE(window->findChild<QWidget *>("cbSortujWg")->isEnabled());
    EXPECT_EQ(window->chartSettings().activePageIndex, 1);
    tabs->setCurrentIndex(0);
    EXPECT_TRUE(window->findChild<QWidget *>("cbSortujWg")->isEnabled());

    // The sort list drives the chart's row order.
    const qint64 firstRoom = model().row(0).roomId;
    auto *sort = window->findChild<QComboBox *>("cbSortujWg");
    // Order 2 puts the rooms with more places first. Rooms with equal places may stand side by
    // side, so the loop only checks that the number does not rise from one row to the next. Index
    // 0 must bring back the first row noted above.
    sort->setCurrentIndex(2);
    EXPECT_EQ(model().sortOrder(), 2);
    for (int r = 1; r < model().rowCount(); ++r)
        EXPECT_GE(model().row(r - 1).places, model().row(r).places);
    sort->setCurrentIndex(0);
    EXPECT_EQ(model().row(0).roomId, firstRoom);
}

// Starts the window from stored values: the list tab, a column width beyond the limit and a row
// height within it.
class ChartWindowOnTheListTest : public ChartWindowTest
{
protected:
    void prepareSettings(IniFile &ini) override
    {
        ini.writeInt("Grafik", "ActivePageIndex", 1);
        ini.writeInt("Grafik", "SzerokoscKolumn", 100);
        ini.writeInt("Grafik", "WysokoscWierszy", 40);
    }
};

TEST_F(ChartWindowOnTheListTest, StoredTabAndSizesAreUsed)
{
    EXPECT_EQ(grafik->tabs()->currentIndex(), 1);
    EXPECT_TRUE(action("aDodaj")->isEnabled()) << "on the list tab a new booking needs no selection";
    EXPECT_EQ(view->chartLayout().dayWidth, 64) << "day columns are at most 64 wide";
    EXPECT_EQ(view->chartLayout().rowHeight, 40);
    // The picture helper works with the clamped width as well, not with the stored 100.
    EXPECT_EQ(TFunGDIPlus::instance()->cellSize(), QSize(64, 40));
    // Back on the chart the selection decides again, and the one present at start is not enough
    // for a new booking.
    grafik->tabs()->setCurrentIndex(0);
    EXPECT_FALSE(action("aDodaj")->isEnabled());
}

TEST_F(ChartWindowTest, DraggingOverDaysAndRoomsMakesTheNewReservationRequest)
{
    const auto block = freeBlock();
    ASSERT_TRUE(block.has_value());
    const int r = block->row, c = block->column;
    drag(cellPoint(r, c), cellPoint(r + 1, c + 2));

    const NewReservationRequest req = window->chartRange().newReservationRequest();
    EXPECT_EQ(req.roomIds, (QList<qint64>{model().row(r).roomId, model().row(r + 1).roomId}));
    EXPECT_EQ(req.arrival, model().day(c).date);
    // The last dragged day is the departure day, so three columns make two nights.
    EXPECT_EQ(req.departure, model().day(c + 2).date);
    EXPECT_TRUE(action("aDodaj")->isEnabled());
    EXPECT_FALSE(action("aEdytuj")->isEnabled());
    // The lower row and the middle column: the drag selects the full rectangle, not just its two
    // corners.
    EXPECT_TRUE(model().isCellSelected(r + 1, c + 1));
    // The chart date follows the focused column, and so does the picker.
    EXPECT_EQ(window->chartRange().chartDate(), model().day(c + 2).date);

    // Ctrl+click on another active room's number adds it; again removes it.
    int other = -1;
    // Takes the first active room outside the dragged pair, above or below it.
    for (int i = 0; i < model().rowCount(); ++i)
        if (i != r && i != r + 1 && model().row(i).active) {
            other = i;
            break;
        }
    ASSERT_GE(other, 0);
    click(view->roomNumberRect(other).center(), Qt::ControlModifier);
    EXPECT_EQ(window->chartRange().newReservationRequest().roomIds.size(), 3);
    // An added room goes to the end of the list, even if its row lies above the others.
    EXPECT_EQ(window->chartRange().newReservationRequest().roomIds.last(), model().row(other).roomId);
    click(view->roomNumberRect(other).center(), Qt::ControlModifier);
    EXPECT_EQ(window->chartRange().newReservationRequest().roomIds.size(), 2);

    // A plain click on a room number: that room for the selected days.
    click(view->roomNumberRect(other).center());
    // The plain click replaces the rooms but leaves the days, so the arrival is still the first
    // dragged day.
    EXPECT_EQ(window->chartRange().newReservationRequest().roomIds, QList<qint64>{model().row(other).roomId});
    EXPECT_EQ(window->chartRange().newReservationRequest().arrival, model().day(c).date);

    // One selected day is not enough for a booking.
    click(cellPoint(r, c));
    EXPECT_FALSE(action("aDodaj")->isEnabled());
    // A click on a later date header moves the selection there, keeping its length.
    drag(cellPoint(r, c), cellPoint(r, c + 1));
    // A header belongs to no room, so the row is -1 and only the column has to come into view.
    view->ensureVisible(-1, c + 1);
    click(view->dateHeaderRect(c + 1).center());
    // The drag selected c and c + 1. The same length from c + 1 ends at c + 2, a column
    // freeBlock() has kept inside the range.
    EXPECT_EQ(model().firstSelectedColumn(), c + 1);
    EXPECT_EQ(model().lastSelectedColumn(), c + 2);
    // A right click on a later header extends it.
    view->ensureVisible(-1, c + 2);
    click(view->dateHeaderRect(c + 2).center(), Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(model().lastSelectedColumn(), c + 2);
}

TEST_F(ChartWindowTest, AfterARangeMoveTheSelectionIsTheChartDateNotTheOldColumns)
{
    const auto block = freeBlock();
    ASSERT_TRUE(block.has_value());
    const int r = block->row, c = block->column;
    drag(cellPoint(r, c), cellPoint(r + 1, c + 2));
    ASSERT_TRUE(action("aDodaj")->isEnabled());
    const QDate chartDate = window->chartRange().chartDate();
    ASSERT_EQ(chartDate, model().day(c + 2).date);

    // Moving the range by a day (and by a small jump) shifts what a column
    // means: the selection must not turn into days nobody chose.
    for (const char *move : {"aWPrawo1", "aWLewo2"}) {
        SCOPED_TRACE(move);
        // The first move shifts the range by one day, the second takes it back by half its length.
        // From today - 10 to today + 30, that gives today - 9 to today + 31, then today - 29 to
        // today + 11.
        action(move)->trigger();
        const QDate date = window->chartRange().chartDate();
        // The column is looked up by date, because the same index now stands for another day.
        const int column = model().columnOfDate(date);
        ASSERT_GE(column, 0);
        EXPECT_EQ(view->focusColumn(), column);
        EXPECT_EQ(model().firstSelectedColumn(), column);
        EXPECT_EQ(model().lastSelectedColumn(), column);
        // Only one cell stays selected. The request then covers a single night, and the action is
        // disabled because it needs two days.
        const NewReservationRequest req = window->chartRange().newReservationRequest();
        EXPECT_EQ(req.arrival, date);
        EXPECT_EQ(req.departure, date.addDays(1));
        EXPECT_EQ(req.roomIds.size(), 1);
        EXPECT_FALSE(action("aDodaj")->isEnabled());
        // A day's move keeps the chart date, so the focus stays on its day.
        if (QByteArray(move) == "aWPrawo1") {
            // This holds for the one-day move only: the half jump can leave the chart date beyond
            // the new end, and it is then pulled back into the range.
            EXPECT_EQ(date, chartDate);
        }
    }

    // A plain reload leaves the range where it is, and the selection with it.
    drag(cellPoint(r, c), cellPoint(r + 1, c + 2));
    // The columns show other dates by now and the dragged cells may hold stays, so only the column
    // indexes are compared after this reload.
    action("aPrzeladuj")->trigger();
    EXPECT_EQ(model().firstSelectedColumn(), c);
    EXPECT_EQ(model().lastSelectedColumn(), c + 2);
}

TEST_F(ChartWindowTest, ReloadsThatLeaveTheRangeKeepTheSelection)
{
    const auto block = freeBlock();
    ASSERT_TRUE(block.has_value());
    const int r = block->row, c = block->column;
    drag(cellPoint(r, c), cellPoint(r + 1, c + 2));
    // A copy, which keeps the original rooms and days for comparison after the reloads.
    const NewReservationRequest chosen = window->chartRange().newReservationRequest();
    ASSERT_EQ(chosen.roomIds.size(), 2);
    ASSERT_TRUE(action("aDodaj")->isEnabled());

    // "Przeładuj", the two housekeeping marks of the rooms menu, and "Dzisiaj"
    // while the range stays where it is (the chart was never moved).
    for (const char *name : {"aPrzeladuj", "aZaznaczJakoNieposprzatane", "aZaznaczJakoPosprzatane", "aDzisiaj"}) {
        // The order of the names matters: aZaznaczJakoNieposprzatane runs before
        // aZaznaczJakoPosprzatane, so both rooms end up cleaned, as the check after the loop
        // expects.
        SCOPED_TRACE(name);
        const int before = reloads;
        action(name)->trigger();
        EXPECT_EQ(reloads, before + 1);
        const NewReservationRequest req = window->chartRange().newReservationRequest();
        EXPECT_EQ(req.roomIds, chosen.roomIds);
        EXPECT_EQ(req.arrival, chosen.arrival);
        EXPECT_EQ(req.departure, chosen.departure);
        EXPECT_TRUE(action("aDodaj")->isEnabled());
        EXPECT_TRUE(model().isCellSelected(r + 1, c + 1));
        // The focus stays on the cell where the drag ended, not where it began.
        EXPECT_EQ(view->focusRow(), r + 1);
        EXPECT_EQ(view->focusColumn(), c + 2);
    }
    EXPECT_TRUE(model().row(r).cleaned && model().row(r + 1).cleaned) << "the marks were made";

    // Shift+click still extends from the cell the drag began in.
    click(cellPoint(r + 1, c + 3), Qt::ShiftModifier);
    // The drag's first cell has survived four reloads as the anchor: the first column is still c,
    // and only the last one has moved.
    EXPECT_EQ(model().firstSelectedColumn(), c);
    EXPECT_EQ(model().lastSelectedColumn(), c + 3);
    EXPECT_EQ(window->chartRange().newReservationRequest().roomIds, chosen.roomIds);

    // The second room is deactivated meanwhile: its row goes, the rows below
    // move up, and the room now in its place is not taken in.
    ASSERT_LT(r + 2, model().rowCount());
    // Rooms are noted by id, because row numbers change once a row disappears.
    const qint64 gone = chosen.roomIds.at(1);
    const qint64 below = model().row(r + 2).roomId;
    {
        // The update runs in the window's own transaction. commitRetaining() makes it permanent
        // and keeps the transaction open for further work; the block ends the statement's life
        // before the reload.
        fb::Transaction &tr = window->session().transaction();
        fb::Statement st(tr, QStringLiteral("update POKOJE set AKTYWNY = 'N' where ID = :ID"));
        st.setInt(QStringLiteral("ID"), gone);
        st.execute();
        tr.commitRetaining();
    }
    action("aPrzeladuj")->trigger();
    // The room below moves from row r + 2 to r + 1, a row that was selected. A selection kept by
    // row number would now take in this room; kept by room id, it shrinks to the first room.
    ASSERT_EQ(model().rowOfRoom(gone), -1);
    ASSERT_EQ(model().rowOfRoom(below), r + 1);
    EXPECT_EQ(window->chartRange().newReservationRequest().roomIds, QList<qint64>{chosen.roomIds.at(0)});
    EXPECT_FALSE(model().isRoomSelected(r + 1));
    EXPECT_EQ(model().firstSelectedColumn(), c);
    EXPECT_EQ(model().lastSelectedColumn(), c + 3);
    // One room is enough, since the selected days have not changed.
    EXPECT_TRUE(action("aDodaj")->isEnabled());

    // Once the range has moved, "Dzisiaj" moves it back: the selection is today's cell.
    action("aWPrawo1")->trigger();
    action("aDzisiaj")->trigger();
    EXPECT_EQ(window->chartRange().chartDate(), QDate::currentDate());
    // In the loop above, aDzisiaj kept the dragged days because the range stayed where it was.
    // Here the range changes, so the selection shrinks to one column.
    EXPECT_EQ(model().firstSelectedColumn(), model().columnOfDate(QDate::currentDate()));
    EXPECT_EQ(model().lastSelectedColumn(), model().firstSelectedColumn());
    EXPECT_FALSE(action("aDodaj")->isEnabled());
}

TEST_F(ChartWindowTest, ClickingAStaySelectsItsBookingAndTheSecondClickShowsTheInfo)
{
    const auto stay = stayCell();
    ASSERT_TRUE(stay.has_value());
    const qint64 id = model().cell(stay->row, stay->column).whole;
    const TRezerwa *rez = model().findReservation(id);
    ASSERT_NE(rez, nullptr);

    click(cellPoint(stay->row, stay->column));
    const ChartSelection &sel = window->chartRange().selection();
    // The selection carries ids for the reservation in the cell, for its booking and for its
    // client. The booking id is the one that rules out a new booking.
    EXPECT_EQ(sel.reservationId, id);
    EXPECT_EQ(sel.bookingId, rez->bookingId);
    EXPECT_EQ(sel.clientId, rez->clientId);
    EXPECT_TRUE(sel.roomIds.contains(rez->roomId));
    EXPECT_TRUE(action("aEdytuj")->isEnabled());
    EXPECT_FALSE(action("aDodaj")->isEnabled());
    EXPECT_FALSE(view->infoPending()) << "the first click only selects";

    // Clicking the selected booking again: the popup after the double-click time.
    click(cellPoint(stay->row, stay->column));
    EXPECT_TRUE(view->infoPending());
    // The popup waits out the double-click time, so that a second press can still turn the click
    // into an edit; infoPending() is true during this wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->popup()->isVisible(); }, 3000));
    const QString text = view->popup()->infoText();
    // The link holds the booking's id, while the text shown is the booking's number.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Nr Rezerwacji: <A href=\"UID:%1\"> %2 </A><BR>")
                                    .arg(rez->bookingId).arg(rez->bookingNumber)));
    // The name is escaped, so a character such as & or < in it cannot upset the markup.
    EXPECT_TRUE(text.contains(QStringLiteral("<A href=\"USER:%1\"><B> %2 </B></A><BR>")
                                  .arg(rez->clientId).arg(rez->clientName.toHtmlEscaped())));
    EXPECT_TRUE(text.contains(QStringLiteral("Status opłat: <IND x=\"70\"> <IMG src=\"img")));
    EXPECT_TRUE(text.contains(QStringLiteral("Meldunek: <IND x=\"70\"> <IMG src=\"img")));
    grabTo(QStringLiteral("/tmp/chart_popup_window.png"));
    view->popup()->grab().save(QStringLiteral("/tmp/chart_popup.png"));
    view->popup()->hide();

    // A double click cancels a pending popup and edits the booking.
    int edits = 0;
    QObject::connect(action("aEdytuj"), &QAction::triggered, [&] { ++edits; });
    click(cellPoint(stay->row, stay->column));
    // The booking is still selected, so one more click is enough to start the wait again.
    ASSERT_TRUE(view->infoPending());
    // A real double click arrives as press, release, double click and release; the click() before
    // this has supplied the first two.
    mouse(QEvent::MouseButtonDblClick, cellPoint(stay->row, stay->column), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(view->infoPending());
    EXPECT_EQ(edits, 1);

    // A click on a free cell drops the booking.
    const auto block = freeBlock();
    ASSERT_TRUE(block.has_value());
    click(cellPoint(block->row, block->column));
    // An id of 0 means that no booking is selected, which also switches editing off.
    EXPECT_EQ(window->chartRange().selection().bookingId, 0);
    EXPECT_FALSE(action("aEdytuj")->isEnabled());
}

TEST_F(ChartWindowTest, ClientLinkOpensTheClientsWindowAndReloads)
{
    // The chart is not handed this window, so it must exist before the link is opened.
    new TForm_Klienci(window.get());
    const auto stay = stayCell();
    ASSERT_TRUE(stay.has_value());
    const TRezerwa *rez = model().findReservation(model().cell(stay->row, stay->column).whole);
    ASSERT_NE(rez, nullptr);
    const int before = reloads;
    bool opened = false;
    // The handler has to be in place before openLink(), because a modal window holds up its caller
    // until it is closed. The handler closes it, and the reload follows.
    test::NextModal modal([&](QWidget *w) {
        opened = qobject_cast<TForm_Klienci *>(w) != nullptr;
        w->close();
    });
    grafik->openLink(QStringLiteral("USER:%1").arg(rez->clientId));
    EXPECT_TRUE(modal.seen());
    EXPECT_TRUE(opened);
    EXPECT_EQ(reloads, before + 1);
    // Anything else than the two links is ignored.
    grafik->openLink(QStringLiteral("http://example.com"));
    // The counter still shows only the reload from the client link.
    EXPECT_EQ(reloads, before + 1);
}

TEST_F(ChartWindowTest, BookingLinkOpensTheReservationListOnThatBooking)
{
    auto *list = new TForm_ListaRezerwacji(window.get());
    const auto stay = stayCell();
    ASSERT_TRUE(stay.has_value());
    const TRezerwa *rez = model().findReservation(model().cell(stay->row, stay->column).whole);
    ASSERT_NE(rez, nullptr);
    const int before = reloads;
    bool opened = false;
    test::NextModal modal([&](QWidget *w) {
        // Compares with the very window created above, not just with its type.
        opened = w == list;
        w->close();
    });
    // This link is keyed by the booking's id, not by the id of the reservation found in the cell.
    grafik->openLink(QStringLiteral("UID:%1").arg(rez->bookingId));
    EXPECT_TRUE(modal.seen());
    EXPECT_TRUE(opened);
    EXPECT_EQ(reloads, before + 1);
}

TEST_F(ChartWindowTest, ListTabPaymentsButtonOpensThePaymentsOfTheBookingAndReloads)
{
    auto *payments = new TForm_Wplaty(window.get());
    const auto stay = stayCell();
    ASSERT_TRUE(stay.has_value());
    const TRezerwa *rez = model().findReservation(model().cell(stay->row, stay->column).whole);
    ASSERT_NE(rez, nullptr);
    // The request is filled in here and the signal emitted directly, which checks what follows the
    // button without clicking it.
    PaymentsRequest request;
    request.clientId = rez->clientId;
    request.bookingId = rez->bookingId;
    request.clientName = rez->clientName;
    // The text is made up here, so finding it in the form's field shows that the form takes the
    // number from the request.
    request.bookingNumber = QStringLiteral("%1/01.01.2030").arg(rez->bookingId);
    const int before = reloads;
    // These checks run while the payments window is open and before the reload, so rez is still
    // the reservation found above.
    test::NextModal modal([&](QWidget *w) {
        EXPECT_EQ(w, payments);
        EXPECT_EQ(payments->bookingId(), rez->bookingId);
        EXPECT_EQ(payments->clientId(), rez->clientId);
        EXPECT_EQ(payments->bookingEdit()->text(), request.bookingNumber);
        EXPECT_TRUE(payments->summaryPanel()->isVisible());
        w->close();
    });
    emit grafik->listTab()->paymentsRequested(request);
    EXPECT_TRUE(modal.seen());
    EXPECT_EQ(reloads, before + 1);
}

TEST_F(ChartWindowTest, HoveringShowsTheInfoOfTheHalfUnderThePointerAndHeadersTheirDay)
{
    // A cell where one stay leaves and another arrives.
    int row = -1, column = -1;
    // The break leaves only the inner loop; the row test in the outer condition ends the search.
    for (int r = 0; r < model().rowCount() && row < 0; ++r)
        for (int c = 0; c < model().dayCount(); ++c)
            if (model().cell(r, c).leaving && model().cell(r, c).arriving) {
                row = r;
                column = c;
                break;
            }
    ASSERT_GE(row, 0) << "the demo hotel has a shared cell";
    const ChartCell cell = model().cell(row, column);
    // The option is changed in the live settings, and the next hover follows it without a call to
    // applySettings().
    window->chartSettings().qInfoRezerwacji = ChartSettings::InfoOnHover;
    // Qt asks a widget for its tool tip with a QHelpEvent. Sending one directly avoids waiting for
    // the hover delay.
    auto hover = [&](const QPoint &pos) {
        QHelpEvent e(QEvent::ToolTip, pos, view->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(view->viewport(), &e);
    };
    // Takes the digits between UID: and the closing quote. With UID: at position 10 and the quote
    // at 16, mid(14, 2) returns a two-digit id.
    auto idIn = [](const QString &text) {
        const int at = text.indexOf(QStringLiteral("UID:"));
        return text.mid(at + 4, text.indexOf(QLatin1Char('"'), at) - at - 4).toLongLong();
    };
    // The right half of the cell belongs to the arriving stay, the left half to the leaving one.
    hover(cellPoint(row, column, true));
    ASSERT_TRUE(view->popup()->isVisible());
    EXPECT_EQ(idIn(view->popup()->infoText()), model().findReservation(cell.arriving)->bookingId);
    // Hidden between the checks, so that the next one cannot pass on a popup left standing.
    view->popup()->hide();
    hover(cellPoint(row, column, false));
    ASSERT_TRUE(view->popup()->isVisible());
    EXPECT_EQ(idIn(view->popup()->infoText()), model().findReservation(cell.leaving)->bookingId);
    view->popup()->hide();

    // On click mode hovering shows nothing.
    window->chartSettings().qInfoRezerwacji = ChartSettings::InfoOnClick;
    hover(cellPoint(row, column, true));
    EXPECT_FALSE(view->popup()->isVisible());

    // A date header's hint: day name and key, and a holiday in maroon.
    int holiday = -1;
    // Without a break the last holiday in the range is taken. If there is none, column 0 still
    // serves to check the day name and key, and the holiday check is left out.
    for (int c = 0; c < model().dayCount(); ++c)
        if (!model().day(c).holiday.isEmpty())
            holiday = c;
    const int c = holiday >= 0 ? holiday : 0;
    view->ensureVisible(-1, c);
    hover(view->dateHeaderRect(c).center());
    const ChartDay &day = model().day(c);
    EXPECT_TRUE(QToolTip::text().contains(day.dayName + QStringLiteral("<BR>") + day.key));
    if (holiday >= 0) {
        EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("<FONT color=\"#800000\">") + day.holiday));
    }
    // The tool tip is shared by the whole application, so it is put away before the next test.
    QToolTip::hideText();
}

TEST_F(ChartWindowTest, KeysMoveTheFocusAndTheSelection)
{
    // The click makes row 0, column 1 the anchor. With Shift held, the focus moves on to row 1,
    // column 2, and the selection spans both cells.
    click(cellPoint(0, 1));
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view->focusColumn(), 2);
    EXPECT_EQ(view->focusRow(), 1);
    EXPECT_EQ(model().firstSelectedColumn(), 1);
    EXPECT_EQ(model().lastSelectedColumn(), 2);
    EXPECT_EQ(model().selectionBottom(), 1);
    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(view->focusColumn(), model().dayCount() - 1);
    // The chart date follows the focus with the keys just as it does with the mouse.
    EXPECT_EQ(window->chartRange().chartDate(), model().day(model().dayCount() - 1).date);
    QTest::keyClick(view, Qt::Key_Home);
    EXPECT_EQ(view->focusColumn(), 0);
    // Without Shift the selection moves along with the focus as a single column instead of
    // stretching from the old anchor.
    EXPECT_EQ(model().firstSelectedColumn(), 0);
    EXPECT_EQ(model().lastSelectedColumn(), 0);
}

// Moves the cursor by plain arrow keys, as the receptionist would.
static void arrowTo(ChartView *view, int row, int column)
{
    while (view->focusRow() != row)
        QTest::keyClick(view, view->focusRow() < row ? Qt::Key_Down : Qt::Key_Up);
    while (view->focusColumn() != column)
        QTest::keyClick(view, view->focusColumn() < column ? Qt::Key_Right : Qt::Key_Left);
}

TEST_F(ChartWindowTest, KeysSelectFromAnyStateAndEnterAndCtrlDelActOnTheBookingUnderTheCursor)
{
    test::ScriptedPrompts prompts;
    const auto block = freeBlock();
    ASSERT_TRUE(block.has_value());
    // A stay of a booking without payments (its delete is asked about first).
    std::optional<FreeBlock> stay;
    for (int r = 0; r < model().rowCount() && !stay; ++r)
        for (int c = 0; c < model().dayCount() && !stay; ++c) {
            const qint64 id = model().cell(r, c).whole;
            if (id == 0 || (r == block->row && qAbs(c - block->column) < 3))
                continue;
            fb::Statement st(window->session().transaction(),
                             QStringLiteral("select count(*) from WPLATY where UNIA_ID = :U"));
            st.setInt(QStringLiteral("U"), model().findReservation(id)->bookingId);
            st.execute();
            if (st.next() && st.value(0).toInt() == 0)
                stay = FreeBlock{r, c};
        }
    ASSERT_TRUE(stay.has_value());
    const qint64 stayId = model().cell(stay->row, stay->column).whole;
    const qint64 booking = model().findReservation(stayId)->bookingId;
    const ChartSelection &sel = window->chartRange().selection();
    view->setFocus();

    // Shift+arrows from a selected booking select days: the booking is let go and "Dodaj" can book them.
    click(cellPoint(stay->row, stay->column));
    ASSERT_EQ(sel.bookingId, booking);
    ASSERT_FALSE(action("aDodaj")->isEnabled());
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(sel.bookingId, 0);
    EXPECT_EQ(sel.reservationId, 0);
    EXPECT_EQ(model().firstSelectedColumn(), stay->column);
    EXPECT_EQ(model().lastSelectedColumn(), stay->column + 1);
    EXPECT_TRUE(model().isCellSelected(stay->row, stay->column + 1));
    EXPECT_TRUE(action("aDodaj")->isEnabled());
    EXPECT_FALSE(action("aEdytuj")->isEnabled());

    // Plain arrows select what the cursor stands on: onto a free cell, nothing.
    QList<qint64> edited, deleted;
    QObject::connect(action("aEdytuj"), &QAction::triggered, [&] { edited << sel.bookingId; });
    QObject::connect(action("aUsun"), &QAction::triggered, [&] { deleted << sel.bookingId; });
    click(cellPoint(stay->row, stay->column));
    ASSERT_EQ(sel.bookingId, booking);
    arrowTo(view, block->row, block->column);
    EXPECT_EQ(sel.bookingId, 0);
    EXPECT_FALSE(action("aEdytuj")->isEnabled());
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(edited.isEmpty());
    EXPECT_TRUE(deleted.isEmpty());
    // Shift+arrows then select two days of the free rooms.
    QTest::keyClick(view, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_TRUE(action("aDodaj")->isEnabled());
    EXPECT_EQ(sel.roomIds.size(), 2);
    EXPECT_EQ(sel.firstDay, model().day(block->column).date);
    EXPECT_EQ(sel.lastDay, model().day(block->column + 1).date);

    // A booking selected elsewhere (the list tab) while the cursor stands on a
    // free cell: Enter and Ctrl+Del there act on none.
    arrowTo(view, block->row, block->column);
    model().selectBooking(booking, stayId);
    window->UpdateActions();
    ASSERT_TRUE(action("aEdytuj")->isEnabled());
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_TRUE(edited.isEmpty());
    EXPECT_EQ(sel.bookingId, 0);
    model().selectBooking(booking, stayId);
    window->UpdateActions();
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(deleted.isEmpty());
    EXPECT_EQ(prompts.count(test::ScriptedPrompts::Kind::Ask), 0);

    // On the stay they act on its booking.
    arrowTo(view, stay->row, stay->column);
    EXPECT_EQ(sel.bookingId, booking);
    EXPECT_EQ(sel.reservationId, stayId);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(edited, QList<qint64>{booking});
    prompts.expectAsk(std::nullopt, Prompts::Answer::No);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(deleted, QList<qint64>{booking});
    EXPECT_EQ(prompts.count(test::ScriptedPrompts::Kind::Ask), 1);
}

TEST_F(ChartWindowTest, TheChartLetsGoOnDisconnectAndComesBackOnConnect)
{
    const int rows = model().rowCount();
    window->Disconnect();
    // Both axes are emptied, so no row or column index is valid until the next connect.
    EXPECT_EQ(model().rowCount(), 0);
    EXPECT_EQ(model().dayCount(), 0);
    // Painting an empty chart is harmless.
    QImage img(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    // Painting straight onto an image makes sure that the drawing code really runs, whether or not
    // the window would repaint.
    QPainter p(&img);
    view->paintChart(p, img.rect());
    p.end();
    ASSERT_TRUE(window->Connect());
    // Connect() has loaded the chart by the time it returns, so there is nothing to wait for.
    EXPECT_EQ(model().rowCount(), rows);
    EXPECT_GT(model().reservationList().size(), 0u);
}

TEST_F(ChartWindowTest, RightClicksShowTheMenus)
{
    const auto stay = stayCell();
    ASSERT_TRUE(stay.has_value());
    click(cellPoint(stay->row, stay->column), Qt::NoModifier, Qt::RightButton);
    QMenu *menu = grafik->reservationMenu();
    // The menu may open only once the event loop runs, so the test polls for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    EXPECT_NE(window->chartRange().selection().bookingId, 0) << "the right click selects the stay under it";
    QStringList items;
    // Separators are listed as a dash, so the comparison fixes their places as well as the order
    // of the entries.
    for (QAction *a : menu->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{"Dodaj", "Edytuj", "Usuń", "-", "Dodaj wpłatę", "Meldunek", "-", "Kolumny", "-",
                                  "Wybrane pokoje"}));
    for (QAction *a : menu->actions()) {
        // Edytuj depends on a selected booking, which the right click has just supplied.
        if (a->text() == "Meldunek" || a->text() == "Wybrane pokoje" || a->text() == "Edytuj") {
            EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
        }
        if (a->text() == "Kolumny") {
            EXPECT_FALSE(a->isEnabled());
        }
    }
    menu->hide();

    click(view->roomNumberRect(0).center(), Qt::NoModifier, Qt::RightButton);
    QMenu *rooms = grafik->roomsMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rooms->isVisible(); }, 2000));
    items.clear();
    for (QAction *a : rooms->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{"Zaznacz jako posprzątane", "Zaznacz jako nieposprzątane", "-",
                                  "Pokoje nieposprzątane"}));
    // The right click on the number has selected the room as well, so the menu's actions have a
    // room to work on.
    EXPECT_TRUE(model().isRoomSelected(0));
    rooms->hide();
}

// Every group's name fits its merged cell whole at the layout shown: on one
// line, or wrapped at its blanks within the group's rows.
static void expectStandardNamesWhole(ChartView *view, ChartModel &model, const char *when)
{
    const ChartLayout &l = view->chartLayout();
    const QFontMetrics fm(view->font());
    for (const ChartSpan &span : model.standardSpans()) {
        const QString name = model.row(span.first).standardName;
        const int height = span.count * l.rowPitch() - 1 - 2;
        const int width = l.standardWidth - 4;
        const QRect wrapped = fm.boundingRect(QRect(0, 0, width, 100000), Qt::AlignLeft | Qt::TextWordWrap, name);
        EXPECT_LE(wrapped.width(), width) << name.toStdString() << " " << when;
        if (fm.horizontalAdvance(name) > width) {
            EXPECT_LE(wrapped.height(), height) << name.toStdString() << " " << when;
        }
    }
}

TEST_F(ChartWindowTest, GroupNamesAreDrawnWholeAtTwoFontSizesAndRowHeights)
{
    ASSERT_FALSE(model().standardSpans().isEmpty());
    expectStandardNamesWhole(view, model(), "default");
    test::grabIfAsked(window.get(), QStringLiteral("chart_font0"));
    // Rows at their lowest: one-room groups get the name on one line.
    window->chartSettings().wysokoscWierszy = 20;
    view->applySettings();
    expectStandardNamesWhole(view, model(), "rows of 20");
    window->chartSettings().wysokoscWierszy = 30;
    QFont big = view->font();
    big.setPointSizeF(big.pointSizeF() + 5);
    view->setFont(big);
    QApplication::processEvents();
    expectStandardNamesWhole(view, model(), "larger font");
    test::grabIfAsked(window.get(), QStringLiteral("chart_font5"));
}

TEST_F(ChartWindowTest, ColumnsAndRowsResizeWithinTheirLimitsAndScreenshots)
{
    grabTo(QStringLiteral("/tmp/chart_default.png"));
    const ChartLayout l = view->chartLayout();
    EXPECT_EQ(l.dayWidth, 30);
    EXPECT_EQ(l.rowHeight, 30);

    // Dragging a day column's border in a room row: every day column follows, up to 64.
    const QRect cell = view->dayCellRect(0, 2);
    const QPoint border(cell.right() + 1, cell.center().y());
    ASSERT_EQ(view->borderAt(border), ChartView::Border::DayColumn);
    drag(border, border + QPoint(10, 0));
    EXPECT_EQ(view->chartLayout().dayWidth, 40);
    EXPECT_EQ(window->chartSettings().szerokoscKolumn, 40);
    EXPECT_EQ(TFunGDIPlus::instance()->cellSize(), QSize(40, 30));
    const QRect wider = view->dayCellRect(0, 2);
    const QPoint border2(wider.right() + 1, wider.center().y());
    drag(border2, border2 + QPoint(200, 0));
    EXPECT_EQ(view->chartLayout().dayWidth, 64);

    // The room-number column's border, grabbed on either side of it, and the
    // standard column's from the room-number side; both keep 20 pixels.
    {
        const QRect num = view->roomNumberRect(1);
        for (const int dx : {-2, -1, 0, 1, 2, 3})
            EXPECT_EQ(view->borderAt(QPoint(num.right() + dx, num.center().y())), ChartView::Border::NumberColumn)
                << dx;
        EXPECT_EQ(view->borderAt(QPoint(num.right() + 1, ChartLayout::headerTop(2) + 5)), ChartView::Border::None)
            << "not from the date header";
        const QPoint numBorder(num.right() + 2, num.center().y());
        drag(numBorder, numBorder + QPoint(30, 0));
        EXPECT_EQ(view->chartLayout().numberWidth, 150);
        EXPECT_EQ(window->chartSettings().kolumnaNumer, 150);
        const QRect num2 = view->roomNumberRect(1);
        drag(QPoint(num2.right() - 1, num2.center().y()), QPoint(0, num2.center().y()));
        EXPECT_EQ(view->chartLayout().numberWidth, 20);
        const QPoint stdBorder(num2.left() + 1, num2.center().y());
        ASSERT_EQ(view->borderAt(stdBorder), ChartView::Border::StandardColumn);
        drag(stdBorder, QPoint(0, stdBorder.y()));
        // The setting goes down to 20; the column stops where its names still show whole.
        EXPECT_EQ(window->chartSettings().kolumnaStandard, 20);
        EXPECT_EQ(view->chartLayout().standardWidth,
                  qMax(20, view->chartPainter().standardColumnFit(view->chartLayout())));
        EXPECT_GT(view->chartLayout().standardWidth, 20);
        window->chartSettings().kolumnaNumer = 120;
        window->chartSettings().kolumnaStandard = 80;
        view->applySettings();
    }

    // Rows: from the room-number column only, 20..64.
    const QRect number = view->roomNumberRect(1);
    const QPoint rowBorder(number.center().x(), number.bottom() + 1);
    ASSERT_EQ(view->borderAt(rowBorder), ChartView::Border::Row);
    drag(rowBorder, rowBorder + QPoint(0, 300));
    EXPECT_EQ(view->chartLayout().rowHeight, 64);
    EXPECT_EQ(window->chartSettings().wysokoscWierszy, 64);
    EXPECT_EQ(TFunGDIPlus::instance()->cellSize(), QSize(64, 64));
    view->verticalScrollBar()->setValue(0);
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum() / 3);
    grabTo(QStringLiteral("/tmp/chart_64.png"));
    const QRect day = view->dayCellRect(0, 0);
    EXPECT_EQ(view->borderAt(QPoint(view->roomNumberRect(0).center().x(), view->roomNumberRect(0).bottom() + 1)),
              ChartView::Border::Row);
    EXPECT_EQ(view->borderAt(QPoint(day.center().x(), day.bottom() + 1)), ChartView::Border::None)
        << "rows are resized from the room numbers only";

    // Down to the smallest sizes.
    const QRect cell64 = view->dayCellRect(0, view->focusColumn());
    drag(QPoint(cell64.right() + 1, cell64.center().y()), QPoint(cell64.right() - 300, cell64.center().y()));
    EXPECT_EQ(view->chartLayout().dayWidth, 16);
    const QRect number0 = view->roomNumberRect(0);
    drag(QPoint(number0.center().x(), number0.bottom() + 1), QPoint(number0.center().x(), number0.top() - 200));
    EXPECT_EQ(view->chartLayout().rowHeight, 20);
    grabTo(QStringLiteral("/tmp/chart_min.png"));

    // Not allowed when the options say so.
    window->chartSettings().skalujKolumny = false;
    window->chartSettings().skalujWiersze = false;
    EXPECT_EQ(view->borderAt(border2), ChartView::Border::None);
    EXPECT_EQ(view->borderAt(rowBorder), ChartView::Border::None);
}
