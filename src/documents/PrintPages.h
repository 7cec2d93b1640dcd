#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace hv {

// Which pages of the range are printed. Even and odd go by page number, so
// "2-5" with Even gives 2 and 4.
enum class PageSubset { All, Even, Odd };

struct PrintSelection
{
    QString range;            // "1,3,5-12"; empty = every page
    PageSubset subset = PageSubset::All;
    bool reverse = false;     // last page first
    int copies = 1;           // below 1 counts as 1
    bool collate = false;     // 1,2,3,1,2,3 rather than 1,1,2,2,3,3
};

// Pages to print, or the Polish text of what is wrong with the choices.
struct PageList
{
    QList<int> pages;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// The pages a range text names, ascending, each once. Empty text = all pages.
// Items are page numbers or spans "a-b" separated by commas; spaces around them
// and empty items ("1,,3", "3,") are ignored. A span running past the last
// page stops there; a page or span starting beyond it is an error.
PageList rangePages(const QString &range, int pageCount);

// The exact sequence of pages sent to the printer: the range, narrowed to the
// subset, turned round when reversed, repeated for every copy (collated or
// page by page). Never empty when ok().
PageList printPages(const PrintSelection &selection, int pageCount);

// What the range field lets through: digits, commas and hyphens only.
const QRegularExpression &pageRangeInputPattern();

} // namespace hv
