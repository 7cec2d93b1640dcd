#include "documents/report/ReportBuilder.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <optional>

namespace hv::report {

struct ReportBuilder::Pass
{
    Pass(const ReportSources &sources, const QString &name) : expander(sources, name) {}
    TextExpander expander;
    int totalPages = 0;             // kPagesUnknown: [TotalPages#] is filled in afterwards
    QVector<Page> pages;
    double y = 0;                   // mm from the page's top
    double bodyTop = 0;             // below the page and group headers
    const Band *groupHeader = nullptr;
    int line = 0;
    bool logs = true;
    int passNumber = 1;
    int rows = 0;
    bool cancelled = false;
    QSet<QString> missingPictures;
    QSet<int> tooSmall;             // template lines of texts that do not fit even set smaller (logged once)
    // Texts placed with the page count still open, to lay out again once it is known.
    struct Pending
    {
        int page = 0, item = 0;
        QVector<StyledRun> runs;
        double widthMm = 0;
        bool wrap = true, grows = false;
    };
    QVector<Pending> pending;
};

namespace {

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
}

PreparedReport ReportBuilder::build()
{
    const QString name = QFileInfo(m_tpl.fileName).fileName();
    // Both passes print the same date, even over midnight.
    ReportSources dated = m_sources;
    if (!dated.printDate.isValid())
        dated.printDate = QDate::currentDate();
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

PreparedReport ReportBuilder::titled(PreparedReport report, const ReportSources &sources, const QString &name) const
{
    if (m_tpl.title.isEmpty())
        return report;
    // Read like a text of the title band: fields from the datasets' current
    // rows, variables as markup, of which only the text is kept.
    TextExpander expander(sources, name);
    const PrintPosition at{0, 1, int(report.pages.size())};
    QString title;
    for (const StyledRun &run : expander.expandRuns(parseMarkup(m_tpl.title), QString(), at))
        title += run.text;
    report.title = title.simplified();
    return report;
}

const QVector<StyledRun> &ReportBuilder::parsed(const ReportObject &object)
{
    auto it = m_parsed.find(&object);
    if (it == m_parsed.end())
        it = m_parsed.insert(&object, parseMarkup(object.markup));
    return it.value();
}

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

void ReportBuilder::runPass(Pass &pass)
{
    const double left = m_tpl.marginsMm.left();
    const double top = m_tpl.marginsMm.top();
    const double footerTop = m_tpl.pageMm.height() - m_tpl.marginsMm.bottom() - footerHeight(m_tpl);
    QFont baseFont(m_tpl.fontFamily);
    baseFont.setPointSizeF(m_tpl.fontSize);

    // Items of a band at the current height; returns the band's height.
    // Items of a band and, for texts showing the open page count, their runs.
    auto instantiate = [&](const Band &band, QVector<PageItem> &items, QVector<Pass::Pending> &pending) {
        const PrintPosition at{pass.line, int(pass.pages.size()), pass.totalPages};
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
                if (!o.pictureName.isEmpty()) {
                    item.image = m_pictures.value(o.pictureName);
                } else {
                    const QString path = QDir(m_pictureFolder).filePath(o.pictureFile);
                    item.image = QImage(path);
                }
                const QString which = o.pictureName.isEmpty() ? o.pictureFile : o.pictureName;
                if (item.image.isNull() && pass.logs && m_sources.log && !pass.missingPictures.contains(which)) {
                    pass.missingPictures.insert(which);
                    m_sources.log(QStringLiteral("Szablon %1: brak obrazu \"%2\"")
                                      .arg(QFileInfo(m_tpl.fileName).fileName(), which));
                }
            } else {
                QFont f = baseFont;
                if (!o.fontFamily.isEmpty())
                    f.setFamily(o.fontFamily);
                if (o.fontSize > 0)
                    f.setPointSizeF(o.fontSize);
                f.setBold(o.bold);
                f.setItalic(o.italic);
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
                                            o.wordWrap, o.grows});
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
    // A body band at the current height, on a new page when it does not fit
    // (a band taller than an empty page is placed anyway and cut).
    auto place = [&](const Band &band) {
        QVector<PageItem> items;
        QVector<Pass::Pending> pending;
        double h = instantiate(band, items, pending);
        if (pass.y + h > footerTop + 0.001 && pass.y > pass.bodyTop + 0.001) {
            startPage();
            items.clear();
            pending.clear();
            h = instantiate(band, items, pending);
        }
        put(std::move(items), std::move(pending), pass.y);
        pass.y += h;
    };

    startPage();
    const auto &bands = m_tpl.bands;
    for (int i = 0; i < bands.size(); ++i) {
        const Band &band = bands[i];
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
            if (!ds) {
                // Logs the missing dataset once, like a field of it would.
                pass.expander.expand(QStringLiteral("[%1.\"\"]").arg(band.dataset), QString(), {});
            }
            if (header)
                pass.groupHeader = nullptr;   // placed below, then repeated on new pages
            std::optional<RowRestorer> restore;
            if (ds)
                restore.emplace(*ds);
            if (!ds || !ds->first()) {
                if (header) {
                    place(*header);
                    pass.groupHeader = header;
                }
                break;
            }
            QString group;
            bool firstRow = true;
            pass.line = 0;
            do {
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
                                startPage();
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
                if (m_sources.progress
                    && !m_sources.progress(BuildProgress{pass.passNumber, pass.rows, int(pass.pages.size())})) {
                    pass.cancelled = true;
                    return;
                }
            } while (ds->next());
            pass.line = 0;
            break;
        }
        }
    }
}

} // namespace hv::report
