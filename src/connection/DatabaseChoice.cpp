#include "connection/DatabaseChoice.h"

#include "connection/RecentList.h"
#include "core/ConnectionSettings.h"
#include "data/ConnectionAccount.h"
#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <stdexcept>

namespace hv {

bool AccountEdit::changesAccount() const
{
    // Fields holding nothing but spaces count as untouched, so they cause no write of the account
    // file.
    return !userName.trimmed().isEmpty() || !password.trimmed().isEmpty();
}

fb::ConnectParams effectiveConnectParams(const QStringList &currentLines, const AccountEdit &edit)
{
    fb::ConnectParams params = connectParamsFromLines(currentLines);
    if (edit.restore) {
        const ConnectionAccount defaults = defaultConnectionAccount();
        params.userName = defaults.userName;
        params.password = defaults.password;
    }
    // Each typed field overrides on its own: with restore set and just a password typed, the
    // result is the default user with the typed password.
    if (const QString user = edit.userName.trimmed(); !user.isEmpty())
        params.userName = user;
    if (const QString password = edit.password.trimmed(); !password.isEmpty())
        params.password = password;
    return params;
}

QString choiceDatabaseName(const DatabaseChoice &choice)
{
    const QString database = choice.database.trimmed();
    return choice.remote ? choice.host.trimmed() + QLatin1Char(':') + database : database;
}

void keepDatabaseChoice(const DatabaseChoice &choice, const QStringList &currentLines,
                        const QStringList &ownAddresses, ConnectionSettings &settings, IniFile &ini)
{
    // The account first: when its file fails, nothing of the choice is kept.
    const QString paramsFile = AppPaths::paramsFile();
    if (choice.account.restore && QFileInfo::exists(paramsFile) && !QFile::remove(paramsFile))
        throw std::runtime_error(QStringLiteral("Nie można usunąć pliku %1.").arg(paramsFile).toStdString());

    if (choice.account.changesAccount()) {
        const fb::ConnectParams params = effectiveConnectParams(currentLines, choice.account);
        QString why;
        if (!writeConnectionFile(params.userName, params.password, &why))
            throw std::runtime_error(why.toStdString());
    }

    // Spaces around a typed name would only make the connection fail.
    settings.remote = choice.remote;
    settings.host = choice.remote ? choice.host.trimmed() : QString();
    settings.database = choice.database.trimmed();

    recent::write(ini, recent::hostsSection(),
                  recent::tidy(choice.hosts, choice.remote ? choice.host : QString(),
                               recent::fixedHosts(ownAddresses), Qt::CaseInsensitive));
    recent::write(ini, recent::databasesSection(),
                  recent::tidy(choice.databases, choice.database, recent::fixedDatabases()));
}

} // namespace hv
