#pragma once

#include "invoicing/ksef/KsefEndpoint.h"
#include "invoicing/ksef/api/KsefError.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSslConfiguration>
#include <QString>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace hv::invoicing::ksef::api {

struct KsefHttpOptions
{
    int transferTimeoutMs = 60000;      // no byte for this long: the answer is given up
    int maxRetryAfterWaitSeconds = 30;  // a 429 asking for longer goes back to the caller
    int rateLimitRetries = 3;           // 429s waited out per call before giving up
    // One line per call: method, path and status. Never a header, body or query.
    std::function<void(const QString &)> log;
    const std::atomic_bool *cancel = nullptr;   // set from another thread to stop waiting
};

struct KsefReply
{
    int status = 0;
    QByteArray body;
    QMap<QByteArray, QByteArray> headers;   // names in lower case
    KsefError error;                        // None for a 2xx answer
};

// Synchronous HTTPS calls to the KSeF API, for a worker thread: each call
// runs a local event loop until the answer, a transfer time-out or a cancel.
// TLS is verified against the system's store, plus the endpoint's extra
// authority when it names one. Waits out short 429 answers (Retry-After).
// Create and use it in one thread (it owns a QNetworkAccessManager).
class KsefHttp
{
public:
    explicit KsefHttp(KsefEndpoint endpoint, KsefHttpOptions options = {});
    ~KsefHttp();
    KsefHttp(const KsefHttp &) = delete;
    KsefHttp &operator=(const KsefHttp &) = delete;

    const KsefEndpoint &endpoint() const { return m_endpoint; }
    const KsefHttpOptions &options() const { return m_options; }

    // path below the base address ("/auth/challenge"); bearer: a token or empty.
    KsefReply get(const QString &path, const QByteArray &bearer = {},
                  const QList<QPair<QByteArray, QByteArray>> &headers = {});
    KsefReply post(const QString &path, const QByteArray &body, const QByteArray &contentType,
                   const QByteArray &bearer = {});
    // An address KSeF handed out (a receipt's download link): no token is sent.
    KsefReply getAddress(const QUrl &address);

    // Sleeps, unless cancelled (then false).
    bool wait(int milliseconds);
    bool cancelled() const { return m_options.cancel && m_options.cancel->load(); }

private:
    KsefReply call(const QByteArray &method, const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                   const QByteArray &bearer, const QList<QPair<QByteArray, QByteArray>> &headers);
    KsefReply once(const QByteArray &method, const QUrl &url, const QByteArray &body, const QByteArray &contentType,
                   const QByteArray &bearer, const QList<QPair<QByteArray, QByteArray>> &headers);
    QUrl urlOf(const QString &path) const;

    KsefEndpoint m_endpoint;
    KsefHttpOptions m_options;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QSslConfiguration m_tls;
    QString m_tlsProblem;   // the extra authority could not be read
};

// KSeF's error answer (ExceptionResponse, problem details or a 429 status)
// into code, description and details of error.
void readErrorBody(const QByteArray &body, KsefError &error);
// A fault the client finds itself (kind and what), with the HTTP status and
// endpoint of the answer it was found in, when there was one.
KsefError ksefFailure(KsefFailure kind, const QString &what, const KsefReply *reply = nullptr);

} // namespace hv::invoicing::ksef::api
