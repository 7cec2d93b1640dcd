#include "ui/lists/ListPrinting.h"

#include "core/PropertyData.h"
#include "core/schema/Schema.h"
#include "data/DataServices.h"
#include "data/fb/Dataset.h"
#include "documents/report/FbReportDataset.h"
#include "documents/report/TextLayout.h"
#include "documents/report/TemplateReader.h"
#include "documents/report/TextExpander.h"
#include "ui/lists/MasterListKit.h"
#include "ui/MainFrame.h"
#include "ui/grid/ListGrid.h"

namespace hv::masterlist {

void printList(ListGrid *grid, fb::Dataset *dataset,
               const std::function<void(const report::ReportSources &)> &openPrintWindow,
               const QString &datasetName, const std::function<QString(const QString &)> &variables,
               const char *tag)
{
    if (!dataset || !dataset->isOpen())
        return;
    const int row = dataset->recNo();
    grid->freeze();
    dataset->suspendAfterScroll();
    try {
        report::FbReportDataset rows(*dataset);
        report::ReportSources sources;
        sources.datasets.insert(datasetName, &rows);
        sources.variable = variables;
        openPrintWindow(sources);
    } catch (const report::TemplateError &e) {
        // The message names the file and the line: the user must see it.
        if (TDM::exists())
            TDM::instance().ReportError(QString::fromLatin1(tag), e.message(), true);
    } catch (const std::exception &e) {
        report(tag, e);
    }
    if (dataset->isOpen() && dataset->first() && row >= 0)
        dataset->setRecNo(row);
    dataset->resumeAfterScroll();
    grid->thaw();
}

QString propertyNameVariable(const MainFrame *mainWindow)
{
    QString name = mainWindow ? mainWindow->propertyData().name : QString();
    name.replace(schema::param::LineSeparator, QLatin1Char('\n'));
    return report::markupFromText(name);
}

} // namespace hv::masterlist
