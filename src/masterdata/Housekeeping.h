#pragma once

#include <QList>
#include <QString>

namespace hv {

namespace fb { class Transaction; }

// "1,4,7": room identifiers for an "in (...)" list. Only integers ever reach
// the statement text, so the list cannot carry anything else.
QString joinIds(const QList<qint64> &ids);

// Sets POSPRZATANY of the rooms to "T" (cleaned) or "N" on the shared
// transaction and commits with context retained. On failure rolls back
// (retaining) and reports under "UP.USPPN.504". An empty list runs nothing.
// Returns whether the rooms were marked.
bool markRoomsCleaned(const QList<qint64> &roomIds, bool cleaned);

// Check-out in the reservation editor: the line's room becomes not cleaned
// inside the editor's own transaction, so it happens only when the booking
// is saved. No commit and no rollback here (the editor owns the
// transaction); a failure is reported under "UR.UPJN.1189".
bool markRoomNotCleaned(fb::Transaction &transaction, qint64 roomId);

} // namespace hv
