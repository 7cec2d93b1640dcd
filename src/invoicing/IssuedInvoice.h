#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <optional>

namespace hv::fb { class Transaction; }

namespace hv::invoicing {

// An issued VAT invoice as the database keeps it: the stored structured file is
// the invoice, every copy, code and export reads these bytes.
struct IssuedInvoice
{
    qint64 id = 0;
    QString number;        // NUMER
    QDate issued;          // DATAW
    QString sellerNip;     // the ten digits of Podmiot1 as written in the file
    QByteArray xml;        // KSEFPLIK, byte for byte
    QByteArray sha256;     // the 32 bytes of KSEFSKROT (SHA-256 of xml)
    char ksefState = 0;    // KSEF: 'W', 'K' or 'O'
    QString ksefNumber;    // KSEFNUMER once accepted
    QString rejection;     // KSEFPOWOD once rejected
    bool offline = false;  // KSEFOFFLINE = 'T'
    QByteArray upo;        // KSEFUPO: the official receipt as KSeF sent it, once accepted
};

// The stored file of an invoice, or nothing when the invoice does not exist
// or holds no file (a draft, a pro-forma, an invoice issued before structured
// invoices). Throws fb::Error.
std::optional<IssuedInvoice> readIssuedInvoice(fb::Transaction &transaction, qint64 invoiceId);

// The text of Podmiot1/DaneIdentyfikacyjne/NIP of an FA(3) file; empty when absent.
QString sellerNipOf(const QByteArray &xml);

} // namespace hv::invoicing
