#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace hv {

namespace fb { class Dataset; }
namespace report { struct ReportSources; }
class ListGrid;
class MainFrame;

namespace masterlist {

// Prints a list window's rows through the print window: the grid is frozen
// while the printout walks the dataset (offered to the template as
// datasetName); afterwards the list is on its first row and then back on the
// row that was current. A template that cannot be read is reported under tag.
// openPrintWindow opens the print window on the sources with the caller's template.
void printList(ListGrid *grid, fb::Dataset *dataset, const std::function<void(const report::ReportSources &)> &openPrintWindow,
               const QString &datasetName, const std::function<QString(const QString &)> &variables,
               const char *tag);

// "OBIEKT.NAZWA" of the list printouts: the property's name as the main
// window keeps it, each of its lines on a line of its own.
QString propertyNameVariable(const MainFrame *mainWindow);

} // namespace masterlist
} // namespace hv
