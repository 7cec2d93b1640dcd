#pragma once

#include "invoicing/InvoiceTypes.h"

#include <QDate>
#include <QList>
#include <QString>

namespace hv {
class TDM;
namespace fb { class Transaction; }
}

namespace hv::invoicing {

// Group "Rezerwacja": how a stay is named on an invoice. By default the first
// line names the room and the second the period, so that a guest's stays can
// be told apart on paper. A stored template is used as stored, an empty one too.
struct LineTemplates
{
    QString name1;
    QString name2;
    QString pkwiu;

    // The defaults.
    LineTemplates();
    static LineTemplates read(TDM &dm);
};

// A stay offered for invoicing: the line it gives, and what tells it apart
// from the client's other stays.
struct UninvoicedStay
{
    TZobow line;
    QString room;       // POKOJE.NUMER
    QDate arrival;      // DATA1
    QDate departure;    // DATA2

    int nights() const;
};

// The template with "<pokoj>", "<okres>" ("DD-MM-YYYY ÷ DD-MM-YYYY") and "<dni>"
// (nights) replaced, case-sensitively, every occurrence.
QString expandLineName(const QString &tpl, const QString &room, const QDate &from, const QDate &to);

// The client's stays on no VAT invoice and no pro-forma, each with its line
// named by the templates, in stay ID order. Throws fb::Error.
QList<UninvoicedStay> uninvoicedStays(fb::Transaction &transaction, qint64 clientId, const LineTemplates &templates);

// The lines of a stored document as they stand, in ID order (for copying a
// pro-forma's lines). Throws fb::Error.
QList<TZobow> documentLines(fb::Transaction &transaction, qint64 invoiceId);

} // namespace hv::invoicing
