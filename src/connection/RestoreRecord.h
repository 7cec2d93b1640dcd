#pragma once

#include <QString>

namespace hv {

class IniFile;

// What this workstation noted of its last restore of a server database, in
// section "OdtwarzanieDB" of the settings file, written at once at each
// step so that it survives the program being killed: which database, its
// path on the server, the safety copy made here first, and whether the
// restore finished.
struct RestoreRecord
{
    QString database;      // as the program opens it ("host:path")
    QString serverPath;    // the file on the server (the name may be an alias)
    QString safetyCopy;    // on this workstation; empty when none was made
    bool finished = true;

    static QString section() { return QStringLiteral("OdtwarzanieDB"); }
    static RestoreRecord load(const IniFile &ini);
    void save(IniFile &ini) const;

    // The temporary database a restore on the server fills first, beside the working one.
    static QString temporaryPath(const QString &serverPath) { return serverPath + QStringLiteral(".odtwarzana.fdb"); }
};

} // namespace hv
