// The administrator's command line: what it does, and what it refuses.
#include "app/AdminCommandLine.h"
#include "data/base/AppPaths.h"
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/TempDatabase.h"
#include "support/TempDataDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hv;

namespace {

struct CommandResult
{
    std::optional<int> code;
    QString out;
    QString err;
};

CommandResult run(const QStringList &args)
{
    CommandResult r;
    QTextStream out(&r.out);
    QTextStream err(&r.err);
    r.code = runAdminCommand(QStringList{QStringLiteral("halvora2")} + args, out, err);
    out.flush();
    err.flush();
    return r;
}

class AdminCommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QFile::copy(QStringLiteral(HV_SCHEMA_SQL), programDir.filePath("schema.sql")));
        const QDir upgrades(QStringLiteral(HV_SOURCE_DIR "/db/upgrades"));
        ASSERT_TRUE(QDir(programDir.path()).mkdir("upgrades"));
        for (const QString &name : upgrades.entryList({"*.sql"}, QDir::Files))
            ASSERT_TRUE(QFile::copy(upgrades.filePath(name), programDir.filePath("upgrades/" + name)));
        AppPaths::setProgramFolderOverride(programDir.path());
    }
    void TearDown() override { AppPaths::setProgramFolderOverride({}); }

    hv::test::TempDataDir dataDir;
    QTemporaryDir programDir;
    QTemporaryDir work;
};

TEST_F(AdminCommandLineTest, NoArgumentsStartsTheProgram)
{
    EXPECT_FALSE(run({}).code.has_value());
}

TEST_F(AdminCommandLineTest, BadArgumentsPrintUsageAndExitTwo)
{
    const QList<QStringList> cases = {
        {"--create-database"},
        {"--create-database", "--demo"},
        {"--create-database", "a.fdb", "--dmeo"},
        {"--create-database", "a.fdb", "--demo", "x"},
        {"--frobnicate"},
        {"--upgrade-database"},
        {"--upgrade-database", "a.fdb", "b.fdb"},
        {"--ksef-export"},
        {"--ksef-export", "a.fdb"},
        {"--ksef-export", "a.fdb", "--demo"},
        {"--ksef-export", "a.fdb", "folder", "x"},
        {"plik.fdb"},
    };
    for (const QStringList &args : cases) {
        const CommandResult r = run(args);
        ASSERT_TRUE(r.code.has_value()) << args.join(' ').toStdString();
        EXPECT_EQ(*r.code, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("--create-database PLIK [--demo]")) << args.join(' ').toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(QDir::current().filePath("a.fdb")));
}

TEST_F(AdminCommandLineTest, CreatesAnEmptyOrDemoDatabaseAndNeverOverwrites)
{
    const QString empty = work.filePath("pusta.fdb");
    CommandResult r = run({"--create-database", empty});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(empty));

    const QString demo = work.filePath("demo.fdb");
    r = run({"--create-database", demo, "--demo"});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();

    auto count = [](const QString &path, const char *sql) {
        fb::Connection c;
        c.open(path, hv::test::TempDatabase::connectParams());
        fb::Transaction t(c);
        fb::Statement st(t, QString::fromLatin1(sql));
        st.execute();
        return st.next() ? st.toInt(0) : -1;
    };
    EXPECT_EQ(count(empty, "select count(*) from POKOJE"), 0);
    EXPECT_EQ(count(empty, "select count(*) from SEZONY where ID = 1"), 1);
    // The rates a Polish hotel uses are there from the start: 23, 8, 5 and the exemption.
    EXPECT_EQ(count(empty, "select count(*) from STAWKIVAT"), 4);
    EXPECT_EQ(count(empty, "select count(*) from STAWKIVAT where ZWOL = 'N' and STAWKA in (23, 8, 5)"), 3);
    EXPECT_EQ(count(empty, "select count(*) from STAWKIVAT where ZWOL = 'T'"), 1);
    EXPECT_EQ(count(empty, "select count(*) from STANDARDY"), 0);
    EXPECT_GT(count(demo, "select count(*) from POKOJE"), 10);
    EXPECT_GT(count(demo, "select count(*) from UNIA"), 10);

    const QByteArray before = [&] { QFile f(empty); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    r = run({"--create-database", empty, "--demo"});
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(r.err.isEmpty());
    QFile f(empty);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_EQ(count(empty, "select count(*) from POKOJE"), 0);
}

TEST_F(AdminCommandLineTest, UpgradesAFirstReleaseDatabaseOneLinePerStepAndRefusesANewerOne)
{
    const QString path = work.filePath("stara.fdb");
    {
        fb::Connection c;
        c.create(path, hv::test::TempDatabase::connectParams());
        QFile v1(QStringLiteral(HV_SOURCE_DIR "/tests/connection/fixtures/schema-v1.sql"));
        ASSERT_TRUE(v1.open(QIODevice::ReadOnly));
        c.executeScript(QString::fromUtf8(v1.readAll()));
    }
    CommandResult r = run({"--upgrade-database", path});
    ASSERT_EQ(r.code, 0) << r.err.toStdString();
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 7) << r.out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8("Kopia bazy danych przed aktualizacją: ") + work.path()));
    EXPECT_EQ(lines[1], QString::fromUtf8("Krok 002-wplaty-data: baza danych w wersji 2"));
    EXPECT_EQ(lines[2], QString::fromUtf8("Krok 003-indeksy-list: baza danych w wersji 3"));
    EXPECT_EQ(lines[3], QString::fromUtf8("Krok 004-ksef: baza danych w wersji 4"));
    EXPECT_EQ(lines[4], QString::fromUtf8("Krok 005-ksef-wysylka: baza danych w wersji 5"));
    EXPECT_EQ(lines[5], QString::fromUtf8("Krok 006-korekty: baza danych w wersji 6"));
    EXPECT_EQ(lines[6], QString::fromUtf8("Baza danych %1 jest w wersji 6.").arg(path));
    EXPECT_TRUE(QFile::exists(lines[0].section(": ", 1)));

    // Current: nothing to do, exit 0.
    r = run({"--upgrade-database", path});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, QString::fromUtf8("Baza danych %1 jest w wersji 6.\n").arg(path));

    {
        fb::Connection c;
        c.open(path, hv::test::TempDatabase::connectParams());
        c.executeImmediate("update WERSJA set NUMER = 7");
    }
    r = run({"--upgrade-database", path});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.out.isEmpty());
    EXPECT_EQ(r.err, QString::fromUtf8("Baza danych jest w wersji 7, nowszej niż ten program (6).\n"));

    r = run({"--upgrade-database", work.filePath("brak.fdb")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.startsWith(QString::fromUtf8("Nie można otworzyć bazy danych"))) << r.err.toStdString();
}

} // namespace
