#pragma once

#include "invoicing/ksef/Fa3Invoice.h"
#include "invoicing/ksef/KsefSettings.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace hv {
class TDM;
namespace fb { class Transaction; }
}

// Issuing a draft VAT invoice: the number drawn, the issue date fixed, the
// FA(3) file built from the invoice, its lines, the buyer and the property
// data, and the exact bytes stored with their hash, the time and the
// workstation, all in one unit of work. The stored file is the invoice from
// then on.
namespace hv::invoicing {

struct IssueOutcome
{
    enum class Result {
        Issued,
        Refused,   // the invoice cannot be issued as it stands (reasons say why); nothing changed
        Failed,    // the database refused; nothing changed
    };
    Result result = Result::Failed;
    QStringList reasons;    // Polish, one per fault
    bool busy = false;      // Failed because another workstation held the counter or the invoice: try again
    QString number;         // the number drawn (when issued)
    QDate issued;
    QByteArray xml;
    QByteArray sha256;

    bool ok() const { return result == Result::Issued; }
    // The reasons as one text for the user.
    QString message() const;
};

// What the receptionist is asked about before a draft is issued; empty when
// nothing. Throws fb::Error.
struct IssueConcerns
{
    QString currency;          // the draft's currency when it is not PLN
    bool prepayments = false;  // the booking of its stays took payments dated before the sale date
};
IssueConcerns issueConcerns(fb::Transaction &transaction, qint64 invoiceId);

// The name of this workstation as the issued invoice records it.
QString workstationName();

// Issues the draft VAT invoice invoiceId in one unit over transaction (nested in
// the caller's when one is open, so an outer unit commits it). Refused, with
// the builder's reasons, for a document that is no draft VAT invoice, has no
// lines, is not in PLN, or whose file the structure or KSeF would refuse.
// Never throws: a database failure is an outcome too, the unit rolled back.
IssueOutcome issueInvoice(fb::Transaction &transaction, TDM &dm, qint64 invoiceId, const QString &workstation,
                          const QDateTime &now = QDateTime::currentDateTime());
IssueOutcome issueInvoice(fb::Transaction &transaction, const ksef::KsefSettings &settings, qint64 invoiceId,
                          const QString &workstation, const QDateTime &now = QDateTime::currentDateTime());

// The KSeF settings as the transaction sees them (for work without the data
// services, such as filling a new database). Throws fb::Error.
ksef::KsefSettings readKsefSettings(fb::Transaction &transaction);

// The structured invoice gathered from the stored draft as if issued now with
// number and issue date (nothing written). Throws InvoiceError for what makes
// gathering impossible, fb::Error when the database refuses.
ksef::Fa3Invoice gatherFa3(fb::Transaction &transaction, const ksef::KsefSettings &settings, qint64 invoiceId,
                           const QString &number, const QDate &issued, const QDateTime &now);

} // namespace hv::invoicing
