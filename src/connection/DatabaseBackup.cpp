#include "connection/DatabaseBackup.h"

#include "core/ConnectionSettings.h"
#include "data/PolishFormat.h"
#include "data/Prompts.h"
#include "data/base/AppPaths.h"
#include "data/fb/FbError.h"
#include "data/fb/Service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QThread>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace hv {

namespace {

constexpr qint64 kProgressStep = 1024 * 1024;

QString errorText(const std::exception &e)
{
    // An fb::Error hands over its message as a QString; the text of other exceptions is taken as
    // UTF-8.
    if (const auto *fbError = dynamic_cast<const fb::Error *>(&e))
        return fbError->message();
    return QString::fromUtf8(e.what());
}

[[noreturn]] void fail(const QString &message)
{
    throw fb::Error(fb::ErrorKind::Other, message);
}

// A name beside `path` that nothing uses yet.
QString freshSibling(const QString &path, const QString &what)
{
    for (;;) {
        const QString name = QStringLiteral("%1.%2-%3").arg(path, what, QUuid::createUuid().toString(QUuid::Id128).left(8));
        if (!QFileInfo::exists(name))
            return name;
    }
}

// Puts `from` in the place of `to` in one step: `to` is never missing.
void replaceFile(const QString &from, const QString &to)
{
    // QFile::rename() refuses an existing target, so the C function is used. Both names have to
    // lie on the same file system, which holds here because freshSibling() puts the new file in
    // the target's own folder.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        fail(QStringLiteral("Nie można zastąpić pliku %1: %2").arg(to, QString::fromLocal8Bit(std::strerror(errno))));
}

// A database file another process holds open (another program, a server)
// must not be replaced under it; the engine tells by refusing to open it.
void ensureNotInUse(const QString &database, const fb::ConnectParams &account)
{
    // A database that doesn't exist yet can't be held open, so a restore may create it.
    if (!QFileInfo::exists(database))
        return;
    try {
        fb::Connection probe;
        // The attempt to open is the whole test. Its error counts as a lock just when the message
        // contains the word lock in double quotes, so other errors, such as a rejected account,
        // let the restore go on.
        probe.open(database, account);
    } catch (const fb::Error &e) {
        // A damaged file is what a restore replaces; only a lock stops it.
        if (e.message().contains(QLatin1String("\"lock\""), Qt::CaseInsensitive))
            fail(QStringLiteral("Baza danych %1 jest używana przez inny program lub serwer; "
                                "zamknij połączenia z nią i spróbuj ponownie.\n%2").arg(database, e.message()));
    }
}

// Deletes a file on leaving unless kept.
class FileGuard
{
public:
    // Create the guard before the file is written, so that an exception at any later step removes
    // the partial file. Call keep() only after replaceFile() has succeeded. Copying is disabled
    // because a second guard would delete the same path when it went out of scope.
    explicit FileGuard(QString path) : m_path(std::move(path)) {}
    ~FileGuard()
    {
        if (!m_kept)
            QFile::remove(m_path);
    }
    FileGuard(const FileGuard &) = delete;
    FileGuard &operator=(const FileGuard &) = delete;
    void keep() { m_kept = true; }

private:
    QString m_path;
    bool m_kept = false;
};

// "1 234 567 bajtów", "2 bajty".
QString byteCount(qint64 bytes)
{
    return QLocale(QLocale::Polish).toString(bytes) + u' ' + nounForm(bytes, noun::bajt);
}

} // namespace

BackupTarget BackupTarget::fromSettings(const ConnectionSettings &settings)
{
    BackupTarget t;
    t.remote = settings.remote;
    // For a local database this name only fills the log heading: backupLocal() and restoreLocal()
    // open the service with an empty host.
    t.server = settings.remote ? settings.host : QStringLiteral("localhost");
    t.database = settings.database;
    return t;
}

// Passes on just the user name and password lines and drops the other connection parameters. Names
// are compared without regard to case or surrounding blanks, and the line itself goes on
// unchanged, so a password may contain further '=' signs.
fb::ConnectParams serviceAccount(const QStringList &connectionLines)
{
    QStringList lines;
    for (const QString &line : connectionLines) {
        const QString name = line.section(QLatin1Char('='), 0, 0).trimmed().toLower();
        if (name == QLatin1String("user_name") || name == QLatin1String("password"))
            lines << line;
    }
    return connectParamsFromLines(lines);
}

// The time goes down to the minute, so two proposals within the same minute are equal.
QString proposedBackupFileName(const QDateTime &now)
{
    return appTitle() + QStringLiteral("_Kopia_") + now.toString(QStringLiteral("yyyy-MM-dd_HHmm"))
           + QStringLiteral(".FBK");
}

DatabaseBackup::DatabaseBackup(BackupTarget target, fb::ConnectParams account, Sink sink)
    : m_target(std::move(target))
    , m_account(std::move(account))
    , m_sink(std::move(sink))
    , m_clock([] { return QDateTime::currentDateTime(); })
{
}

void DatabaseBackup::log(const QString &text, LogTone tone)
{
    if (m_sink)
        m_sink(LogLine{text, tone});
}

void DatabaseBackup::heading(const QString &file, const QString &title)
{
    log(QStringLiteral("Serwer:      ") + m_target.server);
    log(QStringLiteral("Baza danych: ") + m_target.database);
    log(QStringLiteral("Plik kopii:  ") + QDir::toNativeSeparators(file));
    log(QString());
    log(title, LogTone::Title);
    log(QString());
}

void DatabaseBackup::failure(const QString &title, const QString &message)
{
    log(QString());
    log(title, LogTone::FailureTitle);
    log(message, LogTone::ErrorText);
}

// Success is logged only after the helper has returned, when the finished file already stands
// under the chosen name.
bool DatabaseBackup::backup(const QString &file)
{
    heading(file, backupTitle());
    try {
        if (m_target.remote)
            backupToClient(file);
        else
            backupLocal(file);
    } catch (const std::exception &e) {
        failure(backupFailed(), errorText(e));
        return false;
    }
    log(backupDone(), LogTone::Success);
    log(QDir::toNativeSeparators(file));
    return true;
}

void DatabaseBackup::backupLocal(const QString &file)
{
    // Written beside the chosen file and put in its place when complete: a
    // failed backup leaves neither a partial file nor an older copy destroyed.
    const QString part = freshSibling(file, QStringLiteral("czesc"));
    FileGuard guard(part);
    bool moreVolumes = false;
    {
        fb::Service service(QString(), m_account);
        service.startBackup(m_target.database, part, true);
        fb::Service::Handlers h;
        h.line = [this](const QString &line) { log(line); };
        // A request for input during a backup means the service wants another volume. The flag is
        // checked after run(), so a run that ends without an exception still counts as failed and
        // the guard deletes the part file.
        h.input = [&moreVolumes](int) {
            moreVolumes = true;
            return QByteArray();
        };
        service.run(h);
    }
    if (moreVolumes)
        fail(QStringLiteral("Usługa kopii zażądała kolejnego woluminu: brak miejsca na dysku?"));
    replaceFile(part, file);
    guard.keep();
}

void DatabaseBackup::backupToClient(const QString &file)
{
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Nie można utworzyć pliku %1: %2").arg(QDir::toNativeSeparators(file), out.errorString()));
    // The server gives no verbose lines while it streams the backup here: the
    // log shows the bytes received instead.
    log(QStringLiteral("Kopia przesyłana z serwera do tego komputera..."));
    qint64 received = 0;
    qint64 nextReport = kProgressStep;
    QString writeError;
    {
        fb::Service service(m_target.server, m_account);
        service.startBackup(m_target.database, fb::Service::clientStream(), false);
        fb::Service::Handlers h;
        h.data = [&](const QByteArray &chunk) {
            if (writeError.isEmpty() && out.write(chunk) != chunk.size())
                writeError = out.errorString();
            received += chunk.size();
            if (received >= nextReport) {
                log(QStringLiteral("Odebrano %1").arg(byteCount(received)));
                nextReport = (received / kProgressStep + 1) * kProgressStep;
            }
        };
        service.run(h);
    }
    if (!writeError.isEmpty())
        fail(QStringLiteral("Błąd zapisu pliku %1: %2").arg(QDir::toNativeSeparators(file), writeError));
    if (received == 0)
        fail(QStringLiteral("Serwer nie przesłał danych kopii."));
    if (!out.commit())
        fail(QStringLiteral("Błąd zapisu pliku %1: %2").arg(QDir::toNativeSeparators(file), out.errorString()));
    log(QStringLiteral("Odebrano razem %1").arg(byteCount(received)));
}

bool DatabaseBackup::restore(const QString &file, const Confirm &restoreWithoutSafetyCopy)
{
    m_safetyCopy.clear();
    heading(file, restoreTitle());
    if (!m_target.remote) {
        try {
            restoreLocal(file);
        } catch (const std::exception &e) {
            failure(restoreFailed(), errorText(e));
            log(QStringLiteral("Baza danych pozostała bez zmian."));
            return false;
        }
        log(restoreDone(), LogTone::Success);
        return true;
    }

    try {
        m_safetyCopy = makeSafetyCopy(file);
    } catch (const std::exception &e) {
        log(QStringLiteral("Nie udało się wykonać kopii zabezpieczającej bieżącej bazy danych:"), LogTone::FailureTitle);
        log(errorText(e), LogTone::ErrorText);
        if (!restoreWithoutSafetyCopy || !restoreWithoutSafetyCopy()) {
            failure(restoreFailed(),
                    QStringLiteral("Przerwano: bez kopii zabezpieczającej baza danych pozostała bez zmian."));
            return false;
        }
        log(QString());
    }

    try {
        restoreFromClient(file);
    } catch (const std::exception &e) {
        failure(restoreFailed(), errorText(e));
        if (m_databaseInUse) {
            // Refused before anything was replaced.
            log(QStringLiteral("Baza danych pozostała bez zmian: zamknij połączenia innych stanowisk z nią "
                               "i spróbuj ponownie."));
            return false;
        }
        if (m_safetyCopy.isEmpty())
            return false;
        log(QString());
        log(QStringLiteral("Przywracanie bazy danych z kopii zabezpieczającej..."), LogTone::Title);
        // The failed restore's own attachment may still be closing on the
        // server: "object ... in use" is tried again for a few seconds.
        for (int attempt = 1;; ++attempt) {
            try {
                restoreFromClient(m_safetyCopy);
                break;
            } catch (const std::exception &again) {
                if (attempt < 20 && errorText(again).contains(QLatin1String("in use"), Qt::CaseInsensitive)) {
                    QThread::msleep(250);
                    continue;
                }
                log(QStringLiteral("Nie udało się przywrócić bazy danych z kopii zabezpieczającej:"),
                    LogTone::FailureTitle);
                log(errorText(again), LogTone::ErrorText);
                log(QStringLiteral("Kopia zabezpieczająca: ") + QDir::toNativeSeparators(m_safetyCopy));
                return false;
            }
        }
        log(QStringLiteral("Przywrócono poprzednią bazę danych z kopii zabezpieczającej ")
                + QDir::toNativeSeparators(m_safetyCopy),
            LogTone::Success);
        return false;
    }
    log(restoreDone(), LogTone::Success);
    if (!m_safetyCopy.isEmpty())
        log(QStringLiteral("Kopia zabezpieczająca poprzedniej bazy danych: ") + QDir::toNativeSeparators(m_safetyCopy));
    return true;
}

void DatabaseBackup::restoreLocal(const QString &file)
{
    if (!QFileInfo(file).isFile())
        fail(QStringLiteral("Nie znaleziono pliku kopii %1").arg(QDir::toNativeSeparators(file)));
    // Restored into a new file beside the database, which takes its place only
    // once the whole backup has been read.
    ensureNotInUse(m_target.database, m_account);
    // The order matters: the first check avoids a long restore that could not be used, and the
    // second one, just before the swap, catches a program that opened the database in the
    // meantime. An exception at any step up to the swap deletes the new file and leaves the
    // database alone.
    const QString fresh = freshSibling(m_target.database, QStringLiteral("odtwarzana"));
    FileGuard guard(fresh);
    // The file is fed through the service like a server's: the in-process
    // engine would ask this program's console for the next volume of a file
    // that ends too early, and report success.
    restoreStream(QString(), file, fresh, false);
    if (!QFileInfo(fresh).isFile())
        fail(QStringLiteral("Usługa nie utworzyła bazy danych %1").arg(fresh));
    ensureNotInUse(m_target.database, m_account);
    replaceFile(fresh, m_target.database);
    guard.keep();
}

void DatabaseBackup::restoreFromClient(const QString &file)
{
    // With replace set, the server writes over the existing database itself, so there is no new
    // file to swap in as in restoreLocal().
    restoreStream(m_target.server, file, m_target.database, true);
}

void DatabaseBackup::restoreStream(const QString &host, const QString &file, const QString &database, bool replace)
{
    // Reset before the file is opened, so that a failure to open it is not mistaken for the
    // refusal of an earlier run.
    m_databaseInUse = false;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Nie można otworzyć pliku %1: %2").arg(QDir::toNativeSeparators(file), in.errorString()));
    bool ended = false;
    bool moreVolumes = false;
    QString readError;
    {
        fb::Service service(host, m_account);
        service.startRestore(fb::Service::clientInput(), database, replace, true);
        fb::Service::Handlers h;
        h.line = [this](const QString &line) { log(line); };
        h.input = [&](int maxBytes) {
            // Once the end of the file was given, another request is the
            // restore asking for the next volume.
            if (ended) {
                moreVolumes = true;
                return QByteArray();
            }
            // With maxBytes 65536 a file of 100000 bytes goes out as 65536, 34464 and then an
            // empty chunk, which marks the end. An empty read can also be a read error, so the
            // file's error state is checked to tell the two apart.
            const QByteArray chunk = in.read(maxBytes);
            if (chunk.isEmpty()) {
                if (in.error() != QFileDevice::NoError)
                    readError = in.errorString();
                ended = true;
            }
            return chunk;
        };
        try {
            service.run(h);
        } catch (...) {
            // The service object is gone once the exception leaves this block, so its state is
            // saved here for restore().
            m_databaseInUse = service.databaseInUse();
            throw;
        }
    }
    // Checked before moreVolumes, because a read error also ends the input early and can itself
    // cause the request for another volume.
    if (!readError.isEmpty())
        fail(QStringLiteral("Błąd odczytu pliku %1: %2").arg(QDir::toNativeSeparators(file), readError));
    if (moreVolumes)
        fail(incompleteBackup());
}

QString DatabaseBackup::makeSafetyCopy(const QString &besideFile)
{
    // The copy goes beside the backup being restored, or into the data folder when that place
    // can't be written.
    QString folder = QFileInfo(besideFile).absolutePath();
    if (!QFileInfo(folder).isWritable()) {
        AppPaths::ensureDataFolder();
        folder = AppPaths::dataFolder();
    }
    const QString stamp = m_clock().toString(QStringLiteral("yyyy-MM-dd_HHmmss"));
    QString path = QDir(folder).filePath(appTitle() + QStringLiteral("_Kopia_przed_odtworzeniem_") + stamp
                                         + QStringLiteral(".FBK"));
    // If the stamped name is taken, _2, _3 and so on are tried, so an earlier safety copy is not
    // overwritten.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QDir(folder).filePath(appTitle() + QStringLiteral("_Kopia_przed_odtworzeniem_") + stamp
                                     + QStringLiteral("_%1.FBK").arg(n));
    log(QStringLiteral("Kopia zabezpieczająca bieżącej bazy danych: ") + QDir::toNativeSeparators(path));
    // Throws on failure, so a returned path stands for a completed copy.
    backupToClient(path);
    log(QString());
    return path;
}

} // namespace hv
