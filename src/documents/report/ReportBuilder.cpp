#include "documents/report/ReportBuilder.h"

#include <QDate>
#include <QElapsedTimer>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <optional>

namespace hv::report {

struct ReportBuilder::Pass
{
    Pass(const ReportSources &s, const QString &name) : sources(s), expander(sources, name) {}
    ReportSources sources;
    TextExpander expander;
    int totalPages = 0;             // kPagesUnknown: [TotalPages#] is filled in afterwards
    bool keepItems = true;          // false: pages are only counted, their items dropped
    QVector<Page> pages;            // the pages laid out (keepItems)
    int pageNumber = 0;             // of the page being laid out
    double y = 0;                   // mm from the page's top
    double bodyTop = 0;             // below the page and group headers
    const Band *groupHeader = nullptr;
    int line = 0;
    bool logs = true;
    int passNumber = 1;
    int rows = 0;
    bool cancelled = false;
    bool finished = false;          // the report's end was reached
    QSet<QString> missingPictures;
    QSet<int> tooSmall;             // template lines of texts that do not fit even set smaller (logged once)
    // Texts placed with the page count still open, to lay out again once it is known.
    struct Pending
    {
        int page = 0, item = 0;
        QVector<StyledRun> runs;
        double widthMm = 0;
        bool wrap = true, grows = false;
        QFont font;                 // counting: the text's font and height as placed
        double heightMm = 0;
    };
    QVector<Pending> pending;

    // Where pages start. The loop's state where the current band or data row
    // began, and the placements (steps) since then; a page starting in a step
    // is recorded as that state and the step's number.
    PageStart at;
    int step = 0;                   // the next step's number
    int currentStep = 0;
    QVector<PageStart> *starts = nullptr;   // new page starts are recorded here
    const PageStart *resume = nullptr;      // laid out from this page start on (pageNumber is the page before it)
    bool skipping = false;          // replaying the steps before the resumed one
    int stopAtPage = 0;             // this page is not begun (0: to the end)
    std::function<bool()> pause;    // asked as each further page starts: true stops before it
    int begun = 0;                  // pages begun in this run
};

namespace {

// Thrown as a page starts that is not wanted; the layout stops there.
struct StopLayout
{
};


// A text that may neither wrap nor grow where it does not fit is set
// smaller, down to half its size, rather than cut at its box's edge. False
// when even that does not fit (the box is too small for what it prints).
bool shrinkToFit(PageItem &item, const QVector<StyledRun> &runs, const ReportObject &o)
{
    const double width = o.rectMm.width() - 2 * kTextPaddingMm;
    const double height = o.rectMm.height() - 2 * kTextPaddingMm;
    const auto overflows = [&] {
        for (const LaidLine &line : item.text.lines) {
            if (line.widthMm > width + 1e-6)
                return true;
        }
        return !o.grows && item.text.heightMm > height + 1e-6;
    };
    if ((o.wordWrap && o.grows) || !overflows())
        return true;
    const double size = item.font.pointSizeF();
    for (int step = 1; step <= 8 && overflows(); ++step) {
        item.font.setPointSizeF(size * (1 - step * 0.0625));
        item.text = layoutText(runs, item.font, width, o.wordWrap);
    }
    return !overflows();
}

double footerHeight(const ReportTemplate &tpl)
{
    double h = 0;
    for (const Band &b : tpl.bands) {
        if (b.kind == BandKind::PageFooter)
            h += b.heightMm;
    }
    return h;
}

} // namespace

ReportBuilder::ReportBuilder(const ReportTemplate &tpl, const ReportSources &sources, QString pictureFolder,
                             QHash<QString, QImage> pictures)
    : m_tpl(tpl), m_sources(sources), m_pictureFolder(std::move(pictureFolder)), m_pictures(std::move(pictures))
{
    // Every page prints the same date, even over midnight.
    m_printDate = sources.printDate.isValid() ? sources.printDate : QDate::currentDate();
}

ReportBuilder::~ReportBuilder() = default;

ReportSources ReportBuilder::datedSources() const
{
    ReportSources dated = m_sources;
    dated.printDate = m_printDate;
    return dated;
}

PreparedReport ReportBuilder::build()
{
    const QString name = QFileInfo(m_tpl.fileName).fileName();
    const ReportSources dated = datedSources();
    // One layout with [TotalPages#] open; the texts that show it are laid out
    // again with the count. Only when that changes a growing text's height
    // (so the page flow may change) is everything laid out a second time.
    Pass first(dated, name);
    first.totalPages = kPagesUnknown;
    runPass(first);
    if (first.cancelled)
        return PreparedReport{m_tpl.pageMm, {}, true};
    if (fillInPageCount(first))
        return titled(PreparedReport{m_tpl.pageMm, first.pages}, dated, name);

    ReportSources quiet = dated;   // its log lines were written by the first pass
    quiet.log = nullptr;
    // The count printed can itself move rows to other pages; laid out again
    // until it holds (it settles at once in practice; bounded all the same).
    int total = int(first.pages.size());
    for (int attempt = 1;; ++attempt) {
        Pass again(quiet, name);
        again.logs = false;
        again.passNumber = 2;
        again.totalPages = total;
        runPass(again);
        if (again.cancelled)
            return PreparedReport{m_tpl.pageMm, {}, true};
        if (again.pages.size() == total || attempt == 3)
            return titled(PreparedReport{m_tpl.pageMm, again.pages}, quiet, name);
        total = int(again.pages.size());
    }
}

bool ReportBuilder::count(int budgetMs)
{
    if (m_counted)
        return true;
    const QString name = QFileInfo(m_tpl.fileName).fileName();
    if (!m_counting) {
        // The same passes as build(), their pages dropped as they are done.
        ReportSources sources = datedSources();
        if (m_attempt > 0)
            sources.log = nullptr;
        m_counting = std::make_unique<Pass>(sources, name);
        m_counting->keepItems = false;
        m_counting->logs = m_attempt == 0;
        m_counting->passNumber = m_attempt == 0 ? 1 : 2;
        m_counting->totalPages = m_attempt == 0 ? kPagesUnknown : m_printedTotal;
        if (m_attempt == 0) {
            m_starts.clear();
            m_startsTotal = kPagesUnknown;
        } else {
            m_nextStarts.clear();
        }
    }
    Pass &pass = *m_counting;
    pass.starts = m_attempt == 0 ? &m_starts : &m_nextStarts;
    pass.resume = pass.starts->isEmpty() ? nullptr : &pass.starts->last();
    if (pass.resume)
        pass.pageNumber = int(pass.starts->size()) - 1;
    QElapsedTimer timer;
    timer.start();
    pass.pause = [&timer, budgetMs] { return timer.elapsed() >= budgetMs; };
    runPass(pass);
    if (pass.cancelled) {
        m_counting.reset();
        m_cancelled = m_counted = true;
        return true;
    }
    if (!pass.finished)
        return false;

    const int pages = pass.pageNumber;
    std::unique_ptr<Pass> done = std::move(m_counting);
    if (m_attempt == 0) {
        if (growingTextsHold(*done, pages)) {
            m_printedTotal = pages;
            m_counted = true;
            return true;
        }
        m_printedTotal = pages;
        m_attempt = 1;
        return false;
    }
    // A pass with the count printed: its pages replace the first pass's.
    m_starts.swap(m_nextStarts);
    m_nextStarts.clear();
    m_startsTotal = m_printedTotal;
    if (pages == m_printedTotal || m_attempt == 3) {
        m_counted = true;
        return true;
    }
    m_printedTotal = pages;
    ++m_attempt;
    return false;
}

Page ReportBuilder::layoutPage(int number, const QString &provisionalCount)
{
    if (number < 1 || (number > m_starts.size() && number > 1))
        return Page();
    const QString name = QFileInfo(m_tpl.fileName).fileName();
    ReportSources quiet = datedSources();
    quiet.log = nullptr;         // the counting pass logs the template's faults
    quiet.progress = nullptr;
    Pass pass(quiet, name);
    pass.logs = false;
    pass.totalPages = m_startsTotal;
    if (number <= m_starts.size() && m_starts[number - 1].band >= 0) {
        pass.resume = &m_starts[number - 1];
        pass.pageNumber = number - 1;
    }
    pass.stopAtPage = number + 1;
    runPass(pass);
    if (pass.pages.isEmpty())
        return Page();
    if (m_startsTotal == kPagesUnknown) {
        // As build() fills the count in; before it is known, a stand-in.
        const QString count = m_counted ? QString::number(m_printedTotal) : provisionalCount;
        const QString marker = QString::fromUtf16(kPageCountMarker);
        for (Pass::Pending &p : pass.pending) {
            PageItem &item = pass.pages[p.page].items[p.item];
            for (StyledRun &r : p.runs)
                r.text.replace(marker, count);
            item.text = layoutText(p.runs, item.font, p.widthMm, p.wrap);
        }
    }
    return pass.pages.last();
}

QString ReportBuilder::title()
{
    const QString name = QFileInfo(m_tpl.fileName).fileName();
    return titleText(datedSources(), name, m_counted ? int(m_starts.size()) : 0);
}

QString ReportBuilder::titleText(const ReportSources &sources, const QString &name, int pages) const
{
    if (m_tpl.title.isEmpty())
        return QString();
    // Read like a text of the title band: fields from the datasets' current
    // rows, variables as markup, of which only the text is kept.
    TextExpander expander(sources, name);
    const PrintPosition at{0, 1, pages};
    QString title;
    for (const StyledRun &run : expander.expandRuns(parseMarkup(m_tpl.title), QString(), at))
        title += run.text;
    return title.simplified();
}

PreparedReport ReportBuilder::titled(PreparedReport report, const ReportSources &sources, const QString &name) const
{
    report.title = titleText(sources, name, int(report.pages.size()));
    return report;
}

// The reference points into the hash, and the next call may insert and move it, so use it before
// parsing another object.
const QVector<StyledRun> &ReportBuilder::parsed(const ReportObject &object)
{
    auto it = m_parsed.find(&object);
    if (it == m_parsed.end())
        it = m_parsed.insert(&object, parseMarkup(object.markup));
    return it.value();
}

const QFont &ReportBuilder::fontOf(const ReportObject &o, const QFont &base)
{
    auto it = m_fonts.find(&o);
    if (it == m_fonts.end()) {
        QFont f = base;
        if (!o.fontFamily.isEmpty())
            f.setFamily(o.fontFamily);
        if (o.fontSize > 0)
            f.setPointSizeF(o.fontSize);
        f.setBold(o.bold);
        f.setItalic(o.italic);
        it = m_fonts.insert(&o, f);
    }
    return it.value();
}

QImage ReportBuilder::pictureOf(const ReportObject &o)
{
    if (!o.pictureName.isEmpty())
        return m_pictures.value(o.pictureName);
    auto it = m_filePictures.find(o.pictureFile);
    if (it == m_filePictures.end())
        it = m_filePictures.insert(o.pictureFile, QImage(QDir(m_pictureFolder).filePath(o.pictureFile)));
    return it.value();
}

// On false, the items handled so far are already changed; build() then drops this pass's pages.
bool ReportBuilder::fillInPageCount(Pass &pass)
{
    const QString count = QString::number(pass.pages.size());
    const QString marker = QString::fromUtf16(kPageCountMarker);
    for (Pass::Pending &p : pass.pending) {
        PageItem &item = pass.pages[p.page].items[p.item];
        for (StyledRun &r : p.runs)
            r.text.replace(marker, count);
        const TextBlock block = layoutText(p.runs, item.font, p.widthMm, p.wrap);
        if (p.grows && qAbs(block.heightMm - item.text.heightMm) > 1e-6)
            return false;
        item.text = block;
    }
    return true;
}

bool ReportBuilder::growingTextsHold(const Pass &pass, int count) const
{
    const QString number = QString::number(count);
    const QString marker = QString::fromUtf16(kPageCountMarker);
    for (const Pass::Pending &p : pass.pending) {
        QVector<StyledRun> runs = p.runs;
        for (StyledRun &r : runs)
            r.text.replace(marker, number);
        if (qAbs(layoutText(runs, p.font, p.widthMm, p.wrap).heightMm - p.heightMm) > 1e-6)
            return false;
    }
    return true;
}

void ReportBuilder::runPass(Pass &pass)
{
    const double left = m_tpl.marginsMm.left();
    const double top = m_tpl.marginsMm.top();
    const double footerTop = m_tpl.pageMm.height() - m_tpl.marginsMm.bottom() - footerHeight(m_tpl);
    QFont baseFont(m_tpl.fontFamily);
    baseFont.setPointSizeF(m_tpl.fontSize);
    const auto &bands = m_tpl.bands;
    // A copy: the list it is in grows as pages start.
    const bool resuming = pass.resume && pass.resume->band >= 0;
    const PageStart resume = resuming ? *pass.resume : PageStart{};
    pass.begun = 0;
    pass.finished = false;

    // Items of a band at the current height; returns the band's height.
    // Items of a band and, for texts showing the open page count, their runs.
    auto instantiate = [&](const Band &band, QVector<PageItem> &items, QVector<Pass::Pending> &pending) {
        const PrintPosition at{pass.line, pass.pageNumber, pass.totalPages};
        double height = band.heightMm;
        for (const ReportObject &o : band.objects) {
            PageItem item;
            item.kind = o.kind;
            item.rectMm = o.rectMm;
            item.color = o.color;
            item.frame = o.frame;
            if (o.kind == ObjectKind::Line) {
                item.lineMm = o.lineMm;
                item.penMm = o.penMm;
            } else if (o.kind == ObjectKind::Picture) {
                item.image = pictureOf(o);
                const QString which = o.pictureName.isEmpty() ? o.pictureFile : o.pictureName;
                // A picture the caller handed over empty is one it has not got (no second code).
                const bool declined = !o.pictureName.isEmpty() && m_pictures.contains(o.pictureName);
                if (item.image.isNull() && !declined && pass.logs && m_sources.log
                    && !pass.missingPictures.contains(which)) {
                    pass.missingPictures.insert(which);
                    m_sources.log(QStringLiteral("Szablon %1: brak obrazu \"%2\"")
                                      .arg(QFileInfo(m_tpl.fileName).fileName(), which));
                }
            } else {
                const QFont &f = fontOf(o, baseFont);
                item.font = f;
                item.fill = o.fill;
                item.align = o.align;
                const QVector<StyledRun> runs = pass.expander.expandRuns(parsed(o), o.format, at);
                item.text = layoutText(runs, f, o.rectMm.width() - 2 * kTextPaddingMm, o.wordWrap);
                if (!shrinkToFit(item, runs, o) && pass.logs && m_sources.log && !pass.tooSmall.contains(o.line)) {
                    pass.tooSmall.insert(o.line);
                    m_sources.log(QStringLiteral("Szablon %1, wiersz %2: tekst nie mieści się w polu (%3 × %4 mm)")
                                      .arg(QFileInfo(m_tpl.fileName).fileName())
                                      .arg(o.line)
                                      .arg(o.rectMm.width())
                                      .arg(o.rectMm.height()));
                }
                if (at.totalPages == kPagesUnknown && o.markup.contains(u"TotalPages#")) {
                    for (const StyledRun &r : runs) {
                        if (r.text.contains(QStringView(kPageCountMarker))) {
                            pending.append({0, int(items.size()), runs, o.rectMm.width() - 2 * kTextPaddingMm,
                                            o.wordWrap, o.grows, QFont(), 0});
                            break;
                        }
                    }
                }
                if (o.grows) {
                    item.rectMm.setHeight(qMax(o.rectMm.height(), item.text.heightMm + 2 * kTextPaddingMm));
                    if (band.grows)
                        height = qMax(height, item.rectMm.bottom());
                }
            }
            items.append(item);
        }
        // Objects reaching the band's bottom follow it down (even frames in a row).
        for (int i = 0; i < items.size(); ++i) {
            const ReportObject &o = band.objects[i];
            if (o.kind != ObjectKind::Line && qAbs(o.rectMm.bottom() - band.heightMm) < 0.01)
                items[i].rectMm.setBottom(qMax(items[i].rectMm.bottom(), height));
        }
        return height;
    };
    auto put = [&](QVector<PageItem> items, QVector<Pass::Pending> pending, double atY) {
        if (!pass.keepItems) {
            // Counting: only what decides whether the count moves rows.
            for (Pass::Pending &p : pending) {
                if (!p.grows)
                    continue;
                p.font = items[p.item].font;
                p.heightMm = items[p.item].text.heightMm;
                pass.pending.append(std::move(p));
            }
            return;
        }
        const int first = int(pass.pages.last().items.size());
        for (Pass::Pending &p : pending) {
            p.page = int(pass.pages.size()) - 1;
            p.item += first;
            pass.pending.append(std::move(p));
        }
        for (PageItem &item : items) {
            item.rectMm.translate(left, atY);
            item.lineMm.translate(left, atY);
            pass.pages.last().items.append(std::move(item));
        }
    };
    auto placeFixed = [&](const Band &band, double atY) {
        QVector<PageItem> items;
        QVector<Pass::Pending> pending;
        const double h = instantiate(band, items, pending);
        put(std::move(items), std::move(pending), atY);
        return h;
    };

    auto startPage = [&] {
        if (pass.stopAtPage > 0 && pass.pageNumber + 1 >= pass.stopAtPage)
            throw StopLayout{};
        if (pass.starts && pass.starts->size() <= pass.pageNumber) {
            PageStart s = pass.at;
            s.step = pass.currentStep;
            pass.starts->append(s);
            if (pass.begun > 0 && pass.pause && pass.pause())
                throw StopLayout{};   // resumed from the start just recorded
        }
        ++pass.begun;
        ++pass.pageNumber;
        if (pass.keepItems)
            pass.pages.append(Page());
        pass.y = top;
        for (const Band &b : m_tpl.bands) {
            if (b.kind == BandKind::PageHeader)
                pass.y += placeFixed(b, pass.y);
        }
        double fy = footerTop;
        for (const Band &b : m_tpl.bands) {
            if (b.kind == BandKind::PageFooter)
                fy += placeFixed(b, fy);
        }
        if (pass.groupHeader)
            pass.y += placeFixed(*pass.groupHeader, pass.y);
        pass.bodyTop = pass.y;
    };
    // A step that may begin a page; false when it is replayed before the
    // resumed page (it placed its band on an earlier page).
    auto beginStep = [&] {
        pass.currentStep = pass.step++;
        if (!pass.skipping)
            return true;
        if (pass.currentStep < resume.step)
            return false;
        pass.skipping = false;
        startPage();   // the resumed page began in this step
        return true;
    };
    // A body band at the current height, on a new page when it does not fit
    // (a band taller than an empty page is placed anyway and cut).
    auto place = [&](const Band &band) {
        const bool resumed = pass.skipping;
        if (!beginStep())
            return;
        QVector<PageItem> items;
        QVector<Pass::Pending> pending;
        double h = instantiate(band, items, pending);
        if (!resumed && pass.y + h > footerTop + 0.001 && pass.y > pass.bodyTop + 0.001) {
            startPage();
            items.clear();
            pending.clear();
            h = instantiate(band, items, pending);
        }
        put(std::move(items), std::move(pending), pass.y);
        pass.y += h;
    };
    auto pageBreak = [&] {
        const bool resumed = pass.skipping;
        if (beginStep() && !resumed)
            startPage();
    };
    // The loop's state as a band or data row begins, for a page starting in it.
    auto mark = [&](int band, int row, const QString &group, bool firstRow) {
        pass.at.band = band;
        pass.at.row = row;
        pass.at.group = group;
        pass.at.firstRow = firstRow;
        pass.at.line = pass.line;
        pass.at.groupHeader = pass.groupHeader ? int(pass.groupHeader - bands.data()) : -1;
        pass.at.rows = pass.rows;
        pass.step = 0;
    };

    try {
        int from = 0;
        if (resuming) {
            from = resume.band;
            pass.line = resume.line;
            pass.groupHeader = resume.groupHeader >= 0 ? &bands[resume.groupHeader] : nullptr;
            pass.rows = resume.rows;
            pass.skipping = true;
        } else {
            mark(-1, -1, QString(), true);
            pass.currentStep = 0;
            startPage();
        }
        for (int i = from; i < bands.size(); ++i) {
            const Band &band = bands[i];
            // Resuming inside a data band's rows: straight to the row.
            const bool atRow = resuming && i == from && band.kind == BandKind::Data && resume.row >= 0;
            if (!atRow)
                mark(i, -1, QString(), true);
            switch (band.kind) {
            case BandKind::PageHeader:
            case BandKind::PageFooter:
                break;
            case BandKind::Title:
            case BandKind::Summary:
                pass.line = 0;
                place(band);
                break;
            case BandKind::GroupHeader: {
                // Placed with the rows of the data band after it, if any.
                const bool dataFollows = i + 1 < bands.size() && bands[i + 1].kind == BandKind::Data;
                pass.line = 0;
                if (!dataFollows)
                    place(band);
                pass.groupHeader = &band;
                break;
            }
            case BandKind::GroupFooter:
                pass.line = 0;
                place(band);
                pass.groupHeader = nullptr;
                break;
            case BandKind::Data: {
                const Band *header = i > 0 && bands[i - 1].kind == BandKind::GroupHeader ? &bands[i - 1] : nullptr;
                const Band *footer = nullptr;
                for (int j = i + 1; j < bands.size() && bands[j].kind != BandKind::GroupHeader; ++j) {
                    if (bands[j].kind == BandKind::GroupFooter) {
                        footer = &bands[j];
                        break;
                    }
                }
                ReportDataset *ds = pass.expander.dataset(band.dataset);
                std::optional<RowRestorer> restore;
                if (ds)
                    restore.emplace(*ds);
                QString group;
                bool firstRow = true;
                if (atRow) {
                    ds->setPosition(resume.row);
                    group = resume.group;
                    firstRow = resume.firstRow;
                } else {
                    if (!ds) {
                        // Logs the missing dataset once, like a field of it would.
                        pass.expander.expand(QStringLiteral("[%1.\"\"]").arg(band.dataset), QString(), {});
                    }
                    if (header)
                        pass.groupHeader = nullptr;   // placed below, then repeated on new pages
                    if (!ds || !ds->first()) {
                        if (header) {
                            place(*header);
                            pass.groupHeader = header;
                        }
                        break;
                    }
                    pass.line = 0;
                }
                do {
                    mark(i, ds->position(), group, firstRow);
                    if (header) {
                        const QString now = header->condition.isEmpty()
                                                ? QString()
                                                : pass.expander.expand(header->condition, QString(), {});
                        if (firstRow || now != group) {
                            if (!firstRow) {
                                if (footer)
                                    place(*footer);
                                pass.groupHeader = nullptr;
                                if (header->newPage)
                                    pageBreak();
                                pass.line = 0;
                            }
                            place(*header);
                            pass.groupHeader = header;
                            group = now;
                        }
                    }
                    firstRow = false;
                    ++pass.line;
                    place(band);
                    ++pass.rows;
                    if (pass.sources.progress
                        && !pass.sources.progress(BuildProgress{pass.passNumber, pass.rows, pass.pageNumber})) {
                        pass.cancelled = true;
                        return;
                    }
                } while (ds->next());
                pass.line = 0;
                break;
            }
            }
        }
        pass.finished = true;
    } catch (const StopLayout &) {
        pass.finished = false;
    }
}

} // namespace hv::report
