// The restore of a database on a server. The services cannot rename, copy or
// delete a file there, so the backup is first restored into a temporary
// database beside the working one, checked, and only then put in the working
// database's place by the server's own backup and restore services, which go
// on when this workstation is gone.
#include "connection/DatabaseBackup.h"
#include "connection/OtherAttachments.h"

#include "connection/BackupFiles.h"
#include "connection/ProgramDatabase.h"
#include "connection/UnfinishedRestore.h"
#include "data/fb/FbError.h"
#include "data/fb/Service.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QDir>
#include <QElapsedTimer>
#include <QThread>

namespace hv {

namespace {

QString errorText(const std::exception &e)
{
    if (const auto *fbError = dynamic_cast<const fb::Error *>(&e))
        return fbError->message();
    return QString::fromUtf8(e.what());
}

bool isMissing(const fb::Error &e)
{
    return e.message().contains(QLatin1String("No such file or directory"), Qt::CaseInsensitive);
}

[[noreturn]] void fail(const QString &message)
{
    throw fb::Error(fb::ErrorKind::Other, message);
}

} // namespace

QString DatabaseBackup::nameOnServer(const QString &path) const
{
    return m_target.server + QLatin1Char(':') + path;
}

void DatabaseBackup::openOnServer(fb::Connection &c, const QString &path) const
{
    c.open(nameOnServer(path), m_account);
}

// The working database's file on the server, read from the server itself (the
// configured name may be an alias). A database that cannot be opened (shut
// down by a restore that did not finish, or lost) is the file recorded for it,
// or the configured name.
QString DatabaseBackup::serverPathOf(const RestoreRecord &previous, bool *online, bool *shutDown)
{
    *online = false;
    *shutDown = false;
    try {
        fb::Connection c;
        openOnServer(c, m_target.database);
        fb::Transaction tr(c);
        fb::Statement st(tr, QStringLiteral("select MON$DATABASE_NAME, MON$SHUTDOWN_MODE from MON$DATABASE"));
        st.execute();
        if (st.next()) {
            *online = st.toInt(1) == 0;
            *shutDown = !*online;
            return st.toString(0).trimmed();
        }
    } catch (const fb::Error &e) {
        log(QStringLiteral("Nie można otworzyć bazy danych: ") + e.message());
        *shutDown = isShutdownRefusal(e.message());
    }
    if (!previous.serverPath.isEmpty() && previous.database == nameOnServer(m_target.database))
        return previous.serverPath;
    return m_target.database;
}

void DatabaseBackup::dropOnServer(const QString &path, bool quietly)
{
    auto drop = [&] {
        fb::Connection c;
        openOnServer(c, path);
        c.dropDatabase();
    };
    try {
        try {
            drop();
        } catch (const fb::Error &e) {
            // A killed restore leaves its database shut down: online first.
            if (isMissing(e) || !e.message().contains(QLatin1String("shutdown"), Qt::CaseInsensitive))
                throw;
            fb::Service service(m_target.server, m_account);
            service.startOnline(path);
            service.run({});
            drop();
        }
    } catch (const fb::Error &e) {
        if (!quietly && !isMissing(e))
            throw;
    }
}

// A restore killed a moment ago still holds its temporary database on the
// server until the server notices: a few tries before giving up.
void DatabaseBackup::dropLeftover(const QString &path)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        try {
            dropOnServer(path, false);
            return;
        } catch (const fb::Error &e) {
            if (clock.elapsed() > 15000)
                fail(QStringLiteral("Na serwerze pozostała baza tymczasowa poprzedniego odtwarzania %1, której nie "
                                    "można usunąć:\n%2").arg(path, e.message()));
        }
        QThread::msleep(500);
    }
}

void DatabaseBackup::dropLeftoverTemporary(const RestoreRecord &record)
{
    if (!record.serverPath.isEmpty())
        dropOnServer(RestoreRecord::temporaryPath(record.serverPath), true);
}

// The services cannot delete the server's copy of the restored database, so
// that the guests' data does not stay there it is overwritten with the backup
// of an empty database.
void DatabaseBackup::emptyServerCopy(const QString &temporary, const QString &serverFile)
{
    {
        fb::Connection empty;
        empty.create(nameOnServer(temporary), m_account);
    }
    const bool emptied = backupOnServer(temporary, serverFile);
    dropOnServer(temporary, false);
    if (emptied)
        log(QStringLiteral("Kopię na serwerze (%1) zastąpiono kopią pustej bazy danych.").arg(serverFile));
}

QStringList DatabaseBackup::otherAttachments(const QString &path)
{
    fb::Connection c;
    openOnServer(c, path);
    QStringList others;
    for (const OtherAttachment &a : hv::otherAttachments(c))
        others << QStringLiteral("%1, %2 (%3)")
                      .arg(a.address.isEmpty() ? QStringLiteral("(ten serwer)") : a.address,
                           a.process.isEmpty() ? QStringLiteral("(nieznany program)") : a.process, a.user);
    return others;
}

void DatabaseBackup::shutDownOnServer(const QString &path)
{
    fb::Service service(m_target.server, m_account);
    service.startFullShutdown(path);
    service.run({});
}

bool DatabaseBackup::backupOnServer(const QString &database, const QString &file)
{
    try {
        fb::Service service(m_target.server, m_account);
        service.startBackup(database, file, false);
        service.run({});
        return true;
    } catch (const fb::Error &e) {
        log(QStringLiteral("Serwer nie mógł zapisać kopii %1: %2").arg(file, e.message()));
        return false;
    }
}

void DatabaseBackup::restoreOnServerFrom(const QString &file, const QString &database,
                                         const std::function<void()> &started)
{
    // Without verbose lines: a service whose output waits to be read would
    // stop with this workstation; this one finishes on the server whatever
    // becomes of it.
    fb::Service service(m_target.server, m_account);
    service.startRestore(file, database, true, false);
    log(QStringLiteral("Serwer odtwarza bazę danych z kopii %1...").arg(file));
    if (started)
        started();
    fb::Service::Handlers h;
    h.line = [this](const QString &line) { log(line); };
    service.run(h);
}

bool DatabaseBackup::restoreOnServer(const QString &file, const RestoreHooks &hooks)
{
    auto step = [&hooks](RestoreStep s) {
        if (hooks.step)
            hooks.step(s);
    };
    RestoreRecord record;
    auto keepRecord = [&] {
        if (hooks.record)
            hooks.record(record);
    };
    auto stopUntouched = [this](const QString &message) {
        failure(restoreFailed(), message);
        log(QStringLiteral("Baza danych pozostała bez zmian."));
        return false;
    };

    // 1. Where the working database is.
    step(RestoreStep::ServerPath);
    try {
        requireBackupToRead(file);
    } catch (const std::exception &e) {
        return stopUntouched(errorText(e));
    }
    bool online = false;
    bool shutDown = false;
    const QString path = serverPathOf(hooks.previous, &online, &shutDown);
    const QString temporary = RestoreRecord::temporaryPath(path);
    log(QStringLiteral("Baza danych na serwerze: ") + path);
    record.database = nameOnServer(m_target.database);
    record.serverPath = path;
    if (hooks.previous.database == record.database)
        record.safetyCopy = hooks.previous.safetyCopy;
    record.finished = false;
    keepRecord();

    // 2. The backup into the temporary database, a leftover of it dropped first.
    // 3. Checked to be this program's database.
    step(RestoreStep::Temporary);
    log(QStringLiteral("Odtwarzanie kopii do bazy tymczasowej ") + temporary + QStringLiteral("..."));
    try {
        dropLeftover(temporary);
        restoreStream(m_target.server, file, temporary, false, [&] { step(RestoreStep::TemporaryStreaming); });
        step(RestoreStep::Check);
        fb::Connection restored;
        openOnServer(restored, temporary);
        requireProgramDatabase(restored);
    } catch (const std::exception &e) {
        // The failed restore's own attachment may still be closing on the server.
        try {
            dropLeftover(temporary);
        } catch (const std::exception &notDropped) {
            log(errorText(notDropped));
        }
        record.finished = true;
        keepRecord();
        return stopUntouched(errorText(e));
    }
    log(QStringLiteral("Kopia zawiera kompletną bazę danych programu."));
    log(QString());

    // 4. The safety copy of the working database, here.
    step(RestoreStep::SafetyCopy);
    if (shutDown) {
        // Left shut down by a restore that did not finish: it holds nothing
        // worth copying, and the services refuse it.
        log(QStringLiteral("Kopia zabezpieczająca nie jest wykonywana: bieżąca baza danych jest zamknięta "
                           "(shutdown) po niedokończonym odtwarzaniu."));
        log(QString());
    } else {
        try {
            m_safetyCopy = makeSafetyCopy(file);
            record.safetyCopy = m_safetyCopy;
            keepRecord();
        } catch (const std::exception &e) {
            log(QStringLiteral("Nie udało się wykonać kopii zabezpieczającej bieżącej bazy danych:"),
                LogTone::FailureTitle);
            log(errorText(e), LogTone::ErrorText);
            if (!hooks.restoreWithoutSafetyCopy || !hooks.restoreWithoutSafetyCopy()) {
                dropOnServer(temporary, true);
                record.finished = true;
                keepRecord();
                failure(restoreFailed(),
                        QStringLiteral("Przerwano: bez kopii zabezpieczającej baza danych pozostała bez zmian."));
                return false;
            }
            log(QString());
        }
    }

    // 5. Nobody else may be working on it.
    step(RestoreStep::Others);
    if (online) {
        QStringList others;
        try {
            others = otherAttachments(path);
        } catch (const fb::Error &e) {
            log(QStringLiteral("Nie można sprawdzić połączeń z bazą danych: ") + e.message());
        }
        if (!others.isEmpty()) {
            log(QStringLiteral("Z bazą danych są połączone inne stanowiska:"));
            for (const QString &other : others)
                log(QStringLiteral("   ") + other);
            if (!hooks.disconnectOthers || !hooks.disconnectOthers(others)) {
                dropOnServer(temporary, true);
                record.finished = true;
                keepRecord();
                return stopUntouched(QStringLiteral("Przerwano: z bazą danych pracują inne stanowiska; zamknij ich "
                                                    "połączenia z nią i spróbuj ponownie."));
            }
        }
    }

    // 6. The server copies the checked database to a file of its own, the
    // working database is shut down and restored from that file, all on the
    // server; when it cannot write the file, the backup is streamed again.
    const QString serverFile = path + QStringLiteral(".odtwarzana.fbk");
    log(QStringLiteral("Kopia sprawdzonej bazy danych na serwerze: ") + serverFile);
    const bool onServer = backupOnServer(temporary, serverFile);
    if (online) {
        log(QStringLiteral("Zamykanie bazy danych na serwerze (shutdown)..."));
        try {
            shutDownOnServer(path);
        } catch (const fb::Error &e) {
            dropOnServer(temporary, true);
            record.finished = true;
            keepRecord();
            return stopUntouched(e.message());
        }
    }
    step(RestoreStep::Shutdown);
    log(QStringLiteral("Zastępowanie bazy danych odtworzoną kopią..."), LogTone::Title);
    try {
        if (onServer)
            restoreOnServerFrom(serverFile, path, [&] { step(RestoreStep::Replacing); });
        else
            restoreStream(m_target.server, file, path, true, [&] { step(RestoreStep::Replacing); });
    } catch (const std::exception &e) {
        failure(restoreFailed(), errorText(e));
        if (m_safetyCopy.isEmpty()) {
            log(QStringLiteral("Brak kopii zabezpieczającej: bazę danych trzeba odtworzyć z innej kopii."));
            return false;
        }
        log(QString());
        log(QStringLiteral("Przywracanie bazy danych z kopii zabezpieczającej..."), LogTone::Title);
        // The failed restore's own attachment may still be closing on the
        // server: "object ... in use" is tried again for a few seconds.
        for (int attempt = 1;; ++attempt) {
            try {
                restoreStream(m_target.server, m_safetyCopy, path, true);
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
        dropOnServer(temporary, true);
        record.finished = true;
        keepRecord();
        log(QStringLiteral("Przywrócono poprzednią bazę danych z kopii zabezpieczającej ")
                + QDir::toNativeSeparators(m_safetyCopy),
            LogTone::Success);
        return false;
    }

    // 7. The temporary database goes.
    step(RestoreStep::Dropping);
    try {
        dropOnServer(temporary, false);
        if (onServer)
            emptyServerCopy(temporary, serverFile);
    } catch (const fb::Error &e) {
        log(QStringLiteral("Nie udało się usunąć bazy tymczasowej %1: %2").arg(temporary, e.message()));
    }
    record.finished = true;
    keepRecord();
    log(restoreDone(), LogTone::Success);
    if (!m_safetyCopy.isEmpty())
        log(QStringLiteral("Kopia zabezpieczająca poprzedniej bazy danych: ") + QDir::toNativeSeparators(m_safetyCopy));
    return true;
}

} // namespace hv
