#include "invoicing/ksef/KsefEndpoint.h"

#include "invoicing/ksef/KsefSettings.h"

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

} // namespace hv::invoicing::ksef
