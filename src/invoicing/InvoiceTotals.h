#pragma once

#include "data/Money.h"
#include "invoicing/ksef/GrossAmounts.h"

#include <QList>

#include <QString>

namespace hv::fb { class Transaction; }

namespace hv::invoicing {

// The totals by the gross method, as the structured file states them: each
// line's gross in whole grosze (stored at issuing, else its BRUTTO rounded
// half up), the VAT of each rate taken out of the rate's gross sum, the net
// the gross less the VAT. The rate rows add up to the totals.
struct InvoiceTotals
{
    int lines = 0;
    Money net;
    Money gross;
    Money vat() const { return gross - net; }
    QList<ksef::RateTotal> rates;   // in the structure's order

    bool operator==(const InvoiceTotals &) const = default;
};

// Grosze as an amount.
inline Money fromGrosze(qint64 grosze) { return Money::fromUnits(grosze * (Money::kScale / 100)); }

// The totals of lines (SVAT, BRUTTO, BRUTTOGR or none).
struct TotalsLine
{
    QString vatRate;
    Money gross;
    std::optional<qint64> storedGrosze;
    bool before = false;   // a correction's line before the change: counted against
};
InvoiceTotals totalsOf(const QList<TotalsLine> &lines);

// The invoice's lines read and totalled (no lines: zeros). Throws fb::Error.
InvoiceTotals readTotals(fb::Transaction &transaction, qint64 invoiceId);

// The invoice's lines in ID order, every FAKTURYDETAL column and "_KwotaVat"
// (BRUTTO - NETTO); parameter :FakturaID.
QString linesSql();
// The VAT breakdown: SVAT, SUMA_NETTO, SUMA_BRUTTO, VAT_PROC (ordering only)
// and "_KwotaVat", ordered by VAT_PROC descending, then SVAT; parameter :FakturaID.
QString vatBreakdownSql();

} // namespace hv::invoicing
