#include "invoicing/ksef/KsefClientPort.h"

namespace hv::invoicing::ksef {

using api::KsefError;
using api::KsefFailure;

KsefClientPort::KsefClientPort(KsefEndpoint endpoint, api::KsefAuthCredential credential, QString sellerNip,
                               api::KsefHttpOptions options)
    : m_client(std::move(endpoint), std::move(credential), std::move(sellerNip), std::move(options))
{
}

KsefError KsefClientPort::openSession(QString &sessionReference)
{
    api::KsefOnlineSession session;
    const KsefError e = m_client.openSession(session);
    if (e.isError())
        return e;
    sessionReference = session.referenceNumber;
    m_sessions.insert(sessionReference, session);
    return {};
}

KsefError KsefClientPort::sendInvoice(const QString &sessionReference, const KsefSendFile &file,
                                      QString &invoiceReference)
{
    const auto it = m_sessions.constFind(sessionReference);
    if (it == m_sessions.constEnd()) {
        KsefError e;
        e.failure = KsefFailure::Local;
        e.description = QStringLiteral("Sesja KSeF nie jest otwarta.");
        return e;
    }
    api::KsefSendOptions options;
    options.offlineMode = file.offline;
    if (!file.hashOfCorrected.isEmpty())
        options.hashOfCorrectedInvoice = QString::fromLatin1(file.hashOfCorrected.toBase64());
    api::KsefSentInvoice sent;
    const KsefError e = m_client.send(*it, file.xml, options, sent);
    if (!e.isError())
        invoiceReference = sent.referenceNumber;
    return e;
}

KsefError KsefClientPort::findSent(const QString &sessionReference, const KsefSendFile &file,
                                   QString &invoiceReference, bool &found)
{
    api::KsefInvoiceStatus status;
    const KsefError e = m_client.findInvoice(sessionReference, QString::fromLatin1(file.sha256.toBase64()), status,
                                             &found);
    if (!e.isError() && found)
        invoiceReference = status.referenceNumber;
    return e;
}

KsefError KsefClientPort::invoiceStatus(const QString &sessionReference, const QString &invoiceReference,
                                        const KsefSendFile &file, KsefInvoiceState &state)
{
    api::KsefInvoiceStatus status;
    KsefError e = m_client.status(sessionReference, invoiceReference, status);
    if (e.failure == KsefFailure::Refused && (e.httpStatus == 404 || e.httpStatus == 400)) {
        // KSeF knows no such invoice in that session.
        state.stage = KsefInvoiceState::Stage::Unknown;
        return {};
    }
    if (e.isError())
        return e;
    const api::KsefInvoiceOutcome out = m_client.settle(sessionReference, status, file.number, file.xml);
    state.code = out.code;
    state.text = out.userText;
    state.remedy = out.remedy;
    switch (out.state) {
    case api::KsefInvoiceOutcome::State::Unknown:
        return out.error;
    case api::KsefInvoiceOutcome::State::Processing:
        state.stage = KsefInvoiceState::Stage::Processing;
        return {};
    case api::KsefInvoiceOutcome::State::Rejected:
        state.stage = KsefInvoiceState::Stage::Rejected;
        return {};
    case api::KsefInvoiceOutcome::State::Accepted:
        break;
    }
    if (out.upoError.isError()) {
        // The number is there, the receipt not yet: asked for again later.
        state.stage = KsefInvoiceState::Stage::Processing;
        return {};
    }
    state.stage = KsefInvoiceState::Stage::Accepted;
    state.ksefNumber = out.ksefNumber;
    state.upo = out.upo;
    return {};
}

KsefError KsefClientPort::closeSession(const QString &sessionReference)
{
    m_sessions.remove(sessionReference);
    return m_client.close(sessionReference);
}

} // namespace hv::invoicing::ksef
