// The reservation editor window driven offscreen over a temporary database:
// a new booking from a chart request, the follow-ups of edited cells with
// their notes and balloons, the totals row, the actions, client change,
// conflicts and busy rooms on "OK", the close question and the rollback.
#include "data/DataServices.h"
#include "data/Money.h"
#include "data/PolishFormat.h"
#include "data/Session.h"
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "reservations/ReservationEdit.h"
#include "reservations/ui/ReservationLinesModel.h"
#include "reservations/ui/TForm_Kalkulator.h"
#include "reservations/ui/TForm_Rezerwacja.h"
#include "ui/BalloonHint.h"
#include "ui/Choosers.h"

#include "support/Grab.h"
#include "support/NextModal.h"
#include "support/ReservationFixture.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDataDir.h"
#include "support/ServicesFixture.h"
#include "support/TempDatabase.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QHeaderView>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;
using Kind = ScriptedPrompts::Kind;
using F = TForm_Rezerwacja;

namespace {

const QDate kMay10(2027, 5, 10);
const QDate kMay13(2027, 5, 13);
// The program groups thousands with a non-breaking space, so 1350 is shown as "1 350,00" with this
// character and a plain space in the expected text would not match.
const QString kNbsp = QString(QChar(0x00A0));

// The number joins the booking id and the current date in the short format. The date is that of
// the day the test runs, not the arrival day.
QString bookingNumberToday(qint64 id)
{
    return QStringLiteral("%1/%2").arg(id).arg(formatShortDate(QDate::currentDate()));
}

// Members set by a test, such as nextClient, are read at the moment a chooser is called, so a body
// can change them between two clicks. The recorded lists let a test check what the window passed
// to each replaced dialog.
class RezerwacjaTest : public hv::test::ServicesFixture
{
protected:
    // The tests count on the rows loaded here: a single booking with id 1 holds room 102 from 10
    // to 13 May 2027 for three persons, so the first booking created by a test is expected under
    // id 2.
    QString fixture() const override { return QString::fromUtf8(hv::test::kReservationFixture); }

    void SetUp() override
    {
        // The base set-up has to come first, because the lines below already use the services
        // object it prepares.
        ServicesFixture::SetUp();
        // The hook is called with the symbol and the booking and returns a function. The pair is
        // recorded when that returned function runs, not when the hook is asked for it, so an
        // entry in the list proves the notification was really carried out.
        tdm->notifyHook = [this](const QString &symbol, qint64 booking) -> std::function<void()> {
            return [this, symbol, booking] { notified << qMakePair(symbol, booking); };
        };
        calculator = std::make_unique<TForm_Kalkulator>();
        window = std::make_unique<TForm_Rezerwacja>();
        // An id of 0 stands for a dialog closed without a choice. The preselected id is recorded
        // first, so refused choices are recorded too.
        Choosers::client() = [this](qint64 preselect) {
            clientPreselects << preselect;
            ChosenClient c;
            c.id = nextClient;
            return c;
        };
        Choosers::room() = [this](qint64 preselect) {
            roomPreselects << preselect;
            return nextRoom;
        };
    }
    void TearDown() override
    {
        // The chooser slots outlive this test object and their lambdas capture it, so they are
        // emptied before the fixture goes away.
        Choosers::client() = nullptr;
        Choosers::room() = nullptr;
        // The windows are destroyed while the session is still connected, and the connection is
        // closed before the base class takes its own set-up down.
        window.reset();
        calculator.reset();
        session.disconnect();
        ServicesFixture::TearDown();
    }

    // Committed data, as another workstation sees it.
    QVariant committed(const QString &sql)
    {
        fb::Connection other;
        other.open(db->path(), hv::test::TempDatabase::connectParams());
        fb::Transaction tr(other);
        fb::Statement st(tr, sql);
        st.execute();
        const QVariant v = st.next() ? st.value(0) : QVariant();
        st.close();
        return v;
    }
    // Reads any single integer result, not just a count(*). Some tests use it to fetch a column
    // such as OSOB or KLIENT_ID.
    qint64 count(const QString &sql) { return committed(sql).toLongLong(); }

    // Opens the editor with open(), runs body while it is shown, closes it
    // with Anuluj when body left it open; returns what open() returned.
    qint64 run(const std::function<qint64()> &open, const std::function<void()> &body)
    {
        bool shown = false;
        NextModal modal([&](QWidget *w) {
            shown = true;
            EXPECT_EQ(w, window.get());
            // A failed ASSERT in the body returns from the body alone. Control comes back here,
            // the window is rejected and open() can return, so the test ends instead of hanging.
            body();
            if (window->isVisible())
                window->reject();
        });
        // The time-out keeps a stuck dialog from blocking the whole test run. Another modal window
        // lying over the editor is closed first, since the editor cannot end its own modal loop
        // while a nested one is running.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            ADD_FAILURE() << "the editor was still open after 30 s";
            if (QWidget *w = QApplication::activeModalWidget(); w && w != window.get())
                w->close();
            window->reject();
        });
        watchdog.start(30000);
        const qint64 result = open();
        // Stopped right after the call returns, so the time-out cannot fire into a later step.
        watchdog.stop();
        lastShown = shown;
        return result;
    }
    qint64 runNew(const QList<qint64> &rooms, const QDate &a, const QDate &d, const std::function<void()> &body)
    {
        return run([&] { return window->NewBooking(rooms, a, d); }, body);
    }
    // The result of EditBooking is widened to fit run(). A caller takes it as a yes or no:
    // non-zero once the booking was saved.
    qint64 runEdit(qint64 booking, const std::function<void()> &body)
    {
        return run([&] { return qint64(window->EditBooking(booking)); }, body);
    }

    QString cell(int row, int column) const
    {
        return window->linesModel()->index(row, column).data().toString();
    }
    // Goes through the model's setData, the same entry a cell editor uses to commit, so the
    // follow-ups run without opening an editor. False means that the value was refused.
    bool edit(int row, int column, const QVariant &value)
    {
        return window->linesModel()->setData(window->linesModel()->index(row, column), value);
    }
    bool actionEnabled(const char *name) const { return window->action(QString::fromLatin1(name))->isEnabled(); }
    void trigger(const char *name) { window->action(QString::fromLatin1(name))->trigger(); }

    // The pictures are for looking at. No expectation compares them.
    void grab(const QString &name)
    {
        window->grab().save(QStringLiteral("/tmp/") + name + QStringLiteral(".png"));
    }

    std::unique_ptr<TForm_Kalkulator> calculator;
    std::unique_ptr<TForm_Rezerwacja> window;
    qint64 nextClient = 1;
    qint64 nextRoom = 0;
    QList<qint64> clientPreselects;
    QList<qint64> roomPreselects;
    QList<QPair<QString, qint64>> notified;
    bool lastShown = false;
};

TEST_F(RezerwacjaTest, NewBookingOfTwoRoomsFromAChartRequest)
{
    // The notification has to be switched on before the editor runs, or the saved booking would
    // not be expected to reach the hook.
    session.connection().executeImmediate(QStringLiteral("update POWIADOM set AKTYW = 'T' where SYMBOL = 'DREZ'"));
    ScriptedPrompts prompts;
    NewReservationRequest request;
    request.roomIds = {1, 3};
    request.arrival = kMay10;
    request.departure = kMay13;
    const qint64 id = run([&] { return window->NewBooking(request); }, [&] {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Edycja Rezerwacji nr:  ") + bookingNumberToday(2));
        EXPECT_EQ(window->notificationCode(), QStringLiteral("DREZ"));
        // A new booking counts as modified from the start, so "OK" is available without an edit
        // and closing the window asks about saving.
        EXPECT_TRUE(window->isModified());
        ASSERT_EQ(window->linesModel()->rowCount(), 2);
        QStringList headers;
        for (int c = 0; c < F::ColumnCount; ++c)
            headers << window->linesModel()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(headers, (QStringList{"Numer", "Standard", "Data 1", "Data 2", "Dni", "Miejsc", "Osób", "Wyliczone",
                                        "Rabat", "Netto", "Stawka VAT", "Kwota VAT", "Brutto", "Meldunek"}));
        QStringList row0, row1;
        for (int c = 0; c < F::ColumnCount; ++c) {
            row0 << cell(0, c);
            row1 << cell(1, c);
        }
        // Room 101 costs 100 per person and night: 2 persons x 3 nights = 600. The client's 10 %
        // leaves 540 net, 8 % VAT adds 43.20 and the gross is 583.20.
        EXPECT_EQ(row0, (QStringList{"101", "Standard", "10-05-2027", "13-05-2027", "3", "2 + 1", "2", "600,00",
                                     "10,00 %", "540,00", "8 %", "43,20", "583,20", "Niezameldowany"}));
        // The same steps with another VAT rate: 900 less 10 % is 810, 23 % of it is 186.30, and
        // the gross is 996.30.
        EXPECT_EQ(row1, (QStringList{"201", "Apartament", "10-05-2027", "13-05-2027", "3", "2", "2", "900,00",
                                     "10,00 %", "810,00", "23 %", "186,30", "996,30", "Niezameldowany"}));
        EXPECT_EQ(window->totalsGrid()->item(0, F::TotLabel)->text(), QStringLiteral("Razem koszt rezerwacji:"));
        // The totals are sums of the lines: 540 + 810 = 1350 net and 583.20 + 996.30 = 1579.50
        // gross. The prepayment is a tenth of the gross in whole units, so 157.95 becomes 158.
        EXPECT_EQ(window->totalText(F::TotNetto), QStringLiteral("1") + kNbsp + QStringLiteral("350,00"));
        EXPECT_EQ(window->totalText(F::TotBrutto), QStringLiteral("1") + kNbsp + QStringLiteral("579,50"));
        EXPECT_EQ(window->totalText(F::TotPrzedplata), QStringLiteral("158,00"));
        EXPECT_EQ(window->clientLabel("Nazwisko")->text(), QStringLiteral("Kowalski Jan"));
        EXPECT_EQ(window->clientLabel("Rabat")->text(), QStringLiteral("10%"));
        EXPECT_EQ(window->clientLabel("Email")->text(), QStringLiteral("jan@example.pl"));
        EXPECT_TRUE(window->emailCheck()->isEnabled());
        EXPECT_TRUE(window->emailCheck()->isChecked());
        EXPECT_TRUE(actionEnabled("aOk"));
        EXPECT_TRUE(actionEnabled("aUsun"));
        EXPECT_TRUE(actionEnabled("aDodaj"));
        EXPECT_TRUE(window->cellNote(0, F::ColOsob).isEmpty());
        // Nothing is committed yet.
        EXPECT_EQ(count(QStringLiteral("select count(*) from UNIA where ID = 2")), 0);
        window->show();
        grab(QStringLiteral("rezerwacja_nowa"));
        window->findChild<QPushButton *>(QStringLiteral("ButtonOk"))->click();
        EXPECT_FALSE(window->isVisible());
    });
    EXPECT_EQ(id, 2);
    EXPECT_TRUE(window->saved());
    // A new booking has no client yet, so the chooser is asked once and with 0 as the preselected
    // id.
    EXPECT_EQ(clientPreselects, QList<qint64>{0});
    EXPECT_EQ(count(QStringLiteral("select count(*) from REZERWACJE where UNIA_ID = 2")), 2);
    // Money counts ten-thousandths, so 15795000 units are 1579.50, the gross total seen in the
    // window.
    EXPECT_EQ(committed(QStringLiteral("select BRUTTO from UNIA where ID = 2")).value<Money>(), Money::fromUnits(15795000));
    EXPECT_EQ(committed(QStringLiteral("select PPLATA from UNIA where ID = 2")).value<Money>(), Money::fromInt(158));
    EXPECT_EQ(committed(QStringLiteral("select STATUS from UNIA where ID = 2")).toString(), QStringLiteral("R"));
    EXPECT_EQ(notified, (QList<QPair<QString, qint64>>{{QStringLiteral("DREZ"), 2}}));
    EXPECT_EQ(prompts.count(Kind::Warn), 0);
}

TEST_F(RezerwacjaTest, NoClientChosenShowsNothing)
{
    nextClient = 0;
    // The client is asked for before anything else happens. Without one, the call returns 0 and
    // the editor is not opened.
    const qint64 id = run([&] { return window->NewBooking({1}, kMay10, kMay13); }, [] {});
    EXPECT_EQ(id, 0);
    EXPECT_FALSE(lastShown);
    EXPECT_EQ(count(QStringLiteral("select count(*) from UNIA")), 1);
    // A step of 0 reads the generator without advancing it. Generators are not undone by a
    // rollback, so the value 1 shows that no booking number was drawn at all, which a row count
    // alone could not prove.
    EXPECT_EQ(count(QStringLiteral("select gen_id(GEN_UNIA_ID, 0) from RDB$DATABASE")), 1);
}

TEST_F(RezerwacjaTest, CellEditsAndTheirFollowUps)
{
    ScriptedPrompts prompts;
    nextClient = 3;   // no discount, no e-mail
    runNew({1}, kMay10, kMay13, [&] {
        EXPECT_FALSE(window->emailCheck()->isEnabled());

        // Data 1 keeps the nights.
        EXPECT_TRUE(edit(0, F::ColData1, QDate(2027, 5, 20)));
        EXPECT_EQ(cell(0, F::ColData2), QStringLiteral("23-05-2027"));
        EXPECT_EQ(cell(0, F::ColWyliczone), QStringLiteral("600,00"));

        // Data 2 on the arrival day is put back, with the balloon at the cell.
        EXPECT_FALSE(edit(0, F::ColData2, QDate(2027, 5, 20)));
        EXPECT_EQ(cell(0, F::ColData2), QStringLiteral("23-05-2027"));
        EXPECT_TRUE(BalloonHint::instance().isShowing());
        EXPECT_EQ(BalloonHint::instance().text(), QStringLiteral("Przywrócono poprawną datę!"));
        const QRect d2 = window->linesView()->visualRect(window->linesModel()->index(0, F::ColData2));
        // The cell rectangle is in viewport coordinates and the tip of the balloon in screen
        // coordinates, so the tip is mapped first. The rectangle is widened by kGrow on each side,
        // because the balloon may point just outside the cell.
        EXPECT_TRUE(d2.adjusted(-BalloonHint::kGrow, -BalloonHint::kGrow, BalloonHint::kGrow, BalloonHint::kGrow)
                        .contains(window->linesView()->viewport()->mapFromGlobal(BalloonHint::instance().tipPoint())));
        BalloonHint::instance().hide();

        EXPECT_TRUE(edit(0, F::ColData2, QDate(2027, 5, 25)));
        EXPECT_EQ(cell(0, F::ColDni), QStringLiteral("5"));
        // Five nights for two persons at 100 give 1000.
        EXPECT_EQ(cell(0, F::ColWyliczone), QStringLiteral("1") + kNbsp + QStringLiteral("000,00"));

        // Dni: a typed number of nights, 1 for text that is no number.
        EXPECT_TRUE(edit(0, F::ColDni, QStringLiteral("2")));
        EXPECT_EQ(cell(0, F::ColData2), QStringLiteral("22-05-2027"));
        EXPECT_TRUE(edit(0, F::ColDni, QStringLiteral("x")));
        EXPECT_EQ(cell(0, F::ColData2), QStringLiteral("21-05-2027"));
        // Back to three nights, so that the amounts below start again from 600.
        EXPECT_TRUE(edit(0, F::ColDni, 3));

        // Osób: the third person on the extra bed; a fourth gets the note and the balloon.
        EXPECT_TRUE(edit(0, F::ColOsob, 3));
        // The extra bed costs 50 a night, half of a regular place: 600 + 3 x 50 = 750.
        EXPECT_EQ(cell(0, F::ColWyliczone), QStringLiteral("750,00"));
        EXPECT_TRUE(window->cellNote(0, F::ColOsob).isEmpty());
        // Too many persons is a warning and not a refusal: the edit returns true and the note
        // stays with the cell until a fitting number is entered.
        EXPECT_TRUE(edit(0, F::ColOsob, 4));
        EXPECT_EQ(window->cellNote(0, F::ColOsob), QStringLiteral("Przekroczono dostępną ilość miejsc!"));
        EXPECT_EQ(BalloonHint::instance().text(), QStringLiteral("Przekroczono dostępną ilość miejsc!"));
        EXPECT_EQ(window->linesModel()->index(0, F::ColOsob).data(Qt::ToolTipRole).toString(),
                  QStringLiteral("Przekroczono dostępną ilość miejsc!"));
        EXPECT_TRUE(edit(0, F::ColOsob, 2));
        EXPECT_TRUE(window->cellNote(0, F::ColOsob).isEmpty());
        EXPECT_EQ(cell(0, F::ColWyliczone), QStringLiteral("600,00"));

        // Rabat, Netto, Brutto with the discount note.
        BalloonHint::instance().hide();
        EXPECT_TRUE(edit(0, F::ColRabat, QStringLiteral("10")));
        // 600 less 10 % is 540, and with 8 % VAT 583.20. A discount within the limit raises no
        // balloon, which can be checked because the balloon was hidden just before.
        EXPECT_EQ(cell(0, F::ColNetto), QStringLiteral("540,00"));
        EXPECT_EQ(cell(0, F::ColBrutto), QStringLiteral("583,20"));
        EXPECT_FALSE(BalloonHint::instance().isShowing());
        // A typed net amount is turned back into a discount against the computed 600: 240 is 40 %
        // of it, so the discount is 60 %. That is over the 50 % limit, yet the value is kept and
        // merely noted.
        EXPECT_TRUE(edit(0, F::ColNetto, QStringLiteral("240,00")));
        EXPECT_EQ(cell(0, F::ColRabat), QStringLiteral("60,00 %"));
        EXPECT_EQ(window->cellNote(0, F::ColRabat), QStringLiteral("Przekroczono maksymalny rabat! (50%)"));
        EXPECT_EQ(BalloonHint::instance().text(), QStringLiteral("Przekroczono maksymalny rabat! (50%)"));
        // The gross amount is first freed of VAT: 324 / 1.08 = 300, which is half of 600. A
        // discount of exactly 50 % is still within the limit, so the note goes away.
        EXPECT_TRUE(edit(0, F::ColBrutto, QStringLiteral("324")));
        EXPECT_EQ(cell(0, F::ColNetto), QStringLiteral("300,00"));
        EXPECT_EQ(cell(0, F::ColRabat), QStringLiteral("50,00 %"));
        EXPECT_TRUE(window->cellNote(0, F::ColRabat).isEmpty());
        // A negative or unreadable amount changes nothing.
        EXPECT_FALSE(edit(0, F::ColNetto, QStringLiteral("-5")));
        EXPECT_FALSE(edit(0, F::ColRabat, QStringLiteral("abc")));
        // A discount can reach 100 % at most, so even a hundredth above it is refused.
        EXPECT_FALSE(edit(0, F::ColRabat, QStringLiteral("100,01")));
        EXPECT_EQ(cell(0, F::ColNetto), QStringLiteral("300,00"));
        EXPECT_EQ(window->totalText(F::TotBrutto), QStringLiteral("324,00"));
        // A tenth of 324 is 32.40, and the prepayment is kept in whole units.
        EXPECT_EQ(window->totalText(F::TotPrzedplata), QStringLiteral("32,00"));
        // read-only columns take nothing
        EXPECT_FALSE(window->linesModel()->flags(window->linesModel()->index(0, F::ColWyliczone)) & Qt::ItemIsEditable);
        EXPECT_TRUE(window->linesModel()->flags(window->linesModel()->index(0, F::ColData1)) & Qt::ItemIsEditable);
        window->show();
        grab(QStringLiteral("rezerwacja_notatki"));
    });
    // unreadable amounts were refused with a beep, without a message
    EXPECT_EQ(prompts.count(Kind::Warn), 0);
    // At least one beep is expected for each of the three refused amounts. The lower bound leaves
    // room for beeps from other edits in this body.
    EXPECT_GE(prompts.beepCount(), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from UNIA")), 1);
}

// Uses real editors and key presses, so it covers the path from the delegate to the model that the
// direct setData calls leave out.
TEST_F(RezerwacjaTest, InPlaceEditorsCommitThroughTheFollowUps)
{
    nextClient = 3;
    runNew({1}, kMay10, kMay13, [&] {
        window->show();
        QTableView *view = window->linesView();
        const QModelIndex persons = window->linesModel()->index(0, F::ColOsob);
        view->setCurrentIndex(persons);
        view->edit(persons);
        // The editors carry the column header in their object name, which is how the tests find
        // them inside the view.
        auto *spin = view->findChild<QSpinBox *>(QStringLiteral("Editor_Osób"));
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->minimum(), 1);
        EXPECT_EQ(spin->maximum(), 100);
        // The editor must open with the cell's current value, or leaving it with Return would
        // change the line.
        EXPECT_EQ(spin->value(), 2);
        spin->setValue(3);
        QTest::keyClick(spin, Qt::Key_Return);
        QApplication::processEvents();   // the delegate commits queued
        EXPECT_EQ(cell(0, F::ColOsob), QStringLiteral("3"));
        EXPECT_EQ(cell(0, F::ColWyliczone), QStringLiteral("750,00"));

        const QModelIndex arrival = window->linesModel()->index(0, F::ColData1);
        view->setCurrentIndex(arrival);
        view->edit(arrival);
        auto *date = view->findChild<QDateEdit *>(QStringLiteral("Editor_Data 1"));
        ASSERT_NE(date, nullptr);
        EXPECT_TRUE(date->calendarPopup());
        EXPECT_EQ(date->date(), kMay10);
        // Moving the arrival by one day moves the departure as well, from 13 to 14 May, just as it
        // does for an edit made through the model.
        date->setDate(QDate(2027, 5, 11));
        QTest::keyClick(date, Qt::Key_Return);
        QApplication::processEvents();   // the delegate commits queued
        EXPECT_EQ(cell(0, F::ColData2), QStringLiteral("14-05-2027"));

        const QModelIndex gross = window->linesModel()->index(0, F::ColBrutto);
        view->setCurrentIndex(gross);
        view->edit(gross);
        auto *line = view->findChild<QLineEdit *>(QStringLiteral("Editor_Brutto"));
        ASSERT_NE(line, nullptr);
        // The third person entered above raised the price to 750, and 8 % VAT makes it 810.
        EXPECT_EQ(line->text(), QStringLiteral("810,00"));
        line->selectAll();
        QTest::keyClicks(line, QStringLiteral("-405,00"));   // the minus is not accepted
        EXPECT_EQ(line->text(), QStringLiteral("405,00"));
        QTest::keyClick(line, Qt::Key_Return);
        QApplication::processEvents();   // the delegate commits queued
        // 405 / 1.08 = 375, half of the computed 750, so the gross amount comes back as a discount
        // of 50 %.
        EXPECT_EQ(cell(0, F::ColRabat), QStringLiteral("50,00 %"));
        EXPECT_EQ(window->totalText(F::TotBrutto), QStringLiteral("405,00"));
    });
}

TEST_F(RezerwacjaTest, AmountCellsTakeDigitsSeparatorsAndTheNonBreakingSpaceOnly)
{
    nextClient = 3;
    runNew({1}, kMay10, kMay13, [&] {
        window->show();
        QTableView *view = window->linesView();
        // The accepted cases have at most one decimal separator, comma or point, and up to four
        // decimals. The one-character null text is not an empty text: it checks that a control
        // character is refused.
        struct Case { QString text; bool accepted; };
        const Case cases[] = {
            {QStringLiteral("1") + kNbsp + QStringLiteral("234,50"), true},   // as the program writes it
            {QStringLiteral("1 234,50"), true},
            {QStringLiteral("12.5"), true},
            {QStringLiteral("0,1234"), true},
            {QStringLiteral("A"), false},
            {QStringLiteral("0A"), false},
            {QStringLiteral("1A0"), false},
            {QString(QChar(0)), false},
            {QStringLiteral("-5"), false},
            {QStringLiteral("1e3"), false},
            {QStringLiteral("1,23456"), false},
            {QStringLiteral("1,2,3"), false},
            {QStringLiteral("1") + QChar(0x2007) + QStringLiteral("000"), false},   // another kind of space
        };
        const QString gross = cell(0, F::ColBrutto);
        // The three amount columns are run through the same cases, so a column given a different
        // validator would show up by its name in the trace.
        for (int column : {F::ColRabat, F::ColNetto, F::ColBrutto}) {
            SCOPED_TRACE(ReservationLinesModel::columnHeader(column).toStdString());
            const QModelIndex index = window->linesModel()->index(0, column);
            view->setCurrentIndex(index);
            view->edit(index);
            auto *line = view->findChild<QLineEdit *>(QStringLiteral("Editor_") + ReservationLinesModel::columnHeader(column));
            ASSERT_NE(line, nullptr);
            ASSERT_NE(line->validator(), nullptr);
            for (const Case &c : cases) {
                // validate() takes its arguments by reference and may change them, so it gets a
                // copy. Any state but Invalid counts as accepted, because unfinished input must be
                // allowed while the user is still typing.
                QString text = c.text;
                int pos = int(text.size());
                EXPECT_EQ(line->validator()->validate(text, pos) != QValidator::Invalid, c.accepted)
                    << c.text.toStdString();
            }
            // Typed: the letter is refused, the non-breaking space taken.
            line->selectAll();
            QTest::keyClicks(line, QStringLiteral("1A") + kNbsp + QStringLiteral("00A,5"));
            // Both letters are dropped and the rest is kept in order. The digits need not form
            // proper groups of three while typing.
            EXPECT_EQ(line->text(), QStringLiteral("1") + kNbsp + QStringLiteral("00,5"));
            // Escape closes the editor without a commit, so the next column starts from an
            // unchanged line.
            QTest::keyClick(line, Qt::Key_Escape);
            QApplication::processEvents();
        }
        EXPECT_EQ(cell(0, F::ColBrutto), gross);   // nothing was committed
    });
}

TEST_F(RezerwacjaTest, LeavingTheNightsEditorOfALongStayKeepsItsNights)
{
    nextClient = 3;
    // 120 nights lie above the usual editor limit of 100, which is the case this test is about.
    const QDate departure = kMay10.addDays(120);
    runNew({1}, kMay10, departure, [&] {
        window->show();
        QTableView *view = window->linesView();
        const QModelIndex nights = window->linesModel()->index(0, F::ColDni);
        ASSERT_EQ(cell(0, F::ColDni), QStringLiteral("120"));

        // Opened and left without typing: nothing is posted.
        view->setCurrentIndex(nights);
        view->edit(nights);
        // Asks for the editor open at this cell now. The cell is opened three times here and Qt
        // deletes closed editors with a delay, so a search by name could find an old one.
        auto *spin = qobject_cast<QSpinBox *>(view->indexWidget(nights));
        ASSERT_NE(spin, nullptr);
        // A spin box cuts a value above its maximum. With a limit of 100 the editor would show
        // 100, and Return would shorten the stay by 20 nights without any typing.
        EXPECT_EQ(spin->value(), 120);
        QTest::keyClick(spin, Qt::Key_Return);
        QApplication::processEvents();   // the delegate commits queued
        EXPECT_EQ(cell(0, F::ColDni), QStringLiteral("120"));
        EXPECT_EQ(window->edit().line(0).data2, departure);

        // Shortened by typing: taken as typed, not cut to 100.
        view->edit(nights);
        spin = qobject_cast<QSpinBox *>(view->indexWidget(nights));
        ASSERT_NE(spin, nullptr);
        // 110 is still above 100, so this also proves that a value typed in a long stay is not
        // forced into the ordinary range.
        spin->setValue(110);
        QTest::keyClick(spin, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(window->edit().line(0).data2, kMay10.addDays(110));

        // An ordinary stay keeps the 1..100 editor.
        ASSERT_TRUE(edit(0, F::ColDni, 3));
        view->edit(nights);
        spin = qobject_cast<QSpinBox *>(view->indexWidget(nights));
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->minimum(), 1);
        EXPECT_EQ(spin->maximum(), 100);
        QTest::keyClick(spin, Qt::Key_Escape);
    });
}

TEST_F(RezerwacjaTest, ClientDiscountAboveTheMaximumAndTheRecomputeActions)
{
    nextClient = 2;   // 60 %
    runNew({1, 2}, kMay10, kMay13, [&] {
        // A new booking takes the client's discount up to the maximum: 60 % becomes 50 %, so there
        // is nothing to note.
        EXPECT_EQ(cell(0, F::ColRabat), QStringLiteral("50,00 %"));
        EXPECT_TRUE(window->cellNote(0, F::ColRabat).isEmpty());
        BalloonHint::instance().hide();
        // This action applies the client's full 60 % without the limit, so both lines get the
        // note. The next one, "aPrzelicz2", brings the discount back to 50 % and clears the note.
        trigger("aPrzelicz3");
        for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(cell(r, F::ColRabat), QStringLiteral("60,00 %"));
            EXPECT_EQ(window->cellNote(r, F::ColRabat), QStringLiteral("Przekroczono maksymalny rabat! (50%)"));
        }
        EXPECT_FALSE(BalloonHint::instance().isShowing());   // silent after a recompute action
        window->show();
        grab(QStringLiteral("rezerwacja_rabat_klienta"));
        trigger("aPrzelicz2");
        EXPECT_EQ(cell(1, F::ColRabat), QStringLiteral("50,00 %"));
        EXPECT_TRUE(window->cellNote(1, F::ColRabat).isEmpty());
        trigger("aPrzelicz4");
        EXPECT_EQ(cell(1, F::ColRabat), QStringLiteral("50,00 %"));
        // "Przelicz" takes a changed price list and keeps the discounts.
        fb::Connection other;
        other.open(db->path(), hv::test::TempDatabase::connectParams());
        // Committed over a second connection while the editor's own transaction is open, as a
        // price change made elsewhere would be.
        other.executeImmediate(QStringLiteral("update CENNIK set ZAMIEJSCE = 200 where ID = 1"));
        // The two lines now have different discounts, 0 % and 50 %, so keeping the discount of
        // each line can be told from applying one value to both.
        EXPECT_TRUE(edit(0, F::ColRabat, QStringLiteral("0")));
        trigger("aPrzelicz1");
        // At the new price of 200, two persons for three nights give 1200 in the first line, and
        // the three persons of the second line give 1800.
        EXPECT_EQ(cell(0, F::ColWyliczone), QStringLiteral("1") + kNbsp + QStringLiteral("200,00"));
        EXPECT_EQ(cell(0, F::ColRabat), QStringLiteral("0,00 %"));
        EXPECT_EQ(cell(1, F::ColWyliczone), QStringLiteral("1") + kNbsp + QStringLiteral("800,00"));
        EXPECT_EQ(cell(1, F::ColRabat), QStringLiteral("50,00 %"));
    });
}

TEST_F(RezerwacjaTest, AddingAndDeletingLines)
{
    nextClient = 1;
    runNew({1}, kMay10, kMay13, [&] {
        // A booking keeps at least one line, so deleting is disabled while a single line is left.
        EXPECT_FALSE(actionEnabled("aUsun"));
        EXPECT_TRUE(actionEnabled("aPrzelicz1"));
        // Ins and Ctrl+Del belong to the lines grid only.
        QAction *add = window->action(QStringLiteral("aDodaj"));
        QAction *del = window->action(QStringLiteral("aUsun"));
        EXPECT_EQ(add->shortcut(), QKeySequence(Qt::Key_Insert));
        EXPECT_EQ(del->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
        // With the widget context, a shortcut works when the grid itself has the focus, and the
        // action must also be among the grid's own actions. Otherwise Ctrl+Del in a text field
        // could delete a line.
        EXPECT_EQ(add->shortcutContext(), Qt::WidgetShortcut);
        EXPECT_EQ(del->shortcutContext(), Qt::WidgetShortcut);
        EXPECT_TRUE(window->linesView()->actions().contains(add));
        EXPECT_TRUE(window->linesView()->actions().contains(del));
        nextRoom = 0;
        trigger("aDodaj");   // nothing chosen: nothing changes
        EXPECT_EQ(window->linesModel()->rowCount(), 1);
        // The days are moved to 12 to 15 May, away from those of the request, so the new line's
        // dates can be seen to come from the current line.
        EXPECT_TRUE(edit(0, F::ColData1, QDate(2027, 5, 12)));
        nextRoom = 2;
        trigger("aDodaj");
        ASSERT_EQ(window->linesModel()->rowCount(), 2);
        EXPECT_EQ(cell(1, F::ColNumer), QStringLiteral("102"));
        EXPECT_EQ(cell(1, F::ColData1), QStringLiteral("12-05-2027"));   // the current line's days
        EXPECT_EQ(cell(1, F::ColData2), QStringLiteral("15-05-2027"));
        // A new line starts with as many persons as the room has places, three for room 102.
        EXPECT_EQ(cell(1, F::ColOsob), QStringLiteral("3"));
        EXPECT_EQ(window->linesView()->currentIndex().row(), 1);
        EXPECT_TRUE(actionEnabled("aUsun"));
        // Deleting acts on the current line, and adding had made the new one current. The
        // selection goes back to the first line, so room 102 is the one that stays.
        window->linesView()->setCurrentIndex(window->linesModel()->index(0, 0));
        trigger("aUsun");
        ASSERT_EQ(window->linesModel()->rowCount(), 1);
        EXPECT_EQ(cell(0, F::ColNumer), QStringLiteral("102"));
        EXPECT_FALSE(actionEnabled("aUsun"));
        // Three persons for three nights at 100 are 900, less the client's 10 % is 810. The
        // deleted line no longer counts.
        EXPECT_EQ(window->totalText(F::TotNetto), QStringLiteral("810,00"));

        // "···": another room; the persons follow its places. Clicked on the cell's button.
        nextRoom = 3;
        window->show();
        QTableView *view = window->linesView();
        const QRect numer = view->visualRect(window->linesModel()->index(0, F::ColNumer));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, ReservationLinesDelegate::buttonRect(numer).center());
        // The chooser opens on the room the line has at that moment, 102.
        EXPECT_EQ(roomPreselects.last(), 2);
        EXPECT_EQ(cell(0, F::ColNumer), QStringLiteral("201"));
        // Room 201 has two places, so the three persons of the former room become two, and the VAT
        // rate changes with the room.
        EXPECT_EQ(cell(0, F::ColOsob), QStringLiteral("2"));
        EXPECT_EQ(cell(0, F::ColStawkaVat), QStringLiteral("23 %"));
    });
}

TEST_F(RezerwacjaTest, TypedTotalsAreSpreadOrRefused)
{
    ScriptedPrompts prompts;
    prompts.setStrictBeeps(false);
    nextClient = 1;
    runNew({1, 3}, kMay10, kMay13, [&] {
        // The typed total is split in the ratio of the present net amounts: 540 of 1350 is 0.4, so
        // the lines get 400 and 600. Each discount is then worked out from its line, 400 of 600
        // being 33.33 % off.
        window->setTotalText(F::TotNetto, QStringLiteral("1000"));
        EXPECT_EQ(window->totalText(F::TotNetto), QStringLiteral("1") + kNbsp + QStringLiteral("000,00"));
        EXPECT_EQ(cell(0, F::ColNetto), QStringLiteral("400,00"));
        EXPECT_EQ(cell(1, F::ColNetto), QStringLiteral("600,00"));
        EXPECT_EQ(cell(0, F::ColRabat), QStringLiteral("33,33 %"));
        // The gross follows from the lines and their own VAT rates: 400 x 1.08 + 600 x 1.23 = 432
        // + 738 = 1170. A tenth of it is the new prepayment.
        EXPECT_EQ(window->totalText(F::TotBrutto), QStringLiteral("1") + kNbsp + QStringLiteral("170,00"));
        EXPECT_EQ(window->totalText(F::TotPrzedplata), QStringLiteral("117,00"));

        // Beeps are compared with this starting count, so each refused text must add exactly one.
        const int beeps = prompts.beepCount();
        for (const char *bad : {"-5", "abc", "1,2,3"}) {
            window->setTotalText(F::TotBrutto, QString::fromLatin1(bad));
            EXPECT_EQ(window->totalText(F::TotBrutto), QStringLiteral("1") + kNbsp + QStringLiteral("170,00")) << bad;
        }
        EXPECT_EQ(prompts.beepCount(), beeps + 3);

        // An ordinary space is accepted as a group separator. The share of the first line is 432 /
        // 1170, about 0.3692, and the two rounded parts, 399 and 681, still add up to the typed
        // 1080.
        window->setTotalText(F::TotBrutto, QStringLiteral("1 080"));
        EXPECT_EQ(cell(0, F::ColBrutto), QStringLiteral("399,00"));   // 1080 x 0,3692 = 398,7 -> 399
        EXPECT_EQ(cell(1, F::ColBrutto), QStringLiteral("681,00"));

        // A typed prepayment replaces the calculated one, which would be 108 for this gross, and
        // is what "OK" stores.
        window->setTotalText(F::TotPrzedplata, QStringLiteral("200"));
        EXPECT_EQ(window->totalText(F::TotPrzedplata), QStringLiteral("200,00"));
        trigger("aOk");
    });
    EXPECT_EQ(committed(QStringLiteral("select PPLATA from UNIA where ID = 2")).value<Money>(), Money::fromInt(200));
    EXPECT_EQ(committed(QStringLiteral("select BRUTTO from UNIA where ID = 2")).value<Money>(), Money::fromInt(1080));
}

TEST_F(RezerwacjaTest, ChangingTheClient)
{
    nextClient = 1;
    runNew({1, 3}, kMay10, kMay13, [&] {
        EXPECT_TRUE(window->emailCheck()->isEnabled());
        nextClient = 0;
        // A closed chooser leaves the present client in place.
        window->changeClientButton()->click();   // nothing chosen
        EXPECT_EQ(window->clientLabel("Nazwisko")->text(), QStringLiteral("Kowalski Jan"));
        nextClient = 2;
        window->changeClientButton()->click();
        EXPECT_EQ(clientPreselects.last(), 1);
        EXPECT_EQ(window->clientLabel("Nazwisko")->text(), QStringLiteral("Nowak Anna"));
        EXPECT_EQ(window->clientLabel("Rabat")->text(), QStringLiteral("60%"));
        // The new client's 60 % is limited to 50 % just as for a new booking, while the computed
        // price before discount stays the same.
        EXPECT_EQ(cell(0, F::ColRabat), QStringLiteral("50,00 %"));
        EXPECT_EQ(cell(1, F::ColRabat), QStringLiteral("50,00 %"));
        EXPECT_EQ(cell(0, F::ColWyliczone), QStringLiteral("600,00"));
        EXPECT_FALSE(window->emailCheck()->isEnabled());   // no e-mail address
        window->show();
        window->tabs()->setCurrentIndex(1);
        grab(QStringLiteral("rezerwacja_klient"));
        trigger("aOk");
    });
    EXPECT_EQ(count(QStringLiteral("select KLIENT_ID from UNIA where ID = 2")), 2);
    // The client is stored in the booking and again in each of its lines, so a change has to reach
    // both tables.
    EXPECT_EQ(count(QStringLiteral("select count(*) from REZERWACJE where UNIA_ID = 2 and KLIENT_ID = 2")), 2);
    // The new client has no e-mail address and this test does not switch the notification on, so
    // saving is expected to leave the list empty.
    EXPECT_TRUE(notified.isEmpty());
}

TEST_F(RezerwacjaTest, ConflictRefusedThenBackToBackStayAccepted)
{
    ScriptedPrompts prompts;
    // The warning is expected once. The second "OK" below must therefore pass without another one.
    prompts.expectWarn(QStringLiteral("Wybrane pokoje w tych terminach są już zarezerwowane:\n\n"
                                      "*  Pokój '102':  10.05.2027÷13.05.2027,  przez Wiśniewski Piotr \n"
                                      "\nRezerwacja nie jest możliwa."),
                       QStringLiteral("Halvora2"));
    nextClient = 1;
    // Room 102 is taken from 10 to 13 May, so the night of 12 May is wanted twice.
    const qint64 id = runNew({2}, QDate(2027, 5, 12), QDate(2027, 5, 14), [&] {
        trigger("aOk");
        EXPECT_TRUE(window->isVisible());
        // A refused save leaves the window open and the changes pending, so the user can correct
        // the line and try again.
        EXPECT_TRUE(window->isModified());
        EXPECT_EQ(count(QStringLiteral("select count(*) from UNIA where ID = 2")), 0);
        // The two nights move to 13 to 15 May. Arriving on the day the other guest leaves is no
        // conflict, as no night is shared.
        EXPECT_TRUE(edit(0, F::ColData1, kMay13));
        trigger("aOk");
        EXPECT_FALSE(window->isVisible());
    });
    EXPECT_EQ(id, 2);
    EXPECT_TRUE(window->saved());
    EXPECT_EQ(count(QStringLiteral("select count(*) from REZERWACJE where POKOJ_ID = 2")), 2);
    EXPECT_EQ(committed(QStringLiteral("select DATA1 from REZERWACJE where UNIA_ID = 2")).toDate(), kMay13);
}

// Here the room is free in June, but its row is locked by another transaction. Such a refusal is
// temporary, so unlike a date conflict it leaves the editor open even when the user closes it with
// "save".
TEST_F(RezerwacjaTest, AnotherWorkstationSavingTheRoomKeepsTheWindowOpen)
{
    ScriptedPrompts prompts;
    // The prompts are listed in the order they come: a warning from "OK", then the question on
    // closing, and a second warning from the save that the answer Yes starts.
    prompts.expectWarn(ReservationEdit::roomBusyMessage(QStringLiteral("102")), QStringLiteral("Halvora2"));
    prompts.expectAsk(QStringLiteral("Czy zapisać zmiany?"), Prompts::Answer::Yes, QStringLiteral("Halvora2"));
    prompts.expectWarn(ReservationEdit::roomBusyMessage(QStringLiteral("102")), QStringLiteral("Halvora2"));
    fb::Connection other;
    other.open(db->path(), hv::test::TempDatabase::connectParams());
    fb::Transaction otherTr(other);
    nextClient = 1;
    runNew({2}, QDate(2027, 6, 1), QDate(2027, 6, 3), [&] {
        fb::Statement lock(otherTr, QStringLiteral("select ID from POKOJE where ID = 2 with lock"));
        lock.execute();
        // Firebird locks a row selected "with lock" when it is fetched, so the lock is not held
        // until this call. It lasts until the transaction ends.
        ASSERT_TRUE(lock.next());
        trigger("aOk");
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(window->isModified());
        EXPECT_FALSE(window->saved());
        // Closing with "save" does not lose the booking to a moment's wait either.
        window->close();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(count(QStringLiteral("select count(*) from UNIA where ID = 2")), 0);
        // Ending the other transaction releases the row, and the same unchanged booking can now be
        // saved.
        otherTr.commit();
        trigger("aOk");   // tried again once the other save is over
        EXPECT_FALSE(window->isVisible());
    });
    EXPECT_TRUE(window->saved());
    EXPECT_EQ(count(QStringLiteral("select count(*) from UNIA where ID = 2")), 1);
}

TEST_F(RezerwacjaTest, CancellingANewBookingLeavesNoBookingRow)
{
    ScriptedPrompts prompts;   // Anuluj asks nothing
    nextClient = 1;
    const qint64 id = runNew({1, 2}, kMay10, kMay13, [&] {
        EXPECT_EQ(count(QStringLiteral("select count(*) from UNIA")), 1);
        trigger("aAnuluj");
    });
    // The id is returned for a cancelled booking too, since the number was already drawn. A caller
    // has to ask saved() to learn whether the booking exists.
    EXPECT_EQ(id, 2);
    EXPECT_FALSE(window->saved());
    EXPECT_EQ(count(QStringLiteral("select count(*) from UNIA")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from REZERWACJE")), 1);

    // Esc does the same.
    runNew({1}, kMay10, kMay13, [&] { QTest::keyClick(window.get(), Qt::Key_Escape); });
    EXPECT_EQ(count(QStringLiteral("select count(*) from UNIA")), 1);
    EXPECT_EQ(prompts.count(Kind::Ask), 0);
}

TEST_F(RezerwacjaTest, ClosingAModifiedBookingAsks)
{
    ScriptedPrompts prompts;
    const QString question = QStringLiteral("Czy zapisać zmiany?");
    prompts.expectAsk(question, Prompts::Answer::Cancel, QStringLiteral("Halvora2"));
    prompts.expectAsk(question, Prompts::Answer::No, QStringLiteral("Halvora2"));
    runEdit(1, [&] {
        EXPECT_EQ(window->notificationCode(), QStringLiteral("ZREZ"));
        EXPECT_FALSE(window->isModified());
        EXPECT_FALSE(actionEnabled("aOk"));
        EXPECT_EQ(window->totalText(F::TotPrzedplata), QStringLiteral("97,00"));   // the stored one
        // One person fewer is enough to mark the booking as modified and enable "OK".
        EXPECT_TRUE(edit(0, F::ColOsob, 2));
        EXPECT_TRUE(actionEnabled("aOk"));
        window->close();
        EXPECT_TRUE(window->isVisible());   // Cancel
        window->close();
        EXPECT_FALSE(window->isVisible());  // No
    });
    // The edit was undone with the answer No, so the fixture's three persons are still stored.
    EXPECT_EQ(count(QStringLiteral("select OSOB from REZERWACJE where ID = 1")), 3);

    // Yes saves, and the window closes even when the save is refused.
    prompts.expectAsk(question, Prompts::Answer::Yes, QStringLiteral("Halvora2"));
    const bool saved = runEdit(1, [&] {
        EXPECT_TRUE(edit(0, F::ColOsob, 2));
        window->close();
        EXPECT_FALSE(window->isVisible());
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(count(QStringLiteral("select OSOB from REZERWACJE where ID = 1")), 2);

    // Unmodified: closes without asking.
    runEdit(1, [&] { window->close(); });
    // Cancel, No and Yes make three questions. The unmodified close must not add a fourth.
    EXPECT_EQ(prompts.count(Kind::Ask), 3);

    // Yes with a save refused by the conflict check: the booking is lost with the rollback.
    prompts.expectAsk(question, Prompts::Answer::Yes, QStringLiteral("Halvora2"));
    prompts.expectWarn(std::nullopt, QStringLiteral("Halvora2"));
    // No edit is needed to get the question, as a new booking is modified from the start. The stay
    // overlaps the fixture's booking of the same room, so the save is refused.
    runNew({2}, QDate(2027, 5, 12), QDate(2027, 5, 14), [&] {
        window->close();
        EXPECT_FALSE(window->isVisible());
    });
    EXPECT_FALSE(window->saved());
    EXPECT_EQ(count(QStringLiteral("select count(*) from UNIA")), 1);
}

TEST_F(RezerwacjaTest, TheBookingNotesFieldLoadsAsksAndSaves)
{
    session.connection().executeImmediate(QStringLiteral("update UNIA set OPIS = 'Późny przyjazd' where ID = 1"));
    // Kept as one query because the stored text is read again after each of the editor runs below.
    const QString notesOf1 = QStringLiteral("select OPIS from UNIA where ID = 1");
    ScriptedPrompts prompts;
    const QString question = QStringLiteral("Czy zapisać zmiany?");
    prompts.expectAsk(question, Prompts::Answer::Cancel, QStringLiteral("Halvora2"));
    prompts.expectAsk(question, Prompts::Answer::No, QStringLiteral("Halvora2"));
    // The same window is reopened for each run, so the pointer to its field stays valid throughout
    // the test.
    QLineEdit *notes = window->notesEdit();
    ASSERT_NE(notes, nullptr);
    runEdit(1, [&] {
        window->show();
        auto *label = window->findChild<QLabel *>(QStringLiteral("LabelUwagi"));
        ASSERT_NE(label, nullptr);
        // The ampersand marks the keyboard mnemonic. It is removed before comparing, so the test
        // does not depend on which letter is chosen.
        EXPECT_EQ(label->text().remove(QLatin1Char('&')), QStringLiteral("Uwagi:"));
        EXPECT_EQ(label->buddy(), notes);
        EXPECT_TRUE(notes->isEnabled());
        EXPECT_EQ(notes->maxLength(), 255);
        EXPECT_EQ(notes->text(), QStringLiteral("Późny przyjazd"));
        EXPECT_FALSE(window->isModified());
        EXPECT_FALSE(actionEnabled("aOk"));

        notes->selectAll();
        // Typed as key presses, so the change reaches the window the way a user's input does.
        QTest::keyClicks(notes, QStringLiteral("Lozeczko"));
        EXPECT_TRUE(window->isModified());
        EXPECT_TRUE(actionEnabled("aOk"));
        window->close();
        EXPECT_TRUE(window->isVisible());    // Cancel
        // Cancel returns to the editor with the typed text intact.
        EXPECT_EQ(notes->text(), QStringLiteral("Lozeczko"));
        window->close();
        EXPECT_FALSE(window->isVisible());   // No
    });
    EXPECT_EQ(committed(notesOf1).toString(), QStringLiteral("Późny przyjazd"));

    // Typing stops at 255 characters; "OK" writes them.
    runEdit(1, [&] {
        window->show();
        notes->selectAll();
        QTest::keyClicks(notes, QString(260, u'x'));
        // Of 260 typed characters the last 5 are dropped by the length limit of the field.
        EXPECT_EQ(notes->text(), QString(255, u'x'));
        trigger("aOk");
        EXPECT_FALSE(window->isVisible());
    });
    EXPECT_TRUE(window->saved());
    EXPECT_EQ(committed(notesOf1).toString(), QString(255, u'x'));

    // "Tak" on the close question saves them as well.
    prompts.expectAsk(question, Prompts::Answer::Yes, QStringLiteral("Halvora2"));
    runEdit(1, [&] {
        window->show();
        // The text saved by the previous run is loaded again, which also shows that nothing was
        // cut on the way to the database and back.
        EXPECT_EQ(notes->text(), QString(255, u'x'));
        notes->selectAll();
        QTest::keyClicks(notes, QStringLiteral("Doplata za psa"));
        window->close();
        EXPECT_FALSE(window->isVisible());
    });
    EXPECT_EQ(committed(notesOf1).toString(), QStringLiteral("Doplata za psa"));

    // A new booking starts with an empty field.
    nextClient = 1;
    const qint64 id = runNew({1}, kMay10, kMay13, [&] {
        window->show();
        EXPECT_TRUE(notes->text().isEmpty());
        QTest::keyClicks(notes, QStringLiteral("Faktura na firme"));
        trigger("aOk");
    });
    // The query below needs an existing booking, so the test stops here if it was not saved.
    ASSERT_TRUE(window->saved());
    EXPECT_EQ(committed(QStringLiteral("select OPIS from UNIA where ID = %1").arg(id)).toString(),
              QStringLiteral("Faktura na firme"));
    EXPECT_FALSE(notes->isEnabled()) << "closed with the editor";
    // The field is emptied and disabled on closing, so the text of one booking cannot appear in
    // the next.
    EXPECT_TRUE(notes->text().isEmpty());
}

TEST_F(RezerwacjaTest, TabLeavesTheLinesEnterEndsTheNotesAndCtrlEnterSaves)
{
    ScriptedPrompts prompts;
    runEdit(1, [&] {
        QLineEdit *notes = window->notesEdit();
        QTableView *lines = window->linesView();
        auto *ok = window->findChild<QPushButton *>(QStringLiteral("ButtonOk"));
        auto *cancel = window->findChild<QPushButton *>(QStringLiteral("ButtonAnuluj"));
        ASSERT_NE(ok, nullptr);
        ASSERT_NE(cancel, nullptr);
        EXPECT_TRUE(ok->text().contains(QStringLiteral("Ctrl+Enter")));
        notes->setFocus();
        QTest::keyClicks(notes, QStringLiteral("Pies"));
        // Enter in the notes goes on to the lines and saves nothing.
        QTest::keyClick(notes, Qt::Key_Return);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), lines);
        EXPECT_FALSE(window->saved());

        // Tab leaves the grid and goes once through the window to the buttons.
        QList<QWidget *> chain;
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            chain << QApplication::focusWidget();
        }
        ASSERT_FALSE(chain.isEmpty());
        EXPECT_EQ(chain.first(), window->totalsGrid());
        const qsizetype atOk = chain.indexOf(ok);
        ASSERT_GE(atOk, 0) << "Tab never reached OK";
        ASSERT_LT(atOk + 1, chain.size());
        EXPECT_EQ(chain.at(atOk + 1), cancel);
        EXPECT_EQ(chain.indexOf(lines), chain.indexOf(notes) + 1) << "the lines only after the notes again";
        EXPECT_TRUE(window->isVisible());

        // Typed into a cell, Tab takes the value and leaves the grid as well.
        lines->setFocus();
        lines->setCurrentIndex(window->linesModel()->index(0, TForm_Rezerwacja::ColRabat));
        QTest::keyClick(lines, Qt::Key_5);
        QWidget *editor = QApplication::focusWidget();
        ASSERT_NE(editor, lines);
        QTest::keyClick(editor, Qt::Key_Tab);
        EXPECT_EQ(cell(0, TForm_Rezerwacja::ColRabat), QStringLiteral("5,00 %"));
        EXPECT_EQ(QApplication::focusWidget(), window->totalsGrid());

        // Space on a cell button presses it.
        lines->setFocus();
        lines->setCurrentIndex(window->linesModel()->index(0, TForm_Rezerwacja::ColNumer));
        QTest::keyClick(lines, Qt::Key_Space);
        EXPECT_EQ(roomPreselects, QList<qint64>{2});

        // Ctrl+Enter is OK, wherever the focus is.
        QTest::keyClick(lines, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_FALSE(window->isVisible());
    });
    EXPECT_TRUE(window->saved());
    EXPECT_EQ(committed(QStringLiteral("select OPIS from UNIA where ID = 1")).toString(), QStringLiteral("Pies"));
    EXPECT_EQ(committed(QStringLiteral("select RABAT from REZERWACJE where ID = 1")).value<Money>(), Money::fromInt(5));
}

TEST_F(RezerwacjaTest, ColumnsFitTheirHeadersAndTheDateEditorAtTwoFontSizes)
{
    runEdit(1, [&] {
        QTableView *lines = window->linesView();
        const QFont normal = window->font();
        for (const int grow : {0, 5}) {
            QFont f = normal;
            f.setPointSizeF(normal.pointSizeF() + grow);
            window->setFont(f);
            QApplication::processEvents();
            const QFontMetrics hm(lines->horizontalHeader()->font());
            for (int c = 0; c < TForm_Rezerwacja::ColumnCount; ++c) {
                const QString header = window->linesModel()->headerData(c, Qt::Horizontal).toString();
                EXPECT_GE(lines->columnWidth(c), hm.horizontalAdvance(header) + 8) << header.toStdString() << " +" << grow;
            }
            // The date editor of a line shows its whole date.
            const QModelIndex date = window->linesModel()->index(0, TForm_Rezerwacja::ColData1);
            lines->setCurrentIndex(date);
            lines->edit(date);
            auto *editor = qobject_cast<QDateEdit *>(lines->indexWidget(date));
            ASSERT_NE(editor, nullptr);
            auto *text = editor->findChild<QLineEdit *>();
            ASSERT_NE(text, nullptr);
            EXPECT_LE(editor->sizeHint().width(), lines->columnWidth(TForm_Rezerwacja::ColData1)) << "+" << grow;
            EXPECT_GE(text->width(), text->fontMetrics().horizontalAdvance(text->text())) << "+" << grow;
            hv::test::grabIfAsked(window.get(), QStringLiteral("rezerwacja_font%1").arg(grow));
            emit lines->itemDelegate()->closeEditor(editor);
            // The totals' texts fit too.
            QTableWidget *totals = window->totalsGrid();
            QFont bold = totals->font();
            bold.setBold(true);
            EXPECT_GE(totals->columnWidth(TForm_Rezerwacja::TotLabel),
                      QFontMetrics(bold).horizontalAdvance(QStringLiteral("Razem koszt rezerwacji:")));
        }
        window->setFont(normal);
    });
}

TEST_F(RezerwacjaTest, ALineHeldByAnotherWorkstationIsReportedAndKept)
{
    ScriptedPrompts prompts;
    prompts.expectWarn(std::nullopt, QStringLiteral("UR.DBG1ZIO.1057"));
    fb::Connection other;
    other.open(db->path(), hv::test::TempDatabase::connectParams());
    fb::Transaction otherTr(other);
    // Setting the column to its own value changes no data, but the uncommitted update still holds
    // the row against other writers.
    fb::Statement hold(otherTr, QStringLiteral("update REZERWACJE set OSOB = OSOB where ID = 1"));
    hold.execute();   // another workstation is changing the same booking
    runEdit(1, [&] {
        // A cell edit writes to the line's row at once, inside the editor's open transaction, and
        // does not wait for "OK". That is why the held row is noticed here. The persons and the
        // price must go back together, and the booking must not count as modified.
        EXPECT_FALSE(edit(0, F::ColOsob, 2));
        EXPECT_EQ(cell(0, F::ColOsob), QStringLiteral("3"));
        EXPECT_EQ(cell(0, F::ColWyliczone), QStringLiteral("900,00"));
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isModified());
    });
    otherTr.rollback();
}

// The room's cleaned flag belongs to another table than the booking line. The test checks that
// both change with the same save, and neither with a cancelled one.
TEST_F(RezerwacjaTest, CheckOutMarksTheRoomNotCleanedOnlyWhenSaved)
{
    const QString cleaned = QStringLiteral("select POSPRZATANY from POKOJE where ID = 2");
    runEdit(1, [&] {
        QMenu *menu = window->checkInMenu(0);
        QStringList items, checked;
        for (QAction *a : menu->actions()) {
            items << a->text();
            if (a->isChecked())
                checked << a->text();
        }
        EXPECT_EQ(items, (QStringList{"Niezameldowany", "Zameldowany", "Wymeldowany"}));
        // Exactly one state is ticked, the one the line has now.
        EXPECT_EQ(checked, QStringList{"Niezameldowany"});
        // The cell's menu, popped up and answered from the keyboard.
        QTimer::singleShot(100, [] {
            auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            ASSERT_NE(popup, nullptr);
            popup->setActiveAction(popup->actions().at(2));
            QTest::keyClick(popup, Qt::Key_Return);
        });
        window->show();
        window->showCheckInMenu(0);
        EXPECT_EQ(cell(0, F::ColMeldunek), QStringLiteral("Wymeldowany"));
        // The colour comes as one number with red in the lowest byte, then green, then blue. It is
        // taken apart here to build the colour the model returns.
        EXPECT_EQ(window->linesModel()->index(0, F::ColMeldunek).data(Qt::ForegroundRole).value<QColor>(),
                  QColor::fromRgb(TDM::CheckInColor(QStringLiteral("W")) & 0xFF,
                                  (TDM::CheckInColor(QStringLiteral("W")) >> 8) & 0xFF,
                                  (TDM::CheckInColor(QStringLiteral("W")) >> 16) & 0xFF));
        // The cell already shows the guest as checked out, but the room is still marked as cleaned
        // for everybody else.
        EXPECT_EQ(committed(cleaned).toString(), QStringLiteral("T"));
        trigger("aAnuluj");
    });
    EXPECT_EQ(committed(cleaned).toString(), QStringLiteral("T"));
    EXPECT_EQ(committed(QStringLiteral("select MELDUNEK from REZERWACJE where ID = 1")).toString(), QStringLiteral("N"));

    runEdit(1, [&] {
        // Sets the state by its code, without the menu. This time the change is saved.
        window->setCheckIn(0, QStringLiteral("W"));
        EXPECT_EQ(committed(cleaned).toString(), QStringLiteral("T"));
        trigger("aOk");
    });
    EXPECT_EQ(committed(cleaned).toString(), QStringLiteral("N"));
    // After "OK" the line is stored as checked out and the room as no longer cleaned.
    EXPECT_EQ(committed(QStringLiteral("select MELDUNEK from REZERWACJE where ID = 1")).toString(), QStringLiteral("W"));
}

TEST_F(RezerwacjaTest, TheCalculatorUpdatesThePriceOnlyWhenConfirmed)
{
    fb::Connection other;
    other.open(db->path(), hv::test::TempDatabase::connectParams());
    // The price list changes after the booking was made. The booking still opens with its stored
    // price of 900, so an update can be told from what was there before.
    other.executeImmediate(QStringLiteral("update CENNIK set ZAMIEJSCE = 120 where ID = 1"));
    runEdit(1, [&] {
        EXPECT_EQ(cell(0, F::ColWyliczone), QStringLiteral("900,00"));
        // The calculator is modal over the editor, so it needs its own handler, set before the
        // blocking call. seen() then proves that it was really shown.
        NextModal close([&](QWidget *w) {
            EXPECT_EQ(w, calculator.get());
            w->close();
        });
        window->openCalculator(0);
        EXPECT_TRUE(close.seen());
        EXPECT_EQ(cell(0, F::ColWyliczone), QStringLiteral("900,00"));
        EXPECT_FALSE(window->isModified());

        // The first handler has served its window, so a second one is set for the next opening.
        // This one confirms with the update button.
        NextModal update([&](QWidget *w) {
            EXPECT_EQ(w, calculator.get());
            EXPECT_TRUE(calculator->updatePanel()->isVisible());
            calculator->updateButton()->click();
        });
        window->openCalculator(0);
        EXPECT_TRUE(update.seen());
        // Three persons for three nights at 120 give 1080. The net amount is the same, as this
        // booking has no discount.
        EXPECT_EQ(cell(0, F::ColWyliczone), QStringLiteral("1") + kNbsp + QStringLiteral("080,00"));
        EXPECT_EQ(cell(0, F::ColNetto), QStringLiteral("1") + kNbsp + QStringLiteral("080,00"));
        EXPECT_TRUE(window->isModified());
    });
}

} // namespace
