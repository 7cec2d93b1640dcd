// Two workstations take payments for the same booking on a real Firebird
// server. First stepped through by hand, each step of one between the other's
// steps; then both at full speed. Afterwards every booking's paid amount is
// the sum of its payments and its status follows from it; a settlement that
// lost a race was repeated or refused, and a refused one left no payment.
#include "data/Codes.h"
#include "data/Money.h"
#include "data/UnitOfWork.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "payments/Settlement.h"

#include "support/ServerFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace hv;

namespace {

const char *kFixture = R"SQL(
insert into KLIENCI (ID, NAZWISKO) values (1, 'Nowak');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (10, 1, '2025-03-01', 1000, 300, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (11, 1, '2025-03-02', 100000, 1000, 0, 'R');
set generator GEN_WPLATY_ID to 100;
)SQL";

class PaymentRace : public test::TwoWorkstations
{
protected:
    QString prefix() const override { return QStringLiteral("pay"); }
    QString fixtureRows() const override { return QString::fromUtf8(kFixture); }

    // "WPLAC|STATUS|sum of the payments|status by the rule" as committed.
    QStringList books()
    {
        fb::Transaction tr(m_db);
        fb::Statement st(tr, QStringLiteral(
            "select U.ID, U.WPLAC, U.STATUS, U.BRUTTO, U.PPLATA,\n"
            "  (select coalesce(sum(KWOTA), 0) from WPLATY W where W.UNIA_ID = U.ID)\n"
            "from UNIA U order by U.ID"));
        st.execute();
        QStringList out;
        while (st.next()) {
            const Money paid = st.toMoney(1), sum = st.toMoney(5);
            out << QStringLiteral("%1: %2 %3").arg(st.toInt(0)).arg(paid.toDecimalText(), st.toString(2).trimmed());
            EXPECT_EQ(paid, sum) << "booking " << st.toInt(0) << ": WPLAC is stale";
            EXPECT_EQ(st.toString(2).trimmed(), bookingStatus(st.toMoney(3), st.toMoney(4), sum))
                << "booking " << st.toInt(0);
        }
        tr.commit();
        return out;
    }

    static void insert(fb::Transaction &tr, qint64 id, qint64 booking, int amount)
    {
        fb::Statement st(tr, QStringLiteral("insert into WPLATY (ID, UNIA_ID, DATA, KWOTA) values (:ID, :U, current_date, :K)"));
        st.setInt(QStringLiteral("ID"), id);
        st.setInt(QStringLiteral("U"), booking);
        st.setMoney(QStringLiteral("K"), Money::fromInt(amount));
        st.execute();
    }
};

TEST_F(PaymentRace, SteppedThroughEachOrder)
{
    // A settles while B's payment is stored but not settled, then B settles
    // after A committed: B's sum sees A's payment.
    {
        fb::Transaction a(m_a), b(m_b);
        insert(a, 1, 10, 200);
        insert(b, 2, 10, 100);
        payments::settleBooking(a, 10);
        a.commit();
        payments::settleBooking(b, 10);
        b.commit();
    }
    EXPECT_EQ(books().value(0), "10: 300.0000 P");

    // Both stored, A settled but not committed: B's settlement cannot take the
    // row, its whole unit goes and nothing of it stays.
    {
        fb::Transaction a(m_a), b(m_b);
        UnitOfWork ua(a), ub(b);
        insert(a, 3, 10, 400);
        insert(b, 4, 10, 300);
        payments::settleBooking(a, 10);
        try {
            payments::settleBooking(b, 10);
            FAIL() << "B settled over A's pending settlement";
        } catch (const fb::Error &e) {
            EXPECT_TRUE(e.isLockConflict()) << e.message().toStdString();
        }
        ub.rollback();
        ua.commit();
        a.commit();
        b.commit();
    }
    EXPECT_EQ(books().value(0), "10: 700.0000 P");

    // B repeats the refused payment through the service, after A is done.
    {
        fb::Transaction b(m_b);
        payments::Payment p{0, 10, QDate(2025, 3, 3), Money::fromInt(300), {}};
        payments::savePayment(b, p);
        b.commit();
    }
    EXPECT_EQ(books().value(0), "10: 1000.0000 Z");

    // A deletes a payment while B, having read the list, edits another one.
    {
        fb::Transaction a(m_a), b(m_b);
        payments::Payment edited{1, 10, QDate(2025, 3, 1), Money::fromInt(150), {}};
        EXPECT_EQ(payments::deletePayment(a, 2), 10);
        a.commit();
        payments::savePayment(b, edited);
        b.commit();
    }
    EXPECT_EQ(books().value(0), "10: 850.0000 P");
}

TEST_F(PaymentRace, ManyPaymentsAtOnce)
{
    constexpr int kRounds = 150;
    std::atomic<int> refused{0}, saved{0};
    std::atomic<bool> go{false};
    auto workstation = [&](fb::Connection &c, int amount) {
        fb::Transaction tr(c);
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < kRounds; ++i) {
            // Half on the shared booking, the rest on the other one now and then.
            payments::Payment p{0, i % 5 == 4 ? 11 : 10, QDate(2025, 3, 3), Money::fromInt(amount), {}};
            try {
                payments::savePayment(tr, p);
                ++saved;
            } catch (const fb::Error &e) {
                if (!e.isLockConflict())
                    ADD_FAILURE() << e.message().toStdString();
                ++refused;
            }
        }
        tr.commit();
    };
    std::thread a([&] { workstation(m_a, 3); });
    std::thread b([&] { workstation(m_b, -1); });
    go = true;
    a.join();
    b.join();
    std::printf("saved %d, refused %d\n", saved.load(), refused.load());
    EXPECT_EQ(saved + refused, 2 * kRounds);
    EXPECT_GT(saved.load(), 0);
    const QStringList rows = books();   // checks every booking
    EXPECT_EQ(rows.size(), 2);
    fb::Transaction tr(m_db);
    fb::Statement st(tr, QStringLiteral("select count(*) from WPLATY"));
    st.execute();
    st.next();
    EXPECT_EQ(st.toInt(0), saved.load()) << "a refused payment was kept";
}

} // namespace
