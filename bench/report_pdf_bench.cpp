// The clients list of 100 000 clients printed to PDF: the supplied template
// Klienci.hvr laid out over the window's query (the real dataset) and written
// with writePdf, against drawing the same texts and frames straight onto a
// QPdfWriter from the same rows in the same run. Also the seconds until page
// 1 is written (it waits for the whole layout, which counts the pages).

#include "BenchSupport.h"

#include "data/PolishFormat.h"
#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "documents/report/FbReportDataset.h"
#include "documents/report/PdfExport.h"
#include "documents/report/ReportBuilder.h"
#include "documents/report/TemplateReader.h"
#include "masterdata/ClientList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
using namespace hv;

// Made by the clients bench (same program).
const QString kDatabase = QStringLiteral("clients-100k-v3.fdb");
constexpr int kClients = 100000;

double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

QString templatePath()
{
    // Beside the program, as the print window reads it.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Reports/Klienci.hvr");
}

// Holds what both runs share: one session, one template, one open clients dataset and one folder
// for the PDFs. Both runs walk the same dataset, so they must follow one another and not overlap.
class Env
{
public:
    // The first call connects and opens the list, before either run starts its clock. The object
    // is reached through a plain pointer, which has no destructor of its own, so its deletion is
    // handed to bench::atExit.
    static Env &get()
    {
        static Env *env = [] {
            auto *e = new Env;
            bench::atExit([e] { delete e; });
            return e;
        }();
        return *env;
    }

    struct Figures
    {
        // Seconds counted from the start of a run; direct() leaves firstPage and layout at 0.
        double seconds = 0, firstPage = 0, layout = 0;
        int pages = 0;
        qint64 bytes = 0;
    };

    // Klienci.hvr over the clients dataset, laid out and written with writePdf.
    Figures report()
    {
        Figures f;
        report::ReportSources sources;
        // Only the pointer is passed on; rows stays the owner and has to outlive the build.
        sources.datasets.insert(QStringLiteral("frxKlienci"), rows.get());
        sources.variable = [](const QString &name) {
            return name == u"OBIEKT.NAZWA" ? QStringLiteral("Hotel Pod Lipą\nZakopane") : QString();
        };
        const auto start = Clock::now();
        const report::PreparedReport prepared = report::ReportBuilder(tpl, sources).build();
        f.layout = since(start);
        const QString file = dir.filePath(QStringLiteral("Klienci.pdf"));
        // Page 1 is known only when the whole layout is done (the page count);
        // measured until it is written.
        const QString error = report::writePdf(prepared, file, {}, QStringLiteral("Klienci"), [&](int done, int) {
            if (done == 1)
                f.firstPage = since(start);
            return true;
        });
        f.seconds = since(start);
        // Checked after the clock is read. A failed write ends the program, so it can't enter the
        // medians.
        if (!error.isEmpty())
            qFatal("%s", qPrintable(error));
        f.pages = int(prepared.pages.size());
        f.bytes = QFile(file).size();
        return f;
    }

    // The same cells (texts and frames) drawn straight onto a QPdfWriter.
    Figures direct()
    {
        Figures f;
        const auto start = Clock::now();
        const QString file = dir.filePath(QStringLiteral("Bezposrednio.pdf"));
        QPdfWriter writer(file);
        writer.setCreator(QStringLiteral("Halvora 2"));
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        QPainter p(&writer);
        // Dots per millimetre, about 47.24, so positions and sizes below can be given in
        // millimetres: x = 15 lands near dot 709.
        const double s = 1200 / 25.4;
        QFont font(QStringLiteral("DejaVu Sans"));
        // 25.4 * s is 1200 again, so at a logical resolution of 1200 the size is 9 points. At
        // another one it changes in inverse proportion and the glyphs keep their height in dots.
        font.setPointSizeF(9 * 25.4 * s / writer.logicalDpiY());
        QFont bold = font;
        bold.setBold(true);
        p.setPen(QPen(Qt::black, 0.1 * s));
        // Millimetres; they add up to 180, so a table starting at 15 ends at 195, where the footer
        // line ends too.
        static const double widths[] = {9, 38, 42, 24, 30, 23, 14};
        static const char *const titles[] = {"L.p.", "Nazwisko / nazwa", "Adres", "Kontakt", "E-mail", "NIP", "Rabat"};
        // The first column has no field: its cell is the running number, and the loop over fields
        // starts at 1.
        static const char *const fields[] = {nullptr, "NAZWISKO", "ADRES", "KONTAKT", "EMAIL", "NIP", "RABAT"};
        auto row = [&](double y, double h, const QStringList &cells, bool header) {
            double x = 15;
            p.setFont(header ? bold : font);
            for (int c = 0; c < 7; ++c) {
                const QRectF r(x * s, y * s, widths[c] * s, h * s);
                if (header)
                    p.fillRect(r, QColor(0xe0, 0xe0, 0xe0));
                p.drawRect(r);
                // The text is kept 0.5 mm inside the frame. Column 6 is tested first, so its
                // header is right-aligned like its values, while the other headers are centred.
                p.drawText(r.adjusted(0.5 * s, 0.5 * s, -0.5 * s, -0.5 * s),
                           (c == 6 ? Qt::AlignRight : c == 0 || header ? Qt::AlignHCenter : Qt::AlignLeft)
                               | Qt::TextWordWrap,
                           cells[c]);
                x += widths[c];
            }
        };
        QStringList titleCells;
        for (const char *t : titles)
            titleCells << QString::fromUtf8(t);
        int page = 1, line = 0;
        double y = 15;
        // Prints the current value of page, so it has to run before page is raised.
        auto footer = [&] {
            p.drawLine(QPointF(15 * s, 275 * s), QPointF(195 * s, 275 * s));
            p.setFont(font);
            p.drawText(QRectF(15 * s, 276 * s, 120 * s, 5 * s), Qt::AlignLeft, QStringLiteral("Wydruk z programu Halvora 2"));
            p.drawText(QRectF(135 * s, 276 * s, 60 * s, 5 * s), Qt::AlignRight, QStringLiteral("Strona %1").arg(page));
        };
        p.setFont(bold);
        p.drawText(QRectF(15 * s, 15 * s, 130 * s, 14 * s), Qt::AlignLeft, QStringLiteral("Hotel Pod Lipą\nZakopane\n\nLista klientów"));
        y += 16;
        row(y, 7, titleCells, true);
        y += 7;
        // report() has already been through this dataset, so reading goes back to the first row.
        // With no rows the result is one page with title, header and footer.
        bool more = rows->first();
        while (more) {
            QStringList cells{QString::number(++line)};
            for (int c = 1; c < 7; ++c) {
                QString text;
                report::formatValue(rows->value(QString::fromLatin1(fields[c])), c == 6 ? QStringLiteral("number:2") : QString(), text);
                cells << (c == 6 ? text + u'%' : text);
            }
            // Address lines make a row two lines high, as in the template.
            const double h = cells[2].contains(u'\n') ? 8.5 : 5;
            // Keeps rows clear of the footer line at 275. With 5 mm rows page 1 starts them at 38
            // and takes 47 (38 + 235 = 273); later pages start at 22 and take 50 (22 + 250 = 272).
            if (y + h > 274) {
                footer();
                writer.newPage();
                ++page;
                y = 15;
                row(y, 7, titleCells, true);
                y += 7;
            }
            row(y, h, cells, false);
            y += h;
            more = rows->next();
        }
        footer();
        // Ending the painter completes the PDF, so it comes before the clock and the file size are
        // read.
        p.end();
        f.seconds = since(start);
        f.pages = page;
        f.bytes = QFile(file).size();
        return f;
    }

    int rowCount() const { return list->rowCount(); }

private:
    Env() : tpl(report::readTemplateFile(templatePath()))
    {
        fb::ConnectParams params;
        params.userName = QStringLiteral("SYSDBA");
        session.connect(bench::databasePath(kDatabase), params);
        list = std::make_unique<fb::Dataset>(session.transaction());
        ClientList::open(*list, ClientFilter{}, ClientList::defaultOrder());
        rows = std::make_unique<report::FbReportDataset>(*list);
    }
    // Reverse of the order of creation: rows works on *list, and list on the session's
    // transaction.
    ~Env()
    {
        rows.reset();
        list.reset();
    }

    Session session;
    report::ReportTemplate tpl;
    std::unique_ptr<fb::Dataset> list;
    std::unique_ptr<report::FbReportDataset> rows;
    QTemporaryDir dir;
};

// Report and direct drawing alternate, so a busy machine slows both alike;
// the figure is the ratio of their medians.
void BM_ReportPdf(benchmark::State &state)
{
    Env &env = Env::get();
    if (env.rowCount() != kClients) {
        state.SkipWithError("the clients list does not hold every client");
        return;
    }
    std::vector<double> report, direct, firstPage, layout;
    int pages = 0, directPages = 0;
    for (auto _ : state) {
        const Env::Figures r = env.report();
        const Env::Figures d = env.direct();
        report.push_back(r.seconds);
        firstPage.push_back(r.firstPage);
        layout.push_back(r.layout);
        direct.push_back(d.seconds);
        pages = r.pages;
        directPages = d.pages;
        // Only the report's time goes to the library; the direct run shows up in the counters and
        // the ratio.
        state.SetIterationTime(r.seconds);
    }
    const double r = bench::median(report), d = bench::median(direct), first = bench::median(firstPage),
                 laid = bench::median(layout);
    state.counters["report_s"] = r;
    state.counters["direct_s"] = d;
    state.counters["first_page_s"] = first;
    state.counters["layout_s"] = laid;
    state.counters["pages"] = pages;
    state.counters["direct_pages"] = directPages;
    std::fprintf(stderr, "report_pdf: report %.2f s (layout %.2f s), direct %.2f s, first page after %.2f s, "
                 "%d pages (direct %d)\n", r, laid, d, first, pages, directPages);
    // 3 s for the report against 2 s drawn directly is recorded as 1.5; lower is better.
    bench::recordRatio(QStringLiteral("report_pdf"), r / d);
}

int iterations()
{
    // Unset, not a number, zero or negative gives 3.
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("HV_BENCH_ITERATIONS", &ok);
    return ok && n > 0 ? n : 3;
}

// Registration runs during static initialisation, so HV_BENCH_ITERATIONS has to be in the
// environment when the program starts.
BENCHMARK(BM_ReportPdf)->UseManualTime()->Iterations(iterations())->Unit(benchmark::kSecond);

} // namespace
