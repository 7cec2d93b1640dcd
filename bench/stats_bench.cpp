// A year's occupancy and revenue statistics (200 000 stays in the database,
// about 31 000 of them in the year) against the raw fetch of the same stays'
// rows through the Firebird layer, every column of every row read, in the
// same run (stats_year), and against the raw fetch of every row they read:
// the stays, their bookings and the payments (stats_year_rows).

#include "BenchSupport.h"
#include "ChartBenchDatabase.h"

#include "data/Session.h"
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "statistics/Occupancy.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using namespace hv;

// The number follows the schema the file was made from (v2: payments indexed by date; v3: stays by length).
const QString kDatabase = QStringLiteral("stats-hotel-v3.fdb");
const QDate kFrom(2022, 1, 1);
const QDate kTo(2022, 12, 31);

// The chart's hotel with net amounts and payments: two bookings in three
// paid in part on their arrival day.
void fillStatsHotel(fb::Connection &connection)
{
    for (const bench::BenchDatabase &db : bench::databases())
        if (db.fileName == bench::ChartBenchDatabase::fileName())
            db.fill(connection);
    fb::Transaction tr(connection);
    for (const char *sql : {
             "update REZERWACJE set NETTO = cast(BRUTTO / 1.08 as numeric(18,4)), WYLICZ = BRUTTO, RABAT = 0",
             "insert into WPLATY (ID, UNIA_ID, DATA, KWOTA) select ID, UNIA_ID, DATA1, cast(BRUTTO / 2 as numeric(18,4))"
             " from REZERWACJE where mod(ID, 3) <> 0",
             "update UNIA u set WPLAC = coalesce((select sum(KWOTA) from WPLATY w where w.UNIA_ID = u.ID), 0)",
             "set generator GEN_WPLATY_ID to 300000",
         }) {
        fb::Statement st(tr, QString::fromLatin1(sql));
        st.execute();
    }
    tr.commit();
}

[[maybe_unused]] const bool registered = bench::registerDatabase({kDatabase, fillStatsHotel});

class StatsEnv
{
public:
    static StatsEnv &get()
    {
        static StatsEnv *env = [] {
            auto *e = new StatsEnv;
            bench::atExit([e] { delete e; });
            return e;
        }();
        return *env;
    }

    // Every column of every stay of the year; seconds.
    double rawFetch(int *rows = nullptr)
    {
        const auto start = Clock::now();
        m_raw->setDate(QStringLiteral("Od"), kFrom);
        m_raw->setDate(QStringLiteral("Do"), kTo);
        m_raw->execute();
        const int columns = m_raw->columnCount();
        int count = 0;
        while (m_raw->next()) {
            for (int i = 0; i < columns; ++i) {
                QVariant v = m_raw->value(i);
                benchmark::DoNotOptimize(v);
            }
            ++count;
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (rows)
            *rows = count;
        return seconds;
    }

    // Every column of every row of a statement over the year.
    void fetchAll(const QString &sql)
    {
        fb::Statement st(session.transaction(), sql);
        st.setDate(QStringLiteral("Od"), kFrom);
        st.setDate(QStringLiteral("Do"), kTo);
        st.execute();
        const int columns = st.columnCount();
        while (st.next())
            for (int i = 0; i < columns; ++i) {
                QVariant v = st.value(i);
                benchmark::DoNotOptimize(v);
            }
    }

    // Every row the statistics read, each column of it, once; seconds. Three
    // statements, prepared once, with the statistics' parameters:
    // - the period's stays by the statistics' own statement (staysStatement());
    // - their bookings, as the amount still owed reads them: the UNIA row of
    //   every stay ending in the period ("select u.* from REZERWACJE r join
    //   UNIA u on u.ID = r.UNIA_ID where r.DATA2 between :Od and :Do");
    // - the period's payments ("select * from WPLATY where DATA between :Od and :Do").
    double rawRows(int *rows = nullptr)
    {
        const auto start = Clock::now();
        int count = 0;
        for (const std::unique_ptr<fb::Statement> &st : m_rows) {
            st->setDate(QStringLiteral("Od"), kFrom);
            st->setDate(QStringLiteral("Do"), kTo);
            st->execute();
            const int columns = st->columnCount();
            while (st->next()) {
                for (int i = 0; i < columns; ++i) {
                    QVariant v = st->value(i);
                    benchmark::DoNotOptimize(v);
                }
                ++count;
            }
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        if (rows)
            *rows = count;
        return seconds;
    }

    double statistics(statistics::Statistics *out = nullptr)
    {
        const auto start = Clock::now();
        statistics::Statistics s = statistics::compute(session.transaction(), kFrom, kTo, statistics::Breakdown::Standard);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        benchmark::DoNotOptimize(s);
        if (out)
            *out = std::move(s);
        return seconds;
    }

    Session session;

private:
    StatsEnv()
    {
        fb::ConnectParams params;
        params.userName = QStringLiteral("SYSDBA");
        session.connect(bench::databasePath(kDatabase), params);
        m_raw = std::make_unique<fb::Statement>(
            session.transaction(), QStringLiteral("select * from REZERWACJE where DATA1 <= :Do and DATA2 > :Od"));
        for (const QString &sql : {statistics::staysStatement(),
                                   QStringLiteral("select u.* from REZERWACJE r join UNIA u on u.ID = r.UNIA_ID"
                                                  " where r.DATA2 between :Od and :Do"),
                                   QStringLiteral("select * from WPLATY where DATA between :Od and :Do")})
            m_rows.push_back(std::make_unique<fb::Statement>(session.transaction(), sql));
    }
    ~StatsEnv()
    {
        m_raw.reset();
        m_rows.clear();
    }

    std::unique_ptr<fb::Statement> m_raw;
    std::vector<std::unique_ptr<fb::Statement>> m_rows;
};

// Raw fetch and statistics alternate, so a busy machine slows both alike; the
// figure is the ratio of their medians.
void BM_StatsYear(benchmark::State &state)
{
    StatsEnv &env = StatsEnv::get();
    int rows = 0;
    statistics::Statistics s;
    env.rawFetch(&rows);   // warm the page cache and the prepared statements
    env.statistics(&s);
    if (rows < 10000 || s.total.sold <= 0 || s.days.size() != 365 || s.total.net.isZero()) {
        state.SkipWithError("the statistics do not cover the year's stays");
        return;
    }
    // HV_STATS_PARTS=1 tells where the time goes, statement by statement.
    if (qEnvironmentVariableIsSet("HV_STATS_PARTS")) {
        fb::Transaction &tr = env.session.transaction();
        auto t = [](const char *name, auto f) {
            double best = 1e9;
            for (int i = 0; i < 5; ++i) {
                const auto start = Clock::now();
                f();
                best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
            }
            std::fprintf(stderr, "%s %.1f ms (best of 5)\n", name, best * 1000);
        };
        t("raw", [&] { env.rawFetch(); });
        t("rooms", [&] { statistics::roomFigures(tr, kFrom, kTo); });
        t("daily", [&] { statistics::dailyOccupancy(tr, kFrom, kTo); });
        t("payments", [&] { statistics::paymentsIn(tr, kFrom, kTo); });
        t("owed", [&] { statistics::owedFor(tr, kFrom, kTo); });
        // The raw fetch holds the stays only; the statistics also read the
        // period's payments and the bookings of the stays ending in it.
        t("raw payments", [&] { env.fetchAll(QStringLiteral("select * from WPLATY where DATA between :Od and :Do")); });
        t("raw bookings", [&] {
            env.fetchAll(QStringLiteral("select u.* from REZERWACJE r join UNIA u on u.ID = r.UNIA_ID"
                                        " where r.DATA2 between :Od and :Do"));
        });
    }
    std::vector<double> raw, stats;
    for (auto _ : state) {
        raw.push_back(env.rawFetch());
        stats.push_back(env.statistics());
        state.SetIterationTime(stats.back());
    }
    const double r = bench::median(raw), c = bench::median(stats);
    state.counters["raw_ms"] = r * 1000;
    state.counters["stats_ms"] = c * 1000;
    state.counters["stays"] = rows;
    state.counters["occupancy_pct"] = double(s.total.sold) * 100.0 / double(s.total.available);
    bench::recordRatio(QStringLiteral("stats_year"), c / r);
}

// The same statistics against the raw fetch of every row they read (see
// rawRows), alternating likewise.
void BM_StatsYearRows(benchmark::State &state)
{
    StatsEnv &env = StatsEnv::get();
    int rows = 0;
    env.rawRows(&rows);
    env.statistics();
    if (rows < 10000) {
        state.SkipWithError("the raw fetch does not cover the year's rows");
        return;
    }
    if (qEnvironmentVariableIsSet("HV_STATS_PARTS")) {
        double best = 1e9;
        for (int i = 0; i < 5; ++i)
            best = std::min(best, env.rawRows());
        std::fprintf(stderr, "raw rows %.1f ms (best of 5)\n", best * 1000);
    }
    std::vector<double> raw, stats;
    for (auto _ : state) {
        raw.push_back(env.rawRows());
        stats.push_back(env.statistics());
        state.SetIterationTime(stats.back());
    }
    const double r = bench::median(raw), c = bench::median(stats);
    state.counters["raw_ms"] = r * 1000;
    state.counters["stats_ms"] = c * 1000;
    state.counters["rows"] = rows;
    bench::recordRatio(QStringLiteral("stats_year_rows"), c / r);
}

int iterations()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("HV_BENCH_ITERATIONS", &ok);
    return ok && n > 0 ? n : 15;
}

BENCHMARK(BM_StatsYear)->UseManualTime()->Iterations(iterations())->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StatsYearRows)->UseManualTime()->Iterations(iterations())->Unit(benchmark::kMillisecond);

} // namespace
