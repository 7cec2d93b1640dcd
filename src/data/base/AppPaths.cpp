/*
 * Works out where the program reads and writes its files, as plain strings built anew on each
 * call. The file getters append a fixed name to programFolder() or dataFolder(), so an override or
 * a changed environment variable shows in the next call. They create nothing on disk:
 * ensureDataFolder() must succeed before the first write to the data folder.
 */
#include "data/base/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace hv {

namespace {

QString &programFolderOverride()
{
    static QString folder;
    return folder;
}

QString withSlash(const QString &folder)
{
    // An empty folder stays empty, since adding the slash would turn it into the root folder.
    if (folder.isEmpty() || folder.endsWith(u'/'))
        return folder;
    return folder + u'/';
}

} // namespace

QString AppPaths::programFolder()
{
    if (!programFolderOverride().isEmpty())
        return withSlash(programFolderOverride());
    return withSlash(QCoreApplication::applicationDirPath());
}

QString AppPaths::dataFolder()
{
    const QString explicitDir = qEnvironmentVariable("HALVORA2_DATA_DIR");
    // cleanPath() drops a trailing slash, so withSlash() puts it back: "/srv/a/../hv/" becomes
    // "/srv/hv" and then "/srv/hv/".
    if (!explicitDir.isEmpty())
        return withSlash(QDir::cleanPath(explicitDir));
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return withSlash(QDir::cleanPath(base)) + QStringLiteral("Quelvo/HV2C/");
}

QString AppPaths::documentsFolder()
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (docs.isEmpty())
        docs = QDir::homePath();
    return withSlash(docs);
}

QString AppPaths::settingsFile()
{
    return dataFolder() + QStringLiteral("Halvora2.ini");
}

QString AppPaths::logFile()
{
    return dataFolder() + QStringLiteral("Halvora2.log");
}

QString AppPaths::paramsFile()
{
    return dataFolder() + QStringLiteral("params.cd");
}

QString AppPaths::defaultDatabase()
{
    return dataFolder() + QStringLiteral("HALVORA2.FDB");
}

QString AppPaths::installationFile()
{
    return programFolder() + QStringLiteral("Instalacja.ini");
}

bool AppPaths::ensureDataFolder()
{
    return QDir().mkpath(dataFolder());
}

void AppPaths::setProgramFolderOverride(const QString &folder)
{
    programFolderOverride() = folder;
}

} // namespace hv
