#include "ui/grid/HeaderWidth.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionHeader>

namespace hv {

int headerWidth(const QHeaderView *header, const QString &text)
{
    QStyleOptionHeader opt;
    opt.initFrom(header);
    opt.orientation = header->orientation();
    opt.text = text;
    opt.fontMetrics = header->fontMetrics();
    opt.sortIndicator = QStyleOptionHeader::SortDown;   // any column may be sorted by
    const QSize size = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &opt, QSize(), header);
    return size.width();
}

} // namespace hv
