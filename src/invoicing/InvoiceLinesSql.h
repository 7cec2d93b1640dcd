#pragma once

#include <QString>

namespace hv::invoicing {

// The invoice's lines in ID order, every FAKTURYDETAL column, "_KwotaVat"
// (BRUTTO - NETTO) and "_Stan" (a correction's before or after); parameter :FakturaID.
QString linesSql();

} // namespace hv::invoicing
