#pragma once

#include "invoicing/ksef/api/KsefError.h"
#include "invoicing/ksef/api/KsefStatusText.h"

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

// What KSeF's answer about one invoice of a session comes to, settled by the
// client: a duplicate (440) whose original is this very file is accepted
// under the original's number; a number or receipt that fails its checks
// comes back as an error instead.
struct KsefInvoiceState
{
    enum class Stage {
        Processing,   // 100/150: taken for processing, no number yet
        Accepted,     // ksefNumber and upo
        Rejected,     // code and the Polish text; remedy says what it needs
        Unknown,      // the session knows no such invoice: it never arrived
    };
    Stage stage = Stage::Unknown;
    int code = 0;
    QString text;                 // Polish, as the invoice list shows it
    api::RejectionRemedy remedy = api::RejectionRemedy::SendAgain;
    QString ksefNumber;
    QByteArray upo;               // byte for byte as received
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
    // After a send whose answer was lost: the session's invoice with this
    // file, if it arrived (found then true).
    virtual api::KsefError findSent(const QString &sessionReference, const KsefSendFile &file,
                                    QString &invoiceReference, bool &found) = 0;
    // The invoice's status, settled; with its receipt once accepted.
    virtual api::KsefError invoiceStatus(const QString &sessionReference, const QString &invoiceReference,
                                         const KsefSendFile &file, KsefInvoiceState &state) = 0;
    virtual api::KsefError closeSession(const QString &sessionReference) = 0;
};

} // namespace hv::invoicing::ksef
