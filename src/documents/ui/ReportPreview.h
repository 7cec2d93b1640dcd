#pragma once

#include "documents/report/PageModel.h"

#include <QAbstractScrollArea>
#include <memory>

namespace hv {

// Prepared pages one under another, painted when they come into view, so a
// report of thousands of pages opens at once. Zoom 100 % shows a page at its
// real size on the screen.
class ReportPreview : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class ZoomMode { Percent = 0, WholePage = 1, PageWidth = 2 };

    explicit ReportPreview(QWidget *parent = nullptr);

    // The pages shown; nullptr shows none. The report must outlive its showing.
    void setReport(const report::PreparedReport *report);
    // Pages laid out as they come into view; the source must outlive its showing.
    void setPages(report::PageSource *pages);
    // The source's pages changed (laid out again): shown anew.
    void pagesChanged();
    // More pages were counted, the ones known before unchanged: only newly
    // known pages that come into view are painted (the page shown is not
    // painted again for every slice of the count).
    void morePagesCounted();
    int pageCount() const;

    // 1-based; 0 when there are no pages.
    int currentPage() const { return m_currentPage; }
    void setCurrentPage(int page);

    ZoomMode zoomMode() const { return m_mode; }
    void setZoomMode(ZoomMode mode);
    // Sets the percent and the Percent mode.
    void setZoomPercent(double percent);
    // The zoom in effect, whatever the mode.
    double zoomFactor() const;
    int zoomPercent() const { return qRound(zoomFactor() * 100); }

signals:
    void currentPageChanged(int page);
    // The zoom in effect changed (mode, percent or, in a fitting mode, the size).
    void zoomChanged();
    // Ctrl + wheel: notches turned, positive away from the user.
    void zoomWheel(int notches);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double pxPerMmAt100() const;
    QSizeF pageSizePx() const;           // at the zoom in effect
    int pageTop(int index) const;        // content coordinates
    void updateScrollBars();
    void updateCurrentPage();

    report::PageSource *m_pages = nullptr;
    std::unique_ptr<report::PreparedPages> m_prepared;   // setReport's pages
    ZoomMode m_mode = ZoomMode::Percent;
    double m_percent = 100;
    int m_currentPage = 0;
    int m_knownPages = 0;                // the count the view last showed
    int m_wheelAngle = 0;
    bool m_turning = false;              // setCurrentPage scrolls: the page is known
};

} // namespace hv
