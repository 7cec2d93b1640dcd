// Backup and restore of a database on a real Firebird server with the backup
// file on this workstation: the server streams the backup here and reads the
// restore from here. A bad file is followed by the safety copy taken first.
#include "connection/DatabaseBackup.h"

#include "core/DemoHotel.h"
#include "data/fb/Connection.h"
#include "data/PolishFormat.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include "support/BusyMachine.h"
#include "support/DatabaseDump.h"
#include "support/Fifo.h"
#include "support/ServerDatabase.h"
#include "support/SmallFileSystem.h"
#include "support/TempDataDir.h"
#include "support/TempDatabase.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hv;
using hv::test::ServerDatabase;

namespace {

// Runs jobs against databases on a loopback server, with the backup files in a temporary
// workstation folder. SetUp makes the demo database and keeps its dump as the reference; without
// an account or a reachable server the test is skipped, not failed.
class ServerBackup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP leaves SetUp and keeps the test body from running.
        if (ServerDatabase::noAccount())
            GTEST_SKIP() << ServerDatabase::kNoAccount;
        ASSERT_TRUE(workstation.isValid());
        serverDir = server.folder();
        try {
            // Creating the first database doubles as the check for a server. An error that
            // ServerDatabase::skips accepts skips the test, and a different fb::Error fails it, so
            // a real fault is not hidden as a skip.
            demoPath = createOnServer(QStringLiteral("demo"));
        } catch (const fb::Error &e) {
            if (ServerDatabase::skips(e))
                GTEST_SKIP() << "no Firebird server on loopback: " << e.message().toStdString();
            FAIL() << "cannot create a database on the server: " << e.message().toStdString();
        }
        fb::Connection c;
        c.open(ServerDatabase::name(demoPath), ServerDatabase::account());
        fillDemoHotel(c, QDate(2030, 5, 10));
        demoData = hv::test::dumpDatabase(c);
        ASSERT_GT(demoData.size(), 100);
    }

    // A database made from the schema on the server; its path there.
    QString createOnServer(const QString &what)
    {
        fb::Connection c;
        fb::CreateOptions options;
        // Without forced writes the server need not push each page to disk at once. That is
        // quicker, and a throwaway database can do without the durability.
        options.forcedWrites = false;
        const QString path = server.create(c, what, options);
        c.executeScript(hv::test::TempDatabase::schemaScript());
        return path;
    }
    // Opens a connection just for the dump and drops it on return, so that it does not block a
    // following restore the way a lasting connection does.
    QStringList dataOf(const QString &path)
    {
        fb::Connection c;
        c.open(ServerDatabase::name(path), ServerDatabase::account());
        return hv::test::dumpDatabase(c);
    }

    DatabaseBackup job(const QString &path)
    {
        // Each job starts with an empty log, so texts() must be read before the next job is made.
        lines.clear();
        // The path is the server's own, while the files given to backup and restore are paths on
        // the workstation.
        return DatabaseBackup(BackupTarget{QStringLiteral("localhost"), path, true}, ServerDatabase::account(),
                              [this](const LogLine &line) { lines.push_back(line); });
    }
    QStringList texts() const
    {
        QStringList t;
        for (const LogLine &l : lines)
            t << l.text;
        return t;
    }

    hv::test::TempDataDir dataDir;
    QTemporaryDir workstation;
    ServerDatabase server;
    QString serverDir;
    QString demoPath;
    QStringList demoData;
    std::vector<LogLine> lines;
};

TEST_F(ServerBackup, TheBackupComesToTheWorkstationAndRestoresOnAnotherServerDatabase)
{
    const QString file = workstation.filePath(QStringLiteral("kopia.fbk"));
    // Other tests share the server's folder: only backup files are looked for
    // there, not the ones restores leave on purpose.
    const auto backupsOnServer = [this] {
        QStringList files = QDir(serverDir).entryList({QStringLiteral("*.fbk"), QStringLiteral("*.FBK")}, QDir::Files);
        files.removeIf([](const QString &name) { return name.endsWith(QLatin1String(".odtwarzana.fbk")); });
        return files;
    };
    const QStringList serverFiles = backupsOnServer();
    ASSERT_TRUE(job(demoPath).backup(file)) << texts().join('\n').toStdString();
    EXPECT_EQ(texts().mid(0, 6), (QStringList{"Serwer:      localhost", "Baza danych: " + demoPath,
                                              "Plik kopii:  " + file, "",
                                              "BACKUP - Wykonanie kopii bezpieczeństwa...", ""}));
    EXPECT_TRUE(QFileInfo(file).size() > 10000);
    // The server sends no verbose lines while streaming: the log counts the bytes.
    const qint64 size = QFileInfo(file).size();
    EXPECT_TRUE(texts().contains(QStringLiteral("Odebrano razem %1 %2")
                                     .arg(QLocale(QLocale::Polish).toString(size), hv::nounForm(size, hv::noun::bajt))))
        << texts().join('\n').toStdString();
    EXPECT_EQ(lines[lines.size() - 2], (LogLine{"Poprawnie wykonano kopię bazy danych.", LogTone::Success}));
    EXPECT_EQ(backupsOnServer(), serverFiles)
        << "no backup was written on the server's side";

    const QString other = createOnServer(QStringLiteral("other"));
    ASSERT_NE(dataOf(other), demoData);
    ASSERT_TRUE(job(other).restore(file, {})) << texts().join('\n').toStdString();
    EXPECT_TRUE(texts().filter("gbak:").size() > 10) << "the restore keeps its verbose lines";
    EXPECT_EQ(lines.back().text.left(46), "Kopia zabezpieczająca poprzedniej bazy danych:");
    EXPECT_TRUE(texts().contains("Poprawnie odtworzono bazę danych z kopii"));
    EXPECT_EQ(dataOf(other), demoData);
    // The server's own copy of the checked database holds no guests any more.
    const QFileInfo serverCopy(other + QStringLiteral(".odtwarzana.fbk"));
    EXPECT_TRUE(serverCopy.isFile());
    EXPECT_LT(serverCopy.size(), 8192);
    EXPECT_FALSE(QFileInfo::exists(RestoreRecord::temporaryPath(other)));
}

TEST_F(ServerBackup, ALargerBackupLogsTheBytesAsTheyArrive)
{
    // The 20000 rows hold four UUIDs of 36 characters, 144 per row and 2,880,000 in total. That
    // exceeds the 2 MiB (2,097,152 bytes) demanded below, enough for two progress lines.
    const QString big = createOnServer(QStringLiteral("big"));
    {
        // The connection is confined to this block so it is gone before the backup. In the script,
        // "set term" changes the terminator to ^, because the semicolons inside the block would
        // otherwise end the statement early.
        fb::Connection c;
        c.open(ServerDatabase::name(big), ServerDatabase::account());
        // About 3 MB that does not compress.
        c.executeScript(QStringLiteral("create table NOTATKI (T varchar(200));\n"
                                       "set term ^ ;\n"
                                       "execute block as declare i integer = 0; begin\n"
                                       "  while (i < 20000) do begin\n"
                                       "    insert into NOTATKI values (uuid_to_char(gen_uuid()) || uuid_to_char(gen_uuid())\n"
                                       "      || uuid_to_char(gen_uuid()) || uuid_to_char(gen_uuid()));\n"
                                       "    i = i + 1;\n"
                                       "  end\n"
                                       "end^\n"
                                       "set term ; ^\n"));
    }
    const QString file = workstation.filePath(QStringLiteral("duza.fbk"));
    ASSERT_TRUE(job(big).backup(file)) << texts().join('\n').toStdString();
    ASSERT_GT(QFileInfo(file).size(), 2 * 1024 * 1024);
    QList<qint64> counts;
    // Collects the progress lines and leaves out the closing total. section(' ', 1, -2) takes what
    // stands between the first and last word, so a number with grouped digits stays whole, and the
    // Polish locale reads it back.
    for (const QString &line : texts()) {
        if (line.startsWith("Odebrano ") && !line.startsWith("Odebrano razem"))
            counts << QLocale(QLocale::Polish).toLongLong(line.section(' ', 1, -2));
    }
    ASSERT_GE(counts.size(), 2) << texts().join('\n').toStdString();
    // The first count must reach 1,048,576 and the second 2,097,152. They may be larger, since a
    // received block can run past the boundary.
    for (int i = 0; i < counts.size(); ++i)
        EXPECT_GE(counts[i], (i + 1) * 1024 * 1024) << "one line per MiB received";
    // Less than size + 1 means at most the size: the last count may equal the whole file.
    EXPECT_LT(counts.last(), QFileInfo(file).size() + 1);
}

TEST_F(ServerBackup, ABadBackupOrAnotherProgramsIsRefusedBeforeTheWorkingDatabaseIsTouched)
{
    const QString file = workstation.filePath(QStringLiteral("kopia.fbk"));
    ASSERT_TRUE(job(demoPath).backup(file)) << texts().join('\n').toStdString();
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();

    // A whole, valid backup of a database that is not this program's.
    const QString foreignBackup = workstation.filePath(QStringLiteral("obca.fbk"));
    {
        fb::Connection c;
        const QString foreign = server.create(c, QStringLiteral("obca"));
        c.executeScript(QStringLiteral("create table TOWARY (ID integer, NAZWA varchar(40));\n"
                                       "insert into TOWARY values (1, 'Śruba');"));
        c.close();
        ASSERT_TRUE(job(foreign).backup(foreignBackup)) << texts().join('\n').toStdString();
    }
    QFile foreignFile(foreignBackup);
    ASSERT_TRUE(foreignFile.open(QIODevice::ReadOnly));

    const QString working = createOnServer(QStringLiteral("working"));
    {
        fb::Connection c;
        c.open(ServerDatabase::name(working), ServerDatabase::account());
        c.executeScript(QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (777, 'Stały gość');"));
    }
    const QStringList workingData = dataOf(working);

    struct Case { const char *name; QByteArray content; const char *said; };
    const Case cases[] = {{"cut in half", bytes.left(bytes.size() / 2), ""},
                          {"cut near the end", bytes.left(bytes.size() * 9 / 10), ""},
                          {"not a backup", QByteArray(3000, 'x'), ""},
                          {"another program's database", foreignFile.readAll(), "Brak tabel: KLIENCI"}};
    // As on a loaded machine, where a cut backup once ended up in the working database.
    hv::test::BusyMachine busy;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString bad = workstation.filePath(QStringLiteral("zla.fbk"));
        QFile out(bad);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.content);
        out.close();

        DatabaseBackup restore = job(working);
        EXPECT_FALSE(restore.restore(bad, {}));
        const QStringList log = texts();
        EXPECT_TRUE(log.contains("Błąd w trakcie odtwarzania bazy danych z kopii:")) << log.join('\n').toStdString();
        EXPECT_FALSE(log.filter(c.said).isEmpty()) << log.join('\n').toStdString();
        EXPECT_EQ(lines.back(), (LogLine{"Baza danych pozostała bez zmian.", LogTone::Normal}));
        EXPECT_TRUE(restore.safetyCopy().isEmpty()) << "refused before the working database was copied";
        EXPECT_FALSE(QFileInfo::exists(RestoreRecord::temporaryPath(working))) << "the temporary database is dropped";
        EXPECT_EQ(dataOf(working), workingData);
    }
}

TEST_F(ServerBackup, OtherWorkstationsAreListedAndDisconnectedOnlyWhenTheUserAgrees)
{
    const QString file = workstation.filePath(QStringLiteral("kopia.fbk"));
    ASSERT_TRUE(job(demoPath).backup(file));
    const QString working = createOnServer(QStringLiteral("working"));
    const QStringList data = dataOf(working);

    fb::Connection otherWorkstation;
    otherWorkstation.open(ServerDatabase::name(working), ServerDatabase::account());
    QStringList listed;
    RestoreHooks refuse;
    refuse.disconnectOthers = [&](const QStringList &others) {
        listed = others;
        return false;
    };
    EXPECT_FALSE(job(working).restore(file, refuse));
    const QStringList log = texts();
    ASSERT_EQ(listed.size(), 1) << log.join('\n').toStdString();
    // The address and the program of the other attachment.
    EXPECT_TRUE(listed[0].startsWith("127.0.0.1")) << listed[0].toStdString();
    EXPECT_TRUE(listed[0].contains("databasebackup_server_test")) << listed[0].toStdString();
    EXPECT_TRUE(log.contains("Z bazą danych są połączone inne stanowiska:")) << log.join('\n').toStdString();
    EXPECT_EQ(log.last(), "Baza danych pozostała bez zmian.");
    EXPECT_FALSE(QFileInfo::exists(RestoreRecord::temporaryPath(working)));
    EXPECT_EQ(dataOf(working), data);

    // Agreed: the other attachment is ended and the backup's data is there.
    RestoreHooks agree;
    agree.disconnectOthers = [](const QStringList &) { return true; };
    ASSERT_TRUE(job(working).restore(file, agree)) << texts().join('\n').toStdString();
    EXPECT_EQ(dataOf(working), demoData);
    EXPECT_THROW(
        {
            fb::Transaction tr(otherWorkstation);
            fb::Statement st(tr, QStringLiteral("select count(*) from KLIENCI"));
            st.execute();
        },
        fb::Error)
        << "the other workstation's attachment was ended";
}

TEST_F(ServerBackup, WithoutASafetyCopyTheRestoreRunsOnlyWhenConfirmed)
{
    const QString file = workstation.filePath(QStringLiteral("kopia.fbk"));
    ASSERT_TRUE(job(demoPath).backup(file));
    const QString missing = server.newPath(QStringLiteral("brak"));

    int asked = 0;
    RestoreHooks refuse;
    refuse.restoreWithoutSafetyCopy = [&] { ++asked; return false; };
    EXPECT_FALSE(job(missing).restore(file, refuse));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(texts().contains("Nie udało się wykonać kopii zabezpieczającej bieżącej bazy danych:"));
    EXPECT_FALSE(QFileInfo::exists(missing)) << "refused: nothing restored";

    // A lost database is what a restore is for: confirmed, it is made from the backup.
    RestoreHooks agree;
    agree.restoreWithoutSafetyCopy = [&] { ++asked; return true; };
    EXPECT_TRUE(job(missing).restore(file, agree)) << texts().join('\n').toStdString();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(dataOf(missing), demoData);
}

TEST_F(ServerBackup, ANamedPipeChosenForARestoreIsRefusedAtOnce)
{
    const QString working = createOnServer(QStringLiteral("working"));
    const QStringList data = dataOf(working);
    const hv::test::Fifo pipe(workstation.filePath(QStringLiteral("potok.fbk")));
    ASSERT_TRUE(pipe.isValid());
    bool ok = true;
    // Opened, it would wait for a writer for ever.
    ASSERT_TRUE(hv::test::finishesWithin([&] { ok = job(working).restore(pipe.path(), {}); }, pipe));
    EXPECT_FALSE(ok);
    EXPECT_TRUE(texts().contains(pipe.path() + " jest potokiem nazwanym (FIFO), a nie plikiem kopii."))
        << texts().join('\n').toStdString();
    EXPECT_EQ(texts().last(), "Baza danych pozostała bez zmian.");
    EXPECT_EQ(dataOf(working), data);
}

TEST_F(ServerBackup, ABackupToAFullDiskSaysSoAndKeepsTheOlderCopy)
{
    const hv::test::SmallFileSystem disk(64);
    if (!disk.isMounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QString older = disk.filePath(QStringLiteral("kopia.fbk"));
    {
        QFile f(older);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("starsza kopia");
    }
    EXPECT_FALSE(job(demoPath).backup(older));
    EXPECT_EQ(texts().filter("Brak miejsca na dysku: nie zapisano pliku " + older + ".").size(), 1)
        << texts().join('\n').toStdString();
    QFile f(older);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "starsza kopia");
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files), QStringList{"kopia.fbk"})
        << "no partial file is left";
}

} // namespace
