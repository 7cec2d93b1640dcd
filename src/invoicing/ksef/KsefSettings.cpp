#include "invoicing/ksef/KsefSettings.h"

#include "core/schema/Schema.h"
#include "data/DataServices.h"

namespace hv::invoicing::ksef {

namespace P = schema::param::KSeF;

KsefEnvironment environmentFromText(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("test"))
        return KsefEnvironment::Test;
    if (t == QLatin1String("demo"))
        return KsefEnvironment::Demo;
    return KsefEnvironment::Production;
}

QString environmentText(KsefEnvironment environment)
{
    switch (environment) {
    case KsefEnvironment::Test: return QStringLiteral("test");
    case KsefEnvironment::Demo: return QStringLiteral("demo");
    case KsefEnvironment::Production: break;
    }
    return QStringLiteral("produkcja");
}

ExemptionSource exemptionSourceFromText(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("dyrektywa"))
        return ExemptionSource::Directive;
    if (t == QLatin1String("inne"))
        return ExemptionSource::Other;
    return ExemptionSource::Act;
}

QString exemptionSourceText(ExemptionSource source)
{
    switch (source) {
    case ExemptionSource::Directive: return QStringLiteral("dyrektywa");
    case ExemptionSource::Other: return QStringLiteral("inne");
    case ExemptionSource::Act: break;
    }
    return QStringLiteral("ustawa");
}

KsefSettings readKsefSettings(TDM &dm)
{
    KsefSettings s;
    s.environment = environmentFromText(dm.GetParam(P::Srodowisko.group, P::Srodowisko.name, P::Srodowisko.defaultText()));
    s.exemptionBasis = dm.GetParam(P::PodstawaZwolnienia.group, P::PodstawaZwolnienia.name,
                                   P::PodstawaZwolnienia.defaultText()).trimmed();
    s.exemptionSource = exemptionSourceFromText(
        dm.GetParam(P::ZrodloZwolnienia.group, P::ZrodloZwolnienia.name, P::ZrodloZwolnienia.defaultText()));
    s.paymentFormMapping = dm.GetParam(P::FormyPlatnosci.group, P::FormyPlatnosci.name, P::FormyPlatnosci.defaultText());
    s.apiAddressOverride = dm.GetParam(P::AdresApi.group, P::AdresApi.name, P::AdresApi.defaultText()).trimmed();
    s.extraCaFile = dm.GetParam(P::PlikCA.group, P::PlikCA.name, P::PlikCA.defaultText()).trimmed();
    return s;
}

} // namespace hv::invoicing::ksef
