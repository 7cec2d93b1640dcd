#pragma once

#include <QString>
#include <QStringList>

namespace hv::buyer {

// The kinds of invoice buyer a client is (KLIENCI.RODZAJ).
inline constexpr QChar Company = u'F';     // Polish company: NIP
inline constexpr QChar EuCompany = u'U';   // company in another EU country: VAT-EU number
inline constexpr QChar Foreign = u'Z';     // buyer outside the EU: its own tax identifier
inline constexpr QChar Private = u'O';     // private person: no identifier

// A client without a country is in Poland.
inline const QString kDefaultCountry = QStringLiteral("PL");

// "F=Firma (NIP)" ... lines for the editor's choice.
QStringList kindChoices();
// The label of a kind ("Firma (NIP)"); empty for an unknown code.
QString kindLabel(const QString &code);

// The countries a client may be in ("PL=PL – Polska", ...): Poland first,
// then every code the structured invoice takes, the usual ones with their
// Polish names.
QStringList countryChoices();

// What a new client is from its tax identifier as typed: none, a private
// person; a VAT-EU number (another EU country's prefix), an EU company; other
// letters in front, a foreign buyer; otherwise a Polish company.
QChar kindForTaxId(const QString &taxId);
// The country a VAT-EU number names ("DE123…" -> "DE", "EL…" -> "GR"); empty when none.
QString countryOfVatEuNumber(const QString &taxId);

// What is wrong with the identifier for the kind and country, in Polish, for
// the editor's hint; empty when nothing is. A Polish NIP must pass its
// checksum, a VAT-EU number must have its EU country's prefix.
QString taxIdWarning(const QString &kind, const QString &taxId, const QString &country);

} // namespace hv::buyer
