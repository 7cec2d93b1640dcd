// Database versions: a first-release database upgraded to the structure of a
// fresh one with its rows kept, failing and refused upgrades, and the steps.

#include "connection/DatabaseUpgrade.h"
#include "connection/IndexStatistics.h"
#include "connection/SchemaUpgrade.h"
#include "connection/SchemaVersion.h"
#include "connection/UpgradeSteps.h"
#include "core/DemoHotel.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/DatabaseDump.h"
#include "support/FirstReleaseDatabase.h"
#include "support/SchemaDump.h"
#include "support/TempDatabase.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace hv;
using hv::test::TempDatabase;

namespace {

QString sourceUpgrades()
{
    return QStringLiteral(HV_SOURCE_DIR "/db/upgrades");
}

// A database as the first release made it, with the demo hotel in it;
// optionally with the payments' date index that later releases' databases have.
std::unique_ptr<TempDatabase> firstReleaseDatabase(bool withPaymentDateIndex)
{
    TempDatabase::Options options;
    options.loadSchema = false;
    auto db = std::make_unique<TempDatabase>(options);
    db->runScript(hv::test::firstReleaseSchema());
    if (withPaymentDateIndex)
        db->runScript(QStringLiteral("create index IX_WPLATY_DATA on WPLATY (DATA);"));
    hv::test::fillWithDemoHotel(db->connection(), QDate(2026, 7, 1));
    return db;
}

// The rows an upgrade adds of itself: the version, and the date of the index
// statistics it computed after its steps.
QStringList withoutVersionRows(QStringList dump)
{
    dump.removeIf([](const QString &line) {
        return line.startsWith(QLatin1String("WERSJA|"))
               || line.startsWith(QStringLiteral("PARAMETRY|%1|%2|").arg(IndexStatistics::group(), IndexStatistics::name()));
    });
    return dump;
}

QStringList query(fb::Connection &connection, const QString &sql)
{
    QStringList result;
    fb::Transaction tr(connection);
    fb::Statement st(tr, sql);
    st.execute();
    while (st.next()) {
        QStringList cells;
        for (int i = 0; i < st.columnCount(); ++i)
            cells << (st.isNull(i) ? QStringLiteral("null") : st.toString(i).trimmed());
        result << cells.join(QLatin1Char('|'));
    }
    tr.commit();
    return result;
}

struct Recorded
{
    int confirmations = 0;
    QList<QStringList> othersSeen;
    QStringList progress;
};

UpgradeDialogue answering(Recorded &rec, bool yes = true, std::function<bool(const QStringList &)> wait = {})
{
    UpgradeDialogue d;
    d.confirm = [&rec, yes](int from, int to) {
        ++rec.confirmations;
        EXPECT_LT(from, to);
        return yes;
    };
    d.waitForOthers = [&rec, wait](const QStringList &others) {
        rec.othersSeen << others;
        return wait ? wait(others) : false;
    };
    d.progress = [&rec](const QString &line) { rec.progress << line; };
    return d;
}

UpgradeOptions programSteps()
{
    UpgradeOptions o;
    o.steps = loadUpgradeSteps(sourceUpgrades(), kSchemaVersion);
    return o;
}

QStringList backupsIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.FBK")}, QDir::Files);
}

} // namespace

TEST(SchemaVersion, AFreshDatabaseHasTheProgramsVersionAndTheStepsLeadUpToIt)
{
    TempDatabase fresh;
    EXPECT_EQ(SchemaVersion::read(fresh.connection()), kSchemaVersion);
    const std::vector<UpgradeStep> steps = loadUpgradeSteps(sourceUpgrades(), kSchemaVersion);
    ASSERT_EQ(int(steps.size()), kSchemaVersion - 1);
    for (int i = 0; i < int(steps.size()); ++i)
        EXPECT_EQ(steps[size_t(i)].version, i + 2) << steps[size_t(i)].name.toStdString();
    // The build lays the same files beside the program.
    EXPECT_EQ(QDir(QStringLiteral(HV_PROGRAM_DIR "/upgrades")).entryList({QStringLiteral("*.sql")}),
              QDir(sourceUpgrades()).entryList({QStringLiteral("*.sql")}));
}

// The buyer's kind of an existing client, from the NIP it was typed with.
TEST(SchemaVersion, TheUpgradeDerivesTheBuyersKindFromTheNip)
{
    const auto db = firstReleaseDatabase(false);
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("null"), QStringLiteral("O")},
        {QStringLiteral("''"), QStringLiteral("O")},
        {QStringLiteral("' - '"), QStringLiteral("O")},
        {QStringLiteral("'526-000-12-46'"), QStringLiteral("F")},
        {QStringLiteral("'PL5260001246'"), QStringLiteral("F")},
        {QStringLiteral("'DE123456789'"), QStringLiteral("U")},
        {QStringLiteral("'el094259216'"), QStringLiteral("U")},
        {QStringLiteral("'US 12-3456789'"), QStringLiteral("Z")},
        {QStringLiteral("'1234'"), QStringLiteral("F")},
    };
    int id = 900000;
    for (const auto &[nip, kind] : cases)
        db->runScript(QStringLiteral("insert into KLIENCI (ID, NAZWISKO, NIP) values (%1, 'Klient %1', %2);")
                          .arg(++id)
                          .arg(nip));
    Recorded rec;
    const UpgradeOutcome result = upgradeDatabase(db->connection(), backupTargetOf(db->path()),
                                                  TempDatabase::connectParams(), answering(rec), programSteps());
    ASSERT_EQ(result.result, UpgradeOutcome::Result::Upgraded) << result.message.toStdString();
    id = 900000;
    for (const auto &[nip, kind] : cases)
        EXPECT_EQ(query(db->connection(), QStringLiteral("select RODZAJ || KRAJ from KLIENCI where ID = %1").arg(++id)),
                  QStringList{kind + QStringLiteral("PL")})
            << nip.toStdString();
}

TEST(SchemaVersion, AFirstReleaseDatabaseCountsAsVersionOne)
{
    const auto db = firstReleaseDatabase(false);
    EXPECT_EQ(SchemaVersion::read(db->connection()), 1);
}

class FirstReleaseUpgrade : public ::testing::TestWithParam<bool>
{
};

TEST_P(FirstReleaseUpgrade, ReachesTheStructureOfAFreshDatabaseWithEveryRowKept)
{
    const auto db = firstReleaseDatabase(GetParam());
    const QStringList rowsBefore = hv::test::dumpDatabase(db->connection());
    const hv::test::TableColumns columnsBefore = hv::test::columnsOf(db->connection());
    Recorded rec;
    const UpgradeOutcome result =
        upgradeDatabase(db->connection(), backupTargetOf(db->path()), TempDatabase::connectParams(), answering(rec),
                        programSteps());

    ASSERT_EQ(result.result, UpgradeOutcome::Result::Upgraded) << result.message.toStdString();
    EXPECT_EQ(result.version, kSchemaVersion);
    EXPECT_EQ(rec.confirmations, 1);
    EXPECT_EQ(SchemaVersion::read(db->connection()), kSchemaVersion);

    TempDatabase fresh;
    EXPECT_EQ(hv::test::dumpMetadata(db->connection()), hv::test::dumpMetadata(fresh.connection()));
    const QStringList rowsAfter = hv::test::dumpDatabase(db->connection(), columnsBefore);
    EXPECT_EQ(withoutVersionRows(rowsAfter), rowsBefore);
    EXPECT_TRUE(rowsAfter.contains(QStringLiteral("WERSJA|1|%1").arg(kSchemaVersion)));
    // What the steps derive for the new columns.
    EXPECT_EQ(query(db->connection(), QStringLiteral("select count(*) from KLIENCI where RODZAJ is null or KRAJ is null")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(query(db->connection(), QStringLiteral("select count(*) from FAKTURY where TYP = 'F' and ZAMKNIETE = 'T' "
                                                     "and KSEF is distinct from 'P'")),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(query(db->connection(), QStringLiteral("select count(*) from FAKTURY where TYP = 'F' and ZAMKNIETE = 'T'")),
              query(db->connection(), QStringLiteral("select count(*) from FAKTURY where KSEF = 'P'")));
    EXPECT_EQ(IndexStatistics::lastRefresh(db->connection()), QDate::currentDate());

    // The backup was taken first, beside the database, and the steps were told.
    ASSERT_EQ(backupsIn(db->folder()).size(), 1);
    EXPECT_EQ(QFileInfo(result.backup).absolutePath(), QFileInfo(db->path()).absolutePath());
    EXPECT_TRUE(result.message.contains(result.backup)) << result.message.toStdString();
    EXPECT_TRUE(rec.progress.first().contains(result.backup));
    EXPECT_TRUE(rec.progress.contains(QStringLiteral("Krok 002-wplaty-data: baza danych w wersji 2")))
        << rec.progress.join('\n').toStdString();

    // Connecting again finds nothing to do and asks nothing.
    Recorded again;
    const UpgradeOutcome second = upgradeDatabase(db->connection(), backupTargetOf(db->path()),
                                                  TempDatabase::connectParams(), answering(again), programSteps());
    EXPECT_EQ(second.result, UpgradeOutcome::Result::Current);
    EXPECT_EQ(again.confirmations, 0);
    EXPECT_EQ(backupsIn(db->folder()).size(), 1);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutThePaymentDateIndex, FirstReleaseUpgrade, ::testing::Bool());

TEST(SchemaUpgradeFailure, AStepFailingHalfWayLeavesTheEarlierVersionAndRunningAgainFinishesIt)
{
    const auto db = firstReleaseDatabase(false);
    // A step past the program's last: a column, the update that fills it (committed
    // separately: Firebird would not know the column in the same transaction),
    // then a statement that fails.
    auto nextStep = [](bool failing) {
        UpgradeStep step;
        step.version = kSchemaVersion + 1;
        step.name = QStringLiteral("%1-test").arg(kSchemaVersion + 1, 3, 10, QLatin1Char('0'));
        step.changes.push_back(classifyUpgradeStatement(QStringLiteral("alter table KLIENCI add KRAJ varchar(2)")));
        step.changes.push_back(
            classifyUpgradeStatement(QStringLiteral("update KLIENCI set KRAJ = 'PL' where KRAJ is null")));
        step.changes.push_back(classifyUpgradeStatement(
            failing ? QStringLiteral("create index IX_KLIENCI_BRAK on KLIENCI (BRAK)")
                    : QStringLiteral("create index IX_KLIENCI_KRAJ on KLIENCI (KRAJ)")));
        return step;
    };
    UpgradeOptions options = programSteps();
    options.target = kSchemaVersion + 1;
    const QString stepName = QStringLiteral("%1-test").arg(kSchemaVersion + 1, 3, 10, QLatin1Char('0'));
    options.steps->push_back(nextStep(true));

    Recorded rec;
    const UpgradeOutcome failed = upgradeDatabase(db->connection(), backupTargetOf(db->path()),
                                                  TempDatabase::connectParams(), answering(rec), options);
    ASSERT_EQ(failed.result, UpgradeOutcome::Result::Failed) << failed.message.toStdString();
    EXPECT_EQ(failed.version, kSchemaVersion);
    EXPECT_TRUE(failed.message.contains(
        QStringLiteral("Krok %1 (do wersji %2) nie powiódł się").arg(stepName).arg(kSchemaVersion + 1)))
        << failed.message.toStdString();
    EXPECT_TRUE(failed.message.contains(QStringLiteral("Baza danych pozostała w wersji %1.").arg(kSchemaVersion)));
    EXPECT_TRUE(failed.message.contains(QStringLiteral("Kopia bazy danych sprzed aktualizacji: ") + failed.backup));
    EXPECT_TRUE(QFileInfo::exists(failed.backup));

    // The program's version is recorded and usable: the new column is nullable and filled.
    db->reopen();
    EXPECT_EQ(SchemaVersion::read(db->connection()), kSchemaVersion);
    const QStringList countries = query(db->connection(), QStringLiteral("select distinct KRAJ from KLIENCI"));
    EXPECT_EQ(countries, QStringList{QStringLiteral("PL")});
    db->connection().executeImmediate(
        QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (gen_id(GEN_KLIENCI_ID, 1), 'Nowak Jan')"));

    // The corrected step skips what is there and finishes, its code after its statements.
    options.steps->back() = nextStep(false);
    options.steps->back().code = [](fb::Connection &connection, const UpgradeStep::Log &) {
        connection.executeImmediate(QStringLiteral("update KLIENCI set KRAJ = lower(KRAJ)"));
    };
    Recorded again;
    const UpgradeOutcome done = upgradeDatabase(db->connection(), backupTargetOf(db->path()),
                                                TempDatabase::connectParams(), answering(again), options);
    ASSERT_EQ(done.result, UpgradeOutcome::Result::Upgraded) << done.message.toStdString();
    EXPECT_EQ(SchemaVersion::read(db->connection()), kSchemaVersion + 1);
    EXPECT_EQ(again.progress.size(), 2);   // the backup and the test step only
    EXPECT_EQ(query(db->connection(), QStringLiteral("select count(*) from RDB$INDICES "
                                                     "where RDB$INDEX_NAME = 'IX_KLIENCI_KRAJ'")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(query(db->connection(), QStringLiteral("select distinct coalesce(KRAJ, '-') from KLIENCI")),
              QStringList{QStringLiteral("pl")});
}

TEST(SchemaUpgradeRefusal, ANewerDatabaseIsRefusedAndNothingChanges)
{
    TempDatabase db;
    db.connection().executeImmediate(QStringLiteral("update WERSJA set NUMER = %1 where ID = 1").arg(kSchemaVersion + 1));
    const QStringList metadata = hv::test::dumpMetadata(db.connection());
    const QStringList rows = hv::test::dumpDatabase(db.connection());
    Recorded rec;
    const UpgradeOutcome result = upgradeDatabase(db.connection(), backupTargetOf(db.path()),
                                                  TempDatabase::connectParams(), answering(rec), programSteps());
    EXPECT_EQ(result.result, UpgradeOutcome::Result::Refused);
    EXPECT_EQ(result.message, QStringLiteral("Baza danych jest w wersji %1, nowszej niż ten program (%2).")
                                  .arg(kSchemaVersion + 1)
                                  .arg(kSchemaVersion));
    EXPECT_EQ(rec.confirmations, 0);
    EXPECT_TRUE(backupsIn(db.folder()).isEmpty());
    EXPECT_EQ(hv::test::dumpMetadata(db.connection()), metadata);
    EXPECT_EQ(hv::test::dumpDatabase(db.connection()), rows);
}

TEST(SchemaUpgradeRefusal, DecliningTheQuestionChangesNothing)
{
    const auto db = firstReleaseDatabase(false);
    const QStringList metadata = hv::test::dumpMetadata(db->connection());
    Recorded rec;
    const UpgradeOutcome result = upgradeDatabase(db->connection(), backupTargetOf(db->path()),
                                                  TempDatabase::connectParams(), answering(rec, false), programSteps());
    EXPECT_EQ(result.result, UpgradeOutcome::Result::Refused);
    EXPECT_EQ(rec.confirmations, 1);
    EXPECT_TRUE(result.message.startsWith(
        QStringLiteral("Baza danych jest w wersji 1, a ten program pracuje z wersją %1.").arg(kSchemaVersion)))
        << result.message.toStdString();
    EXPECT_TRUE(backupsIn(db->folder()).isEmpty());
    EXPECT_EQ(hv::test::dumpMetadata(db->connection()), metadata);
}

TEST(SchemaUpgradeRefusal, AnAccountThatMayNotAlterIsToldWhoMay)
{
    const auto db = firstReleaseDatabase(false);
    db->close();
    // The embedded engine takes the name without a password.
    fb::Connection guest;
    fb::ConnectParams account = TempDatabase::connectParams();
    account.userName = QStringLiteral("RECEPCJA");
    guest.open(db->path(), account);
    Recorded rec;
    const UpgradeOutcome result =
        upgradeDatabase(guest, backupTargetOf(db->path()), account, answering(rec), programSteps());
    EXPECT_EQ(result.result, UpgradeOutcome::Result::Refused);
    EXPECT_TRUE(result.message.contains(QStringLiteral("Konto RECEPCJA nie ma prawa zmiany struktury bazy danych")))
        << result.message.toStdString();
    EXPECT_TRUE(result.message.contains(QStringLiteral("(SYSDBA)")));
    EXPECT_EQ(rec.confirmations, 0);
    EXPECT_EQ(SchemaVersion::read(guest), 1);
    guest.close();

    // Once the administrator has upgraded, the same account reads the version and works on.
    fb::Connection admin;
    admin.open(db->path(), TempDatabase::connectParams());
    ASSERT_EQ(upgradeDatabase(admin, backupTargetOf(db->path()), TempDatabase::connectParams(), answering(rec),
                              programSteps())
                  .result,
              UpgradeOutcome::Result::Upgraded);
    admin.close();
    guest.open(db->path(), account);
    const UpgradeOutcome current =
        upgradeDatabase(guest, backupTargetOf(db->path()), account, answering(rec), programSteps());
    EXPECT_EQ(current.result, UpgradeOutcome::Result::Current) << current.message.toStdString();
}

TEST(SchemaUpgradeOthers, OtherAttachmentsAreNamedAndWaitedForOrGivenUp)
{
    const auto db = firstReleaseDatabase(false);
    auto other = std::make_unique<fb::Connection>();
    other->open(db->path(), TempDatabase::connectParams());

    Recorded gaveUp;
    const UpgradeOutcome refused = upgradeDatabase(db->connection(), backupTargetOf(db->path()),
                                                   TempDatabase::connectParams(), answering(gaveUp), programSteps());
    EXPECT_EQ(refused.result, UpgradeOutcome::Result::Refused);
    ASSERT_EQ(gaveUp.othersSeen.size(), 1);
    ASSERT_EQ(gaveUp.othersSeen.first().size(), 1);
    EXPECT_TRUE(gaveUp.othersSeen.first().first().startsWith(QStringLiteral("SYSDBA, ")))
        << gaveUp.othersSeen.first().first().toStdString();
    EXPECT_TRUE(refused.message.contains(gaveUp.othersSeen.first().first()));
    EXPECT_EQ(gaveUp.confirmations, 0);
    EXPECT_EQ(SchemaVersion::read(db->connection()), 1);

    // Waiting: the other workstation closes while the question is up.
    Recorded waited;
    const UpgradeOutcome upgraded = upgradeDatabase(
        db->connection(), backupTargetOf(db->path()), TempDatabase::connectParams(),
        answering(waited, true, [&other](const QStringList &) {
            other->close();
            return true;
        }),
        programSteps());
    EXPECT_EQ(upgraded.result, UpgradeOutcome::Result::Upgraded) << upgraded.message.toStdString();
    EXPECT_EQ(waited.othersSeen.size(), 1);
}

TEST(SchemaUpgradeOthers, OnlyOneWorkstationTakesTheVersionRow)
{
    const auto db = firstReleaseDatabase(false);
    SchemaVersion::ensureTable(db->connection());
    fb::Connection other;
    other.open(db->path(), TempDatabase::connectParams());
    fb::Transaction holding(other);
    fb::Statement take(holding, QStringLiteral("update WERSJA set NUMER = NUMER where ID = 1"));
    take.execute();

    SchemaUpgrade upgrade(db->connection(), loadUpgradeSteps(sourceUpgrades(), kSchemaVersion));
    try {
        upgrade.run({});
        FAIL() << "the upgrade ran while another workstation held the version row";
    } catch (const UpgradeError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Inne stanowisko aktualizuje właśnie tę bazę danych.")))
            << e.message().toStdString();
        EXPECT_EQ(e.version(), 1);
    }
    holding.rollback();
    EXPECT_EQ(query(db->connection(), QStringLiteral("select count(*) from RDB$INDICES "
                                                     "where RDB$INDEX_NAME = 'IX_WPLATY_DATA'")),
              QStringList{QStringLiteral("0")});
    upgrade.run({});
    EXPECT_EQ(SchemaVersion::read(db->connection()), kSchemaVersion);
}

TEST(UpgradeStatements, EachChangeIsLookedUpInTheSystemTables)
{
    using O = UpgradeChange::Object;
    struct Case
    {
        const char *sql;
        UpgradeChange::Kind kind;
        O object;
        const char *relation;
        const char *name;
        bool creates;
        bool always;
    };
    const UpgradeChange::Kind M = UpgradeChange::Kind::Metadata;
    const UpgradeChange::Kind D = UpgradeChange::Kind::Data;
    const Case cases[] = {
        {"create index IX_WPLATY_DATA on WPLATY (DATA)", M, O::Index, "", "IX_WPLATY_DATA", true, false},
        {"create unique descending index IX_X on KLIENCI (NAZWISKO)", M, O::Index, "", "IX_X", true, false},
        {"alter table KLIENCI add KRAJ varchar(2) default 'PL' not null", M, O::Field, "KLIENCI", "KRAJ", true, false},
        {"ALTER TABLE faktury ADD CONSTRAINT FK_X foreign key (A) references B (ID)", M, O::Constraint, "FAKTURY",
         "FK_X", true, false},
        {"alter table KLIENCI drop KRAJ", M, O::Field, "KLIENCI", "KRAJ", false, false},
        {"create table HISTORIA (ID integer not null)", M, O::Relation, "", "HISTORIA", true, false},
        {"create sequence GEN_HISTORIA_ID", M, O::Generator, "", "GEN_HISTORIA_ID", true, false},
        {"drop index IX_OLD", M, O::Index, "", "IX_OLD", false, false},
        {"set statistics index IX_WPLATY_DATA", M, O::None, "", "", true, true},
        {"alter table KLIENCI alter column NIP type varchar(32)", M, O::None, "", "", true, true},
        {"update KLIENCI set KRAJ = 'PL' where KRAJ is null", D, O::None, "", "", true, false},
        {"insert into PARAMETRY (GRUPA, NAZWA) select 'A', 'B' from RDB$DATABASE", D, O::None, "", "", true, false},
    };
    for (const Case &c : cases) {
        const UpgradeChange change = classifyUpgradeStatement(QString::fromUtf8(c.sql));
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(change.kind, c.kind);
        EXPECT_EQ(change.object, c.object);
        EXPECT_EQ(change.relation, QString::fromUtf8(c.relation));
        EXPECT_EQ(change.name, QString::fromUtf8(c.name));
        EXPECT_EQ(change.creates, c.creates);
        EXPECT_EQ(change.always, c.always);
    }
    // Forms whose presence the system tables cannot show are refused.
    for (const char *sql : {"alter table KLIENCI add primary key (ID)", "alter table KLIENCI add A integer, add B integer",
                            "grant select on KLIENCI to PUBLIC", "commit", "create index \"ix\" on KLIENCI (NIP)",
                            "alter table KLIENCI add KRAJ varchar(2) not null"}) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(classifyUpgradeStatement(QString::fromUtf8(sql)), fb::Error);
    }
}

TEST(UpgradeStatements, ADoneChangeIsSkippedAndAGoneOneIsNotDroppedAgain)
{
    TempDatabase db;
    fb::Transaction tr(db.connection());
    EXPECT_TRUE(classifyUpgradeStatement(QStringLiteral("create index IX_WPLATY_DATA on WPLATY (DATA)")).isDone(tr));
    EXPECT_FALSE(classifyUpgradeStatement(QStringLiteral("create index IX_NEW on WPLATY (DATA)")).isDone(tr));
    EXPECT_TRUE(classifyUpgradeStatement(QStringLiteral("alter table WPLATY add OPIS varchar(64)")).isDone(tr));
    EXPECT_FALSE(classifyUpgradeStatement(QStringLiteral("alter table WPLATY add NOWA integer")).isDone(tr));
    EXPECT_TRUE(classifyUpgradeStatement(QStringLiteral("alter table WPLATY drop NOWA")).isDone(tr));
    EXPECT_FALSE(classifyUpgradeStatement(QStringLiteral("alter table WPLATY drop OPIS")).isDone(tr));
    EXPECT_TRUE(classifyUpgradeStatement(QStringLiteral("create generator GEN_WPLATY_ID")).isDone(tr));
    EXPECT_TRUE(
        classifyUpgradeStatement(QStringLiteral("alter table WPLATY add constraint FK_WPLATY_UNIA foreign key (UNIA_ID) "
                                                "references UNIA (ID)"))
            .isDone(tr));
    tr.commit();
}

TEST(UpgradeFiles, AGapOrAStrangeNameIsRefusedNamingTheFile)
{
    QTemporaryDir dir;
    auto write = [&dir](const QString &name, const QByteArray &text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(QStringLiteral("003-later.sql"), "create index IX_A on WPLATY (KWOTA);");
    try {
        loadUpgradeSteps(dir.path(), 3);
        FAIL() << "a missing step was not noticed";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Brak pliku aktualizacji bazy danych do wersji 2")))
            << e.message().toStdString();
    }
    write(QStringLiteral("002-first.sql"), "create index IX_B on WPLATY (KWOTA);\ngrant all on WPLATY to PUBLIC;");
    try {
        loadUpgradeSteps(dir.path(), 3);
        FAIL() << "an unchecked statement was taken";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("002-first.sql"))) << e.message().toStdString();
    }
    write(QStringLiteral("002-first.sql"), "create index IX_B on WPLATY (KWOTA);");
    EXPECT_EQ(loadUpgradeSteps(dir.path(), 3).size(), 2u);
    EXPECT_THROW(loadUpgradeSteps(dir.path(), 2), fb::Error);   // a step beyond the program
}
