#include "connection/RestoreRecord.h"

#include "data/base/IniFile.h"

namespace hv {

RestoreRecord RestoreRecord::load(const IniFile &ini)
{
    RestoreRecord r;
    r.database = ini.readString(section(), QStringLiteral("Baza"));
    r.serverPath = ini.readString(section(), QStringLiteral("Sciezka"));
    r.safetyCopy = ini.readString(section(), QStringLiteral("KopiaZabezpieczajaca"));
    r.finished = ini.readBool(section(), QStringLiteral("Zakonczone"), true);
    return r;
}

void RestoreRecord::save(IniFile &ini) const
{
    ini.writeString(section(), QStringLiteral("Baza"), database);
    ini.writeString(section(), QStringLiteral("Sciezka"), serverPath);
    ini.writeString(section(), QStringLiteral("KopiaZabezpieczajaca"), safetyCopy);
    ini.writeBool(section(), QStringLiteral("Zakonczone"), finished);
}

} // namespace hv
