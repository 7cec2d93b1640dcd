#pragma once

#include "connection/DatabaseBackup.h"
#include "ui/SingleInstance.h"

#include <QColor>
#include <QDialog>
#include <QStringList>
#include <functional>

namespace hv { namespace fb { class Connection; } class IniFile; }

class QPushButton;
class QTableWidget;
class QTextEdit;

namespace hv {

struct ConnectionSettings;

// "Kopia Bazy Danych": backs the database up to a file and restores it from
// one, the service's lines filling a coloured log as they arrive. The work
// runs on a thread of its own; until it ends the window keeps the wait
// cursor, its buttons are disabled and it cannot be closed.
class TForm_KopiaDB : public QDialog, public SingleInstance<TForm_KopiaDB>
{
    Q_OBJECT

public:
    static QString caption() { return QStringLiteral("Kopia Bazy Danych"); }
    static QString fileFilter() { return QStringLiteral("Kopie bazy danych FBK (*.fbk);;Wszystkie pliki (*)"); }
    static QString restoreCaption() { return QStringLiteral("Wczytanie danych z archiwum"); }
    static QString restoreQuestion()
    {
        return QStringLiteral("UWAGA!\nTa operacja spowoduje skasowanie aktualnych danych!\n\n"
                              "Na pewno odtworzyć bazę danych z archiwum?");
    }
    static QString noSafetyCopyQuestion()
    {
        return QStringLiteral("Nie udało się wykonać kopii zabezpieczającej bieżącej bazy danych.\n\n"
                              "Czy mimo to odtworzyć bazę danych z archiwum?");
    }
    static QString disconnectOthersQuestion(const QStringList &others)
    {
        return QStringLiteral("Z bazą danych pracują inne stanowiska:\n\n%1\n\n"
                              "Odtworzenie bazy danych zakończy ich połączenia (niezapisane zmiany na nich przepadną).\n"
                              "Czy rozłączyć je i odtworzyć bazę danych?")
            .arg(others.join(QLatin1Char('\n')));
    }
    static QColor colour(LogTone tone);

    // What a connection found, told to the main window.
    enum class AfterConnect {
        Go,      // work on the database
        Stop,    // a database left shut down: not worked on
        Retry,   // the user restored it: connect again
    };

    explicit TForm_KopiaDB(QWidget *parent = nullptr);
    ~TForm_KopiaDB() override;

    // The program's one instance (nullptr until created).
    using SingleInstance::instance;

    // Shows the window modally for the database of `settings`, the services
    // using "user_name" and "password" of the connection lines; the folder of
    // the last file backed up to or restored from goes to settings.backupDir.
    void Show(ConnectionSettings &settings, const QStringList &connectionLines);

    // Run at every connection (connected: the program's open connection, or
    // null with the failure's text): removes what killed backups and
    // restores left, and refuses a database a restore left shut down,
    // offering to restore the safety copy recorded here.
    AfterConnect checkConnection(fb::Connection *connected, const QString &failure, ConnectionSettings &settings,
                                 const QStringList &connectionLines);

    // The settings file the restore records its steps in (default: the main window's).
    void setSettingsFile(IniFile *settings) { m_settingsFile = settings; }

    // What Show() sets before the window opens (tests use it directly).
    void prepare(const BackupTarget &target, const fb::ConnectParams &account, const QString &backupDir);
    const QString &backupDir() const { return m_backupDir; }
    bool isRunning() const { return m_running; }
    // The clock of the proposed file name (tests set their own).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

public slots:
    void onZapisz();
    void onWczytaj();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void clearLog();
    void appendLine(const LogLine &line);
    // Runs the job on a worker thread while this thread keeps the window alive.
    bool run(const std::function<bool(DatabaseBackup &)> &job);
    bool askRestoreWithoutSafetyCopy();
    // Restores from file with the questions and the record of this window.
    bool restoreFrom(const QString &file, bool repairing);
    IniFile *settingsFile() const;
    void keepRecord(const RestoreRecord &record);
    QString startFolder() const;

    QTableWidget *m_grid = nullptr;
    QTextEdit *m_log = nullptr;
    QPushButton *m_zapisz = nullptr;
    QPushButton *m_wczytaj = nullptr;

    BackupTarget m_target;
    fb::ConnectParams m_account;
    QString m_backupDir;
    bool m_running = false;
    int m_lines = 0;
    std::function<QDateTime()> m_clock;
    IniFile *m_settingsFile = nullptr;
};

} // namespace hv
