#pragma once

#include "invoicing/ksef/KsefSettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace hv::fb { class Transaction; }

// "Korekta techniczna" of an invoice KSeF rejected for a technical reason:
// the file is built again from the stored data and kept beside the original
// (KSEFPLIKKOR, KSEFSKROTKOR); the original's bytes and hash stay, and so does
// its KOD I. The invoice goes back into the queue: an offline invoice is sent
// with offlineMode and hashOfCorrectedInvoice naming the original, an online
// one simply again.
//
// The content may not change: number, dates, the seller's and the buyer's
// identifiers, the kind of invoice, every line (name, rate, gross) and every
// total must come out as the original has them. What may change is how the
// rest was written: the buyer's name and address (KLIENCI), the property's
// name, address, town, bank and account, the payment form mapping and the
// exemption basis text.
namespace hv::invoicing {

// Why the invoice offers no technical correction, or empty when it does: it
// must be rejected ('O') and its rejection technical. A rejection for
// permissions (410), attachments (415), a NIP, or the relations of JST and
// VAT groups needs other content: the text says so. Throws fb::Error.
QString technicalCorrectionRefusal(fb::Transaction &transaction, qint64 invoiceId);

struct TechnicalOutcome
{
    bool ok = false;
    QString message;         // Polish, when not ok
    QByteArray xml;          // the rebuilt file
    QByteArray sha256;       // its hash (the original's stays in KSEFSKROT)
};

// Rebuilds, checks and stores the corrected file and puts the invoice back in
// the queue ('W', its rejection, tries and references cleared), in one unit.
// Never throws.
TechnicalOutcome technicalCorrection(fb::Transaction &transaction, const ksef::KsefSettings &settings,
                                     qint64 invoiceId, const QDateTime &now = QDateTime::currentDateTime());

// The fields of an FA(3) file a technical correction must keep, as "path=value"
// lines in file order (for the comparison and its message).
QStringList fa3Content(const QByteArray &xml);

} // namespace hv::invoicing
