#pragma once

#include <QByteArray>

#include <optional>

namespace hv::invoicing::ksef::api {

// The ciphers KSeF asks of a client.

// Bytes from the system's random generator; empty when it fails.
QByteArray randomBytes(int count);

// AES-256-CBC with PKCS#7 padding; key 32 bytes, iv 16 bytes. nullopt on a
// wrong key or iv size.
std::optional<QByteArray> aes256CbcEncrypt(const QByteArray &plain, const QByteArray &key, const QByteArray &iv);

// RSAES-OAEP with SHA-256 as both the hash and the MGF1 hash (not OpenSSL's
// SHA-1 default). publicKey: a certificate or a SubjectPublicKeyInfo, DER or
// PEM. nullopt when the key is no RSA key or the data does not fit.
std::optional<QByteArray> rsaOaepSha256Encrypt(const QByteArray &plain, const QByteArray &publicKey);

// SHA-256 of bytes, raw (32 bytes) and as KSeF writes it (Base64).
QByteArray sha256(const QByteArray &bytes);
QString sha256Base64(const QByteArray &bytes);

} // namespace hv::invoicing::ksef::api
