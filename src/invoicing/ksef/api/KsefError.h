#pragma once

#include <QString>
#include <QStringList>

namespace hv::invoicing::ksef::api {

// Why a call to KSeF gave no usable answer.
enum class KsefFailure {
    None,
    Unreachable,    // no connection (address, network, server down)
    NoAnswer,       // sent, but the answer never came or broke off: it may have been processed
    Tls,            // the server's identity could not be verified
    RateLimited,    // 429: wait retryAfterSeconds
    ServerError,    // 5xx
    Unauthorized,   // 401/403: the tokens or permissions do not serve
    Refused,        // another 4xx: KSeF refused the request (code, description, details)
    BadAnswer,      // an answer the client cannot read or must not trust
    Cancelled,      // the caller stopped the work
    Local,          // the client could not do its part (a key, a file): description says what
};

struct KsefError
{
    KsefFailure failure = KsefFailure::None;
    int httpStatus = 0;
    int code = 0;                 // KSeF's exception or status code
    QString description;          // KSeF's words (or the client's for Local/BadAnswer)
    QStringList details;
    int retryAfterSeconds = 0;    // RateLimited
    QString endpoint;             // "POST /sessions/online", never with a token or query
    QString message;              // set where the code has words of its own (auth statuses)

    bool isError() const { return failure != KsefFailure::None; }
    // Worth trying again later without changing anything.
    bool retryable() const;
    // What the user is told, in Polish.
    QString userText() const;
};

} // namespace hv::invoicing::ksef::api
