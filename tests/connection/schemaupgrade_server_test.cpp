// Upgrades of databases on a real Firebird server: the backup streamed to this
// workstation, another workstation waited for, a change retried while another
// attachment uses its table.
#include "connection/DatabaseUpgrade.h"
#include "connection/IndexStatistics.h"
#include "connection/SchemaUpgrade.h"
#include "connection/SchemaVersion.h"
#include "core/DemoHotel.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include "support/DatabaseDump.h"
#include "support/FirstReleaseDatabase.h"
#include "support/SchemaDump.h"
#include "support/ServerDatabase.h"
#include "support/TempDatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <thread>

using namespace hv;
using hv::test::ServerDatabase;

TEST(ServerUpgrade, TheBackupComesHereAndAnotherWorkstationIsWaitedFor)
{
    if (ServerDatabase::noAccount())
        GTEST_SKIP() << ServerDatabase::kNoAccount;
    ServerDatabase server;
    fb::Connection db;
    QString path;
    try {
        fb::CreateOptions options;
        options.forcedWrites = false;
        path = server.create(db, QStringLiteral("upgrade"), options);
    } catch (const fb::Error &e) {
        if (ServerDatabase::skips(e))
            GTEST_SKIP() << "no Firebird server on loopback: " << e.message().toStdString();
        FAIL() << "cannot create a database on the server: " << e.message().toStdString();
    }
    db.executeScript(hv::test::firstReleaseSchema());
    hv::test::fillWithDemoHotel(db, QDate(2030, 5, 10));
    const QStringList rowsBefore = hv::test::dumpDatabase(db);
    const hv::test::TableColumns columnsBefore = hv::test::columnsOf(db);
    const QString name = ServerDatabase::name(path);

    fb::Connection other;
    other.open(name, ServerDatabase::account());

    QTemporaryDir here;
    UpgradeOptions options;
    options.clientBackupFolder = here.path();
    options.steps = loadUpgradeSteps(QStringLiteral(HV_SOURCE_DIR "/db/upgrades"), kSchemaVersion);
    QList<QStringList> seen;
    QStringList progress;
    UpgradeDialogue dialogue;
    dialogue.confirm = [](int, int) { return true; };
    dialogue.waitForOthers = [&](const QStringList &others) {
        seen << others;
        other.close();
        return true;
    };
    dialogue.progress = [&progress](const QString &line) { progress << line; };

    const UpgradeOutcome result = upgradeDatabase(db, backupTargetOf(name), ServerDatabase::account(), dialogue, options);
    ASSERT_EQ(result.result, UpgradeOutcome::Result::Upgraded) << result.message.toStdString();
    ASSERT_EQ(seen.size(), 1);
    ASSERT_EQ(seen.first().size(), 1);
    EXPECT_TRUE(seen.first().first().contains(QStringLiteral("127.0.0.1"))) << seen.first().first().toStdString();

    // The backup is a file of this workstation, in the folder given.
    EXPECT_EQ(QFileInfo(result.backup).absolutePath(), QFileInfo(here.path()).absoluteFilePath());
    EXPECT_GT(QFileInfo(result.backup).size(), 10000);

    fb::Connection check;
    check.open(name, ServerDatabase::account());
    EXPECT_EQ(SchemaVersion::read(check), kSchemaVersion);
    hv::test::TempDatabase fresh;
    EXPECT_EQ(hv::test::dumpMetadata(check), hv::test::dumpMetadata(fresh.connection()));
    QStringList rowsAfter = hv::test::dumpDatabase(check, columnsBefore);
    // The rows the upgrade adds of itself: the version and the date of the index statistics.
    rowsAfter.removeIf([](const QString &line) {
        return line.startsWith(QLatin1String("WERSJA|"))
               || line.startsWith(QStringLiteral("PARAMETRY|%1|%2|").arg(IndexStatistics::group(), IndexStatistics::name()));
    });
    EXPECT_EQ(rowsAfter, rowsBefore);
    check.close();
    db.close();
}

// Dropping a table another attachment has read meets "object ... is in use":
// the step tries again and goes through once the other is gone.
TEST(ServerUpgrade, AChangeMetByObjectInUseIsTriedAgain)
{
    if (ServerDatabase::noAccount())
        GTEST_SKIP() << ServerDatabase::kNoAccount;
    ServerDatabase server;
    fb::Connection db;
    QString path;
    try {
        fb::CreateOptions options;
        options.forcedWrites = false;
        path = server.create(db, QStringLiteral("inuse"), options);
    } catch (const fb::Error &e) {
        if (ServerDatabase::skips(e))
            GTEST_SKIP() << "no Firebird server on loopback: " << e.message().toStdString();
        FAIL() << "cannot create a database on the server: " << e.message().toStdString();
    }
    db.executeScript(hv::test::TempDatabase::schemaScript());
    fillDemoHotel(db, QDate(2030, 5, 10));
    const QString name = ServerDatabase::name(path);

    db.executeImmediate(QStringLiteral("create table STARA (ID integer)"));
    fb::Connection other;
    other.open(name, ServerDatabase::account());
    fb::Transaction reading(other);
    fb::Statement st(reading, QStringLiteral("select count(*) from STARA"));
    st.execute();
    st.next();
    st.close();
    reading.commit();

    UpgradeStep step;
    step.version = kSchemaVersion + 1;
    step.name = QStringLiteral("test-drop");
    step.changes.push_back(classifyUpgradeStatement(QStringLiteral("drop table STARA")));

    {
        SchemaUpgrade once(db, {step}, kSchemaVersion + 1);
        once.setInUseRetries(0, 0);
        try {
            once.run({});
            FAIL() << "the table went while another attachment used it";
        } catch (const UpgradeError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("in use"))) << e.message().toStdString();
            EXPECT_EQ(e.version(), kSchemaVersion);
        }
    }

    SchemaUpgrade retrying(db, {step}, kSchemaVersion + 1);
    retrying.setInUseRetries(20, 100);
    std::thread leaving([&other] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        other.close();
    });
    EXPECT_NO_THROW(retrying.run({}));
    leaving.join();
    EXPECT_EQ(SchemaVersion::read(db), kSchemaVersion + 1);
    db.close();
}
