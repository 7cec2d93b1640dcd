#include "invoicing/ksef/api/KsefAuthentication.h"

#include "invoicing/ksef/api/AuthTokenRequest.h"
#include "invoicing/ksef/api/KsefCipher.h"
#include "invoicing/ksef/api/KsefHttp.h"
#include "invoicing/ksef/api/KsefPublicKeys.h"
#include "invoicing/ksef/api/KsefStatusText.h"
#include "invoicing/ksef/api/XadesSignature.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace hv::invoicing::ksef::api {

namespace {

QJsonObject jsonOf(const KsefReply &reply) { return QJsonDocument::fromJson(reply.body).object(); }


struct TokenInfo
{
    QByteArray token;
    QDateTime validUntil;
};

TokenInfo tokenInfo(const QJsonObject &o)
{
    return {o.value(QLatin1String("token")).toString().toUtf8(),
            parseKsefDateTime(o.value(QLatin1String("validUntil")).toString())};
}

} // namespace

KsefAuthResult authenticate(KsefHttp &http, const KsefAuthCredential &credential, const QString &contextNip,
                            int pollLimitMs)
{
    KsefAuthResult result;
    const KsefReply challengeReply = http.post(QStringLiteral("/auth/challenge"), {}, "application/json");
    if (challengeReply.error.isError()) {
        result.error = challengeReply.error;
        return result;
    }
    const QJsonObject challenge = jsonOf(challengeReply);
    const QString challengeText = challenge.value(QLatin1String("challenge")).toString();
    const qint64 timestampMs = qint64(challenge.value(QLatin1String("timestampMs")).toDouble());
    if (challengeText.isEmpty()) {
        result.error = ksefFailure(KsefFailure::BadAnswer,
                                   QStringLiteral("brak wyzwania uwierzytelnienia"), &challengeReply);
        return result;
    }

    KsefReply started;
    if (credential.kind == KsefAuthCredential::Kind::Certificate) {
        QString why;
        const auto signedXml = signXadesEnveloped(authTokenRequestXml(challengeText, contextNip),
                                                  credential.certificateDer, credential.privateKey,
                                                  QDateTime::currentDateTimeUtc(), &why);
        if (!signedXml) {
            result.error = ksefFailure(KsefFailure::Local, why);
            return result;
        }
        started = http.post(QStringLiteral("/auth/xades-signature"), *signedXml, "application/xml");
    } else {
        if (timestampMs <= 0) {
            result.error = ksefFailure(KsefFailure::BadAnswer,
                                       QStringLiteral("brak znacznika czasu wyzwania"), &challengeReply);
            return result;
        }
        const KsefReply keys = http.get(QStringLiteral("/security/public-key-certificates"));
        if (keys.error.isError()) {
            result.error = keys.error;
            return result;
        }
        const auto key = pickPublicKey(keys.body, keyUsage::KsefTokenEncryption, QDateTime::currentDateTimeUtc());
        if (!key) {
            result.error = ksefFailure(KsefFailure::BadAnswer,
                                       QStringLiteral("brak ważnego klucza KsefTokenEncryption"), &keys);
            return result;
        }
        const auto encrypted = rsaOaepSha256Encrypt(ksefTokenPlainText(credential.token, timestampMs),
                                                    key->certificate);
        if (!encrypted) {
            result.error = ksefFailure(KsefFailure::Local,
                                       QStringLiteral("Nie można zaszyfrować tokena KSeF kluczem ministerstwa."));
            return result;
        }
        QJsonObject body{
            {QStringLiteral("challenge"), challengeText},
            {QStringLiteral("contextIdentifier"),
             QJsonObject{{QStringLiteral("type"), QStringLiteral("Nip")}, {QStringLiteral("value"), contextNip}}},
            {QStringLiteral("encryptedToken"), QString::fromLatin1(encrypted->toBase64())},
            {QStringLiteral("publicKeyId"), key->publicKeyId},
        };
        started = http.post(QStringLiteral("/auth/ksef-token"), QJsonDocument(body).toJson(QJsonDocument::Compact),
                            "application/json");
    }
    if (started.error.isError()) {
        result.error = started.error;
        return result;
    }
    const QJsonObject init = jsonOf(started);
    result.referenceNumber = init.value(QLatin1String("referenceNumber")).toString();
    const QByteArray operationToken =
        tokenInfo(init.value(QLatin1String("authenticationToken")).toObject()).token;
    if (result.referenceNumber.isEmpty() || operationToken.isEmpty()) {
        result.error = ksefFailure(KsefFailure::BadAnswer,
                                   QStringLiteral("brak numeru lub tokena operacji uwierzytelnienia"), &started);
        return result;
    }

    // The verification runs on KSeF's side; ask until it ends.
    QElapsedTimer elapsed;
    elapsed.start();
    int pause = 200;
    for (;;) {
        const KsefReply status = http.get(QStringLiteral("/auth/") + result.referenceNumber, operationToken);
        if (status.error.isError()) {
            result.error = status.error;
            return result;
        }
        const QJsonObject s = jsonOf(status).value(QLatin1String("status")).toObject();
        const int code = s.value(QLatin1String("code")).toInt();
        if (code == 200)
            break;
        if (code != 100) {
            result.error.failure = KsefFailure::Refused;
            result.error.endpoint = status.error.endpoint;
            result.error.httpStatus = status.status;
            result.error.code = code;
            result.error.description = s.value(QLatin1String("description")).toString();
            for (const QJsonValue &d : s.value(QLatin1String("details")).toArray())
                result.error.details << d.toString();
            // Shown in the words of the authentication's own statuses.
            result.error.message = authStatusText(code, result.error.description, result.error.details);
            result.error.failure = code >= 500 ? KsefFailure::ServerError : KsefFailure::Unauthorized;
            return result;
        }
        if (elapsed.elapsed() + pause > pollLimitMs) {
            result.error.failure = KsefFailure::NoAnswer;
            result.error.endpoint = status.error.endpoint;
            result.error.description = QStringLiteral("uwierzytelnianie w KSeF trwa zbyt długo");
            return result;
        }
        if (!http.wait(pause)) {
            result.error.failure = KsefFailure::Cancelled;
            return result;
        }
        pause = qMin(pause * 2, 2000);
    }

    const KsefReply redeemed = http.post(QStringLiteral("/auth/token/redeem"), {}, "application/json", operationToken);
    if (redeemed.error.isError()) {
        result.error = redeemed.error;
        return result;
    }
    const QJsonObject pair = jsonOf(redeemed);
    const TokenInfo access = tokenInfo(pair.value(QLatin1String("accessToken")).toObject());
    const TokenInfo refresh = tokenInfo(pair.value(QLatin1String("refreshToken")).toObject());
    if (access.token.isEmpty() || refresh.token.isEmpty()) {
        result.error = ksefFailure(KsefFailure::BadAnswer, QStringLiteral("brak tokenów dostępowych"), &redeemed);
        return result;
    }
    result.tokens = {access.token, access.validUntil, refresh.token, refresh.validUntil};
    return result;
}

KsefError refreshAccessToken(KsefHttp &http, KsefTokens &tokens)
{
    if (tokens.refreshToken.isEmpty()) {
        KsefError e;
        e.failure = KsefFailure::Unauthorized;
        return e;
    }
    const KsefReply r = http.post(QStringLiteral("/auth/token/refresh"), {}, "application/json", tokens.refreshToken);
    if (r.error.isError())
        return r.error;
    const TokenInfo access = tokenInfo(jsonOf(r).value(QLatin1String("accessToken")).toObject());
    if (access.token.isEmpty())
        return ksefFailure(KsefFailure::BadAnswer, QStringLiteral("brak nowego tokena dostępowego"), &r);
    tokens.accessToken = access.token;
    tokens.accessValidUntil = access.validUntil;
    return {};
}

} // namespace hv::invoicing::ksef::api
