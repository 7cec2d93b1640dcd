// Payments and the settlement of their bookings against a temporary database.
#include "payments/Settlement.h"

#include "data/Codes.h"
#include "data/Money.h"
#include "data/UnitOfWork.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/ServicesFixture.h"

#include <gtest/gtest.h>

using namespace hv;
using namespace hv::payments;

namespace {

// Client 1 owns bookings 10 (1000/300), 11 (500, no prepayment) and 12 (all zero);
// client 2 owns booking 20 (1400, 200 of it already paid) and 21 (fully paid);
// client 3 owns nothing until a test books for her.
const char *kFixture = R"SQL(
insert into KLIENCI (ID, NAZWISKO, EMAIL) values (1, 'Nowak', 'nowak@example.com');
insert into KLIENCI (ID, NAZWISKO) values (2, 'Wiśniewska');
insert into KLIENCI (ID, NAZWISKO) values (3, 'Zielińska');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (10, 1, '2025-05-02', 1000, 300, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (11, 1, '2025-05-03', 500, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (12, 1, '2025-05-04', 0, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (20, 2, '2025-06-01', 1400, 0, 200, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (21, 2, '2025-06-02', 800, 0, 800, 'Z');
insert into WPLATY (ID, UNIA_ID, DATA, KWOTA) values (1, 20, '2025-06-01', 200);
insert into WPLATY (ID, UNIA_ID, DATA, KWOTA) values (2, 21, '2025-06-02', 600);
insert into WPLATY (ID, UNIA_ID, DATA, KWOTA) values (3, 21, '2025-06-03', 200);
set generator GEN_WPLATY_ID to 100;
)SQL";

// Parses decimal text, so amounts such as 299.99 are not rounded through a binary floating-point
// value. A malformed literal fails the test but does not stop it.
Money money(const char *text)
{
    Money m;
    EXPECT_TRUE(Money::fromDecimalText(QString::fromLatin1(text), m)) << text;
    return m;
}

class SettlementTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override { return QString::fromUtf8(kFixture); }

    // The session's one transaction, used for all the calls of a test. Results are checked through
    // committed(), so a change left pending here would not show up.
    fb::Transaction &tr() { return session.transaction(); }

    // WPLAC and STATUS as another workstation sees them (committed only).
    QString booking(qint64 id)
    {
        // The cast gives two decimals, as in "300.00|P"; uncast amounts come back with four. A
        // booking that does not exist gives an empty string.
        const QStringList rows = committed(QStringLiteral("select cast(WPLAC as numeric(18,2)), STATUS from UNIA where ID = %1").arg(id));
        return rows.value(0);
    }

    // The identifier is left unset, so savePayment stores a new payment and returns the number it
    // drew.
    qint64 pay(qint64 bookingId, const char *amount)
    {
        Payment p;
        p.bookingId = bookingId;
        p.date = QDate(2025, 7, 1);
        p.amount = money(amount);
        return savePayment(tr(), p);
    }
};

TEST_F(SettlementTest, StatusFollowsThePaidTotal)
{
    struct Step { qint64 booking; const char *amount; const char *expected; };
    // The steps build on each other, so their order counts. For booking 10: 299.99 + 0.01 = 300
    // reaches the prepayment, + 700 = 1000 the gross price, and - 750 leaves 250, below the
    // prepayment again.
    const Step steps[] = {
        {10, "0", "0.00|R"},            // nothing paid
        {10, "299.99", "299.99|R"},     // a cent short of the prepayment
        {10, "0.01", "300.00|P"},       // the prepayment reached
        {10, "700", "1000.00|Z"},       // the gross price reached
        {10, "-750", "250.00|R"},       // a negative payment moves it back
        {12, "100", "100.00|R"},        // nothing to pay: always a reservation
        {11, "400", "400.00|R"},        // no prepayment asked, not all paid
        {11, "100", "500.00|Z"},
    };
    for (const Step &s : steps) {
        pay(s.booking, s.amount);
        EXPECT_EQ(booking(s.booking), QString::fromLatin1(s.expected)) << s.booking << " after " << s.amount;
    }
}

TEST_F(SettlementTest, DeletingAndEditingKeepThePaidTotal)
{
    const qint64 a = pay(10, "300");
    const qint64 b = pay(10, "700");
    EXPECT_EQ(booking(10), "1000.00|Z");

    // deletePayment returns the booking the payment belonged to, which tells the caller whose
    // totals have changed.
    EXPECT_EQ(deletePayment(tr(), b), 10);
    EXPECT_EQ(booking(10), "300.00|P");

    // Moving a payment to another booking settles both.
    Payment p{a, 11, QDate(2025, 7, 2), money("250"), QStringLiteral("przeniesiona")};
    // With the identifier set, the stored row is updated and no new one is made. Booking 10 loses
    // its 300 and falls back to 0.00, while booking 11 gains 250.
    savePayment(tr(), p);
    EXPECT_EQ(p.id, a);
    EXPECT_EQ(booking(10), "0.00|R");
    EXPECT_EQ(booking(11), "250.00|R");
    EXPECT_EQ(committed(QStringLiteral("select UNIA_ID, KWOTA, OPIS from WPLATY where ID = %1").arg(a)).value(0),
              "11|250.0000|przeniesiona");

    // A payment already gone deletes nothing and settles nothing.
    EXPECT_EQ(deletePayment(tr(), a), 11);
    // The row is gone by now, and 0 says that no booking was touched.
    EXPECT_EQ(deletePayment(tr(), a), 0);
    EXPECT_EQ(booking(11), "0.00|R");
}

// The fixture sets the generator to 100, so the first payment drawn gets 101, clear of the
// fixture's own rows 1 to 3.
TEST_F(SettlementTest, NewPaymentsDrawTheirIdentifier)
{
    EXPECT_EQ(pay(10, "1"), 101);
    EXPECT_EQ(pay(10, "1"), 102);
}

TEST_F(SettlementTest, StaleTotalIsMendedBySettling)
{
    // Puts in a total that contradicts the payments. Settling must add up the payment rows again,
    // here a single 200, and not adjust the figure it finds.
    exec(QStringLiteral("update UNIA set WPLAC = 999, STATUS = 'Z' where ID = 20"));
    {
        // settleBooking leaves the commit to its caller, unlike savePayment. Without this unit the
        // corrected total would stay pending and booking() would still show 999.
        UnitOfWork unit(tr());
        settleBooking(tr(), 20);
        unit.commit();
    }
    EXPECT_EQ(booking(20), "200.00|R");
}

TEST_F(SettlementTest, FailedSettlementStoresNoPayment)
{
    // The payment names a booking that does not exist: the whole unit goes.
    Payment p{0, 99, QDate(2025, 7, 1), money("10"), {}};
    try {
        savePayment(tr(), p);
        ADD_FAILURE() << "a payment of a booking that does not exist was stored";
    } catch (const fb::Error &e) {
        // Said as for a booking deleted on another workstation, not as the key refusal.
        EXPECT_EQ(e.message(), bookingGoneMessage(99));
    }
    EXPECT_EQ(p.id, 0);
    EXPECT_TRUE(seen(QStringLiteral("select ID from WPLATY where UNIA_ID = 99")).isEmpty());
}

TEST_F(SettlementTest, SettlementLockedElsewhereIsRefusedAndLeavesNothing)
{
    fb::Connection other;
    openOther(other);
    fb::Transaction otherTr(other);
    // An uncommitted update of any column holds the whole row in Firebird, so changing OPIS is
    // enough to block the settlement, which writes WPLAC and STATUS.
    fb::Statement lock(otherTr, QStringLiteral("update UNIA set OPIS = 'edytowana' where ID = 10"));
    lock.execute();

    Payment p{0, 10, QDate(2025, 7, 1), money("300"), {}};
    try {
        savePayment(tr(), p);
        FAIL() << "the payment was stored while its booking was locked";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.isLockConflict()) << e.what();
    }
    // Ends the lock. The rows are checked after it, so what they show is the outcome of the
    // refused save.
    otherTr.commit();
    EXPECT_TRUE(committed(QStringLiteral("select ID from WPLATY where UNIA_ID = 10")).isEmpty());
    EXPECT_EQ(booking(10), "0.00|R");

    // Once the other workstation is done the same payment goes through.
    savePayment(tr(), p);
    EXPECT_EQ(booking(10), "300.00|P");
}

TEST_F(SettlementTest, ObligationsLeaveOutPaidBookingsAndTheEditedPayment)
{
    // Turns each obligation into "booking|number|outstanding", so whole lists can be compared and
    // a failure prints readable rows.
    auto text = [](const QList<Obligation> &list) {
        QStringList out;
        for (const Obligation &o : list)
            out << QStringLiteral("%1|%2|%3").arg(o.bookingId).arg(o.number, o.outstanding.toDecimalText());
        return out;
    };
    // Booking 20 still owes 1400 - 200 = 1200. Booking 21 has its 800 paid in full and is left
    // out. The last argument, 0, means that no payment is being edited.
    EXPECT_EQ(text(openObligations(tr(), 2, 0)),
              QStringList{"20|" + bookingNumber(20, QDate(2025, 6, 1)) + "|1200.0000"});
    // Editing the 200,00 payment of the fully paid booking offers it back.
    EXPECT_EQ(text(openObligations(tr(), 2, 3)),
              (QStringList{"20|" + bookingNumber(20, QDate(2025, 6, 1)) + "|1200.0000",
                           "21|" + bookingNumber(21, QDate(2025, 6, 2)) + "|200.0000"}));
    // Booking 12 has nothing to pay.
    EXPECT_EQ(openObligations(tr(), 1, 0).size(), 2);
    // Client 0 yields no obligations here, whereas in paymentsListSql a 0 means no filter by
    // client.
    EXPECT_TRUE(openObligations(tr(), 0, 0).isEmpty());
}

// Grosses with more than two decimals (a gross typed at 8 %, the demo hotel):
// paying the amount shown settles the booking, counted in grosze; the paid total
// stays the exact sum of the payments.
TEST_F(SettlementTest, AGrossWithMoreDecimalsIsPaidByTheAmountShown)
{
    struct Case
    {
        const char *gross, *prepayment, *earlier;   // earlier: paid before, "" for nothing
        const char *offered;                        // outstanding offered for a new payment
        const char *paid, *wplac, *status, *left;   // then paying paid
    };
    const Case cases[] = {
        {"499.9999", "50", "", "500.0000", "500", "500.0000", "Z", "0.0000"},
        {"269.3250", "27", "27", "242.3300", "242.33", "269.3300", "Z", "0.0000"},
        {"269.3250", "27", "27", "242.3300", "242.32", "269.3200", "P", "0.0100"},
        {"269.3250", "27", "27", "242.3300", "242.3250", "269.3250", "Z", "0.0000"},
        {"1582.1250", "158", "", "1582.1300", "1582.13", "1582.1300", "Z", "0.0000"},
        {"1582.1249", "158", "", "1582.1200", "1582.12", "1582.1200", "Z", "0.0000"},
        {"100.0050", "0", "50.0049", "50.0100", "50.01", "100.0149", "Z", "0.0000"},
    };
    qint64 booking = 30;
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 paid %2").arg(c.gross, c.paid).toStdString());
        ++booking;
        exec(QStringLiteral("insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) "
                            "values (%1, 3, '2025-08-01', %2, %3, 0, 'R')").arg(booking).arg(c.gross, c.prepayment));
        if (*c.earlier)
            pay(booking, c.earlier);
        const QList<Obligation> offered = openObligations(tr(), 3, 0);
        ASSERT_EQ(offered.size(), 1);
        EXPECT_EQ(offered[0].bookingId, booking);
        EXPECT_EQ(offered[0].outstanding.toDecimalText(), QString::fromLatin1(c.offered));
        pay(booking, c.paid);
        EXPECT_EQ(committed(QStringLiteral("select WPLAC, STATUS from UNIA where ID = %1").arg(booking)).value(0),
                  QStringLiteral("%1|%2").arg(c.wplac, c.status));
        EXPECT_EQ(readSummary(tr(), booking).remaining().toDecimalText(), QString::fromLatin1(c.left));
        // Paid off in grosze: nothing more is offered; a grosz short: the grosz is.
        EXPECT_EQ(openObligations(tr(), 3, 0).size(), QLatin1String(c.status) == "Z" ? 0 : 1);
        exec(QStringLiteral("delete from WPLATY where UNIA_ID = %1").arg(booking));
        exec(QStringLiteral("delete from UNIA where ID = %1").arg(booking));
    }
}

TEST_F(SettlementTest, SummaryAndListStatement)
{
    const BookingSummary s = readSummary(tr(), 20);
    EXPECT_EQ(s.gross, money("1400"));
    EXPECT_EQ(s.paid, money("200"));
    EXPECT_EQ(s.remaining(), money("1200"));
    EXPECT_EQ(s.status, "R");
    // A missing booking is an error and not a summary full of zeros.
    EXPECT_THROW(readSummary(tr(), 99), fb::Error);

    auto ids = [this](const QString &sql, bool dates) {
        fb::Statement st(tr(), sql);
        // The date parameters are set just for the statement built with the date filter, so this
        // flag must agree with the last argument of paymentsListSql.
        if (dates) {
            st.setDate(QStringLiteral("Data1"), QDate(2025, 6, 2));
            st.setDate(QStringLiteral("Data2"), QDate(2025, 6, 30));
        }
        st.execute();
        QStringList out;
        while (st.next())
            out << st.toString(QStringLiteral("ID")) + ":" + st.toString(QStringLiteral("KLIENT_NAZWISKO"));
        return out;
    };
    EXPECT_EQ(ids(paymentsListSql(0, 0, false), false), (QStringList{"1:Wiśniewska", "2:Wiśniewska", "3:Wiśniewska"}));
    EXPECT_EQ(ids(paymentsListSql(2, 21, false), false), (QStringList{"2:Wiśniewska", "3:Wiśniewska"}));
    // The range runs from 2 to 30 June. Payment 1 of 1 June drops out, and payment 2 of 2 June
    // stays, so the first day is included.
    EXPECT_EQ(ids(paymentsListSql(0, 0, true), true), (QStringList{"2:Wiśniewska", "3:Wiśniewska"}));
    EXPECT_TRUE(ids(paymentsListSql(1, 0, false), false).isEmpty());
}

} // namespace
