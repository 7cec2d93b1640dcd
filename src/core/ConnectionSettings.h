#pragma once

#include "data/fb/Connection.h"

#include <QString>
#include <QStringList>

namespace hv {

class IniFile;

// Where the database is, from section "FB" of the settings file.
struct ConnectionSettings
{
    bool remote = false;
    QString host = QStringLiteral("localhost");
    QString database;       // file path (on the server when remote)
    QString backupDir;
    int pingSec = 0;        // kept and written back; nothing depends on it

    static QString section() { return QStringLiteral("FB"); }

    // Missing keys: local, "localhost", the default database file of the data
    // folder, the documents folder, 0.
    void load(const IniFile &ini);
    // "Remote", "Host", "Database", "BackupDir", "PingSec", in this order.
    void save(IniFile &ini) const;

    // host + ":" + path when remote, otherwise the path alone.
    QString databaseName() const;
};

// The "name=value" lines of the connection account as connection parameters:
// "user_name", "password" and "lc_ctype"; unknown names are ignored and a
// missing one keeps its default.
fb::ConnectParams connectParamsFromLines(const QStringList &lines);

} // namespace hv
