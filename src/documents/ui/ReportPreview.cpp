#include "documents/ui/ReportPreview.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QRegion>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace hv {

namespace {

constexpr int kGap = 12;            // around and between pages
// Lower limit for both fitted and set zoom, 5 %; it keeps the page size above zero.
constexpr double kMinFactor = 0.05;

} // namespace

ReportPreview::ReportPreview(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("Podglad"));
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    // The view paints every pixel itself: nothing beneath it is painted first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Always there, so fitting the page width never shows or hides it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setSingleStep(20);
}

void ReportPreview::setReport(const report::PreparedReport *report)
{
    std::unique_ptr<report::PreparedPages> adapter;
    if (report)
        adapter = std::make_unique<report::PreparedPages>(*report);
    setPages(adapter.get());
    m_prepared = std::move(adapter);
}

void ReportPreview::pagesChanged()
{
    const int page = m_currentPage;
    updateScrollBars();
    m_knownPages = pageCount();
    m_currentPage = std::clamp(page, pageCount() > 0 ? 1 : 0, pageCount());
    viewport()->update();
    emit currentPageChanged(m_currentPage);
}

void ReportPreview::morePagesCounted()
{
    const int before = m_knownPages;
    const int page = m_currentPage;
    updateScrollBars();
    m_knownPages = pageCount();
    m_currentPage = std::clamp(page, pageCount() > 0 ? 1 : 0, pageCount());
    // Below the pages known before there was only background.
    const int from = before > 0 ? pageTop(before) - kGap - verticalScrollBar()->value() : 0;
    if (m_knownPages != before && from < viewport()->height())
        viewport()->update(QRect(0, std::max(0, from), viewport()->width(), viewport()->height() - std::max(0, from)));
    emit currentPageChanged(m_currentPage);
}

void ReportPreview::setPages(report::PageSource *pages)
{
    m_pages = pages;
    m_prepared.reset();
    m_knownPages = pageCount();
    m_currentPage = pageCount() > 0 ? 1 : 0;
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    emit currentPageChanged(m_currentPage);
    emit zoomChanged();
}

int ReportPreview::pageCount() const
{
    return m_pages ? m_pages->pageCount() : 0;
}

double ReportPreview::pxPerMmAt100() const
{
    // 25.4 mm to the inch: at 96 dpi one millimetre is about 3.78 pixels.
    return logicalDpiY() / 25.4;
}

double ReportPreview::zoomFactor() const
{
    if (m_mode == ZoomMode::Percent || !m_pages)
        return m_percent / 100.0;
    const QSizeF page = m_pages->pageSizeMm() * pxPerMmAt100();
    if (page.width() <= 0 || page.height() <= 0)
        return m_percent / 100.0;
    const double w = std::max(1, viewport()->width() - 2 * kGap);
    const double h = std::max(1, viewport()->height() - 2 * kGap);
    double f = w / page.width();
    if (m_mode == ZoomMode::WholePage)
        f = std::min(f, h / page.height());
    return std::max(kMinFactor, f);
}

QSizeF ReportPreview::pageSizePx() const
{
    if (!m_pages)
        return {};
    return m_pages->pageSizeMm() * pxPerMmAt100() * zoomFactor();
}

int ReportPreview::pageTop(int index) const
{
    // The product is rounded, not each page height, so errors do not add up: with pages of 1000.4
    // px, index 2 lies at 12 + round(2024.8) = 2037. The index one past the last page gives the
    // full content height, bottom gap included.
    return kGap + int(std::lround(index * (pageSizePx().height() + kGap)));
}

void ReportPreview::setZoomMode(ZoomMode mode)
{
    // Switching to percent keeps the zoom the fitting mode had.
    if (mode == ZoomMode::Percent && m_mode != ZoomMode::Percent)
        m_percent = zoomFactor() * 100;
    // A new scroll range can move the view and with it m_currentPage, so the page is remembered
    // first.
    const int page = m_currentPage;
    m_mode = mode;
    updateScrollBars();
    setCurrentPage(page);
    viewport()->update();
    emit zoomChanged();
}

void ReportPreview::setZoomPercent(double percent)
{
    const int page = m_currentPage;
    // Keep the same part of the page in view.
    const double before = pageSizePx().height() + kGap;
    // The distance scrolled past the page's top, in pixels of the old zoom. It is scaled by the
    // ratio of page steps: 506 px at a step of 1012 becomes 1006 px at a step of 2012.
    const double within = before > 0 && page > 0 ? verticalScrollBar()->value() - pageTop(page - 1) : 0;
    m_percent = std::max(kMinFactor * 100, percent);
    m_mode = ZoomMode::Percent;
    updateScrollBars();
    if (page > 0) {
        const double after = pageSizePx().height() + kGap;
        verticalScrollBar()->setValue(pageTop(page - 1) + int(within * after / before));
    }
    viewport()->update();
    emit zoomChanged();
}

void ReportPreview::setCurrentPage(int page)
{
    if (pageCount() == 0)
        return;
    // Out-of-range numbers are clamped, so the key handler can ask for one page too many or too
    // few.
    page = std::clamp(page, 1, pageCount());
    m_turning = true;
    // Leaves the gap above the page in view. The scroll calls updateCurrentPage() at once, which
    // m_turning stops from choosing another page.
    verticalScrollBar()->setValue(pageTop(page - 1) - kGap);
    m_turning = false;
    // Pages too short to scroll to still count as turned to.
    if (m_currentPage != page) {
        m_currentPage = page;
        emit currentPageChanged(page);
    }
}

void ReportPreview::updateScrollBars()
{
    const QSizeF page = pageSizePx();
    const int n = pageCount();
    const int contentW = n ? int(std::ceil(page.width())) + 2 * kGap : 0;
    const int contentH = n ? pageTop(n) : 0;
    const QSize vp = viewport()->size();
    // Content that fits gives the range 0 to 0, which puts the bar back to the start.
    horizontalScrollBar()->setRange(0, std::max(0, contentW - vp.width()));
    horizontalScrollBar()->setPageStep(vp.width());
    verticalScrollBar()->setRange(0, std::max(0, contentH - vp.height()));
    verticalScrollBar()->setPageStep(vp.height());
}

void ReportPreview::updateCurrentPage()
{
    const int n = pageCount();
    if (n == 0 || m_turning)
        return;
    // The page that holds the upper third of the view.
    const double y = verticalScrollBar()->value() + viewport()->height() / 3.0;
    const double step = pageSizePx().height() + kGap;
    // Half a gap is taken off so that the border between pages lies in the middle of the gap. With
    // pages of 1000 px, page 1 ends at 1012 and page 2 begins at 1024; y = 1018 is the first to
    // give page 2.
    const int page = std::clamp(int((y - kGap / 2.0) / step) + 1, 1, n);
    // Applies only when the content really scrolls and the top of the last page is in sight.
    if (verticalScrollBar()->value() == verticalScrollBar()->maximum() && verticalScrollBar()->maximum() > 0
        && page < n && pageTop(n - 1) < verticalScrollBar()->value() + viewport()->height()) {
        // At the very end the last page counts even when it cannot reach the upper third.
        if (m_currentPage != n) {
            m_currentPage = n;
            emit currentPageChanged(n);
        }
        return;
    }
    if (page != m_currentPage) {
        m_currentPage = page;
        emit currentPageChanged(page);
    }
}

void ReportPreview::scrollContentsBy(int, int)
{
    // The whole view is painted anew from the bar values, so the distances passed in are not
    // needed.
    viewport()->update();
    updateCurrentPage();
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Remembered before the ranges change, as they may scroll the view. A fitting mode then
    // returns to the top of this page at its new size.
    const int page = m_currentPage;
    updateScrollBars();
    if (m_mode != ZoomMode::Percent) {
        setCurrentPage(page);
        emit zoomChanged();
    }
}

void ReportPreview::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRect visible = event->rect();
    const QColor background = palette().color(QPalette::Dark);
    const int n = pageCount();
    if (n == 0) {
        painter.fillRect(visible, background);
        return;
    }
    const QSizeF size = pageSizePx();
    const double step = size.height() + kGap;
    const int w = int(std::ceil(size.width()));
    const int h = int(std::ceil(size.height()));
    const int x = viewport()->width() > w + 2 * kGap ? (viewport()->width() - w) / 2
                                                     : kGap - horizontalScrollBar()->value();
    const int top = verticalScrollBar()->value();
    const int first = std::clamp(int((top + visible.top() - kGap) / step), 0, n - 1);
    QVector<int> shown;
    QRegion around(visible);
    for (int i = first; i < n; ++i) {
        const QRect pageRect(x, pageTop(i) - top, w, h);
        if (pageRect.top() > visible.bottom())
            break;
        if (!pageRect.intersects(visible))
            continue;
        shown.append(i);
        around -= pageRect;
    }
    // Each pixel once: the background only around the pages, the shadow only where no page covers it.
    for (const QRect &r : around)
        painter.fillRect(r, background);
    // The shadow darkens only the background, so it is that colour darkened and filled opaque: a
    // translucent fill as tall as a page is blended row by row.
    constexpr int kShadowAlpha = 70;
    const auto darker = [](int c) { return c * (255 - kShadowAlpha) / 255; };
    const QColor shadow(darker(background.red()), darker(background.green()), darker(background.blue()));
    const double pxPerMm = pxPerMmAt100() * zoomFactor();
    for (const int i : std::as_const(shown)) {
        const QRect pageRect(x, pageTop(i) - top, w, h);
        painter.fillRect(QRect(pageRect.right() + 1, pageRect.top() + 3, 3, h), shadow);
        painter.fillRect(QRect(pageRect.left() + 3, pageRect.bottom() + 1, w - 3, 3), shadow);
        painter.fillRect(pageRect, Qt::white);
        painter.save();
        painter.setClipRect(pageRect.intersected(visible));
        painter.translate(pageRect.topLeft());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        report::paintPage(painter, m_pages->page(i), pxPerMm);
        painter.restore();
    }
}

void ReportPreview::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        m_wheelAngle += event->angleDelta().y();
        // Fine wheels send parts of a notch, so the angle is collected: three events of 50 make
        // 150, which is one notch of 120 with 30 kept for the next.
        const int notches = m_wheelAngle / QWheelEvent::DefaultDeltasPerStep;
        m_wheelAngle %= QWheelEvent::DefaultDeltasPerStep;
        if (notches != 0)
            emit zoomWheel(notches);
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    // The navigation keys of the numeric keypad carry the keypad modifier. Other combinations are
    // left to the base class.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_PageDown:
            setCurrentPage(m_currentPage + 1);
            return;
        case Qt::Key_PageUp:
            setCurrentPage(m_currentPage - 1);
            return;
        case Qt::Key_Home:
            setCurrentPage(1);
            return;
        case Qt::Key_End:
            setCurrentPage(pageCount());
            return;
        default:
            break;
        }
    }
    QAbstractScrollArea::keyPressEvent(event);
}

} // namespace hv
