#include "invoicing/ksef/OpenSslHandles.h"

#include <openssl/err.h>
#include <openssl/pem.h>

namespace hv::invoicing::ksef {

SslPtr<BIO> memoryBio(const QByteArray &bytes)
{
    return SslPtr<BIO>(BIO_new_mem_buf(bytes.constData(), int(bytes.size())));
}

SslPtr<X509> x509FromBytes(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    if (X509 *der = d2i_X509(nullptr, &p, long(bytes.size())))
        return SslPtr<X509>(der);
    auto bio = memoryBio(bytes);
    SslPtr<X509> pem(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    ERR_clear_error();
    return pem;
}

SslPtr<EVP_PKEY> privateKeyFromBytes(const QByteArray &bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    if (EVP_PKEY *der = d2i_AutoPrivateKey(nullptr, &p, long(bytes.size())))
        return SslPtr<EVP_PKEY>(der);
    auto bio = memoryBio(bytes);
    static pem_password_cb *noPassword = [](char *, int, int, void *) { return 0; };
    SslPtr<EVP_PKEY> pem(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassword, nullptr) : nullptr);
    ERR_clear_error();
    return pem;
}

SslPtr<EVP_PKEY> publicKeyFromBytes(const QByteArray &bytes)
{
    if (auto cert = x509FromBytes(bytes))
        return SslPtr<EVP_PKEY>(X509_get_pubkey(cert.get()));
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.constData());
    if (EVP_PKEY *spki = d2i_PUBKEY(nullptr, &p, long(bytes.size())))
        return SslPtr<EVP_PKEY>(spki);
    auto bio = memoryBio(bytes);
    SslPtr<EVP_PKEY> pem(bio ? PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr) : nullptr);
    ERR_clear_error();
    return pem;
}

QByteArray subjectPublicKeyInfoDer(EVP_PKEY *key)
{
    unsigned char *out = nullptr;
    const int n = key ? i2d_PUBKEY(key, &out) : -1;
    if (n <= 0)
        return {};
    QByteArray der(reinterpret_cast<const char *>(out), n);
    OPENSSL_free(out);
    return der;
}

} // namespace hv::invoicing::ksef
