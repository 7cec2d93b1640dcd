#pragma once

#include <QString>

namespace hv::invoicing {

// Polish NIP: ten digits (dashes and spaces allowed, "PL" prefix allowed) whose
// weighted checksum holds.
bool isValidNip(const QString &nip);
// The ten digits of a valid NIP as the e-invoice structure carries them
// ("PL 526-000-11-28" -> "5260001128"); empty when the NIP is not valid.
QString nipDigits(const QString &nip);
// PESEL: eleven digits whose checksum holds.
bool isValidPesel(const QString &pesel);

} // namespace hv::invoicing
