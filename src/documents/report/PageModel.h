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

// Inner space between a text object's frame and its text.
inline constexpr double kTextPaddingMm = 0.5;

// Draws a page at the given scale; the painter's origin is the page's corner.
void paintPage(QPainter &painter, const Page &page, double pxPerMm);

} // namespace hv::report
