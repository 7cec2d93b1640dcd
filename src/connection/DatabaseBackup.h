#pragma once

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

// Backup and restore through the Firebird services, every step told to the
// log sink (called on the thread that runs the job).
//
// The backup file always lives on this workstation: a local database is
// backed up and restored by the in-process engine; a server streams the
// backup to this client and reads the restore from it.
//
// A restore never destroys the working database before the backup file has
// proved good: a local database is restored into a new file beside it that
// replaces it only after success; a server database is first copied to a
// safety backup here, and put back from it when the restore fails.
class DatabaseBackup
{
public:
    using Sink = std::function<void(const LogLine &)>;
    // Asked when no safety copy of a server database could be made: restore
    // all the same?
    using Confirm = std::function<bool()>;

    DatabaseBackup(BackupTarget target, fb::ConnectParams account, Sink sink);

    // Both log their heading, the service's lines and the outcome; true on success.
    bool backup(const QString &file);
    bool restore(const QString &file, const Confirm &restoreWithoutSafetyCopy);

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
    void backupLocal(const QString &file);
    void backupToClient(const QString &file);
    void restoreLocal(const QString &file);
    void restoreFromClient(const QString &file);
    // Restores `file` of this workstation into `database` of the services
    // manager on `host` (empty: the local engine).
    void restoreStream(const QString &host, const QString &file, const QString &database, bool replace);
    QString makeSafetyCopy(const QString &besideFile);

    BackupTarget m_target;
    fb::ConnectParams m_account;
    Sink m_sink;
    std::function<QDateTime()> m_clock;
    QString m_safetyCopy;
    bool m_databaseInUse = false;   // the last restore refused: the database was in use
};

} // namespace hv
