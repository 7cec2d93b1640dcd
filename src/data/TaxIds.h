#pragma once

#include <QString>

namespace hv::invoicing {

// Polish NIP: ten digits (dashes and spaces allowed, "PL" prefix allowed) whose
// weighted checksum holds.
bool isValidNip(const QString &nip);
// PESEL: eleven digits whose checksum holds.
bool isValidPesel(const QString &pesel);

} // namespace hv::invoicing
