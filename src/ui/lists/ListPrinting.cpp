#include "ui/lists/ListPrinting.h"

#include "data/fb/Dataset.h"
#include "documents/report/FbReportDataset.h"
#include "documents/report/Printout.h"
#include "ui/grid/ListGrid.h"

namespace hv::masterlist {

void printList(QWidget *window, ListGrid *grid, fb::Dataset *dataset, const PrintoutOpener &open, PrintoutId id,
               print::Values values, const char *tag)
{
    if (!dataset || !dataset->isOpen())
        return;
    const int row = dataset->recNo();
    grid->freeze();
    dataset->suspendAfterScroll();
    open(window, QString::fromLatin1(tag), [&] {
        report::Printout printout(id);
        printout.setDataset(printout.info().datasets.value(0),
                            &printout.hold(std::make_unique<report::FbReportDataset>(*dataset)));
        printout.setValues(std::move(values));
        return printout;
    });
    if (dataset->isOpen() && dataset->first() && row >= 0)
        dataset->setRecNo(row);
    dataset->resumeAfterScroll();
    grid->thaw();
}

} // namespace hv::masterlist
