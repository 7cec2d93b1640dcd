#include "connection/DatabaseUpgrade.h"

#include "connection/IndexStatistics.h"
#include "connection/SchemaUpgrade.h"
#include "core/ConnectionSettings.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/Prompts.h"
#include "data/Session.h"
#include "data/base/AppPaths.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"

#include <QDir>
#include <QFileInfo>

namespace hv {

namespace {

using Result = UpgradeOutcome::Result;

UpgradeOutcome outcome(Result result, int version, QString message, QString backup = {})
{
    UpgradeOutcome o;
    o.result = result;
    o.version = version;
    o.message = std::move(message);
    o.backup = std::move(backup);
    return o;
}

QString writableFolder(const QString &folder)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir() && QFileInfo(folder).isWritable())
        return folder;
    AppPaths::ensureDataFolder();
    return AppPaths::dataFolder();
}

QString backupPath(const BackupTarget &target, const UpgradeOptions &options, int from)
{
    const QString folder = writableFolder(target.remote ? options.clientBackupFolder
                                                        : QFileInfo(target.database).absolutePath());
    const QDateTime now = options.clock ? options.clock() : QDateTime::currentDateTime();
    const QString stem = QStringLiteral("%1_Kopia_przed_aktualizacja_v%2_%3")
                             .arg(appTitle())
                             .arg(from)
                             .arg(now.toString(QStringLiteral("yyyy-MM-dd_HHmmss")));
    QString path = QDir(folder).filePath(stem + QStringLiteral(".FBK"));
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(stem + QStringLiteral("_%1.FBK").arg(n));
    return path;
}

QString othersText(const QStringList &others)
{
    QString text;
    for (const QString &o : others)
        text += QStringLiteral("\n   ") + o;
    return text;
}

} // namespace

BackupTarget backupTargetOf(const QString &databaseName)
{
    BackupTarget t;
    t.remote = fb::Connection::isRemoteName(databaseName);
    if (t.remote) {
        const int colon = databaseName.indexOf(QLatin1Char(':'));
        t.server = databaseName.left(colon);
        t.database = databaseName.mid(colon + 1);
    } else {
        t.database = databaseName;
    }
    return t;
}

UpgradeOutcome upgradeDatabase(fb::Connection &connection, const BackupTarget &target, const fb::ConnectParams &account,
                               const UpgradeDialogue &dialogue, const UpgradeOptions &options)
{
    auto progress = [&dialogue](const QString &line) {
        if (dialogue.progress)
            dialogue.progress(line);
    };
    const int to = options.target;
    int from = 0;
    try {
        from = SchemaVersion::read(connection);
    } catch (const std::exception &e) {
        return outcome(Result::Refused, 0,
                       QStringLiteral("Nie można odczytać wersji bazy danych:\n%1").arg(errorMessage(e)));
    }
    if (from == to)
        return outcome(Result::Current, from, {});
    if (from > to)
        return outcome(Result::Refused, from, SchemaVersion::newerText(from, to));

    const QString versions = QStringLiteral("Baza danych jest w wersji %1, a ten program pracuje z wersją %2.")
                                 .arg(from)
                                 .arg(to);
    std::vector<UpgradeStep> steps;
    try {
        steps = options.steps ? *options.steps : loadUpgradeSteps(upgradeFolder(), to);
    } catch (const std::exception &e) {
        return outcome(Result::Refused, from,
                       versions + QStringLiteral("\nNie można wczytać kroków aktualizacji:\n") + errorMessage(e));
    }
    SchemaUpgrade upgrade(connection, std::move(steps), to);

    // Every other attachment must be gone: listed, and waited for or given up.
    auto othersGone = [&]() -> std::optional<UpgradeOutcome> {
        for (;;) {
            const QStringList others = upgrade.otherAttachments();
            if (others.isEmpty())
                return std::nullopt;
            if (!dialogue.waitForOthers || !dialogue.waitForOthers(others))
                return outcome(Result::Refused, from,
                               versions + QStringLiteral("\nAktualizację przerwano: z bazą danych są połączone "
                                                         "inne stanowiska:")
                                   + othersText(others));
        }
    };

    try {
        QString why;
        if (!upgrade.mayAlter(&why))
            return outcome(Result::Refused, from, versions + QLatin1Char('\n') + why);
        if (auto refused = othersGone())
            return *refused;
    } catch (const std::exception &e) {
        return outcome(Result::Refused, from, versions + QLatin1Char('\n') + errorMessage(e));
    }
    if (!dialogue.confirm || !dialogue.confirm(from, to))
        return outcome(Result::Refused, from,
                       versions + QStringLiteral("\nBez aktualizacji program nie może pracować z tą bazą danych."));

    const QString backup = backupPath(target, options, from);
    QStringList backupErrors;
    DatabaseBackup backupJob(target, account, [&backupErrors](const LogLine &line) {
        if (line.tone == LogTone::ErrorText)
            backupErrors << line.text;
    });
    progress(QStringLiteral("Kopia bazy danych przed aktualizacją: %1").arg(QDir::toNativeSeparators(backup)));
    if (!backupJob.backup(backup))
        return outcome(Result::Refused, from,
                       versions + QStringLiteral("\nNie udało się wykonać kopii bazy danych przed aktualizacją, "
                                                 "baza danych pozostała bez zmian:\n")
                           + backupErrors.join(QLatin1Char('\n')));

    try {
        if (auto refused = othersGone()) {
            refused->backup = backup;
            return *refused;
        }
        upgrade.run(progress);
    } catch (const UpgradeError &e) {
        return outcome(Result::Failed, e.version(),
                       QStringLiteral("Aktualizacja bazy danych do wersji %1 nie powiodła się.\n%2\n\n"
                                      "Baza danych pozostała w wersji %3.\nKopia bazy danych sprzed aktualizacji: %4")
                           .arg(to)
                           .arg(e.message())
                           .arg(e.version())
                           .arg(QDir::toNativeSeparators(backup)),
                       backup);
    } catch (const std::exception &e) {
        return outcome(Result::Failed, from,
                       QStringLiteral("Aktualizacja bazy danych do wersji %1 nie powiodła się.\n%2\n\n"
                                      "Kopia bazy danych sprzed aktualizacji: %3")
                           .arg(to)
                           .arg(errorMessage(e), QDir::toNativeSeparators(backup)),
                       backup);
    }
    // The steps may have made indexes and changed what the old ones hold.
    try {
        const QDate today = options.clock ? options.clock().date() : QDate::currentDate();
        IndexStatistics::refresh(connection, today, true, progress);
    } catch (const std::exception &e) {
        progress(QStringLiteral("Nie udało się przeliczyć statystyk indeksów: ") + errorMessage(e));
    }
    return outcome(Result::Upgraded, to,
                   QStringLiteral("Baza danych została zaktualizowana z wersji %1 do wersji %2.\n"
                                  "Kopia bazy danych sprzed aktualizacji: %3")
                       .arg(from)
                       .arg(to)
                       .arg(QDir::toNativeSeparators(backup)),
                   backup);
}

void refreshIndexStatistics(fb::Connection &connection, const QDate &today)
{
    const auto toLog = [](const QString &line) {
        if (TDM::exists())
            TDM::instance().log().write(QStringLiteral("Statystyki indeksów:"), line);
    };
    try {
        IndexStatistics::refresh(connection, today, false, toLog);
    } catch (const std::exception &e) {
        // Plans only get worse without them: the work goes on.
        toLog(QStringLiteral("Nie udało się przeliczyć statystyk indeksów: ") + errorMessage(e));
    }
}

void upgradeAtConnection(Session &session, const ConnectionSettings &settings, const fb::ConnectParams &account)
{
    Prompts &prompts = Prompts::instance();
    UpgradeDialogue dialogue;
    dialogue.confirm = [&prompts](int from, int to) {
        return prompts.ask(appTitle(),
                           QStringLiteral("Baza danych jest w wersji %1, a ten program pracuje z wersją %2.\n\n"
                                          "Zaktualizować bazę danych do wersji %2? Przed aktualizacją program "
                                          "wykona kopię bazy danych.")
                               .arg(from)
                               .arg(to),
                           Prompts::Buttons::YesNo, Prompts::Icon::Question, Prompts::Answer::Yes)
               == Prompts::Answer::Yes;
    };
    dialogue.waitForOthers = [&prompts](const QStringList &others) {
        return prompts.ask(appTitle(),
                           QStringLiteral("Bazę danych można zaktualizować dopiero, gdy pozostałe stanowiska "
                                          "zamkną program. Połączone są:")
                               + othersText(others) + QStringLiteral("\n\nSprawdzić ponownie?"),
                           Prompts::Buttons::YesNo, Prompts::Icon::Warning, Prompts::Answer::Yes)
               == Prompts::Answer::Yes;
    };
    // The log keeps what was done (a failure is logged by the connection's report).
    QStringList done;
    dialogue.progress = [&done](const QString &line) { done << line; };
    UpgradeOptions options;
    options.clientBackupFolder = settings.backupDir;
    const UpgradeOutcome result = upgradeDatabase(session.connection(), BackupTarget::fromSettings(settings), account,
                                                  dialogue, options);
    if (result.result == UpgradeOutcome::Result::Upgraded) {
        if (TDM::exists())
            TDM::instance().log().write(QStringLiteral("Aktualizacja bazy danych:"),
                                        (done + QStringList{result.message}).join(QLatin1Char('\n')));
        prompts.inform(appTitle(), result.message);
    }
    if (result.usable()) {
        refreshIndexStatistics(session.connection(), QDate::currentDate());
        return;
    }
    session.disconnect();
    throw fb::Error(fb::ErrorKind::Other, result.message);
}

} // namespace hv
