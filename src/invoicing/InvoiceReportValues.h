#pragma once

#include "documents/PrintVariables.h"
#include "documents/Printouts.h"
#include "invoicing/InvoiceTotals.h"

#include <QString>
#include <functional>
#include <optional>

namespace hv { class TDM; }

namespace hv::invoicing {

// What the printed invoice asks for by name beyond its datasets.
struct InvoiceReportContext
{
    char type = 'F';
    QString printAs = QStringLiteral("Faktura");
    InvoiceTotals totals;
    QString currency;
    bool paid = false;
    QString paidText = QStringLiteral("ZAPŁACONO");     // "TekstZaplacono"
    QString unpaidText;                                 // "TekstNiezaplac"
    QString note;                                       // "Dopisek"

    // Fills the print-as title and the texts from the parameter store.
    void readParameters(TDM &dm);
};

// The invoice's own variables (the property's come from print::sharedValue);
// vatFirstRow tells whether the VAT breakdown is on its first row (for "WTYM").
// nullopt for a name that is not one of them.
std::optional<QString> invoiceReportValue(const InvoiceReportContext &context, const QString &name, bool vatFirstRow);
// The same for the printout, asking vatFirstRow as each value is printed.
print::Values invoiceReportValues(InvoiceReportContext context, std::function<bool()> vatFirstRow);
// The printout a document prints as: the bill's layout when the print-as title
// is "Rachunek" (in any case), otherwise the invoice's.
PrintoutId invoicePrintout(const QString &printAs);

} // namespace hv::invoicing
