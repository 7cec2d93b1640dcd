#pragma once

#include "documents/report/PageModel.h"
#include "documents/report/ReportTemplate.h"
#include "documents/report/TextExpander.h"

#include <QHash>
#include <QImage>
#include <functional>
#include <memory>

namespace hv::report {

// Where a page begins in the layout: the band, the dataset row and the
// loop's state there, so the page can be laid out again on its own.
struct PageStart
{
    int band = -1;              // -1: the report's beginning
    int row = -1;               // dataset position of the data row being laid out; -1: the band's beginning
    QString group;              // the group condition's value before that row
    bool firstRow = true;
    int line = 0;               // [Line#] before that row
    int groupHeader = -1;       // band repeated at the page's top; -1: none
    int rows = 0;
    int step = 0;               // which placement of that band or row began the page
};

// Lays a template out into pages from the sources; [TotalPages#] is filled
// in when the pages are counted. Pictures named by file are read from pictureFolder;
// pictures handed by the caller (charts) come by name.
//
// Either build() at once, or count() in slices (keeping only where each page
// starts) and layoutPage() any page when it is needed.
class ReportBuilder
{
public:
    ReportBuilder(const ReportTemplate &tpl, const ReportSources &sources, QString pictureFolder = QString(),
                  QHash<QString, QImage> pictures = {});
    ~ReportBuilder();
    PreparedReport build();

    // Counts the pages for about budgetMs (at least one page); true once the
    // count is final (or the sources' progress cancelled: see cancelled()).
    bool count(int budgetMs);
    bool counted() const { return m_counted; }
    bool cancelled() const { return m_cancelled; }
    // Pages whose start is known: all of them once counted.
    int knownPages() const { return int(m_starts.size()); }
    // Page number (from 1, at most knownPages(), page 1 always) laid out as
    // build() lays it out; before the count is final [TotalPages#] reads
    // provisional (the text given).
    Page layoutPage(int number, const QString &provisionalCount = QStringLiteral("…"));
    // The template's title as printed, once counted.
    QString title();

private:
    struct Pass;
    void runPass(Pass &pass);
    bool fillInPageCount(Pass &pass);   // false: a growing text changed height
    bool growingTextsHold(const Pass &pass, int count) const;
    // The report with the template's title filled in.
    PreparedReport titled(PreparedReport report, const ReportSources &sources, const QString &name) const;
    QString titleText(const ReportSources &sources, const QString &name, int pages) const;
    const QVector<StyledRun> &parsed(const ReportObject &object);   // its markup, parsed once
    const QFont &fontOf(const ReportObject &object, const QFont &base);
    QImage pictureOf(const ReportObject &object);
    ReportSources datedSources() const;

    const ReportTemplate &m_tpl;
    const ReportSources &m_sources;
    QString m_pictureFolder;
    QHash<QString, QImage> m_pictures;
    QHash<QString, QImage> m_filePictures;   // read once, shared by every page
    QHash<const ReportObject *, QVector<StyledRun>> m_parsed;
    QHash<const ReportObject *, QFont> m_fonts;

    // Counting in slices.
    QDate m_printDate;
    std::unique_ptr<Pass> m_counting;
    QVector<PageStart> m_starts;             // of the pages as they are printed
    int m_startsTotal = kPagesUnknown;       // the [TotalPages#] those starts were laid out with
    QVector<PageStart> m_nextStarts;         // a later pass's, while it runs
    int m_attempt = 0;                       // of the passes with the count known
    int m_printedTotal = 0;                  // [TotalPages#] once counted
    bool m_counted = false;
    bool m_cancelled = false;
};

} // namespace hv::report
