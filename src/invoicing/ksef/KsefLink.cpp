#include "invoicing/ksef/KsefLink.h"

namespace hv::invoicing::ksef {

QString qrServiceAddress(KsefEnvironment environment)
{
    switch (environment) {
    case KsefEnvironment::Test:
        return QStringLiteral("https://qr-test.ksef.mf.gov.pl");
    case KsefEnvironment::Demo:
        return QStringLiteral("https://qr-demo.ksef.mf.gov.pl");
    case KsefEnvironment::Production:
        break;
    }
    return QStringLiteral("https://qr.ksef.mf.gov.pl");
}

QString base64UrlHash(const QByteArray &sha256)
{
    return QString::fromLatin1(sha256.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString invoiceVerificationLink(KsefEnvironment environment, const QString &sellerNip, const QDate &issued,
                                const QByteArray &sha256)
{
    return QStringLiteral("%1/invoice/%2/%3/%4")
        .arg(qrServiceAddress(environment), sellerNip, issued.toString(QStringLiteral("dd-MM-yyyy")),
             base64UrlHash(sha256));
}

} // namespace hv::invoicing::ksef
