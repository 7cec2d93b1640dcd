#pragma once

#include "invoicing/ksef/api/KsefError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace hv::invoicing::ksef::api {

class KsefHttp;

// An open online session: its number and the AES key its invoices are
// encrypted with (fresh for each session, kept in memory only).
struct KsefOnlineSession
{
    QString referenceNumber;
    QDateTime validUntil;
    QByteArray key;   // 32 bytes
    QByteArray iv;    // 16 bytes, sent when the session is opened

    bool isOpen() const { return !referenceNumber.isEmpty(); }
};

struct KsefSendOptions
{
    bool offlineMode = false;          // issued offline
    QString hashOfCorrectedInvoice;    // a technical correction: the rejected file's SHA-256 (Base64)
};

// The invoice as KSeF took it for processing.
struct KsefSentInvoice
{
    QString referenceNumber;   // of the invoice in the session
    QString invoiceHash;       // SHA-256 of the file sent (Base64)
};

// POST /sessions/online for FA (3): a fresh AES-256 key, encrypted RSA-OAEP
// SHA-256 with the ministry's SymmetricKeyEncryption key (its publicKeyId
// sent along), and the IV in the request's "encryption" (not before the
// invoices' cipher text).
KsefError openOnlineSession(KsefHttp &http, const QByteArray &accessToken, KsefOnlineSession &session);

// POST /sessions/online/{ref}/invoices: the file exactly as stored, encrypted
// AES-256-CBC (PKCS#7), with the SHA-256 and size of both forms.
KsefError sendInvoice(KsefHttp &http, const QByteArray &accessToken, const KsefOnlineSession &session,
                      const QByteArray &file, const KsefSendOptions &options, KsefSentInvoice &sent);

// The JSON body of a send (exposed for tests).
QByteArray sendInvoiceBody(const KsefOnlineSession &session, const QByteArray &file, const KsefSendOptions &options);

// POST /sessions/online/{ref}/close.
KsefError closeOnlineSession(KsefHttp &http, const QByteArray &accessToken, const QString &sessionReference);

} // namespace hv::invoicing::ksef::api
