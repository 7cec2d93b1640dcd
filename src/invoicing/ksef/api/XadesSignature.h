#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace hv::invoicing::ksef::api {

// Signs an XML document with an enveloped XAdES-BES signature, appended as the
// last child of its root: the document reference (enveloped-signature and
// exclusive canonicalisation), the SignedProperties reference with its Type,
// the signing time and the signing certificate (SHA-256 digest, issuer name
// and serial). RSA keys sign RSA-SHA256 (PKCS#1 v1.5), EC keys ECDSA-SHA256
// with the signature as R||S. certificateDer is the signer's certificate,
// privateKey its key (PKCS#8 DER or PEM, unencrypted).
// nullopt with *error (Polish) when the key or the document cannot be used.
std::optional<QByteArray> signXadesEnveloped(const QByteArray &xml, const QByteArray &certificateDer,
                                             const QByteArray &privateKey, const QDateTime &signingTime,
                                             QString *error = nullptr);

// The issuer name as the signature names it (RFC 2253) and the serial in decimal.
QString certificateIssuerName(const QByteArray &certificateDer);
QString certificateSerialDecimal(const QByteArray &certificateDer);

} // namespace hv::invoicing::ksef::api
