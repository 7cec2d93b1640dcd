#pragma once

#include "invoicing/ksef/KsefPort.h"
#include "invoicing/ksef/api/KsefClient.h"

#include <QHash>

namespace hv::invoicing::ksef {

// The queue's port on the KSeF API client: one seller, one credential.
// Create and use it in the sender's thread.
class KsefClientPort : public KsefPort
{
public:
    KsefClientPort(KsefEndpoint endpoint, api::KsefAuthCredential credential, QString sellerNip,
                   api::KsefHttpOptions options = {});

    api::KsefError openSession(QString &sessionReference) override;
    api::KsefError sendInvoice(const QString &sessionReference, const KsefSendFile &file,
                               QString &invoiceReference) override;
    api::KsefError findSent(const QString &sessionReference, const KsefSendFile &file, QString &invoiceReference,
                            bool &found) override;
    api::KsefError invoiceStatus(const QString &sessionReference, const QString &invoiceReference,
                                 const KsefSendFile &file, KsefInvoiceState &state) override;
    api::KsefError closeSession(const QString &sessionReference) override;

private:
    api::KsefClient m_client;
    QHash<QString, api::KsefOnlineSession> m_sessions;   // the open ones, with their keys
};

} // namespace hv::invoicing::ksef
