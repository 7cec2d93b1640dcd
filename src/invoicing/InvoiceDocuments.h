#pragma once

#include "invoicing/InvoiceTypes.h"

#include <QDate>
#include <QList>

namespace hv {
class TDM;
namespace fb { class Transaction; }
}

// Writing documents. Every function runs as one unit of work over the given
// transaction (nested in the caller's unit when one is open): all of it is
// stored or nothing. Throws InvoiceError (a Polish text for the user) or
// fb::Error.
namespace hv::invoicing {

// "Dodaj fakturę" / "Dodaj Proformę": the client's document of today, payment
// method the first line of "SposobyZaplaty", currency "Waluta", due date today
// + "TerminDni" days.
TDaneDoFaktury newDocumentData(TDM &dm, char type, qint64 clientId, const QDate &today);
// "Dodaj Fakturę wg Proformy": a VAT invoice of today from the pro-forma's row
// (client, payment, currency, flags; sale date kept; the pro-forma's term in
// days from today). Throws InvoiceError when the pro-forma is missing, open or
// has its VAT invoice already.
TDaneDoFaktury dataFromProforma(fb::Transaction &transaction, qint64 proformaId, const QDate &today);

// Inserts the document: a pro-forma with its number drawn in the same unit, a
// VAT invoice as a draft without one, in PLN and open (it is numbered when it
// is issued, invoicing::issueInvoice). With
// data.proformaId set it also links the pro-forma (only while it has no VAT
// invoice) and copies the pro-forma's lines, marking their stays (only those
// on no VAT invoice); all in one unit, checked row by row. Returns the new ID.
qint64 createDocument(fb::Transaction &transaction, const TDaneDoFaktury &data);

// Appends the lines to the document and marks their stays with it (FAKTURA for
// 'F', PROFORMA for 'P'), only stays not on such a document yet. Throws
// InvoiceError naming a line too long for its column or a stay invoiced meanwhile.
void addLines(fb::Transaction &transaction, qint64 invoiceId, char type, const QList<TZobow> &lines);

// Frees the stay of a deleted line: its FAKTURA ('F') or PROFORMA ('P') back to
// 0. Inside the unit that deleted the line.
void freeSource(fb::Transaction &transaction, const QString &table, qint64 record, char type);

// After a VAT invoice was deleted: the pro-forma it was made from may be
// invoiced again. Inside the unit that deleted it.
void releaseProforma(fb::Transaction &transaction, qint64 deletedInvoiceId);

// The list statement: the FAKTURY columns it shows (the KSeF state with its
// number and reason, not the stored file), the buyer's NAZWISKO, ADRES, NIP,
// NRFAKPROF and _TerminDni; filters as parameters (:KlientID, :Data1, :Data2),
// the date column one of DATAW/DATAS/TERMIN and the order checked against the
// list's columns (anything else falls back to "ID").
struct InvoiceFilter
{
    qint64 clientId = 0;
    bool dates = false;
    QString dateColumn = QStringLiteral("DATAW");
    char type = 0;          // 0: both
    QString orderBy = QStringLiteral("ID");
};
QString invoiceListSql(const InvoiceFilter &filter);
// The "order by" text of the list for a kept order ("NUMER desc"): one of the
// list's field names, optionally with " desc"; anything else gives "ID".
QString invoiceOrderBy(const QString &order);

} // namespace hv::invoicing
