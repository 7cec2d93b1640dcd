// The payment editor driven as the receptionist drives it.
#include "payments/ui/TForm_WplatyEdycja.h"

#include "data/Money.h"
#include "data/PolishFormat.h"
#include "data/Prompts.h"
#include "data/UnitOfWork.h"
#include "ui/Choosers.h"
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include "support/Grab.h"
#include "support/NextModal.h"
#include "support/ScriptedPrompts.h"
#include "support/ServicesFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;

namespace {

// Client 1 (with e-mail): booking 10, 1200 outstanding. Client 2 (no e-mail):
// booking 20 fully paid by payments 1 (600) and 2 (200).
const char *kFixture = R"SQL(
insert into KLIENCI (ID, NAZWISKO, EMAIL) values (1, 'Nowak', 'nowak@example.com');
insert into KLIENCI (ID, NAZWISKO) values (2, 'Wiśniewska');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (10, 1, '2025-05-02', 1200, 300, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (20, 2, '2025-06-01', 800, 0, 800, 'Z');
insert into WPLATY (ID, UNIA_ID, DATA, KWOTA) values (1, 20, '2025-06-01', 600);
insert into WPLATY (ID, UNIA_ID, DATA, KWOTA) values (2, 20, '2025-06-02', 200);
set generator GEN_WPLATY_ID to 100;
)SQL";

// Client 3 alone: grosses with more than two decimals. Booking 30 as the demo's
// booking 95 (269,3250 with 27,00 paid), 31 a gross of 500,00 typed at 8 %
// (499,9999), 32 paid in full by the demo's payment 113 (1 582,1250).
const char *kFourDecimals = R"SQL(
insert into KLIENCI (ID, NAZWISKO) values (3, 'Zielińska');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (30, 3, '2025-08-01', 269.3250, 27, 27, 'P');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (31, 3, '2025-08-02', 499.9999, 50, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (32, 3, '2025-08-03', 1582.1250, 158, 1582.1250, 'Z');
insert into WPLATY (ID, UNIA_ID, DATA, KWOTA) values (3, 30, '2025-08-01', 27);
insert into WPLATY (ID, UNIA_ID, DATA, KWOTA, OPIS) values (4, 32, '2025-08-03', 1582.1250, 'Zapłata całości');
set generator GEN_WPLATY_ID to 100;
)SQL";

// The form is a plain member, built before SetUp runs, so its constructor has to manage without
// what SetUp prepares. One form serves a whole test, even when a test opens it several times.
class WplatyEdycjaTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override { return QString::fromUtf8(kFixture); }

    // Finds a control of the form by its object name; the result is null when the name or the type
    // does not match.
    template<typename T>
    T *child(const char *name) { return form.findChild<T *>(QString::fromLatin1(name)); }

    // Opens the editor; handle acts in it (the editor is modal).
    qint64 run(payments::Payment &p, qint64 client, qint64 booking, const QString &name, const QString &email,
               bool &notify, std::function<void()> handle)
    {
        // Registered before execute, which blocks until the editor closes. The handler therefore
        // has to end with the editor closed, or run does not return.
        NextModal modal([&](QWidget *) { handle(); });
        // Gives the id of the booking the payment was saved to, or 0 when nothing was saved. p and
        // notify are passed on by reference and can come back changed.
        const qint64 saved = form.execute(p, client, booking, name, email, notify);
        EXPECT_TRUE(modal.seen());
        return saved;
    }

    QString booking(qint64 id)
    {
        // The two columns come back joined by '|', as in "300.00|P"; the cast keeps the sum at two
        // decimals.
        return committed(QStringLiteral("select cast(WPLAC as numeric(18,2)), STATUS from UNIA where ID = %1").arg(id)).value(0);
    }
    int paymentCount() { return committed(QStringLiteral("select ID from WPLATY")).size(); }

    ScriptedPrompts prompts;
    TForm_WplatyEdycja form;
};

// A client is given but no booking, so the obligation has to be picked from the list, and the
// amount follows that choice.
TEST_F(WplatyEdycjaTest, NewPaymentStartsAtTheOutstandingAmountAndSaves)
{
    payments::Payment p{0, 0, QDate(2025, 7, 1), {}, {}};
    bool notify = true;
    const qint64 saved = run(p, 1, 0, QStringLiteral("Nowak"), QStringLiteral("nowak@example.com"), notify, [&] {
        auto *combo = child<QComboBox>("Zobowiazanie");
        EXPECT_TRUE(combo->isEnabled());
        // Booking 10 is the client's one booking with something left to pay.
        ASSERT_EQ(combo->count(), 1);
        EXPECT_EQ(combo->model()->index(0, 0).data().toString(), "10");
        EXPECT_TRUE(combo->model()->index(0, 1).data().toString().startsWith("Rezerwacja 10/"));
        EXPECT_EQ(combo->model()->index(0, 2).data().toString(), formatMoney(Money::fromInt(1200)));
        EXPECT_FALSE(child<QToolButton>("btnKlient")->isEnabled());
        EXPECT_TRUE(child<QCheckBox>("Powiadomienie")->isEnabled());
        EXPECT_TRUE(child<QCheckBox>("Powiadomienie")->isChecked());
        // Nothing chosen yet: the amount is 0 and OK names the obligation.
        prompts.expectWarn(QStringLiteral("Nie wybrano zobowiązania"));
        child<QPushButton>("btnOK")->click();
        // Qt emits activated for a choice made by the user and not for setCurrentIndex, so the
        // test emits it itself.
        combo->activated(0);
        combo->setCurrentIndex(0);
        EXPECT_EQ(child<QLineEdit>("Kwota")->text(), "1200,00");
        // One hundredth above the 1200 outstanding is already refused, and the editor stays open
        // for a correction.
        child<QLineEdit>("Kwota")->setText("1200,01");
        prompts.expectWarn(QStringLiteral("Podana kwota jest większa niż kwota wybranego zobowiązania."));
        child<QPushButton>("btnOK")->click();
        child<QLineEdit>("Kwota")->setText("300,00");
        child<QLineEdit>("Opis")->setText("zaliczka");
        child<QPushButton>("btnOK")->click();
    });
    EXPECT_EQ(saved, 10);
    EXPECT_TRUE(notify);
    // The id drawn from the generator, 100 + 1, is written back into the caller's payment.
    EXPECT_EQ(p.id, 101);
    // 300 reaches the agreed prepayment but not the gross 1200, so the status becomes P and not Z.
    EXPECT_EQ(booking(10), "300.00|P");
    EXPECT_EQ(committed("select UNIA_ID, KWOTA, OPIS from WPLATY where ID = 101").value(0), "10|300.0000|zaliczka");
}

// The checks run in a fixed order: the missing client is reported first, and the missing
// obligation only once a client is there.
TEST_F(WplatyEdycjaTest, ValidationOrderWithoutClient)
{
    payments::Payment p{0, 0, QDate(2025, 7, 1), {}, {}};
    bool notify = false;
    // Set before the editor opens, because the handler clicks the chooser button while execute is
    // still running.
    Choosers::client() = [](qint64) { return ChosenClient{2, QStringLiteral("Wiśniewska"), QString()}; };
    run(p, 0, 0, {}, {}, notify, [&] {
        EXPECT_TRUE(child<QToolButton>("btnKlient")->isEnabled());
        prompts.expectWarn(QStringLiteral("Nie wybrano klienta"));
        child<QPushButton>("btnOK")->click();
        // A client whose bookings are all paid has nothing to offer.
        child<QToolButton>("btnKlient")->click();
        auto *combo = child<QComboBox>("Zobowiazanie");
        EXPECT_EQ(child<QLineEdit>("Klient")->text(), "Wiśniewska");
        EXPECT_EQ(combo->count(), 0);
        EXPECT_FALSE(combo->isEnabled());
        EXPECT_EQ(combo->placeholderText(), "Brak zobowiązań klienta");
        // This client has no e-mail address, so a notification cannot be chosen.
        EXPECT_FALSE(child<QCheckBox>("Powiadomienie")->isEnabled());
        prompts.expectWarn(QStringLiteral("Nie wybrano zobowiązania"));
        child<QPushButton>("btnOK")->click();
        // Both OK clicks were refused, so the editor has to be cancelled for run to return.
        child<QPushButton>("btnAnuluj")->click();
    });
    Choosers::client() = nullptr;
    EXPECT_EQ(paymentCount(), 2);
}

TEST_F(WplatyEdycjaTest, EditingOffersTheOwnAmountBack)
{
    // Payment 2 of 200 already belongs to booking 20. run is given booking 0, so the editor must
    // take the obligation from the payment itself.
    payments::Payment p{2, 20, QDate(2025, 6, 2), Money::fromInt(200), {}};
    bool notify = false;
    const qint64 saved = run(p, 2, 0, QStringLiteral("Wiśniewska"), {}, notify, [&] {
        auto *combo = child<QComboBox>("Zobowiazanie");
        ASSERT_EQ(combo->count(), 1);
        EXPECT_EQ(combo->currentIndex(), 0);
        // Booking 20 is fully paid, so the 200 on offer is this payment's own amount: 800 - 800 +
        // 200.
        EXPECT_EQ(combo->model()->index(0, 2).data().toString(), formatMoney(Money::fromInt(200)));
        EXPECT_EQ(child<QLineEdit>("Kwota")->text(), "200,00");
        child<QLineEdit>("Kwota")->setText("150,00");
        child<QPushButton>("btnOK")->click();
    });
    EXPECT_EQ(saved, 20);
    EXPECT_FALSE(notify);
    // 600 from payment 1 and the new 150 make 750 of 800, so the booking is no longer settled and
    // Z turns back into R.
    EXPECT_EQ(booking(20), "750.00|R");
}

class WplatyEdycjaDecimalsTest : public WplatyEdycjaTest
{
protected:
    QString fixture() const override { return QString::fromUtf8(kFourDecimals); }
};

// The amount shown is what settles a booking whose gross has more than two
// decimals; an amount left as it was (or typed back as shown) keeps its stored value.
TEST_F(WplatyEdycjaDecimalsTest, AGrossWithMoreDecimalsIsPaidByTheAmountShown)
{
    struct Case
    {
        const char *name;
        qint64 paymentId, bookingId;
        const char *shown;      // the amount the editor starts with
        const char *typed;      // nullptr: left as shown
        const char *note;       // nullptr: left as it was
        bool refused;
        const char *stored;     // KWOTA and the booking's WPLAC|STATUS after saving
        const char *booking;
    };
    const Case cases[] = {
        {"demo 95: the preset", 0, 30, "242,33", nullptr, nullptr, false, "242.3300", "269.3300|Z"},
        {"demo 95: a grosz short", 0, 30, "242,33", "242,32", nullptr, false, "242.3200", "269.3200|P"},
        {"demo 95: a grosz more", 0, 30, "242,33", "242,34", nullptr, true, nullptr, "27.0000|P"},
        {"500,00 at 8 %", 0, 31, "500,00", "500,00", nullptr, false, "500.0000", "500.0000|Z"},
        {"demo 113: a note only", 4, 32, "1582,13", nullptr, "gotówka", false, "1582.1250", "1582.1250|Z"},
        {"demo 113: the amount typed back", 4, 32, "1582,13", "1582,13", nullptr, false, "1582.1250", "1582.1250|Z"},
        {"demo 113: another amount typed", 4, 32, "1582,13", "1582,12", nullptr, false, "1582.1200", "1582.1200|P"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        payments::Payment p{c.paymentId, c.bookingId, QDate(2025, 8, 5), {}, {}};
        if (c.paymentId != 0) {
            const QStringList row = committed(QStringLiteral("select KWOTA, OPIS from WPLATY where ID = %1").arg(c.paymentId))
                                        .value(0).split(u'|');
            Money::fromDecimalText(row.value(0), p.amount);
            p.note = row.value(1);
        }
        bool notify = false;
        const qint64 saved = run(p, 3, c.bookingId, QStringLiteral("Zielińska"), {}, notify, [&] {
            EXPECT_EQ(child<QLineEdit>("Kwota")->text(), QString::fromUtf8(c.shown));
            hv::test::grabIfAsked(&form, QStringLiteral("wplatyedycja_%1_%2").arg(c.bookingId).arg(c.paymentId));
            if (c.typed)
                QTest::keyClicks(child<QLineEdit>("Kwota"), QString::fromUtf8(c.typed));   // replaces the selection
            if (c.note)
                child<QLineEdit>("Opis")->setText(QString::fromUtf8(c.note));
            if (c.refused) {
                prompts.expectWarn(QStringLiteral("Podana kwota jest większa niż kwota wybranego zobowiązania."));
                child<QPushButton>("btnOK")->click();
                child<QPushButton>("btnAnuluj")->click();
                return;
            }
            child<QPushButton>("btnOK")->click();
            EXPECT_FALSE(form.isVisible());
        });
        EXPECT_EQ(saved, c.refused ? 0 : c.bookingId);
        EXPECT_EQ(committed(QStringLiteral("select WPLAC, STATUS from UNIA where ID = %1").arg(c.bookingId)).value(0),
                  QString::fromUtf8(c.booking));
        if (!c.refused) {
            EXPECT_EQ(committed(QStringLiteral("select KWOTA from WPLATY where ID = %1").arg(p.id)).value(0),
                      QString::fromUtf8(c.stored));
            if (c.note)
                EXPECT_EQ(committed(QStringLiteral("select OPIS from WPLATY where ID = %1").arg(p.id)).value(0),
                          QString::fromUtf8(c.note));
        }
        // The next case starts from the fixture's payments.
        exec(QStringLiteral("delete from WPLATY where ID > 100"));
        exec(QStringLiteral("update WPLATY set KWOTA = 1582.1250 where ID = 4"));
        for (qint64 b : {30, 31, 32}) {
            UnitOfWork unit(session.transaction());
            payments::settleBooking(session.transaction(), b);
            unit.commit();
        }
    }
}

TEST_F(WplatyEdycjaTest, CancellingLeavesNothingAndClosingAsks)
{
    enum class How { Button, Esc, CloseNo, CloseCancel, CloseYes };
    struct Case { const char *name; How how; bool stored; };
    // The case that stores must stay last: it pays booking 10 in full, and the others expect it at
    // 0.00 with 1200 to pay.
    const Case cases[] = {{"Anuluj", How::Button, false},
                          {"Esc", How::Esc, false},
                          {"zamknięcie, nie zapisuj", How::CloseNo, false},
                          {"zamknięcie, zostań, potem Anuluj", How::CloseCancel, false},
                          {"zamknięcie, zapisz", How::CloseYes, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh payment for each round, because saving writes an id into it.
        payments::Payment p{0, 10, QDate(2025, 7, 1), {}, {}};
        bool notify = true;
        const int before = paymentCount();
        const qint64 saved = run(p, 1, 10, QStringLiteral("Nowak"), QStringLiteral("nowak@example.com"), notify, [&] {
            EXPECT_FALSE(child<QComboBox>("Zobowiazanie")->isEnabled());
            // The amount starts selected: End keeps it, Backspace then drops a zero.
            QTest::keyClick(child<QLineEdit>("Kwota"), Qt::Key_End);
            // "1200,00" becomes "1200,0": an edit that makes closing ask, while the value stays
            // valid and equal to 1200.
            QTest::keyClick(child<QLineEdit>("Kwota"), Qt::Key_Backspace);
            EXPECT_EQ(child<QLineEdit>("Kwota")->text(), "1200,0");
            switch (c.how) {
            case How::Button:
                child<QPushButton>("btnAnuluj")->click();
                break;
            case How::Esc:
                QTest::keyClick(child<QLineEdit>("Kwota"), Qt::Key_Escape);
                break;
            case How::CloseNo:
                prompts.expectAsk(QStringLiteral("Czy zapisać zmiany?"), Prompts::Answer::No);
                form.close();
                break;
            case How::CloseCancel:
                prompts.expectAsk(QStringLiteral("Czy zapisać zmiany?"), Prompts::Answer::Cancel);
                form.close();
                // Cancel keeps the editor open, so a second way out is needed before the handler
                // ends.
                EXPECT_TRUE(form.isVisible());
                child<QPushButton>("btnAnuluj")->click();
                break;
            case How::CloseYes:
                prompts.expectAsk(QStringLiteral("Czy zapisać zmiany?"), Prompts::Answer::Yes);
                form.close();
                break;
            }
        });
        EXPECT_FALSE(form.isVisible());
        // A booking id comes back exactly when the payment was stored.
        EXPECT_EQ(saved != 0, c.stored);
        EXPECT_EQ(paymentCount(), before + (c.stored ? 1 : 0));
        if (!c.stored) {
            EXPECT_EQ(booking(10), "0.00|R");
        }
    }
    // "1200,0" was saved by the last case.
    EXPECT_EQ(booking(10), "1200.00|Z");
}

// Closing goes through the same amount check as OK, but here the editor closes after the warning
// and the entry is dropped.
TEST_F(WplatyEdycjaTest, ClosingAnInvalidPaymentTellsWhyAndDoesNotSave)
{
    payments::Payment p{0, 10, QDate(2025, 7, 1), {}, {}};
    bool notify = false;
    const qint64 saved = run(p, 1, 10, QStringLiteral("Nowak"), {}, notify, [&] {
        child<QLineEdit>("Kwota")->setText("5000");
        // QLineEdit emits textEdited for typing and not for setText, so one letter is typed as a
        // real user edit.
        QTest::keyClicks(child<QLineEdit>("Opis"), "x");
        prompts.expectWarn(QStringLiteral("Podana kwota jest większa niż kwota wybranego zobowiązania."));
        // No question is expected here, just the warning, and no further click is needed to end
        // the editor.
        form.close();
    });
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(paymentCount(), 2);
}

TEST_F(WplatyEdycjaTest, APaymentWhoseBookingIsBusyIsRefusedAndTheEditorStaysOpen)
{
    // A second connection plays the other workstation. Its uncommitted update holds the row of
    // booking 10, which saving a payment has to change.
    fb::Connection other;
    openOther(other);
    auto otherTr = std::make_unique<fb::Transaction>(other);
    // Declared after the transaction, so it is destroyed before the transaction it refers to.
    fb::Statement lock(*otherTr, QStringLiteral("update UNIA set OPIS = 'zmieniana' where ID = 10"));
    lock.execute();

    payments::Payment p{0, 10, QDate(2025, 7, 1), {}, {}};
    bool notify = false;
    const qint64 saved = run(p, 1, 10, QStringLiteral("Nowak"), {}, notify, [&] {
        prompts.expectWarn(QStringLiteral("Rezerwacja jest właśnie zmieniana na innym stanowisku.\n"
                                          "Wpłata nie została zapisana. Spróbuj ponownie za chwilę."));
        child<QPushButton>("btnOK")->click();
        EXPECT_TRUE(form.isVisible());
        // The refused save leaves no payment behind, although it could not change the booking.
        EXPECT_EQ(paymentCount(), 2);
        EXPECT_TRUE(logText().contains("UW.AUW.576"));
        // Once the other workstation is done, the same OK goes through.
        otherTr->commit();
        // Nothing is typed again, so the refusal must have left the entered values in the editor.
        child<QPushButton>("btnOK")->click();
    });
    EXPECT_EQ(saved, 10);
    EXPECT_EQ(booking(10), "1200.00|Z");
}

} // namespace
