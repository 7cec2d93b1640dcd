#include "invoicing/ksef/CertificateChoice.h"

#include "data/Prompts.h"
#include "data/base/RegularFile.h"

#include <QFile>
#include <QFileInfo>

namespace hv::invoicing::ksef {

namespace {

// Certificates and keys are small; anything larger is not one.
constexpr qint64 kMaxFileSize = 1 << 20;
constexpr int kPasswordTries = 3;

std::optional<QByteArray> readSmallFile(const QString &path, const QString &caption)
{
    QFile file;
    if (!openRegularFile(file, path, QIODevice::ReadOnly)) {
        Prompts::instance().warn(caption, QStringLiteral("Nie można odczytać pliku:\n%1").arg(path));
        return std::nullopt;
    }
    if (file.size() > kMaxFileSize) {
        Prompts::instance().warn(caption, QStringLiteral("Plik jest za duży na certyfikat lub klucz:\n%1").arg(path));
        return std::nullopt;
    }
    return file.readAll();
}

void wipe(QByteArray &bytes)
{
    bytes.fill('\0');
    bytes.clear();
}

} // namespace

std::optional<ChosenCertificate> chooseCertificate(const QString &caption, const QString &folder)
{
    Prompts &prompts = Prompts::instance();
    const QString certificatePath = prompts.openFile(
        caption + QStringLiteral(": plik certyfikatu"), folder,
        QStringLiteral("Certyfikaty (*.crt *.cer *.pem *.der);;Wszystkie pliki (*)"));
    if (certificatePath.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> certificateBytes = readSmallFile(certificatePath, caption);
    if (!certificateBytes)
        return std::nullopt;
    QString error;
    const std::optional<CertificateInfo> info = readCertificate(*certificateBytes, &error);
    if (!info) {
        prompts.warn(caption, error + u'\n' + certificatePath);
        return std::nullopt;
    }
    if (!info->hasKsefSerial()) {
        prompts.warn(caption, QStringLiteral("Numer seryjny certyfikatu (%1) nie ma 16 cyfr szesnastkowych: "
                                             "to nie jest certyfikat KSeF.")
                                  .arg(info->serialHex));
        return std::nullopt;
    }

    const QString keyPath = prompts.openFile(caption + QStringLiteral(": klucz prywatny"),
                                             QFileInfo(certificatePath).absolutePath(),
                                             QStringLiteral("Klucze prywatne (*.key *.pem *.der);;Wszystkie pliki (*)"));
    if (keyPath.isEmpty())
        return std::nullopt;
    std::optional<QByteArray> keyBytes = readSmallFile(keyPath, caption);
    if (!keyBytes)
        return std::nullopt;
    std::optional<QByteArray> key;
    if (privateKeyNeedsPassword(*keyBytes)) {
        for (int attempt = 0; attempt < kPasswordTries && !key; ++attempt) {
            std::optional<QString> password =
                prompts.inputPassword(caption, QStringLiteral("Hasło klucza prywatnego:"));
            if (!password) {
                wipe(*keyBytes);
                return std::nullopt;
            }
            key = readPrivateKey(*keyBytes, *password, &error);
            password->fill(u'\0');
            if (!key)
                prompts.warn(caption, error);
        }
    } else {
        key = readPrivateKey(*keyBytes, QString(), &error);
        if (!key)
            prompts.warn(caption, error + u'\n' + keyPath);
    }
    wipe(*keyBytes);
    if (!key)
        return std::nullopt;
    if (!keyFitsCertificate(info->der, *key, &error)) {
        prompts.warn(caption, error);
        wipe(*key);
        return std::nullopt;
    }
    ChosenCertificate chosen;
    chosen.info = *info;
    chosen.credential.kind = KsefCredential::Kind::Certificate;
    chosen.credential.certificateDer = info->der;
    chosen.credential.privateKey = *key;
    chosen.credential.serialHex = info->serialHex;
    wipe(*key);
    return chosen;
}

} // namespace hv::invoicing::ksef
