#pragma once

#include "documents/report/Printout.h"
#include "invoicing/InvoiceReportValues.h"

namespace hv {
class TDM;
namespace fb { class Dataset; class Transaction; }
}

namespace hv::invoicing {

// What the printout of the invoice list's current row says: its figures, the
// buyer's identifier, its KSeF state and codes, the parameters' texts.
// Throws fb::Error.
InvoiceReportContext invoicePrintContext(const fb::Dataset &invoices, fb::Transaction &transaction, TDM &dm);

// The printout itself: the list's row as "frxFaktury", the lines and the rate
// table from the context's figures, KOD I and KOD II drawn as QR codes.
report::Printout makeInvoicePrintout(const fb::Dataset &invoices, const InvoiceReportContext &context);

// The side of a printed verification code: 30 mm, modules of about half a
// millimetre for the links KSeF uses, which phones and desk scanners read.
inline constexpr double kQrSideMm = 30.0;

} // namespace hv::invoicing
