#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace hv {

namespace report { class Printout; }

// The one way into the print window: make runs under the wait cursor (it
// opens the queries and draws the pictures its printout needs), then the
// window shows the printout's pages. A template that cannot be read, a
// dataset the printout's list names but make did not hand over, and any
// failure of make or of building are reported under tag with a message box;
// the window does not open then. Template faults and unknown variables of a
// printout that opened are logged under tag. Returns the window's result
// (QDialog::Rejected after a failure).
int openPrintout(QWidget *caller, const QString &tag, const std::function<report::Printout()> &make);

} // namespace hv
