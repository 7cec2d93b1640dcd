/*
 * Moves the connection settings between the ini file and memory, and turns them and the stored
 * account lines into what a Firebird connection takes. load() and save() must use the same keys,
 * or a value would be lost on the next round.
 */
#include "core/ConnectionSettings.h"

#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"

namespace hv {

void ConnectionSettings::load(const IniFile &ini)
{
    const QString s = section();
    remote = ini.readBool(s, QStringLiteral("Remote"), false);
    host = ini.readString(s, QStringLiteral("Host"), QStringLiteral("localhost"));
    database = ini.readString(s, QStringLiteral("Database"), AppPaths::defaultDatabase());
    backupDir = ini.readString(s, QStringLiteral("BackupDir"), AppPaths::documentsFolder());
    pingSec = ini.readInt(s, QStringLiteral("PingSec"), 0);
}

void ConnectionSettings::save(IniFile &ini) const
{
    const QString s = section();
    ini.writeBool(s, QStringLiteral("Remote"), remote);
    ini.writeString(s, QStringLiteral("Host"), host);
    ini.writeString(s, QStringLiteral("Database"), database);
    ini.writeString(s, QStringLiteral("BackupDir"), backupDir);
    ini.writeInt(s, QStringLiteral("PingSec"), pingSec);
}

QString ConnectionSettings::databaseName() const
{
    // Host "srv" and database "/db/a.fdb" give "srv:/db/a.fdb".
    return remote ? host + QLatin1Char(':') + database : database;
}

fb::ConnectParams connectParamsFromLines(const QStringList &lines)
{
    fb::ConnectParams params;
    for (const QString &line : lines) {
        // Splits at the first "=", so "password=a=b" keeps "a=b" as the password. Lines without
        // "=" or with nothing before it are skipped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        // Only the name is trimmed and lowered; spaces in the value stay, as they may belong to a
        // password.
        const QString name = line.left(eq).trimmed().toLower();
        QString value = line.mid(eq + 1);
        // Line ends of the stored text are not part of a password.
        while (value.endsWith(QLatin1Char('\r')) || value.endsWith(QLatin1Char('\n')))
            value.chop(1);
        if (name == QLatin1String("user_name"))
            params.userName = value;
        else if (name == QLatin1String("password"))
            params.password = value;
        else if (name == QLatin1String("lc_ctype") && !value.isEmpty())
            params.lcCtype = value;
    }
    return params;
}

} // namespace hv
