#pragma once

#include "data/Money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <stdexcept>

namespace hv::invoicing {

// Document types as FAKTURY.TYP holds them.
inline constexpr char kVatInvoice = 'F';
inline constexpr char kProforma = 'P';
inline constexpr char kCorrection = 'K';   // a correction of an issued VAT invoice

// A VAT invoice or its correction: a KSeF document, a draft until issued.
inline constexpr bool isKsefDocument(char type) { return type == kVatInvoice || type == kCorrection; }
// FAKTURY.TYP text as a type.
inline char documentType(QStringView typ)
{
    const QStringView t = typ.trimmed();
    return t == u"P" ? kProforma : t == u"K" ? kCorrection : kVatInvoice;
}

// A document the program refuses to write as it stands (a number or line name
// longer than its column, a pro-forma or stay invoiced meanwhile). what() is the
// Polish text shown to the user; nothing of the work was kept.
class InvoiceError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// TZobow: one line to be put on an invoice, made from a stay or copied from a
// pro-forma.
struct TZobow
{
    QString name1;
    QString name2;
    QString pkwiu;
    QString vatRate;        // SVAT text as stored ("23", "zw")
    Money net;
    Money gross;
    QString table;          // source table, "REZERWACJE"
    qint64 record = 0;      // source row ID

    bool operator==(const TZobow &) const = default;
};

// TDaneDoFaktury: what a new document is created from.
struct TDaneDoFaktury
{
    qint64 clientId = 0;
    char type = kVatInvoice;
    QString payment;        // SPOSOB
    QString currency;       // WALUTA
    QDate issued;           // DATAW
    QDate sold;             // DATAS
    QDate due;              // TERMIN
    QString closed = QStringLiteral("N");
    QString paid = QStringLiteral("N");
    qint64 proformaId = 0;  // the pro-forma a VAT invoice is made from, or 0

    bool operator==(const TDaneDoFaktury &) const = default;
};

} // namespace hv::invoicing
