// The payments window driven offscreen: filters, summary, adding, editing and
// deleting payments with their bookings settled and the guest notified.
#include "payments/ui/TForm_Wplaty.h"
#include "payments/ui/TForm_WplatyEdycja.h"

#include "data/Codes.h"
#include "data/DataServices.h"
#include "data/PolishFormat.h"
#include "data/Prompts.h"
#include "data/fb/Dataset.h"
#include "ui/Choosers.h"
#include "ui/grid/ListGrid.h"

#include "support/Grab.h"
#include "support/NextModal.h"
#include "support/ScriptedPrompts.h"
#include "support/ServicesFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;

namespace {

// Booking 10 of Nowak (1000 gross, 300 prepayment) has one payment of 300 in
// March 2025; booking 20 of Wiśniewska one of 50 in April 2025.
const char *kFixture = R"SQL(
insert into KLIENCI (ID, NAZWISKO, EMAIL) values (1, 'Nowak', 'nowak@example.com');
insert into KLIENCI (ID, NAZWISKO) values (2, 'Wiśniewska');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (10, 1, '2025-03-01', 1000, 300, 300, 'P');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (20, 2, '2025-04-01', 500, 0, 50, 'R');
insert into WPLATY (ID, UNIA_ID, DATA, KWOTA, OPIS) values (1, 10, '2025-03-05', 300, 'zaliczka');
insert into WPLATY (ID, UNIA_ID, DATA, KWOTA) values (2, 20, '2025-04-02', 50);
set generator GEN_WPLATY_ID to 100;
)SQL";

// Drives a real payments window on the fixture's bookings. What the window stores is read back
// through committed(), what it shows through listed() and label(), and what it tells the guest
// through sent, so one test can compare the three.
class WplatyTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override { return QString::fromUtf8(kFixture); }

    // The hooks are set before the window is built, and both capture this, so the fixture must
    // outlive whatever may call them.
    void SetUp() override
    {
        ServicesFixture::SetUp();
        // notificationOn is read at each call, so a test can switch the notification off after
        // SetUp. A symbol other than WPLA is refused.
        tdm->notifyOnHook = [this](const QString &symbol) { return symbol == "WPLA" && notificationOn; };
        // Works in two steps: the hook itself only returns a closure, and the closure reads the
        // booking when it is run. The text in sent therefore shows the committed state at the
        // moment of sending.
        tdm->notifyHook = [this](const QString &symbol, qint64 booking) -> std::function<void()> {
            return [this, symbol, booking] {
                // Handed over only once the payment is committed.
                sent << QStringLiteral("%1 %2 %3").arg(symbol).arg(booking).arg(paidCommitted(booking));
            };
        };
        window = std::make_unique<TForm_Wplaty>();
    }
    void TearDown() override
    {
        // Without this reset the window would die with the fixture object, after the base class
        // has torn down.
        window.reset();
        ServicesFixture::TearDown();
    }

    // Gives the paid sum and the status as one text, such as "300.00|P". The cast fixes two
    // decimals, so the text can be compared exactly.
    QString paidCommitted(qint64 booking)
    {
        return committed(QStringLiteral("select cast(WPLAC as numeric(18,2)) || '|' || STATUS from UNIA where ID = %1")
                             .arg(booking)).value(0);
    }
    // Lists the rows as "id:booking number" in the order of the dataset. A dataset that is missing
    // or closed gives an empty list too, so an empty result alone does not prove that a query ran.
    QStringList listed()
    {
        QStringList ids;
        fb::Dataset *ds = window->dataset();
        if (!ds || !ds->isOpen())
            return ids;
        for (int r = 0; r < ds->rowCount(); ++r)
            ids << ds->value(r, ds->fieldIndex("ID")).toString() + ":" + ds->value(r, ds->fieldIndex("_NrRezerwacji")).toString();
        return ids;
    }
    // The name must belong to an existing label, as the pointer is used without a check.
    QString label(const char *name) { return window->findChild<QLabel *>(name)->text(); }

    // Expected questions are announced here before the action that raises them, because the action
    // does not return until it is answered.
    ScriptedPrompts prompts;
    std::unique_ptr<TForm_Wplaty> window;
    bool notificationOn = true;
    QStringList sent;
};

// A zero client and a zero booking mean that neither is given, so the dates are the one filter
// left and have to stay on.
TEST_F(WplatyTest, WithoutClientOrBookingTheDatesAlwaysFilter)
{
    window->prepare(0, 0, {}, {}, {});
    EXPECT_EQ(window->windowTitle(), "Wpłaty");
    EXPECT_TRUE(window->dateCheck()->isChecked());
    // isVisibleTo asks whether the panel would appear together with the window, so the check works
    // without show().
    EXPECT_FALSE(window->summaryPanel()->isVisibleTo(window.get()));
    // The combo counts months from 0 and QDate from 1, so March is index 2.
    EXPECT_EQ(window->monthCombo()->currentIndex(), QDate::currentDate().month() - 1);
    EXPECT_EQ(window->yearSpin()->value(), QDate::currentDate().year());

    window->dateCheck()->setChecked(false);
    EXPECT_TRUE(window->dateCheck()->isChecked()) << "the date filter cannot be switched off";
    EXPECT_TRUE(window->date2Edit()->isEnabled());

    // The month panel sets the range; the list follows 200 ms after.
    window->chooseMonth(3, 2025);
    EXPECT_EQ(window->date1Edit()->date(), QDate(2025, 3, 1));
    EXPECT_EQ(window->date2Edit()->date(), QDate(2025, 3, 31));
    EXPECT_TRUE(window->filterTimer().isActive());
    EXPECT_EQ(window->filterTimer().interval(), 200);
    // qWaitFor keeps the event loop running; without it the timer could not fire and the list
    // would stay as it was.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->filterTimer().isActive(); }, 2000));
    // Payment 1 of 5 March lies in the range, payment 2 of 2 April does not.
    EXPECT_EQ(listed(), QStringList{"1:" + bookingNumber(10, QDate(2025, 3, 1))});
    // With the end moved to 30 April the range covers both payments. The wait watches the list
    // itself, since the reload comes later than setDate.
    window->date2Edit()->setDate(QDate(2025, 4, 30));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed().size() == 2; }, 2000));
    window->closeWindow();
}

// With a booking given, the client and booking boxes are locked and the date filter starts off, so
// payments of any date are listed.
TEST_F(WplatyTest, ABookingGivenShowsItsSummaryAndAllItsPayments)
{
    const QString number = bookingNumber(10, QDate(2025, 3, 1));
    window->prepare(1, 10, "Nowak", number, "nowak@example.com");
    EXPECT_FALSE(window->dateCheck()->isChecked());
    EXPECT_FALSE(window->date2Edit()->isEnabled());
    EXPECT_FALSE(window->clientEdit()->isEnabled());
    EXPECT_FALSE(window->bookingEdit()->isEnabled());
    EXPECT_EQ(window->bookingEdit()->text(), number);
    // Read without waiting, so prepare must have loaded the list before it returned.
    EXPECT_EQ(listed(), QStringList{"1:" + number});
    EXPECT_TRUE(window->summaryPanel()->isVisibleTo(window.get()));
    EXPECT_EQ(label("lbNrRezerwacji"), number);
    EXPECT_EQ(label("lbBrutto"), formatMoney(Money::fromInt(1000)));
    EXPECT_EQ(label("lbPrzedplata"), formatMoney(Money::fromInt(300)));
    EXPECT_EQ(label("lbWplacono"), formatMoney(Money::fromInt(300)));
    // What remains is gross less paid: 1000 - 300 = 700. The prepayment of 300 is not taken off a
    // second time.
    EXPECT_EQ(label("lbPozostalo"), formatMoney(Money::fromInt(700)));
    EXPECT_EQ(label("lbStatus"), "Przedpłata");
    EXPECT_EQ(window->findChild<QLabel *>("lbStatus")->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    EXPECT_TRUE(window->addAction()->isEnabled());
    EXPECT_TRUE(window->editAction()->isEnabled());
    EXPECT_TRUE(window->deleteAction()->isEnabled());

    // The picture at the right of the summary moves the window.
    window->show();
    auto *handle = window->findChild<QLabel *>("imPrzesun");
    ASSERT_TRUE(handle && handle->isVisible());
    // Taken after show(), so that placing the window on screen is not mistaken for the drag.
    const QPoint before = window->pos();
    // The drag goes from (2, 2) to (42, 32) inside the picture, so the window has to shift by 40
    // and 30.
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseMove(handle, QPoint(42, 32));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(42, 32));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pos() != before; }, 2000));
    EXPECT_EQ(window->pos(), before + QPoint(40, 30));
    window->close();
}

TEST_F(WplatyTest, FilterBoxesIgnoreTypingAndClearWithBackspace)
{
    window->prepare(0, 0, {}, {}, {});
    window->chooseMonth(4, 2025);
    // Loads the April list at once instead of waiting for the filter timer.
    window->reloadList();
    QTest::keyClicks(window->clientEdit(), "abc");
    EXPECT_TRUE(window->clientEdit()->text().isEmpty());

    // The chooser sets the client; the date filter may then go off.
    Choosers::client() = [](qint64) { return ChosenClient{1, QStringLiteral("Nowak"), QStringLiteral("nowak@example.com")}; };
    // The click runs the replacement chooser, which answers with client 1 without opening a
    // dialog.
    window->findChild<QToolButton *>("btKlient")->click();
    // The chooser is shared beyond this test, so the replacement is taken out as soon as it has
    // served.
    Choosers::client() = nullptr;
    EXPECT_EQ(window->clientId(), 1);
    EXPECT_EQ(window->clientEdit()->text(), "Nowak");
    // The dates still say April, while this client's payment is of 5 March.
    EXPECT_TRUE(listed().isEmpty()) << "Nowak paid in March";
    window->dateCheck()->setChecked(false);
    EXPECT_FALSE(window->dateCheck()->isChecked());
    EXPECT_FALSE(window->date2Edit()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return listed().size() == 1; }, 2000));

    // Backspace clears the client, and the dates filter again.
    QTest::keyClick(window->clientEdit(), Qt::Key_Backspace);
    EXPECT_EQ(window->clientId(), 0);
    EXPECT_TRUE(window->clientEdit()->text().isEmpty());
    EXPECT_TRUE(window->dateCheck()->isChecked());
    // Payment 2 alone is back, so the April range was kept while the date filter was off.
    EXPECT_EQ(listed().size(), 1);
    EXPECT_EQ(listed().value(0).section(':', 0, 0), "2");
    window->closeWindow();
}

TEST_F(WplatyTest, AddingSettlesAndNotifiesAfterTheCommit)
{
    const QString number = bookingNumber(10, QDate(2025, 3, 1));
    window->prepare(1, 10, "Nowak", number, "nowak@example.com");
    // Must exist before the action is triggered: the editor is modal, and trigger() returns only
    // after the handler has closed it.
    NextModal editor([&](QWidget *w) {
        EXPECT_EQ(w, window->editor());
        auto *amount = w->findChild<QLineEdit *>("Kwota");
        // The editor proposes what is still owed, 1000 - 300 = 700, with a decimal comma.
        EXPECT_EQ(amount->text(), "700,00");
        w->findChild<QPushButton *>("btnOK")->click();
    });
    window->addAction()->trigger();
    EXPECT_TRUE(editor.seen());
    // The 300 already paid and the new 700 make the full 1000, which moves the status from P to Z.
    EXPECT_EQ(paidCommitted(10), "1000.00|Z");
    EXPECT_EQ(sent, QStringList{"WPLA 10 1000.00|Z"});
    EXPECT_EQ(listed().size(), 2);
    // The fixture sets the generator to 100, so the new payment gets 101, and the list has to
    // stand on that row.
    EXPECT_EQ(window->dataset()->currentId(), 101);
    EXPECT_EQ(label("lbStatus"), "Zapłacone");
    EXPECT_EQ(label("lbPozostalo"), formatMoney(Money()));
    window->closeWindow();
}

// As the demo hotel's booking 95: a gross of 269,3250 with 27,00 paid is paid
// off by the 242,33 the editor offers, and the summary adds up.
TEST_F(WplatyTest, TheOfferedAmountPaysOffAGrossWithMoreDecimals)
{
    exec(QStringLiteral("insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) "
                        "values (95, 2, '2025-04-10', 269.3250, 27, 27, 'P')"));
    exec(QStringLiteral("insert into WPLATY (ID, UNIA_ID, DATA, KWOTA) values (3, 95, '2025-04-11', 27)"));
    window->prepare(2, 95, QStringLiteral("Wiśniewska"), bookingNumber(95, QDate(2025, 4, 10)), {});
    EXPECT_EQ(label("lbPozostalo"), "242,33");
    NextModal editor([&](QWidget *w) {
        EXPECT_EQ(w->findChild<QLineEdit *>("Kwota")->text(), "242,33");
        w->findChild<QPushButton *>("btnOK")->click();
    });
    window->addAction()->trigger();
    EXPECT_TRUE(editor.seen());
    EXPECT_EQ(paidCommitted(95), "269.33|Z");
    EXPECT_EQ(label("lbStatus"), "Zapłacone");
    EXPECT_EQ(label("lbPozostalo"), "0,00");
    hv::test::grabIfAsked(window.get(), QStringLiteral("wplaty_95"));
    window->closeWindow();
}

TEST_F(WplatyTest, CancellingAnAddedPaymentLeavesNothingAndSendsNothing)
{
    window->prepare(1, 10, "Nowak", bookingNumber(10, QDate(2025, 3, 1)), "nowak@example.com");
    NextModal editor([&](QWidget *w) { w->findChild<QPushButton *>("btnAnuluj")->click(); });
    window->addAction()->trigger();
    EXPECT_TRUE(editor.seen());
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(paidCommitted(10), "300.00|P");
    // The two payments of the fixture are still the whole table.
    EXPECT_EQ(committed("select count(*) from WPLATY").value(0), "2");
    window->closeWindow();
}

TEST_F(WplatyTest, EditingAndDeletingKeepThePaidAmount)
{
    notificationOn = false;
    window->prepare(1, 10, "Nowak", bookingNumber(10, QDate(2025, 3, 1)), "nowak@example.com");
    NextModal editor([&](QWidget *w) {
        EXPECT_EQ(w->findChild<QLineEdit *>("Opis")->text(), "zaliczka");
        // The whole gross price is open for the payment's own booking.
        auto *amount = w->findChild<QLineEdit *>("Kwota");
        // 700 is outstanding and the payment's own 300 is added back, so 1000 is the highest
        // amount that passes.
        amount->setText("1000,00");
        w->findChild<QPushButton *>("btnOK")->click();
    });
    window->editAction()->trigger();
    EXPECT_TRUE(editor.seen());
    // The new amount replaces the old 300; adding it would have given 1300.
    EXPECT_EQ(paidCommitted(10), "1000.00|Z");
    EXPECT_TRUE(sent.isEmpty()) << "the notification is off";

    // Answering No has to leave the row in place; the same action is then repeated with Yes.
    prompts.expectAsk(QStringLiteral("Czy na pewno usunąć wybrany wpis?"), Prompts::Answer::No);
    window->deleteAction()->trigger();
    EXPECT_EQ(listed().size(), 1);
    prompts.expectAsk(QStringLiteral("Czy na pewno usunąć wybrany wpis?"), Prompts::Answer::Yes);
    window->deleteAction()->trigger();
    EXPECT_TRUE(listed().isEmpty());
    // Removing the 1000 leaves nothing paid, and the status falls from Z straight back to R.
    EXPECT_EQ(paidCommitted(10), "0.00|R");
    EXPECT_EQ(label("lbStatus"), "Rezerwacja");
    // With no row left there is nothing to edit or delete.
    EXPECT_FALSE(window->editAction()->isEnabled());
    EXPECT_FALSE(window->deleteAction()->isEnabled());
    window->closeWindow();
}

TEST_F(WplatyTest, ListKeysAddEditAndDelete)
{
    window->prepare(1, 10, "Nowak", bookingNumber(10, QDate(2025, 3, 1)), "nowak@example.com");
    window->show();
    // A widget can hold the keyboard focus only in the active window, so the window is activated
    // before the grid is focused.
    QApplication::setActiveWindow(window.get());
    window->grid()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->grid()->hasFocus(); }, 3000));

    // Collects the ID box of each opened editor, which tells adding from editing.
    QStringList opened;
    {
        NextModal editor([&](QWidget *w) {
            opened << w->findChild<QLineEdit *>("ID")->text();
            w->findChild<QPushButton *>("btnAnuluj")->click();
        });
        QTest::keyClick(window->grid(), Qt::Key_Insert);
        EXPECT_TRUE(editor.seen());
    }
    // The modal editor took the activation away; this returns it to the list and gives false if
    // the focus is not back within 3 seconds.
    const auto backToList = [&] {
        QApplication::setActiveWindow(window.get());
        window->grid()->setFocus();
        return QTest::qWaitFor([&] { return window->grid()->hasFocus(); }, 3000);
    };
    ASSERT_TRUE(backToList());
    {
        NextModal editor([&](QWidget *w) {
            opened << w->findChild<QLineEdit *>("ID")->text();
            w->findChild<QPushButton *>("btnAnuluj")->click();
        });
        QTest::keyClick(window->grid(), Qt::Key_Return);
        EXPECT_TRUE(editor.seen());
    }
    // Insert opened an editor without an ID, as a new payment has none yet, and Return opened the
    // one for payment 1.
    EXPECT_EQ(opened, (QStringList{"", "1"}));
    ASSERT_TRUE(backToList());
    prompts.expectAsk(QStringLiteral("Czy na pewno usunąć wybrany wpis?"), Prompts::Answer::Yes);
    QTest::keyClick(window->grid(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_EQ(paidCommitted(10), "0.00|R");
    // The exact list also shows that the two cancelled editors sent nothing.
    EXPECT_EQ(sent, QStringList{"WPLA 10 0.00|R"}) << "deleting a payment tells the guest too";
    window->close();
}

TEST_F(WplatyTest, ListColumnsAndContextMenu)
{
    window->prepare(0, 0, {}, {}, {});
    QStringList captions;
    // Hidden columns are skipped, so the comparison covers the captions the user sees and their
    // order.
    for (const GridColumn &c : window->grid()->gridColumns())
        if (c.visible)
            captions << c.caption;
    EXPECT_EQ(captions, (QStringList{"Klient", "Nr rezerwacji", "Data", "Kwota", "Opis"}));
    QStringList menu;
    // A separator would add an empty text here, so the menu must hold exactly these three entries
    // in this order.
    for (QAction *a : window->contextMenu()->actions())
        menu << a->text();
    EXPECT_EQ(menu, (QStringList{"Dodaj", "Edytuj", "Usuń"}));
    window->closeWindow();
}

} // namespace
