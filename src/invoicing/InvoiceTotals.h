#pragma once

#include "data/Money.h"

#include <QString>

namespace hv::fb { class Transaction; }

namespace hv::invoicing {

struct InvoiceTotals
{
    int lines = 0;
    Money net;
    Money gross;
    Money vat() const { return gross - net; }

    bool operator==(const InvoiceTotals &) const = default;
};

// One aggregate query over the invoice's lines (no lines: zeros). Throws fb::Error.
InvoiceTotals readTotals(fb::Transaction &transaction, qint64 invoiceId);

// The invoice's lines in ID order, every FAKTURYDETAL column and "_KwotaVat"
// (BRUTTO - NETTO); parameter :FakturaID.
QString linesSql();
// The VAT breakdown: SVAT, SUMA_NETTO, SUMA_BRUTTO, VAT_PROC (ordering only)
// and "_KwotaVat", ordered by VAT_PROC descending, then SVAT; parameter :FakturaID.
QString vatBreakdownSql();

} // namespace hv::invoicing
