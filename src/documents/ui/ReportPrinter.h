#pragma once

#include "documents/report/PageModel.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace hv {

// The system's printers for the drop-down, and its current one.
QStringList printerNames();
QString defaultPrinterName();

// Sends prepared pages to a printer without any dialog: pages are numbers
// from 1 in the exact order to print, copies already in the list (the
// printer is asked for one). jobTitle names the job in the print queue.
// Returns the Polish reason of a failure; empty when the job was handed over.
QString sendToPrinter(const report::PreparedReport &report, const QList<int> &pages, const QString &printerName,
                      const QString &jobTitle);
// The same from pages laid out as they are printed.
QString sendToPrinter(report::PageSource &source, const QList<int> &pages, const QString &printerName,
                      const QString &jobTitle);

} // namespace hv
