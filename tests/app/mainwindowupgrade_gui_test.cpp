// The main window's connection to a database of another version: an older one
// is upgraded after the question, a newer one or a declined upgrade leaves
// the program unconnected.
#include "app/TForm_1HV2.h"
#include "connection/IndexStatistics.h"
#include "connection/SchemaVersion.h"
#include "core/DemoHotel.h"
#include "data/DataServices.h"
#include "data/Session.h"
#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "data/fb/Connection.h"

#include "support/FirstReleaseDatabase.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDataDir.h"
#include "support/TempDatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace hv;
using hv::test::ScriptedPrompts;
using Kind = ScriptedPrompts::Kind;

namespace {

class MainWindowUpgrade : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        // The upgrade steps the build lays beside the program.
        AppPaths::setProgramFolderOverride(QStringLiteral(HV_PROGRAM_DIR));
        test::TempDatabase::Options options;
        options.loadSchema = false;
        db = std::make_unique<test::TempDatabase>(options);
        db->runScript(test::firstReleaseSchema());
        test::fillWithDemoHotel(db->connection(), QDate::currentDate());
    }
    void TearDown() override
    {
        dm.reset();
        window.reset();
        db.reset();
        AppPaths::setProgramFolderOverride(QString());
    }

    // Opens the window on the database (the test's own attachment closed, or
    // it would count as another workstation) and waits for the connection attempt.
    void connectWindow(ScriptedPrompts &prompts, int asks)
    {
        db->close();
        IniFile ini;
        ini.setPath(AppPaths::settingsFile());
        ini.writeString("FB", "Database", db->path());
        ini.writeString("FB", "BackupDir", data.path());
        ASSERT_TRUE(ini.save());
        window = std::make_unique<TForm_1HV2>();
        dm = std::make_unique<TDM>(window->session());
        dm->openLog(AppPaths::logFile());
        const fb::ConnectParams params = test::TempDatabase::connectParams();
        window->setConnectionLinesProvider([params] {
            return QStringList{"user_name=" + params.userName, "password=" + params.password, "lc_ctype=UNICODE_FSS"};
        });
        window->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.count(Kind::Ask) == asks; }, 20000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->connectionState() != TForm_1HV2::ConnectionState::Connecting; },
                                    20000));
    }
    int version()
    {
        fb::Connection c;
        c.open(db->path(), test::TempDatabase::connectParams());
        return SchemaVersion::read(c);
    }
    QStringList backups() const
    {
        return QDir(db->folder()).entryList({QStringLiteral("*.FBK")}, QDir::Files);
    }

    test::TempDataDir data;
    std::unique_ptr<test::TempDatabase> db;
    std::unique_ptr<TForm_1HV2> window;
    std::unique_ptr<TDM> dm;
};

TEST_F(MainWindowUpgrade, AnOlderDatabaseIsUpgradedAfterTheQuestionAndTheProgramConnects)
{
    ScriptedPrompts prompts;
    prompts.expectAsk(QString::fromUtf8("Baza danych jest w wersji 1, a ten program pracuje z wersją %1.\n\n"
                                        "Zaktualizować bazę danych do wersji %1? Przed aktualizacją program wykona "
                                        "kopię bazy danych.")
                          .arg(kSchemaVersion),
                      Prompts::Answer::Yes, QStringLiteral("Halvora2"));
    prompts.expectInform(std::nullopt, QStringLiteral("Halvora2"));
    connectWindow(prompts, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.count(Kind::Inform) == 1; }, 20000));

    EXPECT_TRUE(window->isConnected());
    EXPECT_EQ(window->statusText(3), QString::fromUtf8("Połączony"));
    ASSERT_EQ(backups().size(), 1);
    const QString told = prompts.callsOf(Kind::Inform).front().text;
    EXPECT_TRUE(told.startsWith(
        QString::fromUtf8("Baza danych została zaktualizowana z wersji 1 do wersji %1.").arg(kSchemaVersion)))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QDir(db->folder()).filePath(backups().first()))) << told.toStdString();
    QFile log(AppPaths::logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(QString::fromUtf8("[Aktualizacja bazy danych:]"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("Krok 002-wplaty-data: baza danych w wersji 2"))) << logged.toStdString();
    window->Disconnect();
    EXPECT_EQ(version(), kSchemaVersion);

    // The upgrade computed the index statistics; a connection on a later day does again.
    auto refreshed = [this] {
        fb::Connection c;
        c.open(db->path(), test::TempDatabase::connectParams());
        return IndexStatistics::lastRefresh(c);
    };
    EXPECT_EQ(refreshed(), QDate::currentDate());
    {
        fb::Connection c;
        c.open(db->path(), test::TempDatabase::connectParams());
        c.executeImmediate(QStringLiteral("update PARAMETRY set WARTOSC = '2000-01-01' || substring(WARTOSC from 11)"
                                          " where GRUPA = 'BazaDanych' and NAZWA = 'StatystykiIndeksow'"));
    }
    dm.reset();
    window.reset();
    ScriptedPrompts again;
    connectWindow(again, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isConnected(); }, 20000));
    window->Disconnect();
    EXPECT_EQ(refreshed(), QDate::currentDate());
}

TEST_F(MainWindowUpgrade, ADeclinedUpgradeOrANewerDatabaseLeavesTheProgramUnconnected)
{
    struct Case
    {
        int databaseVersion;   // 1: the first release's; otherwise recorded
        QString message;       // inside the connection failure box
    };
    const Case cases[] = {
        {1, QString::fromUtf8("Baza danych jest w wersji 1, a ten program pracuje z wersją %1.\n"
                              "Bez aktualizacji program nie może pracować z tą bazą danych.")
                .arg(kSchemaVersion)},
        {kSchemaVersion + 1, QString::fromUtf8("Baza danych jest w wersji %1, nowszej niż ten program (%2).")
                                 .arg(kSchemaVersion + 1)
                                 .arg(kSchemaVersion)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.databaseVersion);
        if (c.databaseVersion > 1) {
            SchemaVersion::ensureTable(db->connection());
            db->connection().executeImmediate(QStringLiteral("update WERSJA set NUMER = %1").arg(c.databaseVersion));
        }
        ScriptedPrompts prompts;
        if (c.databaseVersion == 1)
            prompts.expectAsk(std::nullopt, Prompts::Answer::No);
        prompts.expectAsk(TForm_1HV2::connectionFailureText(c.message), Prompts::Answer::Cancel);
        connectWindow(prompts, c.databaseVersion == 1 ? 2 : 1);
        EXPECT_FALSE(window->isConnected());
        EXPECT_FALSE(window->session().isConnected());
        EXPECT_EQ(window->statusText(3), QString::fromUtf8("Niepołączony"));
        EXPECT_TRUE(backups().isEmpty());
        dm.reset();
        window.reset();
        EXPECT_EQ(version(), c.databaseVersion);
        db->reopen();
    }
}

TEST_F(MainWindowUpgrade, AFailingStepLeavesTheProgramUnconnectedAndNamesTheBackup)
{
    // A program folder whose first step cannot run (the later ones as shipped).
    QTemporaryDir program;
    ASSERT_TRUE(QDir(program.path()).mkdir("upgrades"));
    const QDir shipped(QStringLiteral(HV_SOURCE_DIR "/db/upgrades"));
    for (const QString &name : shipped.entryList({QStringLiteral("*.sql")}, QDir::Files))
        if (name != QLatin1String("002-wplaty-data.sql"))
            ASSERT_TRUE(QFile::copy(shipped.filePath(name), program.filePath(QStringLiteral("upgrades/") + name)));
    QFile step(program.filePath("upgrades/002-wplaty-data.sql"));
    ASSERT_TRUE(step.open(QIODevice::WriteOnly));
    step.write("create index IX_WPLATY_DATA on WPLATY (BRAK);");
    step.close();
    AppPaths::setProgramFolderOverride(program.path());

    ScriptedPrompts prompts;
    prompts.expectAsk(std::nullopt, Prompts::Answer::Yes);
    prompts.expectAsk(std::nullopt, Prompts::Answer::Cancel);
    connectWindow(prompts, 2);
    EXPECT_FALSE(window->isConnected());
    EXPECT_FALSE(window->session().isConnected());
    ASSERT_EQ(backups().size(), 1);
    const QString box = prompts.callsOf(Kind::Ask).back().text;
    EXPECT_TRUE(box.startsWith(QString::fromUtf8("Błąd połączenia z bazą danych:\n\n"
                                                 "Aktualizacja bazy danych do wersji %1 nie powiodła się.\n"
                                                 "Krok 002-wplaty-data (do wersji 2) nie powiódł się:")
                                   .arg(kSchemaVersion)))
        << box.toStdString();
    EXPECT_TRUE(box.contains(QString::fromUtf8("Baza danych pozostała w wersji 1.\nKopia bazy danych sprzed "
                                               "aktualizacji: ")
                             + QDir(db->folder()).filePath(backups().first())))
        << box.toStdString();
    dm.reset();
    window.reset();
    EXPECT_EQ(version(), 1);
}

} // namespace
