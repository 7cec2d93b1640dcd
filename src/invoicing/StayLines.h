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

// Group "Rezerwacja": how a stay is named on an invoice.
struct LineTemplates
{
    QString name1 = QStringLiteral("Pobyt w hotelu, pokój <pokoj>");
    QString name2;
    QString pkwiu;

    static LineTemplates read(TDM &dm);
};

// The template with "<pokoj>", "<okres>" ("DD-MM-YYYY ÷ DD-MM-YYYY") and "<dni>"
// (nights) replaced, case-sensitively, every occurrence.
QString expandLineName(const QString &tpl, const QString &room, const QDate &from, const QDate &to);

// The client's stays on no VAT invoice and no pro-forma, as lines named by the
// templates, in stay ID order. Throws fb::Error.
QList<TZobow> uninvoicedStays(fb::Transaction &transaction, qint64 clientId, const LineTemplates &templates);

// The lines of a stored document as they stand, in ID order (for copying a
// pro-forma's lines). Throws fb::Error.
QList<TZobow> documentLines(fb::Transaction &transaction, qint64 invoiceId);

} // namespace hv::invoicing
