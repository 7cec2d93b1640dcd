#pragma once

#include <QList>
#include <QString>

namespace hv {

// "1,4,7": room identifiers for an "in (...)" list. Only integers ever reach
// the statement text, so the list cannot carry anything else.
QString joinIds(const QList<qint64> &ids);

// Sets POSPRZATANY of the rooms to "T" (cleaned) or "N" on the shared
// transaction and commits with context retained. On failure rolls back
// (retaining) and reports under "UP.USPPN.504". An empty list runs nothing.
// Returns whether the rooms were marked.
bool markRoomsCleaned(const QList<qint64> &roomIds, bool cleaned);

} // namespace hv
