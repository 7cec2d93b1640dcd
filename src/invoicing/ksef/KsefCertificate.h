#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace hv::invoicing::ksef {

// What the program shows of a KSeF certificate and keeps of it.
struct CertificateInfo
{
    QByteArray der;          // the certificate as DER
    QString subject;         // "CN=…, O=…" (RFC 2253 order)
    QString serialHex;       // upper-case hex of the serial's bytes
    QDateTime validFrom;     // UTC
    QDateTime validTo;       // UTC
    QString keyType;         // "RSA 2048", "EC P-256", ...

    // KSeF numbers its certificates with 16 hexadecimal digits.
    bool hasKsefSerial() const { return serialHex.size() == 16; }
    bool isValidAt(const QDateTime &at) const { return at >= validFrom && at <= validTo; }
};

// A certificate file, PEM or DER; nullopt with *error (Polish) when it is not one.
std::optional<CertificateInfo> readCertificate(const QByteArray &fileBytes, QString *error = nullptr);

// Whether a private key file (PEM) is protected with a password.
bool privateKeyNeedsPassword(const QByteArray &fileBytes);

// A private key file (PEM, possibly encrypted with password, or unencrypted
// DER) as unencrypted PKCS#8 DER, for the protected store only. nullopt with
// *error (Polish) for a wrong password or a file that is no key.
std::optional<QByteArray> readPrivateKey(const QByteArray &fileBytes, const QString &password,
                                         QString *error = nullptr);

// Whether the key is the certificate's own and of a kind the codes may be
// signed with (RSA of at least 2048 bits, or EC on P-256); *error says why not.
bool keyFitsCertificate(const QByteArray &certificateDer, const QByteArray &privateKeyDer,
                        QString *error = nullptr);

} // namespace hv::invoicing::ksef
