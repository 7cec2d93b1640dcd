#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

namespace hv {

// Every printout of the program.
enum class PrintoutId { Invoice, Bill, Clients, Rooms, RoomsToClean, Statistics };

// What a printout is made of: its template in the program folder's "Reports/",
// the datasets its caller hands over by name, the variables it answers beside
// the shared ones (print::sharedNames) and the pictures it draws.
struct PrintoutInfo
{
    PrintoutId id;
    QString templateFile;
    QStringList datasets;
    QStringList variables;
    QStringList pictures;
};

// The one list of the printouts.
const QVector<PrintoutInfo> &allPrintouts();
const PrintoutInfo &printoutInfo(PrintoutId id);

} // namespace hv
