#pragma once

#include <QString>

namespace hv::invoicing::ksef {

// Country codes the structure accepts in an address (ISO 3166 alpha-2, with
// the schema's own additions such as XI for Northern Ireland).
bool isKsefCountry(const QString &code);
// The EU code of a VAT-EU number for a country ("GR" and "EL" both give "EL");
// empty when the country is not in the EU.
QString euVatCountry(const QString &code);
// The address country of a code given for an EU buyer ("EL" -> "GR").
QString addressCountry(const QString &code);

} // namespace hv::invoicing::ksef
