#include "invoicing/ksef/OfflineCode.h"

#include "invoicing/ksef/KsefCertificate.h"
#include "invoicing/ksef/OpenSslHandles.h"

#include <QRegularExpression>

#include <openssl/ec.h>
#include <openssl/ecdsa.h>
#include <openssl/err.h>
#include <openssl/rsa.h>

namespace hv::invoicing::ksef {

namespace {

QString failed(QString *error, const QString &why)
{
    if (error)
        *error = why;
    ERR_clear_error();
    return {};
}

QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The DER signature of ECDSA as r || s, each left-padded to 32 bytes.
QByteArray p1363(const QByteArray &der)
{
    const auto *p = reinterpret_cast<const unsigned char *>(der.constData());
    EcdsaSigPtr sig(d2i_ECDSA_SIG(nullptr, &p, long(der.size())));
    if (!sig)
        return {};
    QByteArray out(64, '\0');
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (BN_bn2binpad(ECDSA_SIG_get0_r(sig.get()), o, 32) != 32 || BN_bn2binpad(ECDSA_SIG_get0_s(sig.get()), o + 32, 32) != 32)
        return {};
    return out;
}

std::optional<QByteArray> sign(const QByteArray &text, const QByteArray &privateKeyDer)
{
    PkeyPtr key = privateKeyFromDer(privateKeyDer);
    MdCtxPtr ctx(EVP_MD_CTX_new());
    if (!key || !ctx)
        return std::nullopt;
    EVP_PKEY_CTX *pctx = nullptr;
    if (EVP_DigestSignInit(ctx.get(), &pctx, EVP_sha256(), nullptr, key.get()) != 1)
        return std::nullopt;
    const bool rsa = EVP_PKEY_get_base_id(key.get()) == EVP_PKEY_RSA;
    if (rsa
        && (EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_PSS_PADDING) != 1
            || EVP_PKEY_CTX_set_rsa_mgf1_md(pctx, EVP_sha256()) != 1
            || EVP_PKEY_CTX_set_rsa_pss_saltlen(pctx, 32) != 1))
        return std::nullopt;
    size_t size = 0;
    const auto *data = reinterpret_cast<const unsigned char *>(text.constData());
    if (EVP_DigestSign(ctx.get(), nullptr, &size, data, size_t(text.size())) != 1)
        return std::nullopt;
    QByteArray signature(qsizetype(size), '\0');
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &size, data,
                       size_t(text.size())) != 1)
        return std::nullopt;
    signature.truncate(qsizetype(size));
    if (rsa)
        return signature;
    const QByteArray fixed = p1363(signature);
    if (fixed.isEmpty())
        return std::nullopt;
    return fixed;
}

} // namespace

QString certificateLinkSignedPart(KsefEnvironment environment, const QString &sellerNip,
                                  const QString &certificateSerial, const QByteArray &sha256)
{
    QString host = qrServiceAddress(environment);
    host.remove(QRegularExpression(QStringLiteral("^https://")));
    return QStringLiteral("%1/certificate/Nip/%2/%2/%3/%4").arg(host, sellerNip, certificateSerial, base64UrlHash(sha256));
}

QString certificateVerificationLink(KsefEnvironment environment, const QString &sellerNip,
                                    const QString &certificateSerial, const QByteArray &sha256,
                                    const KsefCredential &offline, QString *error)
{
    static const QRegularExpression nip(QStringLiteral("^[0-9]{10}$"));
    static const QRegularExpression serial(QStringLiteral("^[0-9A-Fa-f]{16}$"));
    if (!nip.match(sellerNip).hasMatch())
        return failed(error, QStringLiteral("NIP sprzedawcy \"%1\" nie jest dziesięcioma cyframi.").arg(sellerNip));
    if (sha256.size() != 32)
        return failed(error, QStringLiteral("Brak skrótu SHA-256 pliku faktury."));
    if (offline.kind != KsefCredential::Kind::Certificate || offline.privateKey.isEmpty())
        return failed(error, QStringLiteral("Brak certyfikatu KSeF typu Offline z kluczem prywatnym."));
    if (!serial.match(certificateSerial).hasMatch())
        return failed(error, QStringLiteral("Numer seryjny certyfikatu \"%1\" nie ma 16 cyfr szesnastkowych.")
                                 .arg(certificateSerial));
    if (certificateSerial.compare(offline.serialHex, Qt::CaseInsensitive) != 0)
        return failed(error, QStringLiteral("Numer seryjny %1 nie jest numerem certyfikatu Offline (%2).")
                                 .arg(certificateSerial, offline.serialHex));
    const QString part = certificateLinkSignedPart(environment, sellerNip, certificateSerial.toUpper(), sha256);
    const std::optional<QByteArray> signature = sign(part.toUtf8(), offline.privateKey);
    if (!signature)
        return failed(error, QStringLiteral("Nie można podpisać linku kluczem certyfikatu Offline."));
    return QStringLiteral("https://") + part + u'/' + QString::fromLatin1(base64Url(*signature));
}

QString offlineVerificationLink(KsefEnvironment environment, const QString &sellerNip, const QByteArray &sha256,
                                QString *error)
{
    const KsefCredentials::Read kept = KsefCredentials::read(credentialUse::Offline);
    if (kept.status == KsefCredentials::Status::Missing)
        return failed(error, QStringLiteral("Na tym stanowisku nie wybrano certyfikatu KSeF typu Offline."));
    if (kept.status != KsefCredentials::Status::Ok)
        return failed(error, KsefCredentials::statusText(kept.status));
    return certificateVerificationLink(environment, sellerNip, kept.credential->serialHex, sha256, *kept.credential,
                                       error);
}

OfflineCertificateState offlineCertificateState(const QDateTime &at)
{
    const KsefCredentials::Read kept = KsefCredentials::read(credentialUse::Offline);
    if (kept.status == KsefCredentials::Status::Missing)
        return OfflineCertificateState::Missing;
    if (kept.status != KsefCredentials::Status::Ok || kept.credential->kind != KsefCredential::Kind::Certificate)
        return OfflineCertificateState::NotHere;
    const std::optional<CertificateInfo> info = readCertificate(kept.credential->certificateDer);
    if (!info)
        return OfflineCertificateState::NotHere;
    return info->isValidAt(at) ? OfflineCertificateState::Ready : OfflineCertificateState::NotValid;
}

} // namespace hv::invoicing::ksef
