// The main window's "Dodaj" and "Edytuj" open the reservation editor and
// reload the chart on the booking.
#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "app/TForm_1HV2.h"
#include "data/DataServices.h"
#include "data/Session.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "reservations/ui/ReservationLinesModel.h"
#include "reservations/ui/TForm_Rezerwacja.h"
#include "ui/Choosers.h"

#include "support/NextModal.h"
#include "support/ReservationFixture.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDataDir.h"
#include "support/TempDatabase.h"

#include <QAction>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace hv;
using hv::test::NextModal;

namespace {

// Runs the main window against a temporary database and checks what its booking actions do. SetUp
// points the settings file at that database, shows the window and waits for it to connect. Each
// test then writes a chart selection, calls chartSelectionChanged(), and triggers an action while
// a NextModal callback stands ready to drive the editor. Outcomes are read from the booking ids
// gathered in reloads and, for new bookings, from row counts in the database.
class MainWindowBookings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        hv::test::TempDatabase::Options options;
        options.extraScript = QString::fromUtf8(hv::test::kReservationFixture);
        db = std::make_unique<hv::test::TempDatabase>(options);
        // The database path has to be saved before the window is shown, because the window opens
        // its own connection.
        IniFile ini;
        ini.setPath(AppPaths::settingsFile());
        ini.writeString("FB", "Database", db->path());
        ASSERT_TRUE(ini.save());

        window = std::make_unique<TForm_1HV2>();
        dm = std::make_unique<TDM>(window->session());
        dm->openLog(AppPaths::logFile());
        editor = new TForm_Rezerwacja(window.get());
        QObject::connect(window.get(), &TForm_1HV2::chartReloadRequested,
                         [this](bool, qint64 booking) { reloads << booking; });
        const fb::ConnectParams params = hv::test::TempDatabase::connectParams();
        // The lambda copies params because it outlives SetUp's local variable.
        window->setConnectionLinesProvider([params] {
            return QStringList{"user_name=" + params.userName, "password=" + params.password, "lc_ctype=UNICODE_FSS"};
        });
        window->show();
        // qWaitFor keeps processing events while it polls, so the connection can complete; it
        // returns as soon as isConnected() holds, or fails after 20 seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isConnected(); }, 20000));
        // The chooser hook is global: here it answers with client 1 without asking, and TearDown
        // clears it so that later tests don't inherit it.
        Choosers::client() = [](qint64) {
            ChosenClient c;
            c.id = 1;
            return c;
        };
        // Drops reloads signalled during startup, since the tests compare the whole list.
        reloads.clear();
    }
    void TearDown() override
    {
        Choosers::client() = nullptr;
        // dm was built on the window's session, so it goes before the window, and the database
        // goes last.
        dm.reset();
        window.reset();
        db.reset();
    }

    QAction *action(const char *name) const { return window->findChild<QAction *>(QString::fromLatin1(name)); }

    qint64 count(const QString &sql)
    {
        // A fresh transaction on the fixture's own connection sees only what the editor has
        // committed. A result of -1 means no row came back, which keeps it distinct from a count
        // of 0.
        fb::Transaction tr(db->connection());
        fb::Statement st(tr, sql);
        st.execute();
        return st.next() ? st.toInt(0) : -1;
    }

    hv::test::TempDataDir data;
    std::unique_ptr<hv::test::TempDatabase> db;
    std::unique_ptr<TForm_1HV2> window;
    std::unique_ptr<TDM> dm;
    TForm_Rezerwacja *editor = nullptr;
    QList<qint64> reloads;
};

TEST_F(MainWindowBookings, DodajBooksTheSelectedRoomsAndDaysAndSelectsTheBooking)
{
    ASSERT_EQ(TForm_Rezerwacja::instance(), editor);
    // A reference, so the assignments below change the window's selection in place.
    ChartSelection &s = window->chartRange().selection();
    s = ChartSelection();
    s.roomIds = {3, 1};
    s.firstDay = QDate(2027, 5, 10);
    s.lastDay = QDate(2027, 5, 12);
    window->chartSelectionChanged();
    ASSERT_TRUE(action("aDodaj")->isEnabled());

    // Must exist before the trigger, and its callback has to end the dialog.
    NextModal modal([&](QWidget *w) {
        ASSERT_EQ(w, editor);
        ASSERT_EQ(editor->linesModel()->rowCount(), 2);
        EXPECT_EQ(editor->linesModel()->index(0, TForm_Rezerwacja::ColNumer).data().toString(), QStringLiteral("201"));
        EXPECT_EQ(editor->linesModel()->index(0, TForm_Rezerwacja::ColData2).data().toString(), QStringLiteral("12-05-2027"));
        editor->action(QStringLiteral("aOk"))->trigger();
    });
    action("aDodaj")->trigger();
    EXPECT_TRUE(modal.seen());
    // The new booking gets id 2, with one REZERWACJE row for each of the two rooms.
    EXPECT_EQ(reloads, QList<qint64>{2});
    EXPECT_EQ(count(QStringLiteral("select count(*) from REZERWACJE where UNIA_ID = 2")), 2);

    // Cancelled: nothing to select.
    s = ChartSelection();
    s.roomIds = {3};
    s.firstDay = QDate(2027, 6, 10);
    s.lastDay = QDate(2027, 6, 12);
    window->chartSelectionChanged();
    ASSERT_TRUE(action("aDodaj")->isEnabled());
    NextModal cancel([&](QWidget *) { editor->action(QStringLiteral("aAnuluj"))->trigger(); });
    action("aDodaj")->trigger();
    EXPECT_TRUE(cancel.seen());
    // Cancelling still signals a reload, but with booking 0.
    EXPECT_EQ(reloads, (QList<qint64>{2, 0}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from UNIA")), 2);
}

TEST_F(MainWindowBookings, EdytujOpensTheSelectedBooking)
{
    ChartSelection &s = window->chartRange().selection();
    s = ChartSelection();
    s.bookingId = 1;
    s.clientId = 3;
    s.roomIds = {2};
    window->chartSelectionChanged();
    ASSERT_TRUE(action("aEdytuj")->isEnabled());
    NextModal modal([&](QWidget *w) {
        ASSERT_EQ(w, editor);
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Edycja Rezerwacji nr:  1/01.04.2027"));
        EXPECT_EQ(editor->notificationCode(), QStringLiteral("ZREZ"));
        editor->action(QStringLiteral("aAnuluj"))->trigger();
    });
    action("aEdytuj")->trigger();
    EXPECT_TRUE(modal.seen());
    // Leaving through aAnuluj still reloads on booking 1, unlike a cancelled new booking, which
    // gives 0.
    EXPECT_EQ(reloads, QList<qint64>{1});
}

} // namespace
