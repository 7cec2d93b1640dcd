// The chart's reload (300 rooms x 101 days, about 8 000 stays in the range,
// 200 000 in the database) against the raw fetch of the same rows through
// the Firebird layer: the same two statements executed and every column of
// every row read, in the same run.

#include "BenchSupport.h"
#include "ChartBenchDatabase.h"

#include "chart/ChartModel.h"
#include "chart/ChartRange.h"
#include "chart/ChartSettings.h"
#include "data/DataServices.h"
#include "data/Session.h"
#include "data/fb/Connection.h"
#include "data/fb/Dataset.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using namespace hv;
using hv::bench::ChartBenchDatabase;

class ChartEnv
{
public:
    static ChartEnv &get()
    {
        static ChartEnv *env = [] {
            auto *e = new ChartEnv;
            bench::atExit([e] { delete e; });
            return e;
        }();
        return *env;
    }

    // Both statements executed, every column of every row read; seconds.
    double rawFetch(int *rooms = nullptr, int *stays = nullptr)
    {
        const auto start = Clock::now();
        const int r = readAll(*m_rooms);
        m_stays->setDate(QStringLiteral("dzien1"), ChartBenchDatabase::rangeStart());
        m_stays->setDate(QStringLiteral("dzien2"), ChartBenchDatabase::rangeEnd());
        const int s = readAll(*m_stays);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (rooms)
            *rooms = r;
        if (stays)
            *stays = s;
        return seconds;
    }

    // A full reload of the chart (seasons kept, as after every action but
    // the first); seconds.
    double reload(bool *ok = nullptr)
    {
        const auto start = Clock::now();
        const bool done = model->reload(false, 0);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (ok)
            *ok = done;
        return seconds;
    }

    ChartRange range;
    ChartSettings settings;
    std::unique_ptr<ChartModel> model;

private:
    ChartEnv()
    {
        fb::ConnectParams params;
        params.userName = QStringLiteral("SYSDBA");
        session.connect(bench::databasePath(ChartBenchDatabase::fileName()), params);
        Session::setInstance(&session);
        dm = std::make_unique<TDM>(session);
        range.setState(ChartRange::Individual, ChartBenchDatabase::rangeStart().addDays(10),
                       ChartBenchDatabase::rangeStart(), ChartBenchDatabase::rangeEnd());
        model = std::make_unique<ChartModel>(range, settings);
        model->setSortOrder(ChartSettings::ByStandards);
        model->setErrorReporter([](const QString &tag, const QString &message) {
            std::fprintf(stderr, "[%s] %s\n", qPrintable(tag), qPrintable(message));
        });
        m_rooms = std::make_unique<fb::Statement>(session.transaction(),
                                                  ChartModel::roomsSql(ChartSettings::ByStandards, false));
        m_stays = std::make_unique<fb::Statement>(session.transaction(), ChartModel::reservationsSql());
    }
    ~ChartEnv()
    {
        m_rooms.reset();
        m_stays.reset();
        model.reset();
        dm.reset();
        Session::setInstance(nullptr);
    }

    static int readAll(fb::Statement &st)
    {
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
    std::unique_ptr<TDM> dm;
    std::unique_ptr<fb::Statement> m_rooms;
    std::unique_ptr<fb::Statement> m_stays;
};

// Raw fetch and reload alternate, so a busy machine slows both alike; the
// figure is the ratio of their medians.
void BM_ChartReload(benchmark::State &state)
{
    ChartEnv &env = ChartEnv::get();
    int rooms = 0, stays = 0;
    bool ok = false;
    env.rawFetch(&rooms, &stays);   // warm the page cache and the prepared statements
    env.model->reload(true, 0);
    env.reload(&ok);
    if (!ok || rooms != env.model->rowCount() || stays != int(env.model->reservationList().size())
        || env.model->dayCount() != 101 || rooms != ChartBenchDatabase::kRooms) {
        state.SkipWithError("the chart does not hold the rows of the raw fetch");
        return;
    }

    std::vector<double> raw, chart;
    for (auto _ : state) {
        raw.push_back(env.rawFetch());
        chart.push_back(env.reload());
        state.SetIterationTime(chart.back());
    }
    // Nights taken: cells whose afternoon belongs to a stay.
    int occupied = 0;
    for (int r = 0; r < env.model->rowCount(); ++r)
        for (int c = 0; c < env.model->dayCount(); ++c) {
            const ChartCell &cell = env.model->cell(r, c);
            occupied += cell.whole || cell.arriving ? 1 : 0;
        }
    const double r = bench::median(raw), c = bench::median(chart);
    state.counters["raw_ms"] = r * 1000;
    state.counters["reload_ms"] = c * 1000;
    state.counters["stays"] = stays;
    state.counters["occupancy_pct"] = 100.0 * occupied / (env.model->rowCount() * env.model->dayCount());
    bench::recordRatio(QStringLiteral("chart_reload"), c / r);
}

int iterations()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("HV_BENCH_ITERATIONS", &ok);
    return ok && n > 0 ? n : 15;
}

BENCHMARK(BM_ChartReload)->UseManualTime()->Iterations(iterations())->Unit(benchmark::kMillisecond);

} // namespace
