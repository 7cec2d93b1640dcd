#pragma once

#include <QByteArray>
#include <QString>

namespace hv::invoicing::ksef::api {

// What an official receipt (UPO) was found to be.
enum class UpoVerdict {
    Names,          // well-formed and names this invoice
    NotXml,         // not a well-formed XML document
    NotReceipt,     // well-formed, but no KSeF receipt ("Potwierdzenie")
    OtherInvoice,   // a receipt, but none of its documents is this invoice
};

// Whether upo is a well-formed KSeF receipt with a document naming this
// invoice by its KSeF number, its own number and the SHA-256 of its file
// (Base64), all three in the same "Dokument". The schema is not asked: the
// official examples fail its fixed issuer name, and its signature has no place
// in it.
UpoVerdict checkUpo(const QByteArray &upo, const QString &ksefNumber, const QString &invoiceNumber,
                    const QString &invoiceHashBase64);

} // namespace hv::invoicing::ksef::api
