#pragma once

#include "connection/DatabaseBackup.h"
#include "connection/SchemaVersion.h"
#include "connection/UpgradeSteps.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace hv {

class Session;
struct ConnectionSettings;

// How an upgrade talks to whoever runs it: the main window through Prompts,
// or the administrator's command line.
struct UpgradeDialogue
{
    // The one question before anything is changed.
    std::function<bool(int from, int to)> confirm;
    // Other attachments are listed: true looks again, false gives up.
    std::function<bool(const QStringList &others)> waitForOthers;
    // One line for the backup and for each step.
    std::function<void(const QString &)> progress;
};

struct UpgradeOutcome
{
    enum class Result {
        Current,    // nothing to do
        Upgraded,
        Refused,    // newer database, no right to alter, others attached, declined: nothing changed
        Failed      // a step failed: the database stays at `version`, the backup is kept
    };
    Result result = Result::Current;
    int version = 0;       // the database's version afterwards
    QString message;       // what to tell (empty when current)
    QString backup;        // the backup taken before the steps
    bool usable() const { return result == Result::Current || result == Result::Upgraded; }
};

struct UpgradeOptions
{
    // The backup's folder for a database on a server (the file is streamed
    // here); a local database is backed up beside its file.
    QString clientBackupFolder;
    // Empty: the program's upgrade files.
    std::optional<std::vector<UpgradeStep>> steps;
    int target = kSchemaVersion;
    std::function<QDateTime()> clock;
};

// Brings the database attached on `connection` (the target's) to the
// program's version: checks the right to alter and that no other attachment
// is there, asks, backs the database up through the program's backup path,
// then runs the steps. Never throws.
UpgradeOutcome upgradeDatabase(fb::Connection &connection, const BackupTarget &target, const fb::ConnectParams &account,
                               const UpgradeDialogue &dialogue, const UpgradeOptions &options = {});

// At the main window's connection: a database older than the program is
// upgraded after the question (Prompts), a newer one refused. When the
// database cannot be used the session is disconnected and fb::Error carries
// the message (with the backup's location after a failed step).
void upgradeAtConnection(Session &session, const ConnectionSettings &settings, const fb::ConnectParams &account);

// At every connection of the program: the index statistics once a day, and
// at the first connection after a restore (IndexStatistics); a failure or an
// account without the right to alter leaves one line in the log. Never throws.
void refreshIndexStatistics(fb::Connection &connection, const QDate &today);

// The target of a database name: "host:path" is a server's.
BackupTarget backupTargetOf(const QString &databaseName);

} // namespace hv
