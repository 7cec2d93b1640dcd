#include "core/CreateDatabase.h"

#include "core/DemoHotel.h"
#include "core/StarterData.h"
#include "data/base/AppPaths.h"
#include "data/DbAccess.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>

#include <exception>

namespace hv {

QString schemaScriptPath()
{
    return AppPaths::programFolder() + QStringLiteral("schema.sql");
}

bool createDatabase(const QString &path, bool demo, const QString &schemaSqlPath, QString *error,
                    const fb::ConnectParams &params, const DemoWork &demoWork)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };

    const bool local = !fb::Connection::isRemoteName(path);
    if (local && QFileInfo::exists(path))
        return fail(QStringLiteral("Plik bazy danych już istnieje: %1\nNie utworzono nowej bazy danych.").arg(path));

    QFile scriptFile(schemaSqlPath);
    if (!scriptFile.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Nie można odczytać skryptu bazy danych: %1\n%2")
                        .arg(schemaSqlPath, scriptFile.errorString()));
    const QString script = QString::fromUtf8(scriptFile.readAll());
    scriptFile.close();

    bool created = false;
    QString message;
    try {
        fb::Connection connection;
        connection.create(path, params);
        created = true;
        connection.executeScript(script);
        if (demo) {
            const QDate today = QDate::currentDate();
            fillDemoHotel(connection, today);
            if (demoWork)
                demoWork(connection, today);
        } else
            fillStarterData(connection);
        connection.close();
        return true;
    } catch (const std::exception &e) {
        message = errorMessage(e);
    }
    // The connection is closed by now; a half-made file would block the next attempt.
    if (created && local)
        QFile::remove(path);
    return fail(QStringLiteral("Nie udało się utworzyć bazy danych %1:\n%2").arg(path, message));
}

} // namespace hv
