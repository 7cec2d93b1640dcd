#pragma once

#include "invoicing/ksef/Fa3Invoice.h"
#include "invoicing/ksef/KsefLink.h"

#include <QString>

namespace hv { class TDM; }

namespace hv::invoicing::ksef {

// The shared KSeF settings of the parameters (group "KSeF").
struct KsefSettings
{
    KsefEnvironment environment = KsefEnvironment::Production;
    QString exemptionBasis;
    ExemptionSource exemptionSource = ExemptionSource::Act;
    QString paymentFormMapping;   // for paymentFormCode()
    QString apiAddressOverride;   // sending goes here instead of the environment's address
    QString extraCaFile;          // a further authority trusted for it (tests' stand-in)

    bool operator==(const KsefSettings &) const = default;
};

// "test", "demo", "produkcja"; anything else is production.
KsefEnvironment environmentFromText(const QString &text);
QString environmentText(KsefEnvironment environment);
// "ustawa", "dyrektywa", "inne"; anything else is the act.
ExemptionSource exemptionSourceFromText(const QString &text);
QString exemptionSourceText(ExemptionSource source);

KsefSettings readKsefSettings(TDM &dm);

} // namespace hv::invoicing::ksef
