// A workstation killed in the middle of a restore on the server (a child
// process stopped at a step and sent SIGKILL), and what the next connection
// of that workstation does: the working database is never worked on half
// restored, and what the restore left on the server goes.
#include "connection/DatabaseBackup.h"
#include "connection/UnfinishedRestore.h"
#include "connection/ui/TForm_KopiaDB.h"

#include "core/ConnectionSettings.h"
#include "core/DemoHotel.h"
#include "data/base/IniFile.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"

#include "support/DatabaseDump.h"
#include "support/Grab.h"
#include "support/ScriptedPrompts.h"
#include "support/ServerDatabase.h"
#include "support/TempDataDir.h"
#include "support/TempDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace hv;
using hv::test::ServerDatabase;

namespace {

class KilledRestore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (ServerDatabase::noAccount())
            GTEST_SKIP() << ServerDatabase::kNoAccount;
        ASSERT_TRUE(workstation.isValid());
        try {
            fb::Connection c;
            fb::CreateOptions options;
            options.forcedWrites = false;
            const QString demo = server.create(c, QStringLiteral("demo"), options);
            c.executeScript(hv::test::TempDatabase::schemaScript());
            fillDemoHotel(c, QDate(2030, 5, 10));
            demoData = hv::test::dumpDatabase(c);
            c.close();
            working = server.create(c, QStringLiteral("working"), options);
            c.executeScript(hv::test::TempDatabase::schemaScript());
            c.executeScript(QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (777, 'Stały gość');"));
            workingData = hv::test::dumpDatabase(c);
            c.close();
            backup = workstation.filePath(QStringLiteral("kopia.fbk"));
            DatabaseBackup job(BackupTarget{QStringLiteral("localhost"), demo, true}, ServerDatabase::account(), {});
            ASSERT_TRUE(job.backup(backup));
        } catch (const fb::Error &e) {
            if (ServerDatabase::skips(e))
                GTEST_SKIP() << "no Firebird server on loopback: " << e.message().toStdString();
            FAIL() << e.message().toStdString();
        }
        // The demo hotel's backup is larger than one part of the stream (60 000 bytes).
        ASSERT_GT(QFileInfo(backup).size(), 60000);
        settingsPath = workstation.filePath(QStringLiteral("Halvora2.ini"));
        connection.remote = true;
        connection.host = QStringLiteral("localhost");
        connection.database = working;
        connection.backupDir = workstation.path();
    }

    // The workstation restores the backup and is killed at step (or runs to
    // the end with "none"); true when it got there.
    bool restoreKilledAt(const QString &step)
    {
        QProcess child;
        child.start(QStringLiteral(HV_RESTORE_KILL_HELPER),
                    {QStringLiteral("localhost"), working, backup, settingsPath, step});
        if (!child.waitForStarted())
            return false;
        if (step == QLatin1String("none")) {
            child.waitForFinished(120000);
            childLog = child.readAllStandardError();
            return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        }
        QByteArray out;
        while (!out.contains("STOP") && child.state() == QProcess::Running && child.waitForReadyRead(60000))
            out += child.readAllStandardOutput();
        const bool reached = out.contains("STOP");
        child.kill();   // SIGKILL
        child.waitForFinished(20000);
        childLog = child.readAllStandardError();
        return reached;
    }

    // What the next connection finds; `connected` holds it when it opened.
    QString open(fb::Connection &c)
    {
        try {
            c.open(ServerDatabase::name(working), ServerDatabase::account());
        } catch (const fb::Error &e) {
            return e.message();
        }
        return {};
    }
    // The attributes of the working database's header page, read by the
    // server's statistics service ("" when it cannot be read now).
    QString headerAttributes() const
    {
        QProcess stats;
        stats.start(QStringLiteral("fbsvcmgr"),
                    {QStringLiteral("localhost:service_mgr"), QStringLiteral("-user"), ServerDatabase::account().userName,
                     QStringLiteral("-password"), ServerDatabase::account().password,
                     QStringLiteral("-action_db_stats"), QStringLiteral("-dbname"), working,
                     QStringLiteral("-sts_hdr_pages")});
        if (!stats.waitForFinished(20000))
            return {};
        for (const QString &line : QString::fromUtf8(stats.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.trimmed().startsWith(QLatin1String("Attributes")))
                return line.trimmed();
        return {};
    }
    // Waits until the server has the working database online again. Only its
    // header is read meanwhile: an attachment made while the restore brings
    // the database online takes the one place the restore needs, and the
    // database stays shut down (as it would for any workstation connecting then).
    bool onlineWithin(int ms)
    {
        // Mid-restore the header shows "single-user maintenance" (and for a
        // moment while the file is made, nothing): online only when it stays so.
        int stable = 0;
        const bool online = QTest::qWaitFor([&] {
            lastRefusal = headerAttributes();
            const bool up = lastRefusal.startsWith(QLatin1String("Attributes"))
                            && !lastRefusal.contains(QLatin1String("shutdown"))
                            && !lastRefusal.contains(QLatin1String("maintenance"));
            stable = up ? stable + 1 : 0;
            if (stable < 4)
                QTest::qWait(250);
            return stable >= 4;
        }, ms);
        if (!online)
            ADD_FAILURE() << "still: " << lastRefusal.toStdString();
        return online;
    }
    QStringList workingNow()
    {
        fb::Connection c;
        c.open(ServerDatabase::name(working), ServerDatabase::account());
        return hv::test::dumpDatabase(c);
    }
    bool temporaryThere() const { return QFileInfo::exists(RestoreRecord::temporaryPath(working)); }
    RestoreRecord record() const { return RestoreRecord::load(IniFile(settingsPath)); }

    // The next connection as the program makes it, with this workstation's settings.
    TForm_KopiaDB::AfterConnect nextConnection(fb::Connection *connected, const QString &failure)
    {
        settings.load(settingsPath);
        settings.setPath(settingsPath);
        form.setSettingsFile(&settings);
        return form.checkConnection(connected, failure, connection,
                                    {QStringLiteral("user_name=") + ServerDatabase::account().userName,
                                     QStringLiteral("password=") + ServerDatabase::account().password});
    }

    hv::test::TempDataDir dataDir;
    QTemporaryDir workstation;
    ServerDatabase server;
    QString working;
    QString backup;
    QString settingsPath;
    QStringList demoData;
    QStringList workingData;
    QByteArray childLog;
    QString lastRefusal;
    ConnectionSettings connection;
    IniFile settings;
    TForm_KopiaDB form;
};

TEST_F(KilledRestore, WhileTheBackupStreamsIntoTheTemporaryDatabaseTheWorkingOneIsUntouched)
{
    ASSERT_TRUE(restoreKilledAt(QStringLiteral("temporary"))) << childLog.toStdString();
    EXPECT_FALSE(record().finished);
    fb::Connection c;
    ASSERT_EQ(open(c), QString());
    EXPECT_FALSE(isShutDown(c));
    EXPECT_TRUE(hv::test::dumpDatabase(c) == workingData) << "untouched";

    // The next connection works on it and drops the half-filled temporary database.
    EXPECT_EQ(nextConnection(&c, {}), TForm_KopiaDB::AfterConnect::Go);
    c.close();
    EXPECT_TRUE(QTest::qWaitFor([this] { return !temporaryThere(); }, 20000));
    EXPECT_TRUE(record().finished);

    // Killed there again, the next restore drops the leftover first and succeeds.
    ASSERT_TRUE(restoreKilledAt(QStringLiteral("temporary"))) << childLog.toStdString();
    EXPECT_TRUE(restoreKilledAt(QStringLiteral("none"))) << childLog.toStdString();
    EXPECT_TRUE(workingNow() == demoData) << "the backup's data";
    EXPECT_FALSE(temporaryThere());
}

TEST_F(KilledRestore, AfterTheShutdownTheNextConnectionRefusesTheDatabaseAndRestoresTheSafetyCopy)
{
    ASSERT_TRUE(restoreKilledAt(QStringLiteral("shutdown"))) << childLog.toStdString();
    const RestoreRecord noted = record();
    ASSERT_FALSE(noted.safetyCopy.isEmpty());
    EXPECT_TRUE(QFileInfo(noted.safetyCopy).isFile());
    EXPECT_EQ(noted.serverPath, working);

    fb::Connection c;
    const QString failure = open(c);
    ASSERT_TRUE(isShutdownRefusal(failure)) << failure.toStdString();

    // Told, the user declines: the program does not work on it.
    {
        hv::test::ScriptedPrompts prompts;
        prompts.expectAsk(std::nullopt, Prompts::Answer::No);
        EXPECT_EQ(nextConnection(nullptr, failure), TForm_KopiaDB::AfterConnect::Stop);
        EXPECT_EQ(prompts.count(hv::test::ScriptedPrompts::Kind::Ask), 1);
        EXPECT_FALSE(form.isVisible());
    }

    // Told again, the user agrees; the window restores the safety copy and is closed.
    hv::test::ScriptedPrompts prompts;
    prompts.expectAsk(std::nullopt, Prompts::Answer::Yes);
    QString shownLog;
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto *log = form.findChild<QTextEdit *>(QStringLiteral("mmLog"));
        if (!form.isVisible() || form.isRunning() || !log || log->toPlainText().isEmpty())
            return;
        shownLog = log->toPlainText();
        hv::test::grabIfAsked(&form, QStringLiteral("kopiadb_naprawa"));
        form.close();
    });
    closer.start();
    EXPECT_EQ(nextConnection(nullptr, failure), TForm_KopiaDB::AfterConnect::Retry);
    closer.stop();
    const auto asks = prompts.callsOf(hv::test::ScriptedPrompts::Kind::Ask);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_TRUE(asks[0].text.contains("nie zostało dokończone")) << asks[0].text.toStdString();
    EXPECT_TRUE(asks[0].text.contains(noted.safetyCopy)) << asks[0].text.toStdString();
    EXPECT_TRUE(shownLog.contains("Poprawnie odtworzono bazę danych z kopii")) << shownLog.toStdString();

    // What the working database held before the restore began.
    ASSERT_TRUE(onlineWithin(20000));
    EXPECT_TRUE(workingNow() == workingData) << "the data from before the restore";
    EXPECT_FALSE(temporaryThere());
    EXPECT_TRUE(record().finished);
}

TEST_F(KilledRestore, OnceTheServerReplacesTheDatabaseItFinishesWithoutTheWorkstation)
{
    ASSERT_TRUE(restoreKilledAt(QStringLiteral("replacing"))) << childLog.toStdString();
    // The server's own restore goes on after its client was killed.
    ASSERT_TRUE(onlineWithin(20000)) << childLog.toStdString();
    EXPECT_TRUE(workingNow() == demoData) << "the backup's data";

    fb::Connection c;
    ASSERT_EQ(open(c), QString());
    EXPECT_EQ(nextConnection(&c, {}), TForm_KopiaDB::AfterConnect::Go);
    EXPECT_FALSE(temporaryThere());
    EXPECT_TRUE(record().finished);
}

TEST_F(KilledRestore, BeforeTheTemporaryDatabaseIsDroppedTheNextConnectionDropsIt)
{
    ASSERT_TRUE(restoreKilledAt(QStringLiteral("dropping"))) << childLog.toStdString();
    EXPECT_TRUE(temporaryThere());
    fb::Connection c;
    ASSERT_EQ(open(c), QString());
    EXPECT_FALSE(isShutDown(c));
    EXPECT_TRUE(hv::test::dumpDatabase(c) == demoData) << "restored";
    // What a backup killed here once left beside its file.
    const QString partial = workstation.filePath(QStringLiteral("kopia.fbk.czesc-5e5e5e5e"));
    {
        QFile f(partial);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    EXPECT_EQ(nextConnection(&c, {}), TForm_KopiaDB::AfterConnect::Go);
    EXPECT_FALSE(temporaryThere());
    EXPECT_FALSE(QFileInfo::exists(partial)) << "removed at the next start";
    EXPECT_TRUE(record().finished);
}

} // namespace
