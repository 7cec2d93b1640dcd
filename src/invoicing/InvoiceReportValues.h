#pragma once

#include "core/PropertyData.h"
#include "invoicing/InvoiceTotals.h"

#include <QString>

namespace hv { class TDM; }

namespace hv::invoicing {

// What the printed invoice asks for by name beyond its datasets.
struct InvoiceReportContext
{
    char type = 'F';
    QString printAs = QStringLiteral("Faktura");
    PropertyData property;
    InvoiceTotals totals;
    QString currency;
    bool paid = false;
    QString paidText = QStringLiteral("ZAPŁACONO");     // "TekstZaplacono"
    QString unpaidText;                                 // "TekstNiezaplac"
    QString note;                                       // "Dopisek"

    // Fills the texts and the property from the parameter store.
    void readParameters(TDM &dm);
};

// The value of a variable; vatFirstRow tells whether the VAT breakdown is on
// its first row (for "WTYM"). Unknown names give "???".
QString invoiceReportValue(const InvoiceReportContext &context, const QString &name, bool vatFirstRow);

} // namespace hv::invoicing
