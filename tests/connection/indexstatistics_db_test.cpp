// The index statistics: computed once a day, at the first connection after a
// restore and after an upgrade; an account without the right to alter is
// told in one line and changes nothing.

#include "connection/DatabaseBackup.h"
#include "connection/DatabaseUpgrade.h"
#include "connection/IndexStatistics.h"
#include "data/DbAccess.h"
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/TempDatabase.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hv;
using hv::test::TempDatabase;

namespace {

const QDate kToday(2027, 1, 5);

// The selectivity the engine holds for an index (0 until computed).
double selectivity(fb::Connection &connection, const char *index)
{
    fb::Transaction tr(connection);
    fb::Statement st(tr, QStringLiteral("select RDB$STATISTICS from RDB$INDICES where RDB$INDEX_NAME = :N"));
    st.setString(QStringLiteral("N"), QString::fromLatin1(index));
    st.execute();
    const double value = st.next() ? st.value(0).toDouble() : -1;
    st.close();
    tr.commit();
    return value;
}

// Clients with `names` distinct surnames (the index on NAZWISKO then has the
// selectivity 1 / names).
void addClients(fb::Connection &connection, int from, int count, int names)
{
    connection.executeImmediate(QStringLiteral(
        "execute block as declare i integer = 0; begin\n"
        "  while (i < %2) do begin\n"
        "    insert into KLIENCI (ID, NAZWISKO) values (%1 + :i, 'Nazwisko ' || mod(:i, %3));\n"
        "    i = i + 1;\n"
        "  end\n"
        "end").arg(from).arg(count).arg(names));
}

class IndexStatisticsTest : public ::testing::Test
{
protected:
    IndexStatistics::Result refresh(const QDate &day, bool force = false)
    {
        return IndexStatistics::refresh(db->connection(), day, force, [this](const QString &l) { log << l; });
    }

    std::unique_ptr<TempDatabase> db = std::make_unique<TempDatabase>();
    QStringList log;
};

TEST_F(IndexStatisticsTest, OnceADayAndAgainTheNextOrWhenForced)
{
    addClients(db->connection(), 1, 100, 4);
    EXPECT_EQ(selectivity(db->connection(), "IX_KLIENCI_NAZWISKO"), 0.0);
    EXPECT_FALSE(IndexStatistics::lastRefresh(db->connection()).isValid());

    EXPECT_EQ(refresh(kToday), IndexStatistics::Result::Refreshed);
    EXPECT_NEAR(selectivity(db->connection(), "IX_KLIENCI_NAZWISKO"), 0.25, 1e-6);
    EXPECT_NEAR(selectivity(db->connection(), "PK_KLIENCI"), 0.01, 1e-6);
    EXPECT_EQ(IndexStatistics::lastRefresh(db->connection()), kToday);
    EXPECT_TRUE(log.isEmpty());

    // The same day: nothing is computed again, though the rows changed.
    addClients(db->connection(), 1000, 100, 100);
    db->reopen();
    EXPECT_EQ(refresh(kToday), IndexStatistics::Result::NotDue);
    EXPECT_NEAR(selectivity(db->connection(), "IX_KLIENCI_NAZWISKO"), 0.25, 1e-6);

    // The next day, or forced, it is.
    EXPECT_EQ(refresh(kToday.addDays(1)), IndexStatistics::Result::Refreshed);
    EXPECT_LT(selectivity(db->connection(), "IX_KLIENCI_NAZWISKO"), 0.25);
    EXPECT_EQ(IndexStatistics::lastRefresh(db->connection()), kToday.addDays(1));
    addClients(db->connection(), 2000, 300, 300);
    const double before = selectivity(db->connection(), "IX_KLIENCI_NAZWISKO");
    EXPECT_EQ(refresh(kToday.addDays(1), true), IndexStatistics::Result::Refreshed);
    EXPECT_LT(selectivity(db->connection(), "IX_KLIENCI_NAZWISKO"), before);
}

TEST_F(IndexStatisticsTest, ARestoredDatabaseIsRefreshedThoughItsBackupSaysToday)
{
    addClients(db->connection(), 1, 100, 4);
    ASSERT_EQ(refresh(kToday), IndexStatistics::Result::Refreshed);
    const QString path = db->path();
    db->close();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("kopia.fbk"));
    BackupTarget target;
    target.database = path;
    DatabaseBackup job(target, TempDatabase::connectParams(), [](const LogLine &) {});
    ASSERT_TRUE(job.backup(file));
    ASSERT_TRUE(job.restore(file, {}));

    db->reopen();
    EXPECT_FALSE(IndexStatistics::lastRefresh(db->connection()).isValid());
    EXPECT_EQ(refresh(kToday), IndexStatistics::Result::Refreshed);
    EXPECT_EQ(refresh(kToday), IndexStatistics::Result::NotDue);
}

TEST_F(IndexStatisticsTest, AnAccountThatMayNotAlterIsToldInOneLineAndNothingChanges)
{
    addClients(db->connection(), 1, 100, 4);
    // A receptionist's account: the rights of the daily work, none to alter.
    for (const char *table : {"PARAMETRY", "KLIENCI"})
        db->connection().executeImmediate(QStringLiteral("grant all on %1 to RECEPCJA").arg(QLatin1String(table)));
    const QString path = db->path();
    db->close();
    fb::ConnectParams clerk = TempDatabase::connectParams();
    clerk.userName = QStringLiteral("RECEPCJA");
    {
        fb::Connection connection;
        connection.open(path, clerk);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(IndexStatistics::refresh(connection, kToday, false, [this](const QString &l) { log << l; }),
                      IndexStatistics::Result::NotAllowed);
        EXPECT_EQ(selectivity(connection, "IX_KLIENCI_NAZWISKO"), 0.0);
        EXPECT_FALSE(IndexStatistics::lastRefresh(connection).isValid());
    }
    ASSERT_EQ(log.size(), 2);   // one line a connection
    EXPECT_TRUE(log.front().startsWith(QString::fromUtf8("Statystyki indeksów nie zostały przeliczone"))) << log.front().toStdString();
    db->reopen();
}

// A first-release database upgraded by the program has its statistics
// computed and dated: the connection after it does not compute them again.
TEST(IndexStatisticsUpgrade, AnUpgradeComputesThemAndDatesThem)
{
    TempDatabase::Options options;
    options.loadSchema = false;
    TempDatabase db(options);
    QFile v1(QStringLiteral(HV_SOURCE_DIR "/tests/connection/fixtures/schema-v1.sql"));
    ASSERT_TRUE(v1.open(QIODevice::ReadOnly));
    db.runScript(QString::fromUtf8(v1.readAll()));
    addClients(db.connection(), 1, 100, 4);

    UpgradeDialogue dialogue;
    dialogue.confirm = [](int, int) { return true; };
    UpgradeOptions upgrade;
    upgrade.steps = loadUpgradeSteps(QStringLiteral(HV_SOURCE_DIR "/db/upgrades"), kSchemaVersion);
    upgrade.clock = [] { return QDateTime(kToday, QTime(8, 0)); };
    const UpgradeOutcome result =
        upgradeDatabase(db.connection(), backupTargetOf(db.path()), TempDatabase::connectParams(), dialogue, upgrade);
    ASSERT_EQ(result.result, UpgradeOutcome::Result::Upgraded) << result.message.toStdString();
    EXPECT_EQ(IndexStatistics::lastRefresh(db.connection()), kToday);
    EXPECT_NEAR(selectivity(db.connection(), "IX_KLIENCI_NAZWISKO"), 0.25, 1e-6);
    EXPECT_EQ(IndexStatistics::refresh(db.connection(), kToday, false, {}), IndexStatistics::Result::NotDue);
}

} // namespace
