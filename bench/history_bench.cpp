// What a receptionist opens every day must not cost more on a hotel with a
// long history: the chart's reload, a year's statistics and the reservation,
// payments and invoice lists on a month, on the hotel of 200 000 stays and on
// the same hotel with 1 800 000 older ones (the two alternate, so a busy
// machine slows both alike; each figure the ratio of their medians). And the
// reservation list on a month against the raw fetch of the stays that cross
// that month (the chart's statement over the month, every column read).

#include "BenchSupport.h"
#include "ChartBenchDatabase.h"
#include "HistoryBenchDatabase.h"

#include "chart/ChartModel.h"
#include "chart/ChartRange.h"
#include "chart/ChartSettings.h"
#include "connection/IndexStatistics.h"
#include "data/Session.h"
#include "data/fb/Connection.h"
#include "data/fb/Dataset.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "invoicing/InvoiceDocuments.h"
#include "payments/Settlement.h"
#include "reservations/BookingList.h"
#include "statistics/Occupancy.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using namespace hv;
using bench::ChartBenchDatabase;
using bench::HistoryBenchDatabase;

const QDate kYearFrom(2022, 1, 1);
const QDate kYearTo(2022, 12, 31);

template <typename F>
double timed(F &&work)
{
    const auto start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One of the two hotels, attached as the program attaches (the index
// statistics computed as at the day's first connection).
class Hotel
{
public:
    explicit Hotel(const QString &fileName)
    {
        fb::ConnectParams params;
        params.userName = QStringLiteral("SYSDBA");
        session.connect(bench::databasePath(fileName), params);
        IndexStatistics::refresh(session.connection(), QDate::currentDate(), false, {});
        range.setState(ChartRange::Individual, ChartBenchDatabase::rangeStart().addDays(10),
                       ChartBenchDatabase::rangeStart(), ChartBenchDatabase::rangeEnd());
        chart = std::make_unique<ChartModel>(range, settings);
        chart->setTransactionProvider([this]() -> fb::Transaction & { return session.transaction(); });
        chart->setSortOrder(ChartSettings::ByStandards);
        chart->setErrorReporter([](const QString &tag, const QString &message) {
            std::fprintf(stderr, "[%s] %s\n", qPrintable(tag), qPrintable(message));
        });
        chart->reload(true, 0);
    }
    ~Hotel() { chart.reset(); }

    // Each returns the rows it read, so that both hotels can be seen to show the same.
    int reloadChart()
    {
        chart->reload(false, 0);
        return int(chart->reservationList().size());
    }
    int statistics()
    {
        const statistics::Statistics s =
            statistics::compute(session.transaction(), kYearFrom, kYearTo, statistics::Breakdown::Standard);
        return int(s.total.sold);
    }
    int bookings()
    {
        BookingFilter filter;
        filter.datesOn = true;
        filter.from = HistoryBenchDatabase::monthStart();
        filter.to = HistoryBenchDatabase::monthEnd();
        fb::Dataset ds(session.transaction());
        BookingList::open(ds, filter, BookingList::defaultOrder());
        return ds.rowCount();
    }
    int payments()
    {
        fb::Dataset ds(session.transaction());
        ds.setSql(payments::paymentsListSql(0, 0, true));
        ds.setParam(QStringLiteral("Data1"), HistoryBenchDatabase::monthStart());
        ds.setParam(QStringLiteral("Data2"), HistoryBenchDatabase::monthEnd());
        ds.open();
        return ds.rowCount();
    }
    int invoices()
    {
        invoicing::InvoiceFilter filter;
        filter.dates = true;
        fb::Dataset ds(session.transaction());
        ds.setSql(invoicing::invoiceListSql(filter));
        ds.setParam(QStringLiteral("Data1"), HistoryBenchDatabase::monthStart());
        ds.setParam(QStringLiteral("Data2"), HistoryBenchDatabase::monthEnd());
        ds.open();
        return ds.rowCount();
    }
    // The chart's statement over the month, every column of every row read.
    int rawMonthStays()
    {
        fb::Statement st(session.transaction(), ChartModel::reservationsSql());
        st.setDate(QStringLiteral("dzien1"), HistoryBenchDatabase::monthStart());
        st.setDate(QStringLiteral("dzien2"), HistoryBenchDatabase::monthEnd());
        st.execute();
        const int columns = st.columnCount();
        int count = 0;
        while (st.next()) {
            for (int i = 0; i < columns; ++i) {
                QVariant v = st.value(i);
                benchmark::DoNotOptimize(v);
            }
            ++count;
        }
        return count;
    }

    Session session;

private:
    ChartRange range;
    ChartSettings settings;
    std::unique_ptr<ChartModel> chart;
};

struct Hotels
{
    static Hotels &get()
    {
        static Hotels *hotels = [] {
            auto *h = new Hotels;
            bench::atExit([h] { delete h; });
            return h;
        }();
        return *hotels;
    }
    Hotel recent{HistoryBenchDatabase::recentFileName()};
    Hotel history{HistoryBenchDatabase::historyFileName()};
};

int iterations()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("HV_BENCH_ITERATIONS", &ok);
    return ok && n > 0 ? n : 15;
}

// The same work on both hotels, alternating; the ratio history ÷ recent.
void compareHotels(benchmark::State &state, const char *figure, int (Hotel::*work)())
{
    Hotels &h = Hotels::get();
    const int recentRows = (h.recent.*work)();   // warm the page cache and the statements
    const int historyRows = (h.history.*work)();
    if (recentRows != historyRows || recentRows <= 0) {
        state.SkipWithError("the two hotels do not show the same rows");
        return;
    }
    std::vector<double> recent, history;
    for (auto _ : state) {
        recent.push_back(timed([&] { (h.recent.*work)(); }));
        history.push_back(timed([&] { (h.history.*work)(); }));
        state.SetIterationTime(history.back());
    }
    const double r = bench::median(recent), c = bench::median(history);
    state.counters["recent_ms"] = r * 1000;
    state.counters["history_ms"] = c * 1000;
    state.counters["rows"] = recentRows;
    bench::recordRatio(QString::fromLatin1(figure), c / r);
}

void BM_HistoryChart(benchmark::State &state) { compareHotels(state, "history_chart", &Hotel::reloadChart); }
void BM_HistoryStats(benchmark::State &state)
{
    // HV_STATS_PARTS=1 tells which statement grows with the years.
    if (qEnvironmentVariableIsSet("HV_STATS_PARTS")) {
        Hotels &h = Hotels::get();
        auto best = [](Hotel &hotel, auto f) {
            double b = 1e9;
            for (int i = 0; i < 7; ++i)
                b = std::min(b, timed([&] { f(hotel.session.transaction()); }));
            return b * 1000;
        };
        auto part = [&](const char *name, auto f) {
            std::fprintf(stderr, "%s: %.1f ms recent, %.1f ms history (best of 7)\n", name, best(h.recent, f),
                         best(h.history, f));
        };
        part("rooms", [](fb::Transaction &tr) { statistics::roomFigures(tr, kYearFrom, kYearTo); });
        part("daily", [](fb::Transaction &tr) { statistics::dailyOccupancy(tr, kYearFrom, kYearTo); });
        part("payments", [](fb::Transaction &tr) { statistics::paymentsIn(tr, kYearFrom, kYearTo); });
        part("owed", [](fb::Transaction &tr) { statistics::owedFor(tr, kYearFrom, kYearTo); });
    }
    compareHotels(state, "history_stats", &Hotel::statistics);
}
void BM_HistoryBookings(benchmark::State &state) { compareHotels(state, "history_bookings", &Hotel::bookings); }
void BM_HistoryPayments(benchmark::State &state) { compareHotels(state, "history_payments", &Hotel::payments); }
void BM_HistoryInvoices(benchmark::State &state) { compareHotels(state, "history_invoices", &Hotel::invoices); }

// The reservation list on a month against the raw fetch of the stays that
// cross it, on the hotel with the long history.
void BM_BookingsMonth(benchmark::State &state)
{
    Hotel &h = Hotels::get().history;
    h.rawMonthStays();
    if (h.bookings() <= 0) {
        state.SkipWithError("the month holds no bookings");
        return;
    }
    std::vector<double> raw, list;
    for (auto _ : state) {
        raw.push_back(timed([&] { h.rawMonthStays(); }));
        list.push_back(timed([&] { h.bookings(); }));
        state.SetIterationTime(list.back());
    }
    const double r = bench::median(raw), c = bench::median(list);
    state.counters["raw_ms"] = r * 1000;
    state.counters["list_ms"] = c * 1000;
    bench::recordRatio(QStringLiteral("bookings_month"), c / r);
}

BENCHMARK(BM_HistoryChart)->UseManualTime()->Iterations(iterations())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryStats)->UseManualTime()->Iterations(iterations())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryBookings)->UseManualTime()->Iterations(iterations())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryPayments)->UseManualTime()->Iterations(iterations())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryInvoices)->UseManualTime()->Iterations(iterations())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BookingsMonth)->UseManualTime()->Iterations(iterations())->Unit(benchmark::kMillisecond);

} // namespace
