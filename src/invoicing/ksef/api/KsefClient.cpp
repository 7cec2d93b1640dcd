#include "invoicing/ksef/api/KsefClient.h"

#include "invoicing/ksef/api/KsefCipher.h"
#include "invoicing/ksef/api/KsefNumber.h"
#include "invoicing/ksef/api/UpoCheck.h"

#include <QElapsedTimer>

namespace hv::invoicing::ksef::api {

namespace {

// An access token this close to its end is refreshed first.
constexpr int kAccessMarginSeconds = 60;
// 21470: the public key named is unknown or withdrawn (the keys were rotated).
constexpr int kUnknownPublicKey = 21470;

KsefError badAnswer(const QString &what)
{
    KsefError e;
    e.failure = KsefFailure::BadAnswer;
    e.description = what;
    return e;
}

KsefError upoProblem(UpoVerdict verdict)
{
    switch (verdict) {
    case UpoVerdict::Names:
        return {};
    case UpoVerdict::NotXml:
        return badAnswer(QStringLiteral("UPO nie jest poprawnym dokumentem XML"));
    case UpoVerdict::NotReceipt:
        return badAnswer(QStringLiteral("dokument nie jest UPO KSeF"));
    case UpoVerdict::OtherInvoice:
        break;
    }
    return badAnswer(QStringLiteral("UPO nie dotyczy tej faktury"));
}

} // namespace

KsefClient::KsefClient(KsefEndpoint endpoint, KsefAuthCredential credential, const QString &contextNip,
                       KsefHttpOptions options)
    : m_http(std::move(endpoint), std::move(options)), m_credential(std::move(credential))
{
    // KSeF writes the NIP as ten digits; the parameters may keep it with dashes.
    for (const QChar c : contextNip) {
        if (c.isDigit())
            m_nip += c;
    }
}

KsefError KsefClient::authenticate()
{
    m_tokens = {};
    KsefAuthResult r = api::authenticate(m_http, m_credential, m_nip);
    // A key withdrawn between reading the list and using it: once more with the new list.
    if (r.error.code == kUnknownPublicKey)
        r = api::authenticate(m_http, m_credential, m_nip);
    if (!r.error.isError())
        m_tokens = r.tokens;
    return r.error;
}

KsefError KsefClient::ensureAccess()
{
    if (m_tokens.isEmpty())
        return authenticate();
    if (m_tokens.accessValidFor(kAccessMarginSeconds))
        return {};
    const KsefError refreshed = refreshAccessToken(m_http, m_tokens);
    // A refresh token that no longer serves: a new authentication.
    if (refreshed.failure == KsefFailure::Unauthorized || refreshed.failure == KsefFailure::Refused)
        return authenticate();
    return refreshed;
}

template <typename Call> KsefError KsefClient::authorized(Call call)
{
    if (KsefError e = ensureAccess(); e.isError())
        return e;
    KsefError e = call(m_tokens.accessToken);
    if (e.failure != KsefFailure::Unauthorized || e.httpStatus != 401)
        return e;
    // Refused as unauthenticated (an expired or revoked token): once more with a fresh one.
    m_tokens.accessValidUntil = QDateTime::currentDateTimeUtc();
    if (KsefError again = ensureAccess(); again.isError())
        return again;
    return call(m_tokens.accessToken);
}

KsefError KsefClient::openSession(KsefOnlineSession &session)
{
    const auto open = [&](const QByteArray &token) { return openOnlineSession(m_http, token, session); };
    KsefError e = authorized(open);
    // Each attempt reads the ministry's keys afresh.
    if (e.code == kUnknownPublicKey)
        e = authorized(open);
    return e;
}

KsefError KsefClient::send(const KsefOnlineSession &session, const QByteArray &file, const KsefSendOptions &options,
                           KsefSentInvoice &sent)
{
    return authorized([&](const QByteArray &token) { return sendInvoice(m_http, token, session, file, options, sent); });
}

KsefError KsefClient::close(const QString &sessionReference)
{
    return authorized([&](const QByteArray &token) { return closeOnlineSession(m_http, token, sessionReference); });
}

KsefError KsefClient::status(const QString &sessionReference, const QString &invoiceReference,
                             KsefInvoiceStatus &status)
{
    return authorized([&](const QByteArray &token) {
        return readInvoiceStatus(m_http, token, sessionReference, invoiceReference, status);
    });
}

KsefError KsefClient::sessionStatus(const QString &sessionReference, KsefSessionStatus &status)
{
    return authorized(
        [&](const QByteArray &token) { return readSessionStatus(m_http, token, sessionReference, status); });
}

KsefError KsefClient::findInvoice(const QString &sessionReference, const QString &invoiceHash,
                                  KsefInvoiceStatus &status, bool *found)
{
    *found = false;
    QList<KsefInvoiceStatus> all;
    const KsefError e = authorized(
        [&](const QByteArray &token) { return listSessionInvoices(m_http, token, sessionReference, all); });
    if (e.isError())
        return e;
    for (const KsefInvoiceStatus &s : all) {
        if (s.invoiceHash == invoiceHash) {
            status = s;
            *found = true;
            break;
        }
    }
    return {};
}

KsefError KsefClient::fetchUpo(const QString &sessionReference, const KsefInvoiceStatus &status,
                               const QString &invoiceNumber, const QByteArray &file, QByteArray &upo)
{
    QByteArray received;
    const KsefError e = authorized([&](const QByteArray &token) {
        return downloadInvoiceUpo(m_http, token, sessionReference, status, received);
    });
    if (e.isError())
        return e;
    if (KsefError p = upoProblem(checkUpo(received, status.ksefNumber, invoiceNumber, sha256Base64(file)));
        p.isError())
        return p;
    upo = received;
    return {};
}

KsefInvoiceOutcome KsefClient::settle(const QString &sessionReference, const KsefInvoiceStatus &status,
                                      const QString &invoiceNumber, const QByteArray &file)
{
    KsefInvoiceOutcome out;
    out.code = status.code;
    out.description = status.description;
    out.details = status.details;
    const QString hash = sha256Base64(file);
    if (status.inProgress()) {
        out.state = KsefInvoiceOutcome::State::Processing;
        out.userText = invoiceStatusText(status.code, status.description, status.details);
        return out;
    }
    if (status.code == 200) {
        // A number that fails its check or names another seller is not taken.
        if (!isValidKsefNumber(status.ksefNumber) || ksefNumberSellerNip(status.ksefNumber) != m_nip) {
            out.error = badAnswer(QStringLiteral("nieprawidłowy numer KSeF „%1”").arg(status.ksefNumber));
            return out;
        }
        out.state = KsefInvoiceOutcome::State::Accepted;
        out.ksefNumber = status.ksefNumber;
        out.userText = invoiceStatusText(200, status.description, {});
        out.upoError = fetchUpo(sessionReference, status, invoiceNumber, file, out.upo);
        return out;
    }
    if (status.code == 440) {
        const QString original = status.extensions.value(QStringLiteral("originalKsefNumber"));
        const QString originalSession = status.extensions.value(QStringLiteral("originalSessionReferenceNumber"));
        if (isValidKsefNumber(original) && ksefNumberSellerNip(original) == m_nip && !originalSession.isEmpty()) {
            // The original counts as this invoice only when its receipt names this very file.
            QByteArray upo;
            const KsefError e = authorized([&](const QByteArray &token) {
                return downloadUpoByKsefNumber(m_http, token, originalSession, original, upo);
            });
            if (e.isError()) {
                out.error = e;
                return out;
            }
            const UpoVerdict verdict = checkUpo(upo, original, invoiceNumber, hash);
            if (verdict == UpoVerdict::Names) {
                out.state = KsefInvoiceOutcome::State::Accepted;
                out.duplicate = true;
                out.ksefNumber = original;
                out.originalSessionReferenceNumber = originalSession;
                out.upo = upo;
                out.userText = QStringLiteral("Faktura była już przyjęta w KSeF pod numerem %1.").arg(original);
                return out;
            }
            if (verdict != UpoVerdict::OtherInvoice) {
                out.error = upoProblem(verdict);
                return out;
            }
        }
    }
    out.state = KsefInvoiceOutcome::State::Rejected;
    out.userText = invoiceStatusText(status.code, status.description, status.details);
    out.remedy = rejectionRemedy(status.code, status.details);
    return out;
}

KsefInvoiceOutcome KsefClient::awaitOutcome(const QString &sessionReference, const QString &invoiceReference,
                                            const QString &invoiceNumber, const QByteArray &file, int limitMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    int pause = 200;
    for (;;) {
        KsefInvoiceStatus s;
        if (KsefError e = status(sessionReference, invoiceReference, s); e.isError()) {
            KsefInvoiceOutcome out;
            out.error = e;
            return out;
        }
        if (!s.inProgress() || elapsed.elapsed() + pause > limitMs)
            return settle(sessionReference, s, invoiceNumber, file);
        if (!m_http.wait(pause)) {
            KsefInvoiceOutcome out;
            out.error.failure = KsefFailure::Cancelled;
            return out;
        }
        pause = qMin(pause * 2, 2000);
    }
}

} // namespace hv::invoicing::ksef::api
