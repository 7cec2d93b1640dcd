#pragma once

#include "invoicing/ksef/KsefEndpoint.h"
#include "invoicing/ksef/api/KsefAuthentication.h"
#include "invoicing/ksef/api/KsefHttp.h"
#include "invoicing/ksef/api/KsefInvoiceStatus.h"
#include "invoicing/ksef/api/KsefOnlineSession.h"
#include "invoicing/ksef/api/KsefStatusText.h"

#include <QByteArray>
#include <QString>

namespace hv::invoicing::ksef::api {

// Where an invoice stands in KSeF after reading its status.
struct KsefInvoiceOutcome
{
    enum class State {
        Unknown,      // the status (or the receipt) could not be read now: error says why, try later
        Processing,   // KSeF still works on it
        Accepted,     // ksefNumber given (and upo, unless upoError)
        Rejected,     // code, description and details kept; userText says it in Polish
    };
    State state = State::Unknown;
    QString ksefNumber;
    QByteArray upo;             // exactly as received
    KsefError upoError;         // accepted, but the receipt is still to be fetched
    bool duplicate = false;     // 440 whose original is this very file: accepted under the original's number
    QString originalSessionReferenceNumber;
    int code = 0;
    QString description;
    QStringList details;
    QString userText;
    RejectionRemedy remedy = RejectionRemedy::SendAgain;
    KsefError error;            // Unknown only
};

// The KSeF API 2.0 for one seller (the context NIP) and one credential, for
// a worker thread: synchronous calls, each returning a KsefError (None on
// success). It authenticates when first needed, refreshes the access token
// before it runs out (and after a 401), and authenticates again when the
// refresh token no longer serves. Secrets stay in memory; the log gets the
// endpoint and status of each call only.
class KsefClient
{
public:
    // contextNip: the seller's NIP, with or without dashes.
    KsefClient(KsefEndpoint endpoint, KsefAuthCredential credential, const QString &contextNip,
               KsefHttpOptions options = {});

    KsefError authenticate();
    bool isAuthenticated() const { return !m_tokens.isEmpty(); }

    KsefError openSession(KsefOnlineSession &session);
    KsefError send(const KsefOnlineSession &session, const QByteArray &file, const KsefSendOptions &options,
                   KsefSentInvoice &sent);
    KsefError close(const QString &sessionReference);
    KsefError status(const QString &sessionReference, const QString &invoiceReference, KsefInvoiceStatus &status);
    KsefError sessionStatus(const QString &sessionReference, KsefSessionStatus &status);
    // The session's invoice with this file hash (after a send whose answer was lost);
    // *found false when the session holds none.
    KsefError findInvoice(const QString &sessionReference, const QString &invoiceHash, KsefInvoiceStatus &status,
                          bool *found);

    // What a status means for this invoice (its number and its stored file):
    // a checked KSeF number and receipt, a rejection, or a duplicate whose
    // original's receipt names this very file (then accepted).
    KsefInvoiceOutcome settle(const QString &sessionReference, const KsefInvoiceStatus &status,
                              const QString &invoiceNumber, const QByteArray &file);
    // Reads the status until KSeF has finished with the invoice (at most limitMs), then settles it.
    KsefInvoiceOutcome awaitOutcome(const QString &sessionReference, const QString &invoiceReference,
                                    const QString &invoiceNumber, const QByteArray &file, int limitMs = 120000);
    // The receipt of an accepted invoice again, checked (after settle gave upoError).
    KsefError fetchUpo(const QString &sessionReference, const KsefInvoiceStatus &status, const QString &invoiceNumber,
                       const QByteArray &file, QByteArray &upo);

    // The transport, for waiting (cancellable) between attempts.
    KsefHttp &http() { return m_http; }

private:
    template <typename Call> KsefError authorized(Call call);
    KsefError ensureAccess();

    KsefHttp m_http;
    KsefAuthCredential m_credential;
    QString m_nip;
    KsefTokens m_tokens;
};

} // namespace hv::invoicing::ksef::api
