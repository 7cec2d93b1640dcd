#pragma once

#include "documents/PrintVariables.h"
#include "documents/Printouts.h"

class QWidget;

namespace hv {

namespace fb { class Dataset; }
class ListGrid;

namespace masterlist {

// Prints a list window's rows as the printout `id` (its one dataset shows the
// list's rows): the grid is frozen while the printout walks the dataset;
// afterwards the list is on its first row and then back on the row that was
// current. Failures are reported under tag.
void printList(QWidget *window, ListGrid *grid, fb::Dataset *dataset, PrintoutId id, print::Values values,
               const char *tag);

} // namespace masterlist
} // namespace hv
