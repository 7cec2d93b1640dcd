#include "invoicing/ksef/KsefEndpoint.h"

#include "data/base/RegularFile.h"
#include "invoicing/ksef/KsefSettings.h"

#include <QFile>
#include <QSslCertificate>

namespace hv::invoicing::ksef {

QString apiAddress(KsefEnvironment environment)
{
    switch (environment) {
    case KsefEnvironment::Test:
        return QStringLiteral("https://api-test.ksef.mf.gov.pl/v2");
    case KsefEnvironment::Demo:
        return QStringLiteral("https://api-demo.ksef.mf.gov.pl/v2");
    case KsefEnvironment::Production:
        break;
    }
    return QStringLiteral("https://api.ksef.mf.gov.pl/v2");
}

KsefEndpoint ksefEndpoint(const KsefSettings &settings)
{
    KsefEndpoint e;
    const QString address = settings.apiAddressOverride.isEmpty() ? apiAddress(settings.environment)
                                                                  : settings.apiAddressOverride;
    e.baseAddress = QUrl(address.endsWith(QLatin1Char('/')) ? address.chopped(1) : address);
    e.extraCaFile = settings.extraCaFile;
    return e;
}

QString apiAddressProblem(const QString &address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return {};
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0
        || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return QStringLiteral("Adres API KSeF musi być adresem https:// serwera, np. https://localhost:8443/v2 "
                              "(pusty: adres wybranego środowiska).");
    return {};
}

std::optional<CertificateInfo> readCaFile(const QString &path, QString *error)
{
    // An authority's file is small; anything larger is not one.
    constexpr qint64 kMaxSize = 1 << 20;
    const auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    QFile file;
    if (!openRegularFile(file, path, QIODevice::ReadOnly) || file.size() > kMaxSize)
        return fail(QStringLiteral("Nie można odczytać pliku urzędu certyfikacji:\n%1").arg(path));
    const QByteArray bytes = file.readAll();
    // What the sender trusts: the PEM certificates of the file.
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(bytes, QSsl::Pem);
    const std::optional<CertificateInfo> info =
        certificates.isEmpty() ? std::nullopt : readCertificate(certificates.first().toDer());
    if (!info)
        return fail(QStringLiteral("Plik nie zawiera certyfikatu urzędu certyfikacji w formacie PEM:\n%1").arg(path));
    return info;
}

} // namespace hv::invoicing::ksef
