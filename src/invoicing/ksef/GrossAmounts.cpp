#include "invoicing/ksef/GrossAmounts.h"

#include <algorithm>
#include <cstdlib>

namespace hv::invoicing::ksef {

std::optional<KsefRate> ksefRate(const QString &svat)
{
    QString t = svat.trimmed();
    if (t.endsWith(u'%'))
        t = t.chopped(1).trimmed();
    if (t.compare(QLatin1String("zw"), Qt::CaseInsensitive) == 0)
        return KsefRate{QStringLiteral("zw"), 0, true, QStringLiteral("P_13_7"), {}};
    // Stored rates may carry decimals ("23.00"); the structure knows whole ones.
    Money m;
    if (!Money::fromDecimalText(t, m) || m.units() % Money::kScale != 0)
        return std::nullopt;
    const int r = int(m.units() / Money::kScale);
    switch (r) {
    case 23: case 22:
        return KsefRate{QString::number(r), r, false, QStringLiteral("P_13_1"), QStringLiteral("P_14_1")};
    case 8: case 7:
        return KsefRate{QString::number(r), r, false, QStringLiteral("P_13_2"), QStringLiteral("P_14_2")};
    case 5:
        return KsefRate{QString::number(r), r, false, QStringLiteral("P_13_3"), QStringLiteral("P_14_3")};
    case 4: case 3:
        return KsefRate{QString::number(r), r, false, QStringLiteral("P_13_4"), QStringLiteral("P_14_4")};
    case 0:
        return KsefRate{QStringLiteral("0 KR"), 0, false, QStringLiteral("P_13_6_1"), {}};
    default:
        return std::nullopt;
    }
}

qint64 grossGrosze(Money brutto)
{
    return brutto.toGrosze().units() / (Money::kScale / 100);
}

qint64 vatInGross(qint64 grossGrosze, int percent)
{
    if (percent <= 0)
        return 0;
    // Half up on the magnitude: 2·g·r + (100 + r) over 2·(100 + r).
    const __int128 mag = std::llabs(grossGrosze);
    const __int128 d = 100 + percent;
    const qint64 v = qint64((2 * mag * percent + d) / (2 * d));
    return grossGrosze < 0 ? -v : v;
}

QString groszeText(qint64 grosze)
{
    const qint64 mag = std::llabs(grosze);
    return QStringLiteral("%1%2.%3")
        .arg(grosze < 0 ? QStringLiteral("-") : QString())
        .arg(mag / 100)
        .arg(mag % 100, 2, 10, QLatin1Char('0'));
}

QList<RateTotal> rateTotals(const QList<GrossLine> &lines)
{
    QList<RateTotal> totals;
    for (const GrossLine &line : lines) {
        auto it = std::find_if(totals.begin(), totals.end(),
                               [&](const RateTotal &t) { return t.rate == line.rate; });
        if (it == totals.end())
            totals.append(RateTotal{line.rate, line.gross, 0});
        else
            it->gross += line.gross;
    }
    for (RateTotal &t : totals)
        t.vat = vatInGross(t.gross, t.rate.percent);
    // The structure's order: P_13_1 .. P_13_5, P_13_6_1, P_13_7; higher rate first within a field.
    auto fieldOrder = [](const RateTotal &t) {
        static const QStringList order{QStringLiteral("P_13_1"), QStringLiteral("P_13_2"), QStringLiteral("P_13_3"),
                                       QStringLiteral("P_13_4"), QStringLiteral("P_13_5"), QStringLiteral("P_13_6_1"),
                                       QStringLiteral("P_13_7")};
        return order.indexOf(t.rate.netField);
    };
    std::stable_sort(totals.begin(), totals.end(), [&](const RateTotal &a, const RateTotal &b) {
        if (fieldOrder(a) != fieldOrder(b))
            return fieldOrder(a) < fieldOrder(b);
        return a.rate.percent > b.rate.percent;
    });
    return totals;
}

qint64 invoiceGross(const QList<GrossLine> &lines)
{
    qint64 sum = 0;
    for (const GrossLine &line : lines)
        sum += line.gross;
    return sum;
}

} // namespace hv::invoicing::ksef
