/*
 * Runs the reservation list tab against a temporary database, together with the main window and
 * the chart model that feed it. The fixture connects the window, sets May 2030 as the range and
 * loads the model, whose reservations dataset the grid displays. Selection travels both ways: a
 * move in the visible grid sets the selection in the window's chart range, and a selection made
 * through the model moves the grid's current row. The expected values come from the hotel rows
 * inserted below, so changing those rows shifts ids, amounts and row numbers in the tests.
 */
#include "chart/ChartModel.h"
#include "chart/ui/ReservationListTab.h"
#include "chart/ui/ReservationMenu.h"
#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "app/TForm_1HV2.h"
#include "data/DataServices.h"
#include "data/fb/Dataset.h"
#include "ui/grid/ColumnChooser.h"
#include "ui/grid/GridLayout.h"
#include "ui/grid/ListGrid.h"

#include "support/TempDataDir.h"
#include "support/TempDatabase.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using namespace hv;

namespace {

// Two bookings in May 2030 and one stay outside the range. Booking 501
// (two rooms, paid in part) and 502 (one room after it in room 11).
const char *kHotel = R"SQL(
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (1, 1, 1, 'Dwójka', 'P');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (11, 1, 1, '101', 2, 0, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (12, 1, 2, '102', 2, 1, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (13, 1, 3, '201', 3, 0, 'T', 'N');
insert into KLIENCI (ID, NAZWISKO, ADRES, EMAIL) values (7, 'Kowalski Jan', 'ul. Polna 3' || ascii_char(13) || ascii_char(10) || '00-001 Warszawa', 'jan@example.com');
insert into KLIENCI (ID, NAZWISKO, ADRES) values (8, 'Nowak Anna', 'Kraków');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS, OPIS) values (501, 7, '2030-05-02', 1234567.5, 200, 1000, 'P', 'Wesele');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (502, 8, '2030-05-03', 300, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (503, 8, '2030-06-20', 100, 0, 100, 'Z');
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT, BRUTTO) values (5011, 11, 7, 501, '2030-05-10', '2030-05-12', 2, 'Z', '8 %', 600);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT, BRUTTO) values (5012, 12, 7, 501, '2030-05-10', '2030-05-12', 3, 'N', '8 %', 1233967.5);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT, BRUTTO) values (5021, 11, 8, 502, '2030-05-12', '2030-05-15', 1, 'W', '8 %', 300);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT, BRUTTO) values (5031, 13, 8, 503, '2030-07-01', '2030-07-02', 1, 'N', '8 %', 100);
)SQL";

// Grouped amounts use U+00A0 between thousands, so an expected "1 000,00" typed with a plain space
// would not compare equal. Every space is replaced, which makes this fit for numbers only, not for
// names or addresses.
QString nbsp(QString text)
{
    return text.replace(u' ', QChar(0x00A0));
}

// The main window connected to the hotel above, a chart model over its range
// and settings, and the list tab shown on its own.
class ReservationListTabTest : public ::testing::Test
{
protected:
    // The order matters: the database path is saved in the settings file before the window is
    // built, and the connection lines are supplied before the window is shown and the wait for the
    // connection starts.
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        test::TempDatabase::Options options;
        options.extraScript = QString::fromUtf8(kHotel);
        db = std::make_unique<test::TempDatabase>(options);
        IniFile ini;
        ini.setPath(AppPaths::settingsFile());
        ini.writeString("FB", "Database", db->path());
        ASSERT_TRUE(ini.save());

        window = std::make_unique<TForm_1HV2>();
        dm = std::make_unique<TDM>(window->session());
        dm->openLog(AppPaths::logFile());
        const fb::ConnectParams params = test::TempDatabase::connectParams();
        // params is captured by copy because the provider is called after this statement has
        // finished.
        window->setConnectionLinesProvider([params] {
            return QStringList{"user_name=" + params.userName, "password=" + params.password,
                               "lc_ctype=UNICODE_FSS"};
        });
        window->show();
        // The wait keeps the event loop running, for up to 20 seconds, until the connection is up;
        // the model can load nothing before that.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isConnected(); }, 20000));

        window->chartRange().setState(ChartRange::Individual, QDate(2030, 5, 11), QDate(2030, 5, 1),
                                      QDate(2030, 5, 31));
        // The tests start with no booking selected; several of them check for a zero selection or
        // a disabled aEdytuj first.
        window->chartRange().clearSelection();
        model = std::make_unique<ChartModel>(window->chartRange(), window->chartSettings());
        // A fixed today keeps the results independent of the day the tests run.
        model->setClock([] { return QDate(2030, 5, 1); });
        makeTab();
        // The tab already exists at this point, so it has to pick up rows that are loaded after
        // its construction.
        ASSERT_TRUE(model->reload(true, 0));
    }
    void TearDown() override
    {
        // Released in reverse order of creation: the tab was built on the model and the window,
        // and the model on the window's range and settings. The database goes last, after the
        // window connected to it.
        tab.reset();
        // A failed ASSERT in SetUp skips the test body but not TearDown, so the model may still be
        // null here.
        if (model)
            model->clear();
        model.reset();
        dm.reset();
        window.reset();
        db.reset();
    }

    // Also called by the layout test to build a second tab over the same model. The pixel helpers
    // read a grab of the viewport, hence the generous width and the wait until the tab is exposed.
    void makeTab()
    {
        tab = std::make_unique<ReservationListTab>(*model, window.get());
        tab->resize(1700, 260);
        tab->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
    }
    ListGrid *grid() const { return tab->grid(); }
    fb::Dataset &ds() const { return model->reservations(); }
    // Searches the loaded rows from the top and returns -1 for an id outside the range, such as
    // 5031. With the May data, 5011, 5012 and 5021 give rows 0, 1 and 2.
    int rowOf(qint64 reservationId) const
    {
        for (int r = 0; r < ds().rowCount(); ++r)
            if (ds().value(r, ds().fieldIndex("ID")).toLongLong() == reservationId)
                return r;
        return -1;
    }
    // The colour of a cell's background, just inside its top left corner.
    QColor backgroundAt(int row, const QString &field) const
    {
        const QRect r = grid()->cellRect(row, field);
        // The cell rectangle is in widget coordinates and the image in device pixels, so the two
        // agree at a device pixel ratio of 1.
        return grid()->viewport()->grab().toImage().pixelColor(r.topLeft() + QPoint(1, 1));
    }
    // Pixels of a cell close to a colour (text drawn in it).
    int pixelsNear(int row, const QString &field, const QColor &colour) const
    {
        const QImage image = grid()->viewport()->grab().toImage();
        const QRect r = grid()->cellRect(row, field);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The three channel differences are added up, and a sum below 40 counts as a
                // match, which lets in slightly blended edge pixels of the text. Navy and maroon
                // stay well apart: 128 + 0 + 128 = 256.
                if (qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) + qAbs(c.blue() - colour.blue()) < 40)
                    ++n;
            }
        return n;
    }
    // Finds an action by its object name anywhere below the window. The result is null when no
    // name matches, and the callers use it unchecked, so the name must be exact.
    QAction *mainAction(const char *name) const
    {
        return window->findChild<QAction *>(QString::fromLatin1(name));
    }

    // Declared first, so it is ready before SetUp runs and is destroyed after all the other
    // members.
    test::TempDataDir data;
    std::unique_ptr<test::TempDatabase> db;
    std::unique_ptr<TForm_1HV2> window;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<ChartModel> model;
    std::unique_ptr<ReservationListTab> tab;
};

TEST_F(ReservationListTabTest, ColumnsInOrderWithTheirTexts)
{
    QStringList captions;
    for (const QString &field : grid()->visibleFields())
        captions << grid()->findColumn(field)->caption;
    EXPECT_EQ(captions, (QStringList{"Nr rezerwacji", "Pokój", "Data od", "Data do", "Dni", "Klient", "Adres",
                                     "Osób", "Brutto", "Razem Brutto", "Przedpłata", "Wpłacono", "Pozostało",
                                     "Status opłat", "Meldunek", "Opis"}));
    // The keys are there but never shown.
    for (const char *key : {"UNIA_ID", "KLIENT_ID"}) {
        // The key columns exist in the grid as fixed ones, which also keeps them out of the column
        // menu and the saved layout.
        ASSERT_NE(grid()->findColumn(key), nullptr) << key;
        EXPECT_TRUE(grid()->findColumn(key)->fixed) << key;
        EXPECT_FALSE(grid()->isFieldVisible(key)) << key;
    }

    // The range's reservations in the chart's order; the July stay is not listed.
    ASSERT_EQ(ds().rowCount(), 3);
    struct Row
    {
        qint64 id;
        QStringList texts;   // visible columns in order
    };
    // Derived values can be followed from the inserted rows. The booking number is the id plus the
    // booking date. The days are the difference of the dates, 12 - 10 = 2. The two stays of
    // booking 501 add up to its total, 600 + 1 233 967,50 = 1 234 567,50. The remainder subtracts
    // only what was paid, 1 234 567,50 - 1 000 = 1 233 567,50; the 200 deposit is not taken off.
    const std::vector<Row> expected{
        {5011, {"501/02.05.2030", "101", "10-05-2030", "12-05-2030", "2", "Kowalski Jan",
                "ul. Polna 3\r\n00-001 Warszawa", "2", "600,00", nbsp("1 234 567,50"), "200,00", nbsp("1 000,00"),
                nbsp("1 233 567,50"), "Przedpłata", "Zameldowany", "Wesele"}},
        {5012, {"501/02.05.2030", "102", "10-05-2030", "12-05-2030", "2", "Kowalski Jan",
                "ul. Polna 3\r\n00-001 Warszawa", "3", nbsp("1 233 967,50"), nbsp("1 234 567,50"), "200,00",
                nbsp("1 000,00"), nbsp("1 233 567,50"), "Przedpłata", "Niezameldowany", "Wesele"}},
        {5021, {"502/03.05.2030", "101", "12-05-2030", "15-05-2030", "3", "Nowak Anna", "Kraków", "1", "300,00",
                "300,00", "0,00", "0,00", "300,00", "Rezerwacja", "Wymeldowany", ""}},
    };
    for (int r = 0; r < 3; ++r) {
        // 5012 in room 102 comes before 5021 in room 101, so the rows are not grouped by room.
        EXPECT_EQ(ds().value(r, ds().fieldIndex("ID")).toLongLong(), expected[r].id);
        QStringList texts;
        for (const QString &field : grid()->visibleFields())
            texts << grid()->cellText(r, field);
        // cellText gives the displayed form, so codes are compared as words: 'P' as "Przedpłata",
        // 'Z' as "Zameldowany".
        EXPECT_EQ(texts, expected[r].texts) << "row " << r;
    }
    tab->grab().save("/tmp/lista_rezerwacji.png");
}

TEST_F(ReservationListTabTest, AmountsAndCodesInTheirColours)
{
    // Row 2 is not the current row, so it shows the plain backgrounds.
    ASSERT_EQ(ds().recNo(), 0);
    // No booking is selected yet, so the amount cells show their own tints and the name cell the
    // palette's base colour.
    EXPECT_EQ(backgroundAt(2, "UNIA_WPLAC"), QColor(0xE3, 0xF9, 0xE3));
    EXPECT_EQ(backgroundAt(2, "_Pozostalo"), QColor(0xFF, 0xF0, 0xF0));
    EXPECT_EQ(backgroundAt(2, "NAZWISKO"), grid()->palette().color(QPalette::Base));

    // Status 'P' in navy, check-in 'W' in dark grey, 'N' in maroon.
    EXPECT_GT(pixelsNear(1, "STATUS", QColor(0x00, 0x00, 0x80)), 0);
    EXPECT_GT(pixelsNear(2, "STATUS", QColor(0x80, 0x00, 0x00)), 0);
    // Row 2 has status 'R', so finding no navy there shows that the colour follows the code and
    // not the column.
    EXPECT_EQ(pixelsNear(2, "STATUS", QColor(0x00, 0x00, 0x80)), 0);
    EXPECT_GT(pixelsNear(2, "MELDUNEK", QColor(0x44, 0x44, 0x44)), 0);
    EXPECT_GT(pixelsNear(1, "MELDUNEK", QColor(0x80, 0x00, 0x00)), 0);
}

TEST_F(ReservationListTabTest, MovingToARowSelectsItsReservationAndBooking)
{
    // Collects booking and reservation id for every signal, so that a repeated signal for one move
    // would show up as an extra pair.
    QList<QPair<qint64, qint64>> chosen;
    QObject::connect(tab.get(), &ReservationListTab::reservationChosen,
                     [&](qint64 b, qint64 r) { chosen << qMakePair(b, r); });
    // Row 0 is already current after loading, yet that alone selects nothing and leaves editing
    // disabled.
    ASSERT_FALSE(mainAction("aEdytuj")->isEnabled());

    ASSERT_TRUE(grid()->goToRow(rowOf(5021)));
    // A reference to the range's own selection, so the checks after the click below see the new
    // values without fetching it again.
    const ChartSelection &s = window->chartRange().selection();
    EXPECT_EQ(s.bookingId, 502);
    EXPECT_EQ(s.reservationId, 5021);
    EXPECT_EQ(s.clientId, 8);
    EXPECT_EQ(s.roomIds, QList<qint64>{11});
    EXPECT_EQ(chosen, (QList<QPair<qint64, qint64>>{{502, 5021}}));
    EXPECT_TRUE(mainAction("aEdytuj")->isEnabled());

    // A click on a row does the same.
    const QRect cell = grid()->cellRect(rowOf(5012), "NUMER");
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(s.bookingId, 501);
    EXPECT_EQ(s.reservationId, 5012);
    // The rooms are those of the whole booking: reservation 5012 is in room 12 only, but booking
    // 501 also holds room 11.
    EXPECT_EQ(s.roomIds, (QList<qint64>{11, 12}));

    // Rows of the selected booking: #FFFFE1, "Wpłacono" #F1FFE1, "Pozostało" #FFF2D7
    // (row 0 is not current now); the other booking keeps the plain colours.
    EXPECT_EQ(backgroundAt(0, "NAZWISKO"), QColor(0xFF, 0xFF, 0xE1));
    // Row 0 is reservation 5011. It takes the selected tints because it shares booking 501 with
    // the clicked row 5012.
    EXPECT_EQ(backgroundAt(0, "UNIA_WPLAC"), QColor(0xF1, 0xFF, 0xE1));
    EXPECT_EQ(backgroundAt(0, "_Pozostalo"), QColor(0xFF, 0xF2, 0xD7));
    EXPECT_EQ(backgroundAt(2, "UNIA_WPLAC"), QColor(0xE3, 0xF9, 0xE3));
    tab->grab().save("/tmp/lista_rezerwacji_wybrana.png");
}

TEST_F(ReservationListTabTest, AReservationChosenOnTheChartBecomesTheCurrentRow)
{
    ASSERT_EQ(ds().recNo(), 0);
    // The two rounds use different reservations so that each needs a real move: from row 0 to row
    // 2 with the list shown, then from row 2 to row 1 with it hidden.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "list shown" : "list hidden");
        tab->setVisible(shown);
        const qint64 id = shown ? 5021 : 5012;
        const qint64 booking = shown ? 502 : 501;
        ASSERT_TRUE(model->selectReservation(id));
        EXPECT_EQ(ds().recNo(), rowOf(id));
        EXPECT_EQ(tab->currentReservationId(), id);
        // The payments request is built from the current row, so its booking must change along
        // with the move.
        EXPECT_EQ(tab->currentPaymentsRequest().bookingId, booking);
        // The move is the chart's: the selection stays as chosen.
        EXPECT_EQ(window->chartRange().selection().reservationId, id);
        EXPECT_EQ(window->chartRange().selection().bookingId, booking);
    }
    // No reservation chosen (a free cell): the list stays where it is.
    const int row = ds().recNo();
    // Id 0 stands for no reservation, and the call still succeeds.
    ASSERT_TRUE(model->selectReservation(0));
    EXPECT_EQ(ds().recNo(), row);
}

// The counterpart of the test before: a hidden list follows the chart, but a move inside it must
// not reach the selection.
TEST_F(ReservationListTabTest, AHiddenListLeavesTheSelectionAlone)
{
    tab->hide();
    // The move itself succeeds, so the zero ids below are not simply the result of a row that was
    // never reached.
    ASSERT_TRUE(grid()->goToRow(rowOf(5021)));
    EXPECT_EQ(window->chartRange().selection().bookingId, 0);
    EXPECT_EQ(window->chartRange().selection().reservationId, 0);
}

TEST_F(ReservationListTabTest, DoubleClickRunsEdytuj)
{
    int edits = 0;
    // Counts triggers of the main window's own action, the one the tab is expected to run.
    QObject::connect(mainAction("aEdytuj"), &QAction::triggered, [&] { ++edits; });
    const QPoint at = grid()->cellRect(rowOf(5021), "NAZWISKO").center();
    // The single click selects the row's booking and thereby enables aEdytuj; a disabled action
    // would not fire on the double click.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid()->viewport(), Qt::LeftButton, {}, at);
    // Exactly one: neither the first click nor the presses within the double click may start a
    // second edit.
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(window->chartRange().selection().bookingId, 502);
}

TEST_F(ReservationListTabTest, ReservationMenuOnTheList)
{
    const QPoint at = grid()->cellRect(rowOf(5012), "NAZWISKO").center();
    // Emits the grid's signal directly, with a point in the viewport, in place of a real right
    // click. The menu may open later, so the test waits for it to become visible.
    emit grid()->customContextMenuRequested(at);
    ReservationMenu *menu = tab->reservationMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 2000));
    // The right click moved to the row first.
    EXPECT_EQ(window->chartRange().selection().reservationId, 5012);

    QStringList items;
    for (QAction *a : menu->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(items, (QStringList{"Dodaj", "Edytuj", "Usuń", "-", "Dodaj wpłatę", "Meldunek", "-", "Kolumny", "-",
                                  "Wybrane pokoje"}));
    // Check-in is available because the right click has just selected booking 501.
    EXPECT_TRUE(menu->checkInMenu()->menuAction()->isEnabled());
    EXPECT_TRUE(menu->columnsItem()->isEnabled());
    // The columns item opens the tab's own column menu, not a copy, so both places act on the same
    // items.
    EXPECT_EQ(menu->columnsItem()->menu(), tab->columnMenu());
    EXPECT_FALSE(menu->roomsMenu()->menuAction()->isEnabled());
    EXPECT_TRUE(mainAction("aEdytuj")->isEnabled());
    menu->hide();

    // The chart's own use of the menu: rooms on, columns off, no booking no check-in.
    menu->prepare(false, false, true);
    // Only the last of the three flags was set, and of the three items only the rooms menu is on.
    EXPECT_TRUE(menu->roomsMenu()->menuAction()->isEnabled());
    EXPECT_FALSE(menu->columnsItem()->isEnabled());
    EXPECT_FALSE(menu->checkInMenu()->menuAction()->isEnabled());
    // Each call sets the items afresh: the rooms menu enabled by the previous call goes off again,
    // which is what lets one menu serve both places.
    menu->prepare(false, true, false);
    EXPECT_FALSE(menu->roomsMenu()->menuAction()->isEnabled());
}

TEST_F(ReservationListTabTest, ColumnChooserAndLayoutInTheSettingsFile)
{
    ColumnMenu *menu = tab->columnMenu();
    // Fills the menu with the grid's current columns; here it is done by hand because the menu is
    // never opened.
    menu->refill();
    ASSERT_NE(menu->itemFor("ADRES"), nullptr);
    // A fixed column gets no item, so the keys cannot be switched on by a user.
    EXPECT_EQ(menu->itemFor("UNIA_ID"), nullptr);
    EXPECT_EQ(menu->itemFor("ADRES")->text(), QStringLiteral("Adres"));
    menu->itemFor("ADRES")->trigger();
    EXPECT_FALSE(grid()->isFieldVisible("ADRES"));
    // A second hidden column makes sure that the show-all item restores more than the last one.
    menu->itemFor("UNIA_OPIS")->trigger();
    EXPECT_FALSE(grid()->isFieldVisible("UNIA_OPIS"));
    ASSERT_NE(menu->showAllItem(), nullptr);
    EXPECT_EQ(menu->showAllItem()->text(), QStringLiteral("Wszystkie"));
    menu->showAllItem()->trigger();
    EXPECT_TRUE(grid()->isFieldVisible("ADRES"));
    EXPECT_TRUE(grid()->isFieldVisible("UNIA_OPIS"));

    // Layout: a hidden column, a moved one and a width survive a new tab.
    menu->itemFor("ADRES")->trigger();
    // Moves the status column from wherever it stands to the first place.
    grid()->moveGridColumn(grid()->columnPosition("STATUS"), 0);
    grid()->setFieldWidth("NAZWISKO", 250);
    // The layout is written through the main window's save, so all three changes have to be made
    // before it.
    window->SaveSettings();
    const IniFile saved(AppPaths::settingsFile());
    const QStringList keys = saved.keys(ReservationListTab::layoutSection());
    ASSERT_FALSE(keys.isEmpty());
    // The order of the keys in the section holds the order of the columns, so the moved column
    // comes first.
    EXPECT_EQ(keys.first(), QStringLiteral("STATUS"));
    // A hidden column is stored as width 0. The default of -1 tells that apart from a key that is
    // not in the file at all.
    EXPECT_EQ(saved.readInt(ReservationListTab::layoutSection(), "ADRES", -1), 0);
    EXPECT_EQ(saved.readInt(ReservationListTab::layoutSection(), "NAZWISKO", -1), 250);
    EXPECT_FALSE(keys.contains("UNIA_ID"));

    // The old tab goes first, so the new one can take its layout only from what was saved. grid()
    // reads through the tab pointer and therefore returns the new grid below.
    tab.reset();
    makeTab();
    EXPECT_FALSE(grid()->isFieldVisible("ADRES"));
    EXPECT_EQ(grid()->columnOrder().first(), QStringLiteral("STATUS"));
    EXPECT_EQ(grid()->fieldWidth("NAZWISKO"), 250);
}

TEST_F(ReservationListTabTest, PaymentsButtonOnTheCurrentRow)
{
    QToolButton *button = tab->paymentsButton();
    // The button is placed some time after the rows are loaded, so its visibility is waited for.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, 2000));
    // Nothing listens yet: the button says so and does nothing.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(button->toolTip().isEmpty());
    const QRect cell = grid()->cellRect(0, "UNIA_WPLAC");
    EXPECT_TRUE(cell.contains(button->geometry())) << "button in the Wpłacono cell";

    QList<PaymentsRequest> requests;
    // Connecting a receiver is what enables the button; nothing else changes between the two
    // checks of its state.
    QObject::connect(tab.get(), &ReservationListTab::paymentsRequested,
                     [&](const PaymentsRequest &r) { requests << r; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 2000));

    ASSERT_TRUE(grid()->goToRow(rowOf(5012)));
    // The button follows the current row with a delay. Waiting until it lies inside the cell of
    // 5012 makes sure that the click below belongs to that row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grid()->cellRect(rowOf(5012), "UNIA_WPLAC").contains(button->geometry()); },
                                2000));
    button->click();
    // A fatal check, because the lines below read the first element.
    ASSERT_EQ(requests.size(), 1);
    // The request carries the client and booking of row 5012, including the e-mail from the
    // client's record, which is not a visible column.
    EXPECT_EQ(requests[0].clientId, 7);
    EXPECT_EQ(requests[0].bookingId, 501);
    EXPECT_EQ(requests[0].clientName, QStringLiteral("Kowalski Jan"));
    EXPECT_EQ(requests[0].bookingNumber, QStringLiteral("501/02.05.2030"));
    EXPECT_EQ(requests[0].email, QStringLiteral("jan@example.com"));
    // The row's booking is the selected one, which "Dodaj wpłatę" works on.
    EXPECT_EQ(window->chartRange().selection().bookingId, 501);
    tab->grab().save("/tmp/lista_rezerwacji_wplaty.png");

    // A range without reservations: no row, no button.
    window->chartRange().setState(ChartRange::Individual, QDate(2031, 1, 10), QDate(2031, 1, 1), QDate(2031, 1, 31));
    // The last stay in the data ends in July 2030, so a reload for January 2031 gives an empty
    // dataset.
    ASSERT_TRUE(model->reload(false, 0));
    EXPECT_EQ(ds().rowCount(), 0);
    // With no current row the button must disappear, and this too may happen a moment after the
    // reload.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !button->isVisible(); }, 2000));
}

} // namespace
