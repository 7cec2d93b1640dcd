#pragma once

#include <QByteArray>
#include <QString>

namespace hv::invoicing::ksef::api {

// CRC-8 of a KSeF number's data part: polynomial 0x07, initial value 0, no
// reflection, no final XOR.
quint8 ksefCrc8(const QByteArray &data);

// A KSeF number as KSeF 2.0 gives it: "NNNNNNNNNN-RRRRMMDD-FFFFFFFFFFFF-CC",
// 35 characters, the seller's NIP, the acceptance date, twelve upper-case hex
// digits and the CRC-8 of the first 32 characters in two upper-case hex digits.
bool isValidKsefNumber(const QString &number);

// The seller NIP a valid number begins with (empty for an invalid one).
QString ksefNumberSellerNip(const QString &number);

} // namespace hv::invoicing::ksef::api
