#pragma once

#include "invoicing/ksef/api/KsefError.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace hv::invoicing::ksef::api {

class KsefHttp;

// What the workstation authenticates with: the KSeF authentication
// certificate with its private key, or a KSeF token. Kept in memory only.
struct KsefAuthCredential
{
    enum class Kind { Certificate, Token };
    Kind kind = Kind::Certificate;
    QByteArray certificateDer;
    QByteArray privateKey;   // PKCS#8 DER (or PEM), unencrypted
    QString token;

    static KsefAuthCredential certificate(QByteArray der, QByteArray key)
    {
        return {Kind::Certificate, std::move(der), std::move(key), {}};
    }
    static KsefAuthCredential ksefToken(QString text) { return {Kind::Token, {}, {}, std::move(text)}; }
};

// The pair redeemed at the end of an authentication.
struct KsefTokens
{
    QByteArray accessToken;
    QDateTime accessValidUntil;
    QByteArray refreshToken;
    QDateTime refreshValidUntil;

    bool isEmpty() const { return accessToken.isEmpty(); }
    // Whether the access token still serves for margin seconds.
    bool accessValidFor(int marginSeconds) const
    {
        return !accessToken.isEmpty()
               && (!accessValidUntil.isValid()
                   || QDateTime::currentDateTimeUtc().addSecs(marginSeconds) < accessValidUntil);
    }
};

struct KsefAuthResult
{
    KsefTokens tokens;
    KsefError error;
    QString referenceNumber;   // of the authentication operation
};

// The whole authentication in the context of the seller's NIP: challenge,
// the signed request or the encrypted token, polling its status (at most
// pollLimitMs), and redeeming the tokens.
KsefAuthResult authenticate(KsefHttp &http, const KsefAuthCredential &credential, const QString &contextNip,
                            int pollLimitMs = 120000);

// A new access token from the refresh token (POST /auth/token/refresh).
KsefError refreshAccessToken(KsefHttp &http, KsefTokens &tokens);

} // namespace hv::invoicing::ksef::api
