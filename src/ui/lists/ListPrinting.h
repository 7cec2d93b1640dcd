#pragma once

#include "documents/PrintVariables.h"
#include "documents/Printouts.h"

#include <QString>
#include <functional>

class QWidget;

namespace hv {

namespace fb { class Dataset; }
namespace report { class Printout; }
class ListGrid;

namespace masterlist {

// The print window's way in (openPrintout of documents/ui): handed over by the
// list window, since the shared list floor sits below the print window.
using PrintoutOpener = std::function<int(QWidget *caller, const QString &tag,
                                         const std::function<report::Printout()> &make)>;

// Prints a list window's rows as the printout `id` (its one dataset shows the
// list's rows): the grid is frozen while the printout walks the dataset;
// afterwards the list is on its first row and then back on the row that was
// current. Failures are reported under tag.
void printList(QWidget *window, ListGrid *grid, fb::Dataset *dataset, const PrintoutOpener &open, PrintoutId id,
               print::Values values, const char *tag);

} // namespace masterlist
} // namespace hv
