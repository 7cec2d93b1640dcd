#pragma once

#include <QString>
#include <QAnyStringView>
#include <exception>
#include <optional>

namespace hv {

class Session;
namespace fb { class Transaction; }

// The text of an error for reports: Firebird's message for fb::Error, else what()
// read as UTF-8 (our own exceptions carry UTF-8 text).
QString errorMessage(const std::exception &e);

// The program's session; throws fb::Error "Brak połączenia z bazą danych." when there is none.
Session &requireSession();

// The next value of a generator of the schema (GEN_..._ID). The name goes into the
// statement text, so anything outside the schema's list throws fb::Error.
qint64 nextId(fb::Transaction &transaction, QAnyStringView generator);
qint64 nextId(Session &session, QAnyStringView generator);

// Throws fb::Error with bookingGoneMessage when the booking is not there as the
// transaction sees it now. Called when a row of the booking was refused by a
// foreign key: deleted on another workstation meanwhile is what the user is told.
void throwIfBookingGone(fb::Transaction &transaction, qint64 bookingId);

// One PARAMETRY row in the caller's transaction: its value (a null reads as
// empty), or nothing when there is no row. With lock the row stays locked
// until the transaction ends. Throws fb::Error.
std::optional<QString> readParameter(fb::Transaction &transaction, const QString &group, const QString &name,
                                     bool lock = false);

// Update or insert of one PARAMETRY row. Throws fb::Error.
void writeParameter(fb::Transaction &transaction, const QString &group, const QString &name,
                    const QString &value);

} // namespace hv
