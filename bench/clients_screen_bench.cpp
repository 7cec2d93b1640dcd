// The clients window's first screen: the time from opening it to the first
// paint of its grid, and the program's peak memory (the embedded engine
// included), with 100 000 clients against the demo hotel's few, window
// 1280×800. Each side runs in a process of its own (this program started
// again with --child clients-screen), so that neither inherits the other's
// memory: it opens the window a few times and reports the median time and
// its peak resident size.

#include "BenchSupport.h"

#include "core/DemoHotel.h"
#include "data/DataServices.h"
#include "data/Session.h"
#include "data/fb/Connection.h"
#include "data/fb/Dataset.h"
#include "masterdata/ui/TForm_Klienci.h"
#include "ui/grid/ListGrid.h"

#include <QCoreApplication>
#include <QDate>
#include <QEvent>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;
using namespace hv;

const QString kLarge = QStringLiteral("clients-100k-v3.fdb");   // made by clients_bench.cpp
const QString kDemo = QStringLiteral("clients-demo-v3.fdb");
constexpr int kRuns = 7;

// A fixed day: the demo hotel's bookings do not move between runs.
[[maybe_unused]] const bool registered =
    bench::registerDatabase({kDemo, [](fb::Connection &c) { fillDemoHotel(c, QDate(2026, 6, 1)); }});

// Peak resident size of this process in kB (VmHWM).
qint64 peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Calls done once the grid's viewport has finished its first paint.
class PaintWatch : public QObject
{
public:
    std::function<void()> done;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && done) {
            // Queued: the paint itself counts.
            QTimer::singleShot(0, this, [f = std::exchange(done, nullptr)] { f(); });
        }
        return QObject::eventFilter(watched, event);
    }
};

// The child: prints "first_paint_ms <median>", "rows <read>" and "peak_kb <VmHWM>".
int clientsScreen(const QStringList &args)
{
    if (args.isEmpty())
        return 2;
    Session session;
    fb::ConnectParams params;
    params.userName = QStringLiteral("SYSDBA");
    session.connect(args.at(0), params);
    Session::setInstance(&session);
    int rows = 0;
    std::vector<double> times;
    bool allPainted = true;
    {
        TDM dm(session);
        TForm_Klienci window;
        window.resize(1280, 800);
        PaintWatch watch;
        window.grid()->viewport()->installEventFilter(&watch);
        for (int run = 0; run <= kRuns; ++run) {   // the first run warms up
            bool painted = false;
            double seconds = 0;
            const auto start = Clock::now();
            watch.done = [&] {
                painted = true;
                seconds = std::chrono::duration<double>(Clock::now() - start).count();
                rows = window.dataset()->rowCount();
                window.reject();
            };
            QTimer::singleShot(10000, &window, [&] { window.reject(); });   // never painted: a failed run
            window.execute(TForm_Klienci::ListMode, 0);
            allPainted = allPainted && painted;
            if (run > 0)
                times.push_back(seconds);
        }
    }
    Session::setInstance(nullptr);
    std::printf("first_paint_ms %.3f\nrows %d\npainted %d\npeak_kb %lld\n", bench::median(times) * 1000, rows,
                int(allPainted), peakKb());
    std::fflush(stdout);
    return 0;
}

[[maybe_unused]] const bool child = bench::registerChild(QStringLiteral("clients-screen"), clientsScreen);

struct Screen
{
    double ms = 0;
    int rows = 0;
    bool painted = false;
    qint64 peakKb = 0;
    QString error;
};

Screen measure(const QString &database)
{
    Screen s;
    // A copy: this process may hold the database open itself (the embedded
    // engine lets one process at a time open a file).
    QTemporaryDir dir(bench::cacheFolder() + QStringLiteral("/screen-XXXXXX"));
    const QString copy = dir.filePath(database);
    if (!dir.isValid() || !QFile::copy(bench::databasePath(database), copy)) {
        s.error = QStringLiteral("cannot copy %1").arg(database);
        return s;
    }
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--cache"), bench::cacheFolder(), QStringLiteral("--child"), QStringLiteral("clients-screen"),
             copy});
    if (!p.waitForFinished(300000) || p.exitCode() != 0) {
        s.error = QStringLiteral("the child for %1 failed").arg(database);
        return s;
    }
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() != 2)
            continue;
        if (parts[0] == "first_paint_ms")
            s.ms = parts[1].toDouble();
        else if (parts[0] == "rows")
            s.rows = parts[1].toInt();
        else if (parts[0] == "painted")
            s.painted = parts[1] == "1";
        else if (parts[0] == "peak_kb")
            s.peakKb = parts[1].toLongLong();
    }
    if (!s.painted || s.rows == 0 || s.peakKb == 0)
        s.error = QStringLiteral("the window over %1 did not paint its rows").arg(database);
    return s;
}

void BM_ClientsFirstScreen(benchmark::State &state)
{
    Screen large, demo;
    for (auto _ : state) {
        demo = measure(kDemo);
        large = measure(kLarge);
        state.SetIterationTime(large.ms / 1000);
    }
    if (!large.error.isEmpty() || !demo.error.isEmpty()) {
        state.SkipWithError(qPrintable(large.error + demo.error));
        return;
    }
    state.counters["large_ms"] = large.ms;
    state.counters["demo_ms"] = demo.ms;
    state.counters["large_peak_MB"] = double(large.peakKb) / 1024;
    state.counters["demo_peak_MB"] = double(demo.peakKb) / 1024;
    state.counters["large_rows_read"] = large.rows;
    state.counters["demo_rows_read"] = demo.rows;
    bench::recordRatio(QStringLiteral("clients_first_screen"), large.ms / demo.ms);
    bench::recordRatio(QStringLiteral("clients_memory"), double(large.peakKb) / double(demo.peakKb));
}

BENCHMARK(BM_ClientsFirstScreen)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
