#pragma once

#include "data/Money.h"
#include "invoicing/ksef/Fa3Invoice.h"

#include <QDate>
#include <QString>
#include <optional>

namespace hv::fb { class Transaction; }

// Correction invoices (FAKTURY.TYP 'K'). A correction names the issued VAT
// invoice it corrects (KORYGOWANA) and holds that invoice's lines twice: as
// they were (STANPRZED 'T', never changed) and after the change, which the
// receptionist edits (name, rate, gross) while it is a draft. It is issued,
// numbered ("FormatKorekty"), printed and sent like any invoice. Its lines copy
// the original's (TABELA "FAKTURYDETAL", REKORD the original line): the stays
// stay with the invoice they were sold on.
namespace hv::invoicing {

// TypKorekty: when the correction takes effect in the VAT records.
enum class CorrectionEffect { OriginalDate = 1, CorrectionDate = 2, OtherDate = 3 };

// The reason written when the buyer's NIP was wrong.
inline QString wrongNipReason() { return QStringLiteral("Błędny NIP nabywcy"); }

// Why invoiceId cannot be corrected now (not an issued VAT invoice, one
// rejected by KSeF, or one with a draft correction already), or empty. A
// correction of an invoice still waiting for its KSeF number is issued and
// waits in the queue until the number arrives. Throws fb::Error.
QString correctionRefusal(fb::Transaction &transaction, qint64 invoiceId);

// Creates the draft correction of the issued invoice, dated today, with the
// original's buyer, sale date and payment method, its lines before and the
// same lines after, in one unit. Returns its ID. Throws InvoiceError (refusal,
// Polish) or fb::Error.
qint64 createCorrection(fb::Transaction &transaction, qint64 originalId, const QDate &today,
                        const QString &reason, CorrectionEffect effect = CorrectionEffect::CorrectionDate);

// "Błędny NIP nabywcy": a NIP cannot be corrected, so the invoice is corrected
// to zero (every line after at 0,00, reason wrongNipReason()) and a draft VAT
// invoice for the right buyer with the same lines is made, in one unit.
struct WrongNipDrafts
{
    qint64 correctionId = 0;
    qint64 invoiceId = 0;
};
WrongNipDrafts correctWrongNip(fb::Transaction &transaction, qint64 originalId, qint64 rightClientId,
                               const QDate &today);

// A line of a draft correction after the change: its name, rate and gross as
// typed; the net follows from the gross by the rate. Refused for a line
// before the change, a document that is no draft correction, a negative
// gross, a rate the structure has no field for. One unit.
void setCorrectedLine(fb::Transaction &transaction, qint64 lineId, const QString &name1, const QString &name2,
                      const QString &vatRate, Money gross);

// What the structured file of the correction says of the original, read
// from the database: its number, issue date and KSeF number once accepted
// (NrKSeFN while it is "poza KSeF" or not in KSeF yet); reason and type.
// Throws InvoiceError when the original is gone, fb::Error.
ksef::Fa3Correction correctionData(fb::Transaction &transaction, qint64 correctionId);

// The buyer as an FA(3) file names it in Podmiot2 (a correction carries the
// original's buyer, whatever the client record says now); nothing when the
// file has no Podmiot2.
std::optional<ksef::Fa3Buyer> buyerOfFile(const QByteArray &xml);

} // namespace hv::invoicing
