// The print preview of the clients list with 100 000 clients (the supplied
// template Klienci.hvr over the window's query): the time until page 1 is
// drawn in the preview against laying out that one page alone and drawing it
// onto a picture of the same size (no window), and the process's peak
// memory while the whole document is counted and every page laid out (a
// page in 25 drawn) against its peak after just opening the rows.

#include "BenchSupport.h"

#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "documents/report/FbReportDataset.h"
#include "documents/report/PagedReport.h"
#include "documents/report/ReportBuilder.h"
#include "documents/report/TemplateReader.h"
#include "documents/ui/ReportPreview.h"
#include "masterdata/ClientList.h"

#include <QCoreApplication>
#include <QFile>
#include <QPixmap>
#include <QPainter>
#include <QImage>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using namespace hv;

// Made by the clients bench (same program).
const QString kDatabase = QStringLiteral("clients-100k-v2.fdb");
constexpr int kClients = 100000;
constexpr int kSliceMs = 30;     // as the print window counts
constexpr int kDrawEvery = 25;

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// kB of the process's resident memory: "VmHWM" (peak) or "VmRSS" (now).
qint64 memoryKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field) + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Starts the peak afresh at the memory in use now (Linux: "5" to clear_refs).
bool resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

class Env
{
public:
    static Env &get()
    {
        static Env *env = [] {
            auto *e = new Env;
            bench::atExit([e] { delete e; });
            return e;
        }();
        return *env;
    }

    report::ReportSources sources() const
    {
        report::ReportSources s;
        s.datasets.insert(QStringLiteral("frxKlienci"), rows.get());
        s.variable = [](const QString &name) {
            return name == u"OBIEKT.NAZWA" ? QStringLiteral("Hotel Pod Lipą\nZakopane") : QString();
        };
        return s;
    }

    int rowCount() const { return list->rowCount(); }
    qint64 openedPeakKb = 0;   // after opening the rows, before any layout
    report::ReportTemplate tpl;

private:
    Env() : tpl(report::readTemplateFile(QCoreApplication::applicationDirPath() + QStringLiteral("/Reports/Klienci.hvr")))
    {
        fb::ConnectParams params;
        params.userName = QStringLiteral("SYSDBA");
        session.connect(bench::databasePath(kDatabase), params);
        list = std::make_unique<fb::Dataset>(session.transaction());
        ClientList::open(*list, ClientFilter{}, ClientList::defaultOrder());
        rows = std::make_unique<report::FbReportDataset>(*list);
        // What earlier benchmarks of the run held is not this one's peak.
        if (!resetPeak())
            std::fprintf(stderr, "preview: cannot reset the peak memory; it includes earlier work\n");
        openedPeakKb = memoryKb("VmHWM");
    }
    ~Env()
    {
        rows.reset();
        list.reset();
    }

    Session session;
    std::unique_ptr<fb::Dataset> list;
    std::unique_ptr<report::FbReportDataset> rows;
};

// Alternates the one page's layout and the preview, so a busy machine slows both alike.
void BM_Preview(benchmark::State &state)
{
    Env &env = Env::get();
    if (env.rowCount() != kClients) {
        state.SkipWithError("the clients list does not hold every client");
        return;
    }
    std::vector<double> onePage, onePageDrawn, firstPage, whole;
    int pages = 0;
    const report::ReportSources sources = env.sources();
    // The size the preview shows a page at: its width.
    QSize pageSize;
    {
        report::PagedReport paged(env.tpl, sources);
        ReportPreview probe;
        probe.resize(1280, 800);
        probe.setZoomMode(ReportPreview::ZoomMode::PageWidth);
        probe.setPages(&paged);
        pageSize = QSizeF(env.tpl.pageMm * (probe.logicalDpiY() / 25.4) * probe.zoomFactor()).toSize();
        probe.setPages(nullptr);
    }
    for (auto _ : state) {
        {
            // Page 1 alone: laid out, and drawn onto a picture of the size the preview shows it.
            std::vector<double> layout, drawn;
            for (int k = 0; k < 5; ++k) {
                const auto start = Clock::now();
                report::ReportBuilder builder(env.tpl, sources);
                const report::Page page = builder.layoutPage(1);
                layout.push_back(since(start));
                QImage picture(pageSize, QImage::Format_ARGB32_Premultiplied);
                picture.fill(Qt::white);
                QPainter painter(&picture);
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setRenderHint(QPainter::TextAntialiasing);
                report::paintPage(painter, page, pageSize.width() / env.tpl.pageMm.width());
                painter.end();
                drawn.push_back(since(start));
            }
            onePage.push_back(bench::median(layout));
            onePageDrawn.push_back(bench::median(drawn));
        }
        const auto start = Clock::now();
        report::PagedReport paged(env.tpl, sources);
        ReportPreview preview;
        preview.resize(1280, 800);
        preview.setZoomMode(ReportPreview::ZoomMode::PageWidth);
        preview.setPages(&paged);
        QPixmap shot = preview.grab();
        firstPage.push_back(since(start));
        // The rest as the window goes on: counted in slices, then every page laid out.
        while (!paged.count(kSliceMs))
            preview.pagesChanged();
        preview.pagesChanged();
        pages = paged.pageCount();
        for (int i = 0; i < pages; ++i) {
            if (i % kDrawEvery == 0) {
                preview.setCurrentPage(i + 1);
                shot = preview.grab();
            } else {
                benchmark::DoNotOptimize(paged.page(i).items.size());
            }
        }
        whole.push_back(since(start));
        state.SetIterationTime(since(start));
    }
    const qint64 peak = memoryKb("VmHWM");
    const double one = bench::median(onePage), oneDrawn = bench::median(onePageDrawn), first = bench::median(firstPage),
                 all = bench::median(whole);
    state.counters["one_page_s"] = one;
    state.counters["one_page_drawn_s"] = oneDrawn;
    state.counters["first_page_s"] = first;
    state.counters["whole_s"] = all;
    state.counters["pages"] = pages;
    state.counters["opened_peak_mb"] = env.openedPeakKb / 1024.0;
    state.counters["preview_peak_mb"] = peak / 1024.0;
    std::fprintf(stderr,
                 "preview: page 1 drawn after %.1f ms (laid out alone %.1f ms, laid out and drawn alone %.1f ms, "
                 "drawn ÷ laid out alone %.1f), %d pages counted and laid out in %.2f s; peak %.0f MB (after opening "
                 "the rows %.0f MB)\n",
                 first * 1000, one * 1000, oneDrawn * 1000, first / one, pages, all, peak / 1024.0,
                 env.openedPeakKb / 1024.0);
    bench::recordRatio(QStringLiteral("preview_first_page"), first / oneDrawn);
    bench::recordRatio(QStringLiteral("preview_memory"), double(peak) / double(env.openedPeakKb));
}

int iterations()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("HV_BENCH_ITERATIONS", &ok);
    return ok && n > 0 ? n : 3;
}

BENCHMARK(BM_Preview)->UseManualTime()->Iterations(iterations())->Unit(benchmark::kSecond);

} // namespace
