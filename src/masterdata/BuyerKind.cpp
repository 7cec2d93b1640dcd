#include "masterdata/BuyerKind.h"

#include "data/TaxIds.h"
#include "invoicing/ksef/KsefCountries.h"

#include <QHash>
#include <QRegularExpression>

namespace hv::buyer {

namespace {

// Polish names of the countries guests and companies usually come from.
const QHash<QString, QString> &countryNames()
{
    static const QHash<QString, QString> names{
        {"PL", "Polska"},         {"AT", "Austria"},        {"BE", "Belgia"},       {"BG", "Bułgaria"},
        {"BY", "Białoruś"},       {"CA", "Kanada"},         {"CH", "Szwajcaria"},   {"CN", "Chiny"},
        {"CY", "Cypr"},           {"CZ", "Czechy"},         {"DE", "Niemcy"},       {"DK", "Dania"},
        {"EE", "Estonia"},        {"ES", "Hiszpania"},      {"FI", "Finlandia"},    {"FR", "Francja"},
        {"GB", "Wielka Brytania"}, {"GR", "Grecja"},        {"HR", "Chorwacja"},    {"HU", "Węgry"},
        {"IE", "Irlandia"},       {"IL", "Izrael"},         {"IS", "Islandia"},     {"IT", "Włochy"},
        {"JP", "Japonia"},        {"KR", "Korea Południowa"}, {"LI", "Liechtenstein"}, {"LT", "Litwa"},
        {"LU", "Luksemburg"},     {"LV", "Łotwa"},          {"MD", "Mołdawia"},     {"MT", "Malta"},
        {"NL", "Holandia"},       {"NO", "Norwegia"},       {"PT", "Portugalia"},   {"RO", "Rumunia"},
        {"RU", "Rosja"},          {"SE", "Szwecja"},        {"SI", "Słowenia"},     {"SK", "Słowacja"},
        {"TR", "Turcja"},         {"UA", "Ukraina"},        {"US", "Stany Zjednoczone"}, {"XI", "Irlandia Północna"},
    };
    return names;
}

QString normalised(const QString &taxId)
{
    QString t = taxId.trimmed().toUpper();
    t.remove(u' ');
    t.remove(u'-');
    t.remove(u'.');
    return t;
}

QString letterPrefix(const QString &t)
{
    if (t.size() >= 2 && t.at(0) >= u'A' && t.at(0) <= u'Z' && t.at(1) >= u'A' && t.at(1) <= u'Z')
        return t.left(2);
    return {};
}

} // namespace

QStringList kindChoices()
{
    return {QStringLiteral("F=Firma (NIP)"), QStringLiteral("U=Firma z UE (VAT UE)"),
            QStringLiteral("Z=Nabywca zagraniczny"), QStringLiteral("O=Osoba prywatna")};
}

QString kindLabel(const QString &code)
{
    for (const QString &line : kindChoices())
        if (line.left(1) == code && line.size() > 2 && line.at(1) == u'=')
            return line.mid(2);
    return {};
}

QStringList countryChoices()
{
    static const QStringList lines = [] {
        QStringList codes;
        for (char a = 'A'; a <= 'Z'; ++a)
            for (char b = 'A'; b <= 'Z'; ++b) {
                const QString code = QString(QChar(a)) + QChar(b);
                if (code != kDefaultCountry && invoicing::ksef::isKsefCountry(code))
                    codes << code;
            }
        codes.prepend(kDefaultCountry);
        QStringList out;
        for (const QString &code : codes) {
            const QString name = countryNames().value(code);
            out << code + u'=' + (name.isEmpty() ? code : code + QStringLiteral(" – ") + name);
        }
        return out;
    }();
    return lines;
}

QString countryOfVatEuNumber(const QString &taxId)
{
    const QString prefix = letterPrefix(normalised(taxId));
    if (prefix.isEmpty() || prefix == kDefaultCountry || invoicing::ksef::euVatCountry(prefix).isEmpty())
        return {};
    return invoicing::ksef::addressCountry(prefix);
}

QChar kindForTaxId(const QString &taxId)
{
    const QString t = normalised(taxId);
    if (t.isEmpty())
        return Private;
    if (!countryOfVatEuNumber(t).isEmpty())
        return EuCompany;
    const QString prefix = letterPrefix(t);
    if (!prefix.isEmpty() && prefix != kDefaultCountry)
        return Foreign;
    return Company;
}

QString taxIdWarning(const QString &kind, const QString &taxId, const QString &country)
{
    const QString t = normalised(taxId);
    const QString shown = taxId.trimmed();
    const QString land = country.trimmed().isEmpty() ? kDefaultCountry : country.trimmed().toUpper();
    if (kind == Company) {
        if (t.isEmpty())
            return QStringLiteral("Firma z Polski: wpisz NIP (10 cyfr). Bez niego faktury nie da się wystawić.");
        if (invoicing::nipDigits(shown).isEmpty())
            return QStringLiteral("NIP „%1” jest niepoprawny: powinien mieć 10 cyfr ze zgodną cyfrą kontrolną. "
                                  "Faktury z takim NIP-em nie da się wystawić.")
                .arg(shown);
        return {};
    }
    if (kind == EuCompany) {
        static const QRegularExpression form(QStringLiteral("^[A-Z]{2}[0-9A-Z+*]{2,12}$"));
        if (t.isEmpty())
            return QStringLiteral("Firma z UE: wpisz numer VAT UE z kodem kraju, np. DE123456789.");
        const QString prefix = letterPrefix(t);
        if (prefix == kDefaultCountry)
            return QStringLiteral("Numer z prefiksem PL to polski NIP: wybierz rodzaj „Firma (NIP)”.");
        if (prefix.isEmpty() || invoicing::ksef::euVatCountry(prefix).isEmpty())
            return QStringLiteral("Numer VAT UE „%1” powinien zaczynać się od kodu kraju UE, np. DE123456789.")
                .arg(shown);
        if (!form.match(t).hasMatch())
            return QStringLiteral("Numer VAT UE „%1” ma niewłaściwą postać: kod kraju i od 2 do 12 liter lub cyfr.")
                .arg(shown);
        if (invoicing::ksef::euVatCountry(land) != invoicing::ksef::euVatCountry(prefix))
            return QStringLiteral("Kod kraju numeru VAT UE (%1) nie zgadza się z krajem klienta (%2).").arg(prefix, land);
        return {};
    }
    if (kind == Foreign) {
        if (land == kDefaultCountry)
            return QStringLiteral("Nabywca zagraniczny: wybierz jego kraj (inny niż PL).");
        return {};
    }
    if (kind == Private) {
        if (!t.isEmpty())
            return QStringLiteral("Osoba prywatna: identyfikator podatkowy nie trafi na fakturę. "
                                  "Dla firmy wybierz jej rodzaj.");
        return {};
    }
    return QStringLiteral("Wybierz rodzaj nabywcy.");
}

} // namespace hv::buyer
