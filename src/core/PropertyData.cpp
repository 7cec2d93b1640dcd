/*
 * Copies the property's details between PropertyData and the parameter store, one parameter per
 * field. Load and save use the same schema keys, so a new field needs a line in both functions or
 * its value does not survive a reload.
 */
#include "core/PropertyData.h"

#include "core/schema/Schema.h"
#include "data/DataServices.h"

namespace hv {

namespace p = schema::param;

QString PropertyData::nameOnOneLine() const
{
    // Replaces in a copy, so the name member keeps its separators.
    QString text = name;
    text.replace(p::LineSeparator, QStringLiteral(", "));
    return text;
}

namespace {
QString read(TDM &dm, const schema::TextParam &param)
{
    return dm.GetParam(param.group, param.name, param.defaultText());
}
} // namespace

PropertyData loadPropertyData(TDM &dm)
{
    PropertyData d;
    d.name = read(dm, p::DaneObiektu::ObjNazwa);
    d.address = read(dm, p::DaneObiektu::ObjAdres);
    d.www = read(dm, p::DaneObiektu::ObjWWW);
    d.email = read(dm, p::DaneObiektu::ObjEmail);
    d.phone = read(dm, p::DaneObiektu::ObjTelef);
    d.bank = read(dm, p::DaneObiektu::ObjBank);
    d.account = read(dm, p::DaneObiektu::ObjKonto);
    d.town = read(dm, p::DaneObiektu::Miejscowosc);
    d.nip = read(dm, p::DaneObiektu::ObjNIP);
    const schema::IntParam &flag = p::Pokoje::AutoNieposprz;
    // Any non-zero number counts as on. Saving writes only 1 or 0, so a stored 5 comes back as 1.
    d.autoNotCleaned = dm.GetParamInt(flag.group, flag.name, flag.defaultValue) != 0;
    return d;
}

void savePropertyData(TDM &dm, const PropertyData &d)
{
    // There is no transaction around the whole set: if writing the phone fails, the name, address,
    // www and email are already stored.
    auto write = [&dm](const schema::TextParam &param, const QString &value) {
        dm.SetParam(param.group, param.name, value, true);
    };
    write(p::DaneObiektu::ObjNazwa, d.name);
    write(p::DaneObiektu::ObjAdres, d.address);
    write(p::DaneObiektu::ObjWWW, d.www);
    write(p::DaneObiektu::ObjEmail, d.email);
    write(p::DaneObiektu::ObjTelef, d.phone);
    write(p::DaneObiektu::ObjBank, d.bank);
    write(p::DaneObiektu::ObjKonto, d.account);
    write(p::DaneObiektu::Miejscowosc, d.town);
    write(p::DaneObiektu::ObjNIP, d.nip);
    const schema::IntParam &flag = p::Pokoje::AutoNieposprz;
    dm.SetParamInt(flag.group, flag.name, d.autoNotCleaned ? 1 : 0, true);
}

} // namespace hv
