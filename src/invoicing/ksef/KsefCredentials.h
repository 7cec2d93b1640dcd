#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace hv::invoicing::ksef {

// A secret the program uses towards KSeF: a KSeF certificate with its private
// key, or a KSeF token.
struct KsefCredential
{
    enum class Kind { Certificate, Token };

    Kind kind = Kind::Certificate;
    QByteArray certificateDer;
    QByteArray privateKey;   // unencrypted PKCS#8 DER: it lives only inside the protected store
    QString serialHex;       // the certificate's serial, 16 hex digits
    QString token;           // Kind::Token

    bool operator==(const KsefCredential &) const = default;
};

// The uses a credential is kept for.
namespace credentialUse {
// Signs the certificate link (KOD II) of invoices issued offline.
inline const QString Offline = QStringLiteral("Offline");
// Opens a session with KSeF: a certificate of that type, or a token.
inline const QString Authentication = QStringLiteral("Uwierzytelnianie");
} // namespace credentialUse

// The workstation's KSeF credentials, by use, in the owner-only file "ksef.cd"
// of the data folder. Each is sealed with SecretBox, as the connection file's
// password is: it opens on this computer only, and neither the key nor the
// certificate is ever in the file, the database, the settings or the log in clear.
class KsefCredentials
{
public:
    enum class Status {
        Ok,
        Missing,         // nothing kept for that use
        OtherComputer,   // sealed on another computer (a copied data folder)
        Damaged,         // the file or its entry cannot be read
    };
    struct Read
    {
        Status status = Status::Missing;
        std::optional<KsefCredential> credential;   // Ok only
    };

    static QString filePath();   // data folder + "ksef.cd"

    static Read read(const QString &use);
    // Keeps credential for use, replacing what was kept for it; the other
    // uses stay. False with *error (Polish) when nothing could be written.
    static bool write(const QString &use, const KsefCredential &credential, QString *error = nullptr);
    // Forgets what was kept for use (true also when nothing was).
    static bool remove(const QString &use, QString *error = nullptr);
    // The uses with an entry in the file, in its order.
    static QStringList uses();

    // What the user is told for a status other than Ok (Missing: empty).
    static QString statusText(Status status);
};

} // namespace hv::invoicing::ksef
