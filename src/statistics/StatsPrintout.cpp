#include "statistics/StatsPrintout.h"

#include "data/PolishFormat.h"
#include "statistics/StatsTable.h"

namespace hv::statistics {

print::Values printValues(Statistics stats)
{
    return [s = std::move(stats)](const QString &name) -> std::optional<print::Value> {
        if (name == QLatin1String("OKRES"))
            return print::text(QStringLiteral("%1 – %2 (dni: %3)").arg(formatDate(s.from), formatDate(s.to)).arg(s.dayCount()));
        if (name == QLatin1String("PODZIAL"))
            return print::text(headers(s.breakdown).value(0));
        if (name == QLatin1String("WPLATY"))
            return print::text(formatMoney(s.paymentsReceived));
        if (name == QLatin1String("POZOSTALO"))
            return print::text(formatMoney(s.owed));
        if (name == QLatin1String("POZOSTALO.ILE"))
            return print::text(QString::number(s.owingBookings));
        if (name.startsWith(QLatin1String("RAZEM."))) {
            const int column = int(fieldNames().indexOf(name.mid(6)));
            if (column >= 0)
                return print::text(totalCells(s.total, TextStyle::Screen).value(column));
        }
        return std::nullopt;
    };
}

} // namespace hv::statistics
