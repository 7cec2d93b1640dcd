#pragma once

#include "invoicing/ksef/KsefCredentials.h"
#include "invoicing/ksef/KsefLink.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace hv::invoicing::ksef {

// KOD II, the certificate verification link of an invoice issued offline:
//   {service}/certificate/Nip/{seller NIP}/{seller NIP}/{certificate serial}/{file hash}/{signature}
// The hotel issues in its own context, so the context is its NIP. The
// signature covers the link without "https://" and without the signature
// itself, SHA-256 hashed: RSASSA-PSS (MGF1 with SHA-256, 32-byte salt) for an
// RSA key, ECDSA P-256 as r || s (32 bytes each, big-endian) for an EC key;
// Base64URL without "=" like the hash. sellerNip is written as given (the
// ten digits of the file's Podmiot1); certificateSerial is the credential's
// (16 hex digits). Empty with *error (Polish) when the link cannot be made.
QString certificateVerificationLink(KsefEnvironment environment, const QString &sellerNip,
                                    const QString &certificateSerial, const QByteArray &sha256,
                                    const KsefCredential &offline, QString *error = nullptr);

// The same with this workstation's Offline certificate (KsefCredentials, use
// "Offline"): what a printout of an invoice issued offline carries. Empty with
// *error (Polish) when none is kept here or it cannot sign.
QString offlineVerificationLink(KsefEnvironment environment, const QString &sellerNip, const QByteArray &sha256,
                                QString *error = nullptr);

// The text the link's signature covers (the same link without "https://" and
// the signature).
QString certificateLinkSignedPart(KsefEnvironment environment, const QString &sellerNip,
                                  const QString &certificateSerial, const QByteArray &sha256);

// What stands in the way of the offline code on this workstation.
enum class OfflineCertificateState {
    Ready,          // an Offline certificate with its key, valid now
    Missing,        // none chosen
    NotHere,        // chosen on another computer, or its file is damaged
    NotValid,       // outside its validity period
};
OfflineCertificateState offlineCertificateState(const QDateTime &at = QDateTime::currentDateTimeUtc());
// Whether invoices not yet in KSeF can carry KOD II here (the printout warns otherwise).
inline bool hasOfflineCertificate(const QDateTime &at = QDateTime::currentDateTimeUtc())
{
    return offlineCertificateState(at) == OfflineCertificateState::Ready;
}

} // namespace hv::invoicing::ksef
