#pragma once

#include <QString>

namespace hv {

// Gives every room of a booking the same check-in state ("N", "Z" or "W";
// anything else throws std::invalid_argument) on the shared transaction and
// commits with context retained. On failure rolls back (retaining) and
// reports under "U1.UMAU.506". Returns whether the state was set.
bool setBookingCheckIn(qint64 bookingId, const QString &code);

// The check-in state every room of a booking shares, read on the shared
// transaction; empty when the rooms differ, the booking has none, or there is
// no connection. A failed read is written to the log only: it only decides a tick.
QString bookingCheckInState(qint64 bookingId);

} // namespace hv
