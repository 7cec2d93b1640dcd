#pragma once

#include <QString>

namespace hv {

// A stay lasting longer than this is found by its length (the index on
// DATA2 - DATA1), every other one by its departure within the period and
// this many days after it.
constexpr int kLongStayDays = 31;

// The condition "the stay with alias `alias` (empty: none) departs on or after
// :from (after it, when !departureCounts) and arrives on or before :to", in a
// form whose index reads are bounded on both sides, however many stays lie
// before or after the period: the departure index over the period and a
// month after it, or the length index for the few long stays. Arrival and
// the departure's second use are kept off their indexes ("+ 0").
inline QString staysCrossing(const QString &alias, const QString &from, const QString &to, bool departureCounts = true)
{
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    const QString after = departureCounts ? QStringLiteral(">=") : QStringLiteral(">");
    return QStringLiteral("((%1DATA2 %2 :%3 and %1DATA2 <= cast(:%4 as date) + %5 and %1DATA1 + 0 <= :%4)"
                          " or (%1DATA2 - %1DATA1 > %5 and %1DATA2 + 0 %2 :%3 and %1DATA1 + 0 <= :%4))")
        .arg(a, after, from, to)
        .arg(kLongStayDays);
}

} // namespace hv
