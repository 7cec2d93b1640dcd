#pragma once

#include "documents/PrintVariables.h"
#include "documents/Printouts.h"
#include "invoicing/InvoiceFigures.h"
#include "invoicing/IssuedInvoice.h"
#include "invoicing/KsefState.h"
#include "invoicing/ksef/KsefLink.h"

#include <QDate>
#include <QString>
#include <functional>
#include <optional>

namespace hv { class TDM; }
namespace hv::fb { class Transaction; }

namespace hv::invoicing {

// What the printed invoice asks for by name beyond its datasets.
struct InvoiceReportContext
{
    char type = 'F';
    QString printAs = QStringLiteral("Faktura");
    InvoiceFigures figures;
    QString currency;
    bool paid = false;
    QString paidText = QStringLiteral("ZAPŁACONO");     // "TekstZaplacono"
    QString unpaidText;                                 // "TekstNiezaplac"
    QString note;                                       // "Dopisek"
    // A correction: what it corrects and why, printed with the note.
    QString correctionNote;

    // The buyer's identifier as printed: KLIENCI.RODZAJ and NIP.
    QString buyerKind;
    QString buyerTaxId;
    // Printed under the lines when a line is "zw".
    QString exemptionBasis;
    ksef::KsefEnvironment environment = ksef::KsefEnvironment::Production;   // where the codes point

    // KSeF: the document's state (KSEF, empty for drafts and pro-formas) and
    // its stored file when it has one ...
    QString ksefState;
    std::optional<IssuedInvoice> issued;
    KsefStatus status;
    // ... KOD I, the link to the invoice in KSeF with the label under it ...
    QString verificationLink;
    QString verificationLabel;
    // ... and KOD II, the certificate link of an invoice issued offline
    // (empty: none); its label is "CERTYFIKAT".
    QString certificateLink;

    // Fills the print-as title and the texts from the parameter store.
    void readParameters(TDM &dm);
    // Reads the invoice's lines (its figures), the buyer's identifier and the
    // KSeF part from the database: state, KOD I from the stored file and the
    // environment, the exemption basis as the file states it (the parameters'
    // for a document without a file). Throws fb::Error.
    void readInvoice(fb::Transaction &transaction, TDM &dm, qint64 invoiceId, const WorkingDays &days,
                     const QDate &today);

    // A KSeF invoice (issued in or for KSeF): "Faktura VAT" whatever the print-as title.
    bool ksefDocument() const;
    // Not in KSeF and no KOD II to prove the seller: the copy may not be handed over.
    bool mayNotHandOver() const { return status.notInKsef() && certificateLink.isEmpty(); }
};

// The large-letter warning of an invoice that may not be handed over yet.
QString handOverWarning();

// The invoice's own variables (the property's come from print::sharedValue);
// vatFirstRow tells whether the VAT breakdown is on its first row (for "WTYM").
// nullopt for a name that is not one of them.
std::optional<QString> invoiceReportValue(const InvoiceReportContext &context, const QString &name, bool vatFirstRow);
// The same for the printout, asking vatFirstRow as each value is printed.
print::Values invoiceReportValues(InvoiceReportContext context, std::function<bool()> vatFirstRow);
// The printout a document prints as: the bill's layout only for a document
// issued outside KSeF (or a pro-forma) whose print-as title is "Rachunek" (in
// any case); a KSeF invoice always prints as the invoice.
PrintoutId invoicePrintout(const InvoiceReportContext &context);

} // namespace hv::invoicing
