#include "payments/Settlement.h"

#include "data/Codes.h"
#include "data/UnitOfWork.h"
#include "data/DbAccess.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "core/schema/Schema.h"

#include <QStringList>

namespace hv::payments {

namespace {

// Runs work in one unit, repeating it when it lost a race. Inside an outer unit
// a repeat is impossible (the outer one is doomed), so the conflict goes up.
template<typename Work>
auto inOneUnit(fb::Transaction &transaction, Work work)
{
    // The loop ends only by the return or the rethrow. With kSettleAttempts at 4, conflicts in
    // attempts 1 to 3 go round again and the fourth reaches the caller.
    for (int attempt = 1;; ++attempt) {
        // Made anew for each attempt, and outside the try so that the handler can still ask
        // whether it is nested.
        UnitOfWork unit(transaction);
        try {
            // The work may run several times, so it must not change anything outside the database
            // that a repeat would trip over.
            auto result = work();
            unit.commit();
            return result;
        } catch (const fb::Error &e) {
            if (!e.isLockConflict() || unit.isNested() || attempt >= kSettleAttempts)
                throw;
        }
    }
}

// Gives 0 when the payment has no row, a value settleBooking accepts and ignores.
qint64 bookingOf(fb::Transaction &transaction, qint64 paymentId)
{
    fb::Statement st(transaction, QStringLiteral("select UNIA_ID from WPLATY where ID = :ID"));
    st.setInt(QStringLiteral("ID"), paymentId);
    st.execute();
    const qint64 booking = st.next() ? st.toInt(0) : 0;
    st.close();
    return booking;
}

// A payment refused by its booking's key: the booking was deleted elsewhere.
void executeForBooking(fb::Transaction &transaction, fb::Statement &st, qint64 bookingId)
{
    try {
        st.execute();
    } catch (const fb::Error &e) {
        if (e.isForeignKey())
            throwIfBookingGone(transaction, bookingId);
        throw;
    }
}

} // namespace

void settleBooking(fb::Transaction &transaction, qint64 bookingId)
{
    if (bookingId == 0)
        return;
    // The sum is taken by the update itself: it sees every payment committed
    // before it and the ones of this unit, and the row stays locked until commit.
    fb::Statement sum(transaction, QStringLiteral(
        "update UNIA\n"
        "set WPLAC = (select coalesce(sum(KWOTA), 0) from WPLATY where UNIA_ID = :UniaID)\n"
        "where ID = :UniaID"));
    sum.setInt(QStringLiteral("UniaID"), bookingId);
    sum.execute();
    if (sum.rowsAffected() != 1)
        throw fb::Error(fb::ErrorKind::Other, bookingGoneMessage(bookingId));
    // The row is ours now: what it reads is what was just written.
    fb::Statement read(transaction, QStringLiteral("select BRUTTO, PPLATA, WPLAC from UNIA where ID = :UniaID"));
    read.setInt(QStringLiteral("UniaID"), bookingId);
    read.execute();
    read.next();
    const QString status = bookingStatus(read.toMoney(0), read.toMoney(1), read.toMoney(2));
    read.close();
    fb::Statement st(transaction, QStringLiteral("update UNIA set STATUS = :Status where ID = :UniaID"));
    st.setString(QStringLiteral("Status"), status);
    st.setInt(QStringLiteral("UniaID"), bookingId);
    st.execute();
}

qint64 savePayment(fb::Transaction &transaction, Payment &payment)
{
    const qint64 storedId = payment.id;
    const qint64 id = inOneUnit(transaction, [&] {
        qint64 id = storedId;
        qint64 left = 0;
        if (id == 0) {
            id = nextId(transaction, schema::gen::WPLATY);
            fb::Statement ins(transaction, QStringLiteral(
                "insert into WPLATY (ID, UNIA_ID, DATA, KWOTA, OPIS) values (:ID, :UNIA_ID, :DATA, :KWOTA, :OPIS)"));
            ins.setInt(QStringLiteral("ID"), id);
            ins.setInt(QStringLiteral("UNIA_ID"), payment.bookingId);
            ins.setDate(QStringLiteral("DATA"), payment.date);
            ins.setMoney(QStringLiteral("KWOTA"), payment.amount);
            if (payment.note.isEmpty())
                ins.setNull(QStringLiteral("OPIS"));
            else
                ins.setString(QStringLiteral("OPIS"), payment.note);
            executeForBooking(transaction, ins, payment.bookingId);
        } else {
            left = bookingOf(transaction, id);
            fb::Statement upd(transaction, QStringLiteral(
                "update WPLATY set UNIA_ID = :UNIA_ID, DATA = :DATA, KWOTA = :KWOTA, OPIS = :OPIS where ID = :ID"));
            upd.setInt(QStringLiteral("ID"), id);
            upd.setInt(QStringLiteral("UNIA_ID"), payment.bookingId);
            upd.setDate(QStringLiteral("DATA"), payment.date);
            upd.setMoney(QStringLiteral("KWOTA"), payment.amount);
            if (payment.note.isEmpty())
                upd.setNull(QStringLiteral("OPIS"));
            else
                upd.setString(QStringLiteral("OPIS"), payment.note);
            executeForBooking(transaction, upd, payment.bookingId);
            if (upd.rowsAffected() != 1)
                throw fb::Error(fb::ErrorKind::Other,
                                QStringLiteral("Wpłata nr %1 została usunięta na innym stanowisku.").arg(id));
        }
        settleBooking(transaction, payment.bookingId);
        if (left != 0 && left != payment.bookingId)
            settleBooking(transaction, left);
        return id;
    });
    payment.id = id;
    return id;
}

qint64 deletePayment(fb::Transaction &transaction, qint64 paymentId)
{
    return inOneUnit(transaction, [&] {
        // Read first, since the link to the booking disappears with the row. If the payment is
        // already gone this is 0, the delete matches nothing and the settlement returns at once.
        const qint64 booking = bookingOf(transaction, paymentId);
        fb::Statement del(transaction, QStringLiteral("delete from WPLATY where ID = :ID"));
        del.setInt(QStringLiteral("ID"), paymentId);
        del.execute();
        settleBooking(transaction, booking);
        return booking;
    });
}

QList<Obligation> openObligations(fb::Transaction &transaction, qint64 clientId, qint64 paymentId)
{
    QList<Obligation> list;
    if (clientId == 0)
        return list;
    fb::Statement st(transaction, QStringLiteral(
        "select\n"
        "  ID, DATAZGLOSZ, BRUTTO,\n"
        "  ( select sum(KWOTA) from WPLATY\n"
        "    where UNIA_ID = U.ID and ID <> :PaymentID\n"
        "  ) as WPLACONO\n"
        "from UNIA U\n"
        "where KLIENT_ID = :ClientID\n"
        "order by ID"));
    st.setInt(QStringLiteral("PaymentID"), paymentId);
    st.setInt(QStringLiteral("ClientID"), clientId);
    st.execute();
    while (st.next()) {
        const Money outstanding = amountLeft(st.toMoney(2), st.toMoney(3));
        if (outstanding <= Money())
            continue;
        Obligation o;
        o.bookingId = st.toInt(0);
        o.number = bookingNumber(o.bookingId, st.toDate(1));
        o.outstanding = outstanding;
        list.append(o);
    }
    return list;
}

Money BookingSummary::remaining() const
{
    return amountLeft(gross, paid);
}

BookingSummary readSummary(fb::Transaction &transaction, qint64 bookingId)
{
    fb::Statement st(transaction, QStringLiteral("select BRUTTO, PPLATA, WPLAC, STATUS\nfrom UNIA where ID = :ID"));
    st.setInt(QStringLiteral("ID"), bookingId);
    st.execute();
    if (!st.next())
        throw fb::Error(fb::ErrorKind::Other, bookingGoneMessage(bookingId));
    BookingSummary s;
    s.gross = st.toMoney(0);
    s.prepayment = st.toMoney(1);
    s.paid = st.toMoney(2);
    s.status = st.toString(3).trimmed();
    st.close();
    return s;
}

BookingPayer readPayer(fb::Transaction &transaction, qint64 bookingId)
{
    fb::Statement st(transaction, QStringLiteral(
        "select U.KLIENT_ID, U.DATAZGLOSZ, K.NAZWISKO, K.EMAIL\n"
        "from UNIA U join KLIENCI K on K.ID = U.KLIENT_ID\n"
        "where U.ID = :ID"));
    st.setInt(QStringLiteral("ID"), bookingId);
    st.execute();
    if (!st.next())
        throw fb::Error(fb::ErrorKind::Other, bookingGoneMessage(bookingId));
    BookingPayer p;
    p.bookingId = bookingId;
    p.clientId = st.toInt(0);
    p.number = bookingNumber(bookingId, st.toDate(1));
    p.clientName = st.toString(2);
    p.email = st.toString(3).trimmed();
    st.close();
    return p;
}

QString paymentsListSql(qint64 clientId, qint64 bookingId, bool withDates)
{
    QStringList sql{
        QStringLiteral("select"), QStringLiteral("  W.*,"), QStringLiteral("  U.DATAZGLOSZ,"),
        QStringLiteral("  K.ID as KLIENT_ID,"), QStringLiteral("  K.NAZWISKO as KLIENT_NAZWISKO,"),
        QStringLiteral("  K.EMAIL as KLIENT_EMAIL"), QStringLiteral("from"), QStringLiteral("  WPLATY W,"),
        QStringLiteral("  UNIA U,"), QStringLiteral("  KLIENCI K"), QStringLiteral("where U.ID = W.UNIA_ID"),
        QStringLiteral("  and K.ID = U.KLIENT_ID")};
    // Identifiers are numbers, so they go into the text as such.
    if (clientId != 0)
        sql << QStringLiteral("  and K.ID = %1").arg(clientId);
    if (bookingId != 0)
        sql << QStringLiteral("  and U.ID = %1").arg(bookingId);
    if (withDates)
        sql << QStringLiteral("  and W.DATA >= :Data1") << QStringLiteral("  and W.DATA <= :Data2");
    // A narrowed list sorts its own rows: ordered by the key index the engine
    // would walk the whole of it, testing each payment against the filter.
    const bool narrowed = clientId != 0 || bookingId != 0 || withDates;
    sql << (narrowed ? QStringLiteral("order by W.ID + 0") : QStringLiteral("order by ID"));
    return sql.join(QLatin1Char('\n'));
}

} // namespace hv::payments
