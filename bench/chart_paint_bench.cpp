// A full repaint of the chart in a 1920x1080 window (300 rooms x 101 days,
// about 8 000 stays, names and icons on) against painting the same grid with
// no stays in it (a range of the same length after the last stay), in the
// same run. Both paint what the window shows into an image, as the window's
// own paint does; the bars' strips are made by the first paint after a
// reload (its time is printed as first_paint_ms, not part of the ratio).

#include "BenchSupport.h"
#include "ChartBenchDatabase.h"

#include "chart/ChartModel.h"
#include "chart/ChartRange.h"
#include "chart/ChartSettings.h"
#include "chart/ui/ChartView.h"
#include "chart/ui/TFunGDIPlus.h"
#include "data/base/AppPaths.h"
#include "data/DataServices.h"
#include "data/Session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using namespace hv;
using hv::bench::ChartBenchDatabase;

// The program folder of the build, or the repository's resources when the
// pictures are not there.
QString pictureFolder()
{
    if (QFileInfo::exists(AppPaths::programFolder() + QStringLiteral("Images/Reservation00.png")))
        return AppPaths::programFolder();
    return QFileInfo(QStringLiteral(HV_SCHEMA_SQL)).dir().absoluteFilePath(QStringLiteral("../resources/"));
}

// One chart: its range, model and view.
struct Chart
{
    Chart(const QDate &start, TFunGDIPlus &pictures)
    {
        range.setState(ChartRange::Individual, start.addDays(10), start, start.addDays(100));
        model = std::make_unique<ChartModel>(range, settings);
        model->setSortOrder(ChartSettings::ByStandards);
        model->setErrorReporter([](const QString &tag, const QString &message) {
            std::fprintf(stderr, "[%s] %s\n", qPrintable(tag), qPrintable(message));
        });
        model->reload(true, 0);
        view = std::make_unique<ChartView>(*model, settings, &pictures);
        view->resize(1920, 1080);
        view->show();
        QCoreApplication::processEvents();
        view->modelReloaded();
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
        image = QImage(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    }
    ~Chart()
    {
        view.reset();
        model.reset();
    }

    // Seconds for one full paint of what the window shows.
    double paint()
    {
        const auto start = Clock::now();
        QPainter p(&image);
        view->paintChart(p, image.rect());
        p.end();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    ChartRange range;
    ChartSettings settings;
    std::unique_ptr<ChartModel> model;
    std::unique_ptr<ChartView> view;
    QImage image;
};

class PaintEnv
{
public:
    static PaintEnv &get()
    {
        static PaintEnv *env = [] {
            auto *e = new PaintEnv;
            bench::atExit([e] { delete e; });
            return e;
        }();
        return *env;
    }

    std::unique_ptr<Chart> full;
    std::unique_ptr<Chart> empty;

private:
    PaintEnv()
    {
        fb::ConnectParams params;
        params.userName = QStringLiteral("SYSDBA");
        session.connect(bench::databasePath(ChartBenchDatabase::fileName()), params);
        Session::setInstance(&session);
        dm = std::make_unique<TDM>(session);
        pictures.setProgramFolder(pictureFolder());
        full = std::make_unique<Chart>(ChartBenchDatabase::rangeStart(), pictures);
        // Long after the last stay: the same rooms and days, no bars.
        empty = std::make_unique<Chart>(QDate(2040, 3, 1), pictures);
    }
    ~PaintEnv()
    {
        full.reset();
        empty.reset();
        dm.reset();
        Session::setInstance(nullptr);
    }

    Session session;
    std::unique_ptr<TDM> dm;
    TFunGDIPlus pictures;
};

// The two paints alternate, so a busy machine slows both alike; the figure
// is the ratio of their medians.
void BM_ChartPaint(benchmark::State &state)
{
    PaintEnv &env = PaintEnv::get();
    Chart &full = *env.full;
    Chart &empty = *env.empty;
    if (full.model->rowCount() != ChartBenchDatabase::kRooms || empty.model->rowCount() != full.model->rowCount()
        || full.model->dayCount() != 101 || empty.model->dayCount() != 101 || full.model->reservationList().empty()
        || !empty.model->reservationList().empty()) {
        state.SkipWithError("the two charts do not have the same grid, or the wrong stays");
        return;
    }
    // The first paints lay out the names and fill the picture cache.
    full.paint();
    empty.paint();

    std::vector<double> grid, chart;
    for (auto _ : state) {
        grid.push_back(empty.paint());
        chart.push_back(full.paint());
        state.SetIterationTime(chart.back());
    }
    // For the record: the first paint after a reload also lays out the bars'
    // strips and names.
    full.view->chartPainter().invalidate();
    const double first = full.paint();
    const double g = bench::median(grid), c = bench::median(chart);
    state.counters["grid_ms"] = g * 1000;
    state.counters["chart_ms"] = c * 1000;
    state.counters["first_paint_ms"] = first * 1000;
    state.counters["stays"] = double(full.model->reservationList().size());
    bench::recordRatio(QStringLiteral("chart_paint"), c / g);
}

int iterations()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("HV_BENCH_ITERATIONS", &ok);
    return ok && n > 0 ? n : 30;
}

BENCHMARK(BM_ChartPaint)->UseManualTime()->Iterations(iterations())->Unit(benchmark::kMillisecond);

} // namespace
