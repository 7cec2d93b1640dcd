#pragma once

#include "documents/report/PageModel.h"
#include "documents/report/ReportBuilder.h"
#include "documents/report/ReportTemplate.h"
#include "documents/report/TextExpander.h"

#include <QHash>
#include <QImage>
#include <memory>

namespace hv::report {

// A report shown and printed page by page: each page is laid out when it is
// asked for, from where it starts, and only the last few are kept. The pages
// are counted in slices (count()); until then [TotalPages#] reads "…" and
// the pages known grow as the count goes on.
class PagedReport : public PageSource
{
public:
    PagedReport(ReportTemplate tpl, const ReportSources &sources, QString pictureFolder = QString(),
                QHash<QString, QImage> pictures = {});
    ~PagedReport() override;
    PagedReport(const PagedReport &) = delete;
    PagedReport &operator=(const PagedReport &) = delete;

    QSizeF pageSizeMm() const override { return m_tpl.pageMm; }
    int pageCount() const override;
    Page page(int index) override;

    // Counts on for about budgetMs; true once the count is final. Pages laid
    // out before it was final are laid out again when next asked for.
    bool count(int budgetMs);
    bool counted() const { return m_builder->counted(); }
    // The sources' progress function stopped the count.
    bool cancelled() const { return m_builder->cancelled(); }
    // The template's title as printed (empty when it has none); final once counted.
    QString title() { return m_builder->title(); }
    // Every page at once (waits for the count).
    PreparedReport prepared();

private:
    struct Kept
    {
        int index = -1;
        Page page;
        bool final = false;   // laid out with the final count
    };

    ReportTemplate m_tpl;
    ReportSources m_sources;
    std::unique_ptr<ReportBuilder> m_builder;
    QVector<Kept> m_kept;   // most recently used first
};

} // namespace hv::report
