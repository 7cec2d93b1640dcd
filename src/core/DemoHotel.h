#pragma once

#include <QDate>

namespace hv {

namespace fb { class Connection; }

// Fills an empty database (just made from the schema script) with a small
// guest house: property data, VAT rates, standards, rooms, seasons, a full
// price list, clients, and bookings with payments from 20 days before `today`
// to 40 days after it. The same `today` always gives the same data.
// Runs in a transaction of its own and commits; throws hv::fb::Error on failure.
void fillDemoHotel(fb::Connection &connection, QDate today);

} // namespace hv
