#include "invoicing/ksef/api/KsefOnlineSession.h"

#include "invoicing/ksef/api/KsefCipher.h"
#include "invoicing/ksef/api/KsefHttp.h"
#include "invoicing/ksef/api/KsefPublicKeys.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace hv::invoicing::ksef::api {

namespace {


} // namespace

KsefError openOnlineSession(KsefHttp &http, const QByteArray &accessToken, KsefOnlineSession &session)
{
    session = {};
    const KsefReply keys = http.get(QStringLiteral("/security/public-key-certificates"));
    if (keys.error.isError())
        return keys.error;
    const auto key = pickPublicKey(keys.body, keyUsage::SymmetricKeyEncryption, QDateTime::currentDateTimeUtc());
    if (!key)
        return ksefFailure(KsefFailure::BadAnswer, QStringLiteral("brak ważnego klucza SymmetricKeyEncryption"), &keys);
    KsefOnlineSession s;
    s.key = randomBytes(32);
    s.iv = randomBytes(16);
    const auto wrapped = s.key.size() == 32 && s.iv.size() == 16 ? rsaOaepSha256Encrypt(s.key, key->certificate)
                                                                 : std::nullopt;
    if (!wrapped)
        return ksefFailure(KsefFailure::Local, QStringLiteral("Nie można przygotować klucza szyfrującego sesji KSeF."));
    const QJsonObject body{
        {QStringLiteral("formCode"), QJsonObject{{QStringLiteral("systemCode"), QStringLiteral("FA (3)")},
                                                 {QStringLiteral("schemaVersion"), QStringLiteral("1-0E")},
                                                 {QStringLiteral("value"), QStringLiteral("FA")}}},
        {QStringLiteral("encryption"),
         QJsonObject{{QStringLiteral("encryptedSymmetricKey"), QString::fromLatin1(wrapped->toBase64())},
                     {QStringLiteral("initializationVector"), QString::fromLatin1(s.iv.toBase64())},
                     {QStringLiteral("publicKeyId"), key->publicKeyId}}},
    };
    const KsefReply opened = http.post(QStringLiteral("/sessions/online"),
                                       QJsonDocument(body).toJson(QJsonDocument::Compact), "application/json",
                                       accessToken);
    if (opened.error.isError())
        return opened.error;
    const QJsonObject o = QJsonDocument::fromJson(opened.body).object();
    s.referenceNumber = o.value(QLatin1String("referenceNumber")).toString();
    s.validUntil = parseKsefDateTime(o.value(QLatin1String("validUntil")).toString());
    if (s.referenceNumber.isEmpty())
        return ksefFailure(KsefFailure::BadAnswer, QStringLiteral("brak numeru sesji"), &opened);
    session = s;
    return {};
}

QByteArray sendInvoiceBody(const KsefOnlineSession &session, const QByteArray &file, const KsefSendOptions &options)
{
    const auto encrypted = aes256CbcEncrypt(file, session.key, session.iv);
    if (!encrypted)
        return {};
    QJsonObject body{
        {QStringLiteral("invoiceHash"), sha256Base64(file)},
        {QStringLiteral("invoiceSize"), qint64(file.size())},
        {QStringLiteral("encryptedInvoiceHash"), sha256Base64(*encrypted)},
        {QStringLiteral("encryptedInvoiceSize"), qint64(encrypted->size())},
        {QStringLiteral("encryptedInvoiceContent"), QString::fromLatin1(encrypted->toBase64())},
        {QStringLiteral("offlineMode"), options.offlineMode},
    };
    if (!options.hashOfCorrectedInvoice.isEmpty())
        body.insert(QStringLiteral("hashOfCorrectedInvoice"), options.hashOfCorrectedInvoice);
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

KsefError sendInvoice(KsefHttp &http, const QByteArray &accessToken, const KsefOnlineSession &session,
                      const QByteArray &file, const KsefSendOptions &options, KsefSentInvoice &sent)
{
    sent = {};
    const QByteArray body = sendInvoiceBody(session, file, options);
    if (body.isEmpty() || file.isEmpty())
        return ksefFailure(KsefFailure::Local, QStringLiteral("Nie można zaszyfrować pliku faktury."));
    const KsefReply r = http.post(QStringLiteral("/sessions/online/%1/invoices").arg(session.referenceNumber), body,
                                  "application/json", accessToken);
    if (r.error.isError())
        return r.error;
    sent.referenceNumber = QJsonDocument::fromJson(r.body).object().value(QLatin1String("referenceNumber")).toString();
    sent.invoiceHash = sha256Base64(file);
    if (sent.referenceNumber.isEmpty())
        return ksefFailure(KsefFailure::BadAnswer, QStringLiteral("brak numeru referencyjnego faktury"), &r);
    return {};
}

KsefError closeOnlineSession(KsefHttp &http, const QByteArray &accessToken, const QString &sessionReference)
{
    return http.post(QStringLiteral("/sessions/online/%1/close").arg(sessionReference), {}, "application/json",
                     accessToken)
        .error;
}

} // namespace hv::invoicing::ksef::api
