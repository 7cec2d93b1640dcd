#pragma once

#include "documents/report/ReportTemplate.h"
#include "documents/report/TextLayout.h"

#include <QFont>
#include <QImage>
#include <QVector>

class QPainter;

namespace hv::report {

// A positioned item of a laid-out page; rectangles in mm from the page's corner.
struct PageItem
{
    ObjectKind kind = ObjectKind::Text;
    QRectF rectMm;
    QLineF lineMm;
    double penMm = 0.2;
    QColor color = Qt::black;
    Frame frame;
    QColor fill;
    QFont font;                  // text: base font at its point size
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop;
    TextBlock text;
    QImage image;
};

struct Page
{
    QVector<PageItem> items;
    QString plainText() const;   // the texts of its items, one a line, for searching and tests
};

struct PreparedReport
{
    QSizeF pageMm;
    QVector<Page> pages;
    bool cancelled = false;      // the caller's progress function stopped the build; no pages
    QString title;               // the template's title as printed (plain text); empty when it has none
};

// Pages by number, laid out beforehand or when they are asked for.
class PageSource
{
public:
    virtual ~PageSource() = default;
    virtual QSizeF pageSizeMm() const = 0;
    virtual int pageCount() const = 0;     // known so far
    virtual Page page(int index) = 0;      // from 0; laid out now when not at hand
};

// The pages of a prepared report as a page source.
class PreparedPages : public PageSource
{
public:
    explicit PreparedPages(const PreparedReport &report) : m_report(report) {}
    QSizeF pageSizeMm() const override { return m_report.pageMm; }
    int pageCount() const override { return int(m_report.pages.size()); }
    Page page(int index) override { return m_report.pages.value(index); }

private:
    const PreparedReport &m_report;
};

// Inner space between a text object's frame and its text.
inline constexpr double kTextPaddingMm = 0.5;

// Draws a page at the given scale; the painter's origin is the page's corner.
void paintPage(QPainter &painter, const Page &page, double pxPerMm);

} // namespace hv::report
