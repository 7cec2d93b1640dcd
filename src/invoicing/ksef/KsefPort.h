#pragma once

#include "invoicing/ksef/api/KsefError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace hv::invoicing::ksef {

// One invoice file as it goes to KSeF.
struct KsefSendFile
{
    qint64 invoiceId = 0;
    QString number;
    QByteArray xml;               // the bytes sent: the stored file, or its technical correction
    QByteArray sha256;            // of xml, 32 bytes
    bool offline = false;         // offlineMode
    QByteArray hashOfCorrected;   // an offline invoice's technical correction: the original's SHA-256
};

// What KSeF says of one invoice of a session.
struct KsefInvoiceState
{
    enum class Stage {
        Processing,   // 100/150: taken for processing, no number yet
        Accepted,     // 200: ksefNumber and upo
        Rejected,     // 4xx/5xx of the invoice: code, description, details
        Unknown,      // the session knows no such invoice
    };
    Stage stage = Stage::Unknown;
    int code = 0;
    QString description;
    QStringList details;
    QString ksefNumber;
    QByteArray upo;               // byte for byte as received
    QDateTime acquired;           // when KSeF gave the number
    QByteArray invoiceHash;       // SHA-256 of the file KSeF holds, 32 bytes (when it tells)
    QString originalKsefNumber;   // 440 "Duplikat faktury"
    QString originalSessionReference;
};

// What the queue needs of KSeF. Synchronous; lives and is used in the
// sender's thread. Each call returns the client's error (None on success).
class KsefPort
{
public:
    virtual ~KsefPort() = default;

    // Authenticates when needed and opens an online session.
    virtual api::KsefError openSession(QString &sessionReference) = 0;
    virtual api::KsefError sendInvoice(const QString &sessionReference, const KsefSendFile &file,
                                       QString &invoiceReference) = 0;
    // The invoice's status; with its receipt once accepted.
    virtual api::KsefError invoiceStatus(const QString &sessionReference, const QString &invoiceReference,
                                         KsefInvoiceState &state) = 0;
    // The invoice with that KSeF number among those of an earlier session (a
    // duplicate's original): its hash and receipt.
    virtual api::KsefError findInvoice(const QString &sessionReference, const QString &ksefNumber,
                                       KsefInvoiceState &state) = 0;
    virtual api::KsefError closeSession(const QString &sessionReference) = 0;
};

} // namespace hv::invoicing::ksef
