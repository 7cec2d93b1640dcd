#include "invoicing/ksef/api/KsefCipher.h"

#include "invoicing/ksef/OpenSslHandles.h"

#include <QCryptographicHash>
#include <QString>

#include <openssl/err.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

namespace hv::invoicing::ksef::api {

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(out.data()), count) != 1)
        return {};
    return out;
}

std::optional<QByteArray> aes256CbcEncrypt(const QByteArray &plain, const QByteArray &key, const QByteArray &iv)
{
    if (key.size() != 32 || iv.size() != 16)
        return std::nullopt;
    SslPtr<EVP_CIPHER_CTX> ctx(EVP_CIPHER_CTX_new());
    if (!ctx
        || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr,
                              reinterpret_cast<const unsigned char *>(key.constData()),
                              reinterpret_cast<const unsigned char *>(iv.constData())) != 1)
        return std::nullopt;
    // PKCS#7 padding is OpenSSL's default for CBC.
    QByteArray out(plain.size() + 16, Qt::Uninitialized);
    int written = 0;
    int last = 0;
    auto *o = reinterpret_cast<unsigned char *>(out.data());
    if (EVP_EncryptUpdate(ctx.get(), o, &written, reinterpret_cast<const unsigned char *>(plain.constData()),
                          int(plain.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), o + written, &last) != 1)
        return std::nullopt;
    out.resize(written + last);
    return out;
}

std::optional<QByteArray> rsaOaepSha256Encrypt(const QByteArray &plain, const QByteArray &publicKey)
{
    SslPtr<EVP_PKEY> key = publicKeyFromBytes(publicKey);
    if (!key || EVP_PKEY_base_id(key.get()) != EVP_PKEY_RSA)
        return std::nullopt;
    SslPtr<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    size_t size = 0;
    const auto *in = reinterpret_cast<const unsigned char *>(plain.constData());
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1
        || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_OAEP_PADDING) != 1
        || EVP_PKEY_CTX_set_rsa_oaep_md(ctx.get(), EVP_sha256()) != 1
        || EVP_PKEY_CTX_set_rsa_mgf1_md(ctx.get(), EVP_sha256()) != 1
        || EVP_PKEY_encrypt(ctx.get(), nullptr, &size, in, size_t(plain.size())) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char *>(out.data()), &size, in,
                         size_t(plain.size())) != 1) {
        ERR_clear_error();
        return std::nullopt;
    }
    out.resize(qsizetype(size));
    return out;
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

QString sha256Base64(const QByteArray &bytes)
{
    return QString::fromLatin1(sha256(bytes).toBase64());
}

} // namespace hv::invoicing::ksef::api
