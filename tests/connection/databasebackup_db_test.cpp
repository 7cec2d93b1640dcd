// Backup and restore of a local database through the in-process engine's
// services: the demo hotel backed up and restored onto another database with
// the same data, and a bad backup file that leaves the working database as it was.
#include "connection/DatabaseBackup.h"
#include "connection/SchemaVersion.h"

#include "core/DemoHotel.h"
#include "data/fb/Connection.h"

#include "support/BusyMachine.h"
#include "support/DatabaseDump.h"
#include "support/Fifo.h"
#include "support/SmallFileSystem.h"
#include "support/TempDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using namespace hv;
using hv::test::TempDatabase;

namespace {

// Hidden files are listed too, so a leftover with a dot name is noticed. Sorting by name lets two
// listings be compared directly.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// Sets the database path alone; with the other fields at their defaults the log names the server
// as localhost.
BackupTarget localTarget(const QString &path)
{
    BackupTarget t;
    t.database = path;
    return t;
}

// Gives each test its own backup folder and a closed demo database, with a dump of its contents to
// compare against. Jobs append to a shared log that they do not clear, so a test running several
// jobs clears it in between.
class LocalBackup : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running.
        ASSERT_TRUE(backupDir.isValid());
        demo = std::make_unique<TempDatabase>();
        fillDemoHotel(demo->connection(), QDate(2030, 5, 10));
        // The dump needs the open connection, so it comes before close().
        demoData = hv::test::dumpDatabase(demo->connection());
        ASSERT_GT(demoData.size(), 100);
        // Jobs are run on databases this process has closed; a restore over one that is still
        // attached is refused, as a later test shows.
        demo->close();
    }

    // Runs the backup or restore, keeping the log.
    DatabaseBackup job(const QString &database)
    {
        // The callback captures the fixture, so a job must not outlive the test.
        return DatabaseBackup(localTarget(database), TempDatabase::connectParams(),
                              [this](const LogLine &line) { lines.push_back(line); });
    }
    QStringList texts() const
    {
        QStringList t;
        for (const LogLine &l : lines)
            t << l.text;
        return t;
    }
    QString backupOfDemo()
    {
        const QString file = backupDir.filePath(QStringLiteral("demo.fbk"));
        // EXPECT instead of ASSERT, because ASSERT can't be used in a function that returns a
        // value.
        EXPECT_TRUE(job(demo->path()).backup(file)) << texts().join('\n').toStdString();
        // Drops the lines of this preparatory backup, so that the log afterwards belongs to the
        // job under test.
        lines.clear();
        return file;
    }

    QTemporaryDir backupDir;
    std::unique_ptr<TempDatabase> demo;
    QStringList demoData;
    std::vector<LogLine> lines;
};

TEST_F(LocalBackup, TheDemoDatabaseBackedUpAndRestoredOnAnotherDatabaseKeepsItsData)
{
    const QString file = backupDir.filePath(QStringLiteral("Halvora2_Kopia_2030-05-10_1430.FBK"));
    ASSERT_TRUE(job(demo->path()).backup(file)) << texts().join('\n').toStdString();

    const QStringList log = texts();
    ASSERT_GT(log.size(), 8);
    EXPECT_EQ(log.mid(0, 6), (QStringList{"Serwer:      localhost", "Baza danych: " + demo->path(),
                                          "Plik kopii:  " + file, "",
                                          "BACKUP - Wykonanie kopii bezpieczeństwa...", ""}));
    EXPECT_EQ(lines[4].tone, LogTone::Title);
    // The service's own verbose lines come between the heading and the outcome.
    EXPECT_TRUE(log.mid(6, log.size() - 8).filter("gbak:").size() > 10) << log.join('\n').toStdString();
    EXPECT_EQ(lines[lines.size() - 2], (LogLine{"Poprawnie wykonano kopię bazy danych.", LogTone::Success}));
    EXPECT_EQ(lines.back(), (LogLine{file, LogTone::Normal}));
    EXPECT_EQ(filesIn(backupDir.path()), QStringList{"Halvora2_Kopia_2030-05-10_1430.FBK"}) << "no leftovers";

    // Another database with data of its own is replaced by the backup's.
    TempDatabase other;
    other.runScript(QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (777, 'Ktoś inny');"));
    const QStringList otherData = hv::test::dumpDatabase(other.connection());
    ASSERT_NE(otherData, demoData);
    other.close();
    const QStringList before = filesIn(other.folder());
    lines.clear();
    DatabaseBackup restore = job(other.path());
    ASSERT_TRUE(restore.restore(file, {})) << texts().join('\n').toStdString();
    EXPECT_EQ(texts().mid(0, 6), (QStringList{"Serwer:      localhost", "Baza danych: " + other.path(),
                                              "Plik kopii:  " + file, "",
                                              "RESTORE - Odtworzenie bazy danych z kopii...", ""}));
    EXPECT_TRUE(texts().filter("gbak:").size() > 10);
    EXPECT_EQ(lines.back(), (LogLine{"Poprawnie odtworzono bazę danych z kopii", LogTone::Success}));
    EXPECT_EQ(filesIn(other.folder()), before) << "the new file took the old one's place";

    other.reopen();
    EXPECT_EQ(hv::test::dumpDatabase(other.connection()), demoData);

    // What was replaced is in the safety copy made beside the backup first.
    const QString safety = restore.safetyCopy();
    ASSERT_FALSE(safety.isEmpty());
    EXPECT_EQ(QFileInfo(safety).absolutePath(), backupDir.path());
    EXPECT_TRUE(texts().contains("Kopia zabezpieczająca bieżącej bazy danych: " + safety));
    other.close();
    lines.clear();
    ASSERT_TRUE(job(other.path()).restore(safety, {})) << texts().join('\n').toStdString();
    other.reopen();
    EXPECT_EQ(hv::test::dumpDatabase(other.connection()), otherData);
}

TEST_F(LocalBackup, ABadBackupFileLeavesTheWorkingDatabaseAsItWas)
{
    const QString good = backupOfDemo();
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    ASSERT_GT(bytes.size(), 20000);

    struct Case { const char *name; QByteArray content; };
    const Case cases[] = {
        {"cut after the metadata", bytes.left(bytes.size() / 2)},
        {"cut in the header", bytes.left(200)},
        {"cut near the end", bytes.left(bytes.size() * 9 / 10)},
        {"not a backup", QByteArray(4096, 'x')},
    };
    TempDatabase working;
    working.runScript(QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (777, 'Stały gość');"));
    const QStringList workingData = hv::test::dumpDatabase(working.connection());
    working.close();
    const QStringList workingFiles = filesIn(working.folder());

    // As on a loaded machine.
    hv::test::BusyMachine busy;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = backupDir.filePath(QStringLiteral("bad.fbk"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.content);
        out.close();

        lines.clear();
        EXPECT_FALSE(job(working.path()).restore(file, {}));
        const QStringList log = texts();
        const int title = int(log.indexOf("Błąd w trakcie odtwarzania bazy danych z kopii:"));
        ASSERT_GT(title, 6) << log.join('\n').toStdString();
        EXPECT_EQ(log.at(title - 1), "");
        EXPECT_EQ(lines[title].tone, LogTone::FailureTitle);
        EXPECT_EQ(lines[title + 1].tone, LogTone::ErrorText);
        EXPECT_FALSE(lines[title + 1].text.isEmpty());
        EXPECT_FALSE(log.contains("Poprawnie odtworzono bazę danych z kopii"));
        EXPECT_EQ(filesIn(working.folder()), workingFiles) << "the partial database is removed";

        working.reopen();
        EXPECT_EQ(hv::test::dumpDatabase(working.connection()), workingData);
        working.close();
    }
}

TEST_F(LocalBackup, ADatabaseAnotherProgramHoldsIsNotReplaced)
{
    const QString file = backupOfDemo();
    TempDatabase working;
    const QStringList data = hv::test::dumpDatabase(working.connection());
    working.close();
    const QStringList files = filesIn(working.folder());

    // Another workstation program on this computer, attached to the same file.
    QProcess other;
    other.start(QStringLiteral("isql-fb"), {"-q", "-user", "SYSDBA", "-password", "x", working.path()});
    ASSERT_TRUE(other.waitForStarted()) << "isql-fb (firebird3.0-utils) is needed";
    // waitForStarted tells that the process runs, not that it has attached. The query's answer can
    // come back only once isql holds the database.
    other.write("select 'ATTACHED' from RDB$DATABASE;\n");
    QByteArray seen;
    // Output may arrive in pieces, so it is collected until the word is complete or 20 seconds
    // pass without more.
    while (!seen.contains("ATTACHED") && other.waitForReadyRead(20000))
        seen += other.readAllStandardOutput();
    ASSERT_TRUE(seen.contains("ATTACHED")) << seen.toStdString() << other.readAllStandardError().toStdString();

    EXPECT_FALSE(job(working.path()).restore(file, {}));
    EXPECT_FALSE(texts().filter("jest używana przez inny program lub serwer").isEmpty())
        << texts().join('\n').toStdString();
    // isql has to end and let go of the file before the database is reopened and compared.
    other.write("quit;\n");
    other.closeWriteChannel();
    EXPECT_TRUE(other.waitForFinished(20000));

    EXPECT_EQ(filesIn(working.folder()), files);
    working.reopen();
    EXPECT_EQ(hv::test::dumpDatabase(working.connection()), data);
}

TEST_F(LocalBackup, AFailedBackupLeavesNoFileAndKeepsAnOlderOne)
{
    const QString missing = backupDir.filePath(QStringLiteral("brak.fdb"));
    const QString fresh = backupDir.filePath(QStringLiteral("nowa.fbk"));
    // The source database does not exist, so the backup fails without producing a usable file.
    EXPECT_FALSE(job(missing).backup(fresh));
    const QStringList log = texts();
    EXPECT_EQ(log.mid(0, 1), QStringList{"Serwer:      localhost"});
    ASSERT_GE(log.size(), 3);
    // A failed backup closes its log with three lines: a blank, the failure title and the error
    // text.
    EXPECT_EQ(lines[lines.size() - 3], (LogLine{"", LogTone::Normal}));
    EXPECT_EQ(lines[lines.size() - 2], (LogLine{"Błąd w trakcie wykonywania kopii bazy danych:", LogTone::FailureTitle}));
    EXPECT_EQ(lines.back().tone, LogTone::ErrorText);
    EXPECT_TRUE(lines.back().text.contains("brak.fdb")) << lines.back().text.toStdString();
    // An empty folder shows both that no partial nowa.fbk stays and that the missing brak.fdb was
    // not created by the attempt.
    EXPECT_TRUE(filesIn(backupDir.path()).isEmpty());

    // An existing copy chosen again survives a failed backup.
    const QString older = backupDir.filePath(QStringLiteral("starsza.fbk"));
    QFile f(older);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("starsza kopia");
    f.close();
    lines.clear();
    EXPECT_FALSE(job(missing).backup(older));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The old bytes must be unchanged: a backup that opened the chosen file for writing at the
    // start would have emptied it before failing.
    EXPECT_EQ(f.readAll(), "starsza kopia");
    EXPECT_EQ(filesIn(backupDir.path()), QStringList{"starsza.fbk"});
}

TEST_F(LocalBackup, ARestoreFromAMissingFileChangesNothing)
{
    TempDatabase working;
    const QStringList data = hv::test::dumpDatabase(working.connection());
    working.close();
    const QStringList files = filesIn(working.folder());
    EXPECT_FALSE(job(working.path()).restore(backupDir.filePath(QStringLiteral("nie-ma.fbk")), {}));
    // Two lines follow the title here, whereas a failed backup has just the error text after it.
    EXPECT_EQ(lines[lines.size() - 3].tone, LogTone::FailureTitle) << texts().join('\n').toStdString();
    EXPECT_EQ(filesIn(working.folder()), files);
    working.reopen();
    EXPECT_EQ(hv::test::dumpDatabase(working.connection()), data);
}

TEST_F(LocalBackup, AValidBackupOfAnotherProgramsDatabaseIsRefused)
{
    // A whole, valid backup of a database that is not this program's.
    const QString foreignFile = backupDir.filePath(QStringLiteral("obca.fbk"));
    {
        fb::Connection c;
        const QString foreign = backupDir.filePath(QStringLiteral("obca.fdb"));
        c.create(foreign, TempDatabase::connectParams());
        c.executeScript(QStringLiteral("create table PARAMETRY (GRUPA varchar(20));\n"
                                       "create table TOWARY (ID integer, NAZWA varchar(40));"));
        c.close();
        ASSERT_TRUE(job(foreign).backup(foreignFile)) << texts().join('\n').toStdString();
        lines.clear();
    }
    TempDatabase working;
    const QStringList data = hv::test::dumpDatabase(working.connection());
    working.close();
    const QStringList files = filesIn(working.folder());

    EXPECT_FALSE(job(working.path()).restore(foreignFile, {}));
    const QStringList log = texts();
    const QStringList said = log.filter("nie zawiera bazy danych programu Halvora2");
    ASSERT_EQ(said.size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(said[0].contains("KLIENCI") && !said[0].contains("PARAMETRY")) << said[0].toStdString();
    EXPECT_FALSE(log.contains("Poprawnie odtworzono bazę danych z kopii"));
    EXPECT_EQ(filesIn(working.folder()), files);
    working.reopen();
    EXPECT_EQ(hv::test::dumpDatabase(working.connection()), data);
}

TEST_F(LocalBackup, ABackupOfANewerVersionOfTheDatabaseIsRefused)
{
    const QString newerFile = backupDir.filePath(QStringLiteral("nowsza.fbk"));
    {
        TempDatabase newer;
        newer.runScript(QStringLiteral("update WERSJA set NUMER = %1;").arg(hv::kSchemaVersion + 1));
        newer.close();
        ASSERT_TRUE(job(newer.path()).backup(newerFile)) << texts().join('\n').toStdString();
        lines.clear();
    }
    TempDatabase working;
    const QStringList data = hv::test::dumpDatabase(working.connection());
    working.close();

    EXPECT_FALSE(job(working.path()).restore(newerFile, {}));
    const QStringList log = texts();
    EXPECT_EQ(log.filter(hv::SchemaVersion::newerText(hv::kSchemaVersion + 1)).size(), 1) << log.join('\n').toStdString();
    EXPECT_FALSE(log.contains("Poprawnie odtworzono bazę danych z kopii"));
    working.reopen();
    EXPECT_EQ(hv::test::dumpDatabase(working.connection()), data);
}

TEST_F(LocalBackup, AFolderOrANamedPipeIsNoBackupAndSaysWhatItIs)
{
    const QString good = backupOfDemo();
    TempDatabase working;
    working.close();
    const QString folder = backupDir.filePath(QStringLiteral("folder.fbk"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const hv::test::Fifo pipe(backupDir.filePath(QStringLiteral("potok.fbk")));
    ASSERT_TRUE(pipe.isValid());

    struct Case { QString path; const char *said; };
    const Case cases[] = {{folder, "jest folderem, a nie plikiem kopii"},
                          {pipe.path(), "jest potokiem nazwanym (FIFO), a nie plikiem kopii"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.said);
        for (const bool restoring : {true, false}) {
            lines.clear();
            bool ok = true;
            // Neither waits for a writer or reader at the pipe's other end.
            ASSERT_TRUE(hv::test::finishesWithin(
                [&] { ok = restoring ? job(working.path()).restore(c.path, {}) : job(good).backup(c.path); }, pipe));
            EXPECT_FALSE(ok);
            const auto said = std::find_if(lines.begin(), lines.end(),
                                           [&](const LogLine &l) { return l.text.contains(c.said); });
            ASSERT_NE(said, lines.end()) << texts().join('\n').toStdString();
            EXPECT_EQ(said->tone, LogTone::ErrorText);
            EXPECT_EQ(said->text, QDir::toNativeSeparators(c.path) + " " + c.said + ".");
        }
    }
    EXPECT_TRUE(pipe.stillAPipe());
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(LocalBackup, LeftoversOfKilledBackupsAndRestoresGoAtTheNextOne)
{
    TempDatabase working;
    working.close();
    const QString backupLeftover = backupDir.filePath(QStringLiteral("kopia.fbk.czesc-0a1b2c3d"));
    const QString restoreLeftover = working.path() + QStringLiteral(".odtwarzana-0a1b2c3d");
    for (const QString &path : {backupLeftover, restoreLeftover}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1000, 'x'));
    }
    const QString file = backupOfDemo();
    EXPECT_FALSE(QFileInfo::exists(backupLeftover)) << "removed by the backup beside it";
    EXPECT_TRUE(QFileInfo::exists(restoreLeftover));
    ASSERT_TRUE(job(working.path()).restore(file, {})) << texts().join('\n').toStdString();
    EXPECT_FALSE(QFileInfo::exists(restoreLeftover)) << "removed by the restore beside it";
    EXPECT_TRUE(filesIn(backupDir.path()).filter(".czesc-").isEmpty());
}

TEST_F(LocalBackup, ABackupToAFullDiskSaysSoAndLeavesNoPartialFile)
{
    const hv::test::SmallFileSystem disk(64);
    if (!disk.isMounted())
        GTEST_SKIP() << disk.why().toStdString();
    const QString file = disk.filePath(QStringLiteral("kopia.fbk"));
    EXPECT_FALSE(job(demo->path()).backup(file));
    EXPECT_FALSE(texts().filter("Brak miejsca na dysku: nie zapisano pliku " + file + ".").isEmpty())
        << texts().join('\n').toStdString();
    EXPECT_TRUE(filesIn(disk.path()).isEmpty());
}

} // namespace
