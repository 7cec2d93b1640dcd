#include "invoicing/ksef/KsefCertificate.h"

#include "invoicing/ksef/OpenSslHandles.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/obj_mac.h>
#include <openssl/pem.h>
#include <openssl/x509.h>


#include <cstring>
#include <ctime>

namespace hv::invoicing::ksef {

namespace {

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    ERR_clear_error();
    return false;
}

bool looksLikePem(const QByteArray &bytes)
{
    return bytes.contains("-----BEGIN ");
}

QDateTime fromAsn1(const ASN1_TIME *time)
{
    std::tm tm{};
    if (!time || ASN1_TIME_to_tm(time, &tm) != 1)
        return {};
    return QDateTime(QDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday),
                     QTime(tm.tm_hour, tm.tm_min, tm.tm_sec), Qt::UTC);
}

QString subjectText(X509 *cert)
{
    SslPtr<BIO> bio(BIO_new(BIO_s_mem()));
    if (!bio)
        return {};
    // In the order written (CN first), ", " between, UTF-8 kept as it is.
    X509_NAME_print_ex(bio.get(), X509_get_subject_name(cert), 0,
                       (ASN1_STRFLGS_RFC2253 & ~ASN1_STRFLGS_ESC_MSB) | XN_FLAG_SEP_CPLUS_SPC | XN_FLAG_FN_SN);
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QString::fromUtf8(data, qsizetype(size));
}

QString serialText(X509 *cert)
{
    SslPtr<BIGNUM> bn(ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr));
    if (!bn)
        return {};
    char *hex = BN_bn2hex(bn.get());
    // Whole bytes, as the certificate carries them: KSeF's serials are eight.
    const QString text = QString::fromLatin1(hex).toUpper();
    OPENSSL_free(hex);
    return text;
}

QString keyTypeText(EVP_PKEY *key)
{
    switch (EVP_PKEY_get_base_id(key)) {
    case EVP_PKEY_RSA:
        return QStringLiteral("RSA %1").arg(EVP_PKEY_get_bits(key));
    case EVP_PKEY_EC: {
        char curve[64] = {};
        size_t length = 0;
        if (EVP_PKEY_get_utf8_string_param(key, "group", curve, sizeof curve, &length) == 1) {
            if (std::strcmp(curve, "prime256v1") == 0 || std::strcmp(curve, "P-256") == 0)
                return QStringLiteral("EC P-256");
            return QStringLiteral("EC ") + QString::fromLatin1(curve);
        }
        return QStringLiteral("EC");
    }
    default:
        return QStringLiteral("inny");
    }
}

// A callback that never supplies a password: an encrypted key fails to read.
int noPassword(char *, int, int, void *)
{
    return 0;
}

int givenPassword(char *buffer, int size, int, void *user)
{
    const QByteArray &password = *static_cast<const QByteArray *>(user);
    if (password.size() > size)
        return 0;
    memcpy(buffer, password.constData(), size_t(password.size()));
    return int(password.size());
}

} // namespace

std::optional<CertificateInfo> readCertificate(const QByteArray &fileBytes, QString *error)
{
    SslPtr<X509> cert = x509FromBytes(fileBytes);
    if (!cert) {
        fail(error, QStringLiteral("Plik nie zawiera certyfikatu X.509 (PEM ani DER)."));
        return std::nullopt;
    }
    CertificateInfo info;
    unsigned char *der = nullptr;
    const int size = i2d_X509(cert.get(), &der);
    if (size <= 0) {
        fail(error, QStringLiteral("Nie można odczytać certyfikatu."));
        return std::nullopt;
    }
    info.der = QByteArray(reinterpret_cast<const char *>(der), size);
    OPENSSL_free(der);
    info.subject = subjectText(cert.get());
    info.serialHex = serialText(cert.get());
    info.validFrom = fromAsn1(X509_get0_notBefore(cert.get()));
    info.validTo = fromAsn1(X509_get0_notAfter(cert.get()));
    if (EVP_PKEY *key = X509_get0_pubkey(cert.get()))
        info.keyType = keyTypeText(key);
    return info;
}

bool privateKeyNeedsPassword(const QByteArray &fileBytes)
{
    return fileBytes.contains("-----BEGIN ENCRYPTED PRIVATE KEY-----") || fileBytes.contains("Proc-Type: 4,ENCRYPTED");
}

std::optional<QByteArray> readPrivateKey(const QByteArray &fileBytes, const QString &password, QString *error)
{
    SslPtr<EVP_PKEY> key;
    if (looksLikePem(fileBytes)) {
        SslPtr<BIO> bio = memoryBio(fileBytes);
        QByteArray pass = password.toUtf8();
        if (privateKeyNeedsPassword(fileBytes))
            key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, givenPassword, &pass));
        else
            key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassword, nullptr));
        OPENSSL_cleanse(pass.data(), size_t(pass.size()));
        if (!key && privateKeyNeedsPassword(fileBytes)) {
            fail(error, QStringLiteral("Nieprawidłowe hasło klucza prywatnego."));
            return std::nullopt;
        }
    } else {
        key = privateKeyFromBytes(fileBytes);
    }
    if (!key) {
        fail(error, QStringLiteral("Plik nie zawiera klucza prywatnego (PEM lub DER)."));
        return std::nullopt;
    }
    unsigned char *der = nullptr;
    const int size = i2d_PrivateKey(key.get(), &der);   // PKCS#8 for every kind of key in OpenSSL 3
    if (size <= 0) {
        fail(error, QStringLiteral("Nie można odczytać klucza prywatnego."));
        return std::nullopt;
    }
    QByteArray bytes(reinterpret_cast<const char *>(der), size);
    OPENSSL_clear_free(der, size_t(size));
    return bytes;
}

bool keyFitsCertificate(const QByteArray &certificateDer, const QByteArray &privateKeyDer, QString *error)
{
    SslPtr<X509> cert = x509FromBytes(certificateDer);
    SslPtr<EVP_PKEY> key = privateKeyFromBytes(privateKeyDer);
    if (!cert || !key)
        return fail(error, QStringLiteral("Nie można odczytać certyfikatu lub klucza prywatnego."));
    if (X509_check_private_key(cert.get(), key.get()) != 1)
        return fail(error, QStringLiteral("Klucz prywatny nie należy do wybranego certyfikatu."));
    const QString type = keyTypeText(key.get());
    const bool rsa = EVP_PKEY_get_base_id(key.get()) == EVP_PKEY_RSA;
    if (rsa && EVP_PKEY_get_bits(key.get()) < 2048)
        return fail(error, QStringLiteral("Klucz RSA certyfikatu KSeF musi mieć co najmniej 2048 bitów (ten: %1).")
                               .arg(type));
    if (!rsa && type != QLatin1String("EC P-256"))
        return fail(error, QStringLiteral("Certyfikat KSeF ma klucz RSA albo EC na krzywej P-256 (ten: %1).")
                               .arg(type));
    return true;
}

} // namespace hv::invoicing::ksef
