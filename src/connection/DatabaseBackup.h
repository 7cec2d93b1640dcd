#pragma once

#include "connection/RestoreRecord.h"
#include "data/fb/Connection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace hv {

struct ConnectionSettings;

// What a line of the backup log means; the window gives each its colour.
enum class LogTone { Normal, Title, Success, FailureTitle, ErrorText };

struct LogLine
{
    QString text;
    LogTone tone = LogTone::Normal;
    bool operator==(const LogLine &) const = default;
};

// The database the backup and restore work on.
struct BackupTarget
{
    QString server = QStringLiteral("localhost");   // the host, "localhost" for a local file
    QString database;                                // the path (on the server when remote)
    bool remote = false;

    static BackupTarget fromSettings(const ConnectionSettings &settings);
};

// The services' account: "user_name" and "password" of the connection lines.
fb::ConnectParams serviceAccount(const QStringList &connectionLines);

// "Halvora2_Kopia_2024-05-01_1430.FBK" for that moment.
QString proposedBackupFileName(const QDateTime &now);

// The steps of a restore on a server, told to RestoreHooks::step as each begins.
enum class RestoreStep {
    ServerPath,          // reading the working database's path on the server
    Temporary,           // the backup streamed into the temporary database
    TemporaryStreaming,  // ... and the server has taken the first part of it
    Check,               // the temporary database checked
    SafetyCopy,          // the working database copied to this workstation
    Others,              // other attachments listed
    Shutdown,            // the working database is shut down
    Replacing,           // the server restores it from the checked copy
    Dropping,            // the temporary database is dropped
};

// What a restore asks of its caller. Each may be unset.
struct RestoreHooks
{
    // No safety copy of the working database could be made: restore all the same?
    std::function<bool()> restoreWithoutSafetyCopy;
    // Other attachments to the working database ("address, process" each):
    // may they be disconnected? Unset: no.
    std::function<bool(const QStringList &)> disconnectOthers;
    // The record of a restore on a server, to be kept at once where it
    // survives this program (the settings file).
    std::function<void(const RestoreRecord &)> record;
    RestoreRecord previous;   // what was recorded before (its safety copy is kept when no new one is made)
    std::function<void(RestoreStep)> step;
};

// Backup and restore through the Firebird services, every step told to the
// log sink (called on the thread that runs the job).
//
// The backup file always lives on this workstation: a local database is
// backed up and restored by the in-process engine; a server streams the
// backup to this client and reads the restore from it.
//
// A restore never touches the working database before the backup has proved
// to be a whole database of this program, and a safety copy of the working
// one is made here first: a local database is restored into a new file
// beside it that replaces it only then; on a server the backup is
// restored into a temporary database beside the working one and checked, a
// safety copy of the working one is made here, and only then does the server
// replace the working database on its own from the checked one, so that the
// end no longer depends on this workstation.
class DatabaseBackup
{
public:
    using Sink = std::function<void(const LogLine &)>;

    DatabaseBackup(BackupTarget target, fb::ConnectParams account, Sink sink);

    // Both log their heading, the service's lines and the outcome; true on success.
    bool backup(const QString &file);
    bool restore(const QString &file, const RestoreHooks &hooks = {});

    // The temporary database a restore on this server left behind when it was
    // killed (record of this workstation); dropped quietly when there.
    void dropLeftoverTemporary(const RestoreRecord &record);

    // The safety copy made by the last restore of a server database (empty when none).
    const QString &safetyCopy() const { return m_safetyCopy; }
    // The clock of file names (tests set their own).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The texts of the log.
    static QString backupTitle() { return QStringLiteral("BACKUP - Wykonanie kopii bezpieczeństwa..."); }
    static QString restoreTitle() { return QStringLiteral("RESTORE - Odtworzenie bazy danych z kopii..."); }
    static QString backupDone() { return QStringLiteral("Poprawnie wykonano kopię bazy danych."); }
    static QString restoreDone() { return QStringLiteral("Poprawnie odtworzono bazę danych z kopii"); }
    static QString backupFailed() { return QStringLiteral("Błąd w trakcie wykonywania kopii bazy danych:"); }
    static QString restoreFailed() { return QStringLiteral("Błąd w trakcie odtwarzania bazy danych z kopii:"); }
    static QString incompleteBackup()
    {
        return QStringLiteral("Plik kopii jest niekompletny lub uszkodzony (usługa zażądała kolejnego woluminu).");
    }

private:
    void heading(const QString &file, const QString &title);
    void log(const QString &text, LogTone tone = LogTone::Normal);
    void failure(const QString &title, const QString &message);

    // Each throws fb::Error (or std::runtime_error) on failure.
    void backupLocal(const QString &file, bool verbose = true);
    void backupToClient(const QString &file);
    void restoreLocal(const QString &file, const RestoreHooks &hooks);
    bool restoreOnServer(const QString &file, const RestoreHooks &hooks);
    // Restores `file` of this workstation into `database` of the services
    // manager on `host` (empty: the local engine).
    void restoreStream(const QString &host, const QString &file, const QString &database, bool replace,
                       const std::function<void()> &firstPartTaken = {});
    QString makeSafetyCopy(const QString &besideFile);

    // On the server of the target (DatabaseRestoreOnServer.cpp).
    QString nameOnServer(const QString &path) const;
    void openOnServer(fb::Connection &c, const QString &path) const;
    QString serverPathOf(const RestoreRecord &previous, bool *online, bool *shutDown);
    void dropOnServer(const QString &path, bool quietly);
    void dropLeftover(const QString &path);
    void emptyServerCopy(const QString &temporary, const QString &serverFile);
    QStringList otherAttachments(const QString &path);
    void shutDownOnServer(const QString &path);
    bool backupOnServer(const QString &database, const QString &file);
    void restoreOnServerFrom(const QString &file, const QString &database, const std::function<void()> &started);

    BackupTarget m_target;
    fb::ConnectParams m_account;
    Sink m_sink;
    std::function<QDateTime()> m_clock;
    QString m_safetyCopy;
};

} // namespace hv
