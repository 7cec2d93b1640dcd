// The print preview of the clients list with 100 000 clients (the supplied
// template Klienci.hvr over the window's query): the time from making the
// preview (its pages, the scroll area, its window shown) until the end of
// its first paint, page 1 drawn, against page 1 laid out alone and drawn
// alone onto a picture of the part of it the preview shows (the page's
// width by the viewport's height below the gap above the page, the format
// of the preview window's surface, no window); the layout alone is printed
// beside it. And the process's peak memory while the whole document is
// counted and every page laid out (a page in 25 drawn) against its peak
// after just opening the rows.

#include "BenchSupport.h"

#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "documents/report/FbReportDataset.h"
#include "documents/report/PagedReport.h"
#include "documents/report/ReportBuilder.h"
#include "documents/report/TemplateReader.h"
#include "documents/ui/ReportPreview.h"
#include "masterdata/ClientList.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QPainter>
#include <QImage>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using namespace hv;

// Made by the clients bench (same program).
const QString kDatabase = QStringLiteral("clients-100k-v3.fdb");
constexpr int kClients = 100000;
constexpr int kSliceMs = 30;     // as the print window counts
constexpr int kDrawEvery = 25;
constexpr int kPreviewGap = 12;   // the preview's margin above page 1

// Counts the paints of a widget.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintCount() override { m_widget->removeEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }

private:
    QWidget *m_widget;
};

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
    int paintsToFirst = 0;
    const report::ReportSources sources = env.sources();
    // The size the preview shows a page at (its width), the part of page 1
    // in view at first, and the format of the surface its window paints on.
    QSize pageSize, shownPart;
    QImage::Format surface = QImage::Format_ARGB32_Premultiplied;
    {
        report::PagedReport paged(env.tpl, sources);
        ReportPreview probe;
        probe.resize(1280, 800);
        probe.setZoomMode(ReportPreview::ZoomMode::PageWidth);
        probe.setPages(&paged);
        PaintCount painted(probe.viewport());
        probe.show();
        while (painted.paints == 0)
            QCoreApplication::processEvents();
        const QSizeF page = env.tpl.pageMm * (probe.logicalDpiY() / 25.4) * probe.zoomFactor();
        pageSize = QSize(int(std::ceil(page.width())), int(std::ceil(page.height())));
        shownPart = QSize(pageSize.width(), std::min(pageSize.height(), probe.viewport()->height() - kPreviewGap));
        if (auto *image = dynamic_cast<QImage *>(probe.backingStore() ? probe.backingStore()->paintDevice() : nullptr))
            surface = image->format();
        probe.setPages(nullptr);
    }
    for (auto _ : state) {
        {
            // Page 1 alone: laid out, and its part in view drawn onto a picture of that size, clipped to it as the preview's paint is.
            std::vector<double> layout, drawn;
            for (int k = 0; k < 5; ++k) {
                const auto start = Clock::now();
                report::ReportBuilder builder(env.tpl, sources);
                const report::Page page = builder.layoutPage(1);
                layout.push_back(since(start));
                QImage picture(shownPart, surface);
                picture.fill(Qt::white);
                QPainter painter(&picture);
                painter.setClipRect(picture.rect());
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
        {
            // Shown as a window; page 1 is drawn once its first paint returns.
            PaintCount painted(preview.viewport());
            preview.show();
            while (painted.paints == 0)
                QCoreApplication::processEvents();
            firstPage.push_back(since(start));
            QCoreApplication::processEvents();
            paintsToFirst = painted.paints;
        }
        // The rest as the print window goes on: counted in slices, then every page laid out.
        while (!paged.count(kSliceMs))
            preview.morePagesCounted();
        preview.pagesChanged();
        pages = paged.pageCount();
        for (int i = 0; i < pages; ++i) {
            if (i % kDrawEvery == 0) {
                preview.setCurrentPage(i + 1);
                preview.viewport()->repaint();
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
    state.counters["paints_to_page_1"] = paintsToFirst;
    state.counters["opened_peak_mb"] = env.openedPeakKb / 1024.0;
    state.counters["preview_peak_mb"] = peak / 1024.0;
    std::fprintf(stderr,
                 "preview: page 1 drawn after %.2f ms in a window shown (%d paint), page 1 alone laid out %.2f ms, "
                 "laid out and its %dx%d px in view drawn %.2f ms (÷ the layout alone %.1f); %d pages counted and laid "
                 "out in %.2f s; peak %.0f MB (after opening the rows %.0f MB)\n",
                 first * 1000, paintsToFirst, one * 1000, shownPart.width(), shownPart.height(), oneDrawn * 1000,
                 first / one, pages, all, peak / 1024.0, env.openedPeakKb / 1024.0);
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
