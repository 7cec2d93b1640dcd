#include "documents/PrintVariables.h"

#include "core/schema/Schema.h"

namespace hv::print {

namespace {

QString lines(QString text)
{
    return text.replace(schema::param::LineSeparator, QLatin1Char('\n'));
}

} // namespace

QString unknownText()
{
    return QStringLiteral("???");
}

const QStringList &sharedNames()
{
    static const QStringList names{
        QStringLiteral("MIEJSCOWOSC"), QStringLiteral("OBIEKT.NAZWA"), QStringLiteral("OBIEKT.NAZWA.WIERSZ"),
        QStringLiteral("OBIEKT.ADRES"), QStringLiteral("OBIEKT.NIP"), QStringLiteral("OBIEKT.BANK"),
        QStringLiteral("OBIEKT.KONTO"), QStringLiteral("OBIEKT.EMAIL"), QStringLiteral("OBIEKT.WWW"),
        QStringLiteral("OBIEKT.TELEFON"),
    };
    return names;
}

std::optional<QString> sharedValue(const PropertyData &p, const QString &name)
{
    if (name == QLatin1String("MIEJSCOWOSC"))
        return p.town;
    if (name == QLatin1String("OBIEKT.NAZWA"))
        return lines(p.name);
    if (name == QLatin1String("OBIEKT.NAZWA.WIERSZ"))
        return p.nameOnOneLine();
    if (name == QLatin1String("OBIEKT.ADRES"))
        return lines(p.address);
    if (name == QLatin1String("OBIEKT.NIP"))
        return p.nip;
    if (name == QLatin1String("OBIEKT.BANK"))
        return p.bank;
    if (name == QLatin1String("OBIEKT.KONTO"))
        return p.account;
    if (name == QLatin1String("OBIEKT.EMAIL"))
        return p.email;
    if (name == QLatin1String("OBIEKT.WWW"))
        return p.www;
    if (name == QLatin1String("OBIEKT.TELEFON"))
        return p.phone;
    return std::nullopt;
}

std::optional<Value> resolve(const PropertyData &property, const Values &own, const QString &name)
{
    if (std::optional<QString> shared = sharedValue(property, name))
        return text(*shared);
    if (own)
        return own(name);
    return std::nullopt;
}

} // namespace hv::print
