#pragma once

#include <QDate>
#include <QString>

namespace hv::bench {

// The hotel the chart benchmarks read: 300 active rooms in six standards,
// 20 000 clients and 200 000 stays (one booking each) laid room after room
// from 1 January 2019, about three nights each with short gaps between them
// (about 80 % occupancy), so that a range of 101 days holds about 8 000 stays.
struct ChartBenchDatabase
{
    static QString fileName();
    static constexpr int kRooms = 300;
    static constexpr int kStays = 200000;
    // The measured range: 101 days in the middle of the stays.
    static QDate rangeStart() { return QDate(2022, 3, 1); }
    static QDate rangeEnd() { return rangeStart().addDays(100); }
};

} // namespace hv::bench
