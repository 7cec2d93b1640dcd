#include "app/AdminCommandLine.h"

#include "calendar/TSwieta.h"
#include "data/base/AppPaths.h"
#include "connection/DatabaseUpgrade.h"
#include "connection/SchemaVersion.h"
#include "core/ConnectionSettings.h"
#include "core/CreateDatabase.h"
#include "invoicing/DemoInvoices.h"
#include "data/ConnectionAccount.h"
#include "data/DbAccess.h"
#include "data/fb/Connection.h"
#include "data/fb/Transaction.h"
#include "invoicing/InvoiceTypes.h"
#include "invoicing/KsefExport.h"

#include <QDate>
#include <QFileInfo>

namespace hv {

QString adminUsage()
{
    return QStringLiteral(
        "Użycie:\n"
        "  halvora2                                  uruchamia program\n"
        "  halvora2 --create-database PLIK [--demo]  tworzy pustą bazę danych (z --demo: z przykładowym hotelem)\n"
        "  halvora2 --upgrade-database BAZA          aktualizuje bazę danych (plik albo host:ścieżka) do wersji programu\n"
        "  halvora2 --holidays ROK                   wypisuje święta roku (1-9999) z plików w folderze programu\n"
        "  halvora2 --ksef-export BAZA FOLDER        zapisuje w folderze pliki KSeF (XML) wystawionych faktur VAT\n");
}

bool isAdminCommand(const QStringList &arguments)
{
    // Qt's own options begin with a single dash and go to the desktop program.
    return arguments.size() > 1 && arguments.at(1).startsWith(QLatin1String("--"));
}

namespace {

// The administrator asked for the upgrade: no question; other attachments
// are named and the command gives up.
int upgradeDatabaseCommand(const QString &name, QTextStream &out, QTextStream &err)
{
    const QString databaseName = fb::Connection::isRemoteName(name) ? name : QFileInfo(name).absoluteFilePath();
    const fb::ConnectParams account = connectParamsFromLines(connectionParameters());
    UpgradeDialogue dialogue;
    dialogue.confirm = [](int, int) { return true; };
    dialogue.waitForOthers = [](const QStringList &) { return false; };
    dialogue.progress = [&out](const QString &line) {
        out << line << '\n';
        out.flush();
    };
    UpgradeOptions options;
    AppPaths::ensureDataFolder();
    options.clientBackupFolder = AppPaths::dataFolder();

    fb::Connection connection;
    try {
        connection.open(databaseName, account);
    } catch (const std::exception &e) {
        err << QStringLiteral("Nie można otworzyć bazy danych %1:\n%2\n").arg(databaseName, errorMessage(e));
        err.flush();
        return 1;
    }
    const UpgradeOutcome result = upgradeDatabase(connection, backupTargetOf(databaseName), account, dialogue, options);
    connection.close();
    if (!result.usable()) {
        err << result.message << '\n';
        err.flush();
        return 1;
    }
    out << QStringLiteral("Baza danych %1 jest w wersji %2.\n").arg(databaseName).arg(result.version);
    out.flush();
    return 0;
}

// Every issued VAT invoice's stored file into the folder, one line per file
// written; read only, in a transaction of its own.
int ksefExportCommand(const QString &name, const QString &folder, QTextStream &out, QTextStream &err)
{
    const QString databaseName = fb::Connection::isRemoteName(name) ? name : QFileInfo(name).absoluteFilePath();
    const auto fail = [&err](const QString &reason) {
        err << QStringLiteral("Eksport plików KSeF nie powiódł się:\n%1\n").arg(reason);
        err.flush();
        return 1;
    };
    if (!fb::Connection::isRemoteName(name) && !QFileInfo(databaseName).isFile())
        return fail(QStringLiteral("Nie ma pliku bazy danych %1.").arg(databaseName));
    fb::Connection connection;
    try {
        connection.open(databaseName, connectParamsFromLines(connectionParameters()));
    } catch (const std::exception &e) {
        return fail(QStringLiteral("Nie można otworzyć bazy danych %1:\n%2").arg(databaseName, errorMessage(e)));
    }
    try {
        const int version = SchemaVersion::read(connection);
        if (version > kSchemaVersion)
            return fail(SchemaVersion::newerText(version));
        if (version < kSchemaVersion)
            return fail(QStringLiteral("Baza danych jest w wersji %1, starszej niż ten program (%2). "
                                       "Najpierw ją zaktualizuj: halvora2 --upgrade-database %3")
                            .arg(version).arg(kSchemaVersion).arg(databaseName));
        fb::Transaction::Options readOnly;
        readOnly.readOnly = true;
        fb::Transaction transaction(connection, readOnly);
        const int count = invoicing::exportIssuedFiles(transaction, QFileInfo(folder).absoluteFilePath(),
                                                       [&out](const QString &path) {
                                                           out << path << '\n';
                                                           out.flush();
                                                       });
        transaction.rollback();
        if (count == 0) {
            err << QStringLiteral("Baza danych nie ma wystawionych faktur VAT z plikiem KSeF.\n");
            err.flush();
        }
    } catch (const invoicing::InvoiceError &e) {
        return fail(QString::fromUtf8(e.what()));
    } catch (const std::exception &e) {
        return fail(errorMessage(e));
    }
    connection.close();
    return 0;
}

} // namespace

std::optional<int> runAdminCommand(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    const QStringList args = arguments.mid(1);
    if (args.isEmpty())
        return std::nullopt;

    auto usage = [&]() {
        err << adminUsage();
        err.flush();
        return 2;
    };

    if (args.first() == QLatin1String("--create-database")) {
        if (args.size() < 2 || args.size() > 3 || args.at(1).startsWith(QLatin1String("--")))
            return usage();
        bool demo = false;
        if (args.size() == 3) {
            if (args.at(2) != QLatin1String("--demo"))
                return usage();
            demo = true;
        }
        const QString path = QFileInfo(args.at(1)).absoluteFilePath();
        QString error;
        if (!createDatabase(path, demo, schemaScriptPath(), &error, {}, invoicing::issueDemoInvoices)) {
            err << error << '\n';
            err.flush();
            return 1;
        }
        out << QStringLiteral("Utworzono bazę danych: %1\n").arg(path);
        out.flush();
        return 0;
    }
    if (args.first() == QLatin1String("--upgrade-database")) {
        if (args.size() != 2 || args.at(1).startsWith(QLatin1String("--")))
            return usage();
        return upgradeDatabaseCommand(args.at(1), out, err);
    }
    if (args.first() == QLatin1String("--ksef-export")) {
        if (args.size() != 3 || args.at(1).startsWith(QLatin1String("--")) || args.at(2).startsWith(QLatin1String("--")))
            return usage();
        return ksefExportCommand(args.at(1), args.at(2), out, err);
    }
    if (args.first() == QLatin1String("--holidays")) {
        if (args.size() != 2)
            return usage();
        // Only plain decimal digits: "+2025" or " 2025" is not a year here.
        const QString &text = args.at(1);
        bool ok = !text.isEmpty() && text.size() <= 4;
        for (QChar c : text)
            ok = ok && c >= u'0' && c <= u'9';
        const int year = ok ? text.toInt() : 0;
        if (year < 1)
            return usage();
        const TSwieta calendar(AppPaths::programFolder(), year, year);
        if (!calendar.constLoaded())
            err << QStringLiteral("Nie wczytano pliku świąt stałych: %1\n").arg(calendar.constFile());
        if (!calendar.moveLoaded())
            err << QStringLiteral("Nie wczytano pliku świąt ruchomych: %1\n").arg(calendar.moveFile());
        err.flush();
        for (const QString &entry : calendar.entries())
            if (!entry.trimmed().isEmpty())
                out << entry << '\n';
        out.flush();
        return 0;
    }
    return usage();
}

} // namespace hv
