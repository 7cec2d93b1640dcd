#pragma once

#include <QByteArray>

#include <memory>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

namespace hv::invoicing::ksef {

// OpenSSL objects freed when they go out of scope.
struct OpenSslFree
{
    void operator()(BIO *p) const { BIO_free(p); }
    void operator()(BIGNUM *p) const { BN_free(p); }
    void operator()(EVP_PKEY *p) const { EVP_PKEY_free(p); }
    void operator()(EVP_PKEY_CTX *p) const { EVP_PKEY_CTX_free(p); }
    void operator()(EVP_MD_CTX *p) const { EVP_MD_CTX_free(p); }
    void operator()(EVP_CIPHER_CTX *p) const { EVP_CIPHER_CTX_free(p); }
    void operator()(X509 *p) const { X509_free(p); }
    void operator()(ECDSA_SIG *p) const { ECDSA_SIG_free(p); }
};
template <typename T> using SslPtr = std::unique_ptr<T, OpenSslFree>;

// A read-only memory BIO over bytes, which must outlive it.
SslPtr<BIO> memoryBio(const QByteArray &bytes);
// A certificate or a private key from DER (or PEM) bytes; null when they are none.
// A PEM key under a password is refused: the store keeps keys unencrypted.
SslPtr<X509> x509FromBytes(const QByteArray &bytes);
SslPtr<EVP_PKEY> privateKeyFromBytes(const QByteArray &bytes);
// A public key from a certificate or from a bare SubjectPublicKeyInfo (DER).
SslPtr<EVP_PKEY> publicKeyFromBytes(const QByteArray &bytes);
// The DER form of a key's SubjectPublicKeyInfo.
QByteArray subjectPublicKeyInfoDer(EVP_PKEY *key);

} // namespace hv::invoicing::ksef
