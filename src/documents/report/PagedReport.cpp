#include "documents/report/PagedReport.h"

namespace hv::report {

namespace {

// Pages kept laid out: what a screen shows at the smallest zoom and a little more.
constexpr int kKeptPages = 12;

} // namespace

PagedReport::PagedReport(ReportTemplate tpl, const ReportSources &sources, QString pictureFolder,
                         QHash<QString, QImage> pictures)
    : m_tpl(std::move(tpl))
    , m_sources(sources)
    , m_builder(std::make_unique<ReportBuilder>(m_tpl, m_sources, std::move(pictureFolder), std::move(pictures)))
{
}

PagedReport::~PagedReport() = default;

int PagedReport::pageCount() const
{
    if (m_builder->cancelled())
        return 0;
    // Page 1 is there before anything is counted.
    return std::max(1, m_builder->knownPages());
}

Page PagedReport::page(int index)
{
    if (index < 0 || index >= pageCount())
        return Page();
    for (int i = 0; i < m_kept.size(); ++i) {
        if (m_kept[i].index == index && (m_kept[i].final || !counted())) {
            if (i > 0)
                m_kept.move(i, 0);
            return m_kept.first().page;
        }
    }
    Kept kept{index, m_builder->layoutPage(index + 1), counted()};
    for (int i = 0; i < m_kept.size(); ++i) {
        if (m_kept[i].index == index) {
            m_kept.removeAt(i);
            break;
        }
    }
    m_kept.prepend(kept);
    if (m_kept.size() > kKeptPages)
        m_kept.removeLast();
    return kept.page;
}

bool PagedReport::count(int budgetMs)
{
    const bool before = counted();
    const bool done = m_builder->count(budgetMs);
    if (done && !before)
        m_kept.clear();   // laid out with the count open, or by an earlier pass's page starts
    return done;
}

PreparedReport PagedReport::prepared()
{
    while (!count(1000)) {
    }
    PreparedReport out{m_tpl.pageMm, {}, cancelled(), title()};
    const int n = cancelled() ? 0 : pageCount();
    out.pages.reserve(n);
    for (int i = 0; i < n; ++i)
        out.pages.append(m_builder->layoutPage(i + 1));
    return out;
}

} // namespace hv::report
