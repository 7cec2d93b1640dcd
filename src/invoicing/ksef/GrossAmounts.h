#pragma once

#include "data/Money.h"

#include <QList>
#include <QString>
#include <optional>

namespace hv::invoicing::ksef {

// Amounts of a structured invoice by the gross method: the price list is gross,
// so each line's gross is fixed in whole grosze and the VAT of each rate is
// taken out of that rate's gross sum once.

// A VAT rate as the structure names it.
struct KsefRate
{
    QString code;       // P_12: "23", "8", "zw", "0 KR"
    int percent = 0;    // 0 for "zw"
    bool exempt = false;
    QString netField;   // P_13_1 ... P_13_7
    QString vatField;   // P_14_x; empty where the rate has no tax ("zw", 0 %)

    bool operator==(const KsefRate &) const = default;
};

// The rate of a stored SVAT text ("23", "23 %", "8%", "zw", "0"); nothing for a
// rate the structure has no field for.
std::optional<KsefRate> ksefRate(const QString &svat);

// A line's gross in whole grosze: BRUTTO rounded half up once (749,9998 -> 750,00).
qint64 grossGrosze(Money brutto);
// VAT in a gross sum at a rate: gross × r / (100 + r), rounded half up to a grosz.
qint64 vatInGross(qint64 grossGrosze, int percent);
// Grosze as the structure writes amounts: "1500.00", "-0.05".
QString groszeText(qint64 grosze);

struct RateTotal
{
    KsefRate rate;
    qint64 gross = 0;
    qint64 vat = 0;
    qint64 net() const { return gross - vat; }

    bool operator==(const RateTotal &) const = default;
};

struct GrossLine
{
    KsefRate rate;
    qint64 gross = 0;   // grosze
};

// One total per rate in the order of the structure's fields (P_13_1 first);
// the VAT of each rate is computed from its gross sum, not line by line.
QList<RateTotal> rateTotals(const QList<GrossLine> &lines);
// P_15: the sum of the lines' gross.
qint64 invoiceGross(const QList<GrossLine> &lines);

} // namespace hv::invoicing::ksef
