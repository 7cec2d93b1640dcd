#pragma once

#include "masterdata/TableDescription.h"

#include <QLatin1StringView>

namespace hv::tables {

// The fields the windows add to their lists (never read from the table).
namespace derived {
inline constexpr QLatin1StringView StandardName{"_StandardNazwa"};   // rooms: the standard's NAZWA
inline constexpr QLatin1StringView VatRateText{"_SVat"};             // standards and rates: "8 %", "zw"
} // namespace derived

// The lists of the master data, each written once: its select and its grid
// are made from these.
const TableDescription &clients();    // KLIENCI by NAZWISKO
const TableDescription &rooms();      // POKOJE in the list's order (KOLEJ)
const TableDescription &standards();  // STANDARDY in the list's order (KOLEJ)
const TableDescription &vatRates();   // STAWKIVAT, highest rate first, exempt after

} // namespace hv::tables
