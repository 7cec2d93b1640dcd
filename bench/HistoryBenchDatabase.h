#pragma once

#include <QDate>
#include <QString>

namespace hv::bench {

// Two copies of the chart's hotel with their accounts, for figures that must
// not grow with the years: "recent" holds the chart hotel's 200 000 stays,
// "history" the same and 1 800 000 older ones (6 000 a room, laid back from
// the end of 2018). In both, every stay has its net amount, two bookings in
// three a payment on their arrival day and every second stay a VAT invoice
// with its line, issued on its departure day.
struct HistoryBenchDatabase
{
    static QString recentFileName();
    static QString historyFileName();
    static constexpr int kOlderStays = 1800000;
    // The month the lists are measured on (inside the chart's range).
    static QDate monthStart() { return QDate(2022, 3, 1); }
    static QDate monthEnd() { return QDate(2022, 3, 31); }
};

} // namespace hv::bench
