#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv::invoicing::ksef::api {

// A public key of the ministry from GET /security/public-key-certificates.
struct KsefPublicKey
{
    QByteArray certificate;   // DER (a certificate, or a bare SubjectPublicKeyInfo)
    QString publicKeyId;      // SHA-256 of the SubjectPublicKeyInfo, Base64
    QDateTime validFrom;
    QDateTime validTo;
    QStringList usage;
};

namespace keyUsage {
inline const QString KsefTokenEncryption = QStringLiteral("KsefTokenEncryption");
inline const QString SymmetricKeyEncryption = QStringLiteral("SymmetricKeyEncryption");
} // namespace keyUsage

// The key for usage valid at now, the newest when several are; nullopt when
// the answer holds none. The identifier is computed when the answer lacks it.
std::optional<KsefPublicKey> pickPublicKey(const QByteArray &answer, const QString &usage, const QDateTime &now);

// KSeF's date-times ("2025-07-11T12:23:56.0154302+00:00": up to seven decimals).
QDateTime parseKsefDateTime(const QString &text);

} // namespace hv::invoicing::ksef::api
