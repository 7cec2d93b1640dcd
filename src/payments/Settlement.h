#pragma once

#include "data/Money.h"

#include <QDate>
#include <QList>
#include <QString>

namespace hv {

namespace fb { class Transaction; }

// A booking's paid total (UNIA.WPLAC) always equals the sum of its payments and
// its status (UNIA.STATUS) follows from it. Both are written in the same unit of
// work as the payment that changes them, so no failed or raced settlement can
// leave them stale: the total is summed inside the update itself, which holds the
// booking's row until the unit commits.
namespace payments {

// One payment as the editor keeps it.
struct Payment
{
    qint64 id = 0;          // 0: not stored yet
    qint64 bookingId = 0;
    QDate date;
    Money amount;
    QString note;
};

// Settles the booking inside the caller's unit: WPLAC from the sum of its
// payments, STATUS by the shared rule. Nothing for 0. Throws fb::Error (a lock
// or update conflict when another workstation settles the same booking).
void settleBooking(fb::Transaction &transaction, qint64 bookingId);

// How often a settlement that lost a race to another workstation is repeated
// before the work is refused.
inline constexpr int kSettleAttempts = 4;

// Stores the payment (drawing its ID when new) and settles its booking and, when
// the payment moved, the booking it left, all in one unit committed here. A lost
// race rolls the whole unit back and repeats it; when it keeps losing the
// fb::Error is thrown and nothing is stored. Returns the payment's ID.
qint64 savePayment(fb::Transaction &transaction, Payment &payment);

// Deletes the payment and settles its booking in one unit (repeated as above).
// Returns the booking the payment belonged to (0 when the payment is gone already).
qint64 deletePayment(fb::Transaction &transaction, qint64 paymentId);

// A booking of a client with something left to pay.
struct Obligation
{
    qint64 bookingId = 0;
    QString number;         // booking number text
    Money outstanding;      // BRUTTO less the payments other than the edited one, in grosze
};

// The client's bookings with an outstanding amount above 0, the edited payment
// (paymentId, 0 for a new one) not counted. Amounts are counted in grosze, as the
// status rule counts them: what is offered is what settles the booking. Throws fb::Error.
QList<Obligation> openObligations(fb::Transaction &transaction, qint64 clientId, qint64 paymentId);

// The payments window's summary of a booking.
struct BookingSummary
{
    Money gross, prepayment, paid;
    QString status;
    Money remaining() const;   // in grosze, as the status rule counts it
};
// Throws fb::Error; a booking that does not exist throws too.
BookingSummary readSummary(fb::Transaction &transaction, qint64 bookingId);

// A booking as the payments window is opened for it.
struct BookingPayer
{
    qint64 bookingId = 0;
    qint64 clientId = 0;
    QString clientName;
    QString number;         // booking number text
    QString email;
};
// Throws fb::Error; a booking that does not exist throws too.
BookingPayer readPayer(fb::Transaction &transaction, qint64 bookingId);

// The payments list statement for the filter (ids 0: not filtered; the dates as
// :Data1 and :Data2 when withDates).
QString paymentsListSql(qint64 clientId, qint64 bookingId, bool withDates);

} // namespace payments
} // namespace hv
