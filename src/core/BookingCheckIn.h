#pragma once

#include <QString>

namespace hv {

// Gives every room of a booking the same check-in state ("N", "Z" or "W";
// anything else throws std::invalid_argument) on the shared transaction and
// commits with context retained. On failure rolls back (retaining) and
// reports under "U1.UMAU.506". Returns whether the state was set.
bool setBookingCheckIn(qint64 bookingId, const QString &code);

} // namespace hv
