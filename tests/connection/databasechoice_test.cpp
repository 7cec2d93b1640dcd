#include "connection/DatabaseChoice.h"

#include "connection/HostAddresses.h"
#include "connection/RecentList.h"
#include "core/ConnectionSettings.h"
#include "data/ConnectionAccount.h"
#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "support/AccountFixture.h"
#include "support/ScriptedPrompts.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace hv;
using hv::test::ScriptedPrompts;

namespace {

class DatabaseChoiceTest : public hv::test::AccountFixture
{
protected:
    void keep(const DatabaseChoice &choice)
    {
        keepDatabaseChoice(choice, connectionParameters(), {QStringLiteral("10.1.2.3")}, settings, ini);
    }
    static DatabaseChoice local(const QString &database)
    {
        DatabaseChoice c;
        c.database = database;
        return c;
    }

    ConnectionSettings settings;
    IniFile ini;
};

TEST_F(DatabaseChoiceTest, EffectiveParameters)
{
    const QStringList current = lines(QStringLiteral("ANNA"), QStringLiteral("anna-pw"));
    struct Case
    {
        const char *what;
        AccountEdit edit;
        QString user;
        QString password;
        bool changes;
    };
    // The last column looks at typed text alone: restore with empty fields gives false although
    // the resulting account differs from ANNA. With restore on, gaps are filled from SYSDBA and
    // the stock password instead of the current account.
    const Case cases[] = {
        {"nothing typed: the current account", {false, "", ""}, "ANNA", "anna-pw", false},
        {"only a password: the current user with it", {false, "", "nowe"}, "ANNA", "nowe", true},
        {"only a user: the current password", {false, "JAN", ""}, "JAN", "anna-pw", true},
        {"both, trimmed", {false, " JAN ", " tajne "}, "JAN", "tajne", true},
        {"blank fields change nothing", {false, "  ", "  "}, "ANNA", "anna-pw", false},
        {"restore: the default account", {true, "", ""}, "SYSDBA", "stock-secret", false},
        {"restore and a password: SYSDBA with it", {true, "", "inne"}, "SYSDBA", "inne", true},
        {"restore and a user: the stock password", {true, "JAN", ""}, "JAN", "stock-secret", true},
    };
    for (const Case &c : cases) {
        const fb::ConnectParams p = effectiveConnectParams(current, c.edit);
        EXPECT_EQ(p.userName, c.user) << c.what;
        EXPECT_EQ(p.password, c.password) << c.what;
        EXPECT_EQ(p.lcCtype, "UNICODE_FSS") << c.what;
        EXPECT_EQ(c.edit.changesAccount(), c.changes) << c.what;
    }
}

TEST_F(DatabaseChoiceTest, DatabaseName)
{
    // The host is set before remote is, so the first check shows that a local choice ignores it;
    // the second joins host and trimmed path with a colon.
    DatabaseChoice c = local(QStringLiteral(" /srv/h.fdb "));
    c.host = QStringLiteral("serwer");
    EXPECT_EQ(choiceDatabaseName(c), "/srv/h.fdb");
    c.remote = true;
    EXPECT_EQ(choiceDatabaseName(c), "serwer:/srv/h.fdb");
}

TEST_F(DatabaseChoiceTest, LocalChoiceStoresNoHostAndTidiesBothLists)
{
    settings.remote = true;
    settings.host = QStringLiteral("serwer");
    DatabaseChoice c = local(QStringLiteral("/dane/hotel.fdb"));
    c.host = QStringLiteral("ignored");
    c.hosts = {QStringLiteral("serwer"), QStringLiteral("localhost")};
    c.databases = {QStringLiteral("/dane/stara.fdb")};
    keep(c);

    EXPECT_FALSE(settings.remote);
    EXPECT_EQ(settings.host, QString());
    EXPECT_EQ(settings.database, "/dane/hotel.fdb");
    EXPECT_EQ(recent::read(ini, recent::hostsSection()), (QStringList{"serwer", "localhost", "10.1.2.3"}));
    EXPECT_EQ(recent::read(ini, recent::databasesSection()),
              (QStringList{"/dane/hotel.fdb", "/dane/stara.fdb", AppPaths::defaultDatabase()}));
    EXPECT_EQ(ini.keys("FBDatabases"), (QStringList{"P01", "P02", "P03"}));
}

TEST_F(DatabaseChoiceTest, RemoteChoiceGoesToTheTopOfTheAddresses)
{
    DatabaseChoice c = local(QStringLiteral("  /srv/firebird/hotel.fdb "));
    c.remote = true;
    c.host = QStringLiteral(" 192.168.0.7 ");
    // The chosen address is already second in the list, without the blanks it is typed with;
    // trimming must come before the comparison, or it would end up there twice.
    c.hosts = {QStringLiteral("serwer"), QStringLiteral("192.168.0.7")};
    keep(c);
    EXPECT_TRUE(settings.remote);
    EXPECT_EQ(settings.host, "192.168.0.7");
    EXPECT_EQ(settings.database, "/srv/firebird/hotel.fdb");
    EXPECT_EQ(settings.databaseName(), "192.168.0.7:/srv/firebird/hotel.fdb");
    EXPECT_EQ(recent::read(ini, recent::hostsSection()),
              (QStringList{"192.168.0.7", "serwer", "localhost", "10.1.2.3"}));
}

TEST_F(DatabaseChoiceTest, ParamsFileWrittenUntouchedOrDeleted)
{
    ScriptedPrompts prompts;
    const QString path = AppPaths::paramsFile();

    // Nothing typed and no file: none is made.
    keep(local(QStringLiteral("/a.fdb")));
    EXPECT_FALSE(QFile::exists(path));

    // Only a password: the current (default) user with it.
    DatabaseChoice c = local(QStringLiteral("/a.fdb"));
    c.account.password = QStringLiteral("nowe-haslo");
    keep(c);
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(connectionParameters(), lines("SYSDBA", "nowe-haslo"));
    EXPECT_FALSE(readFile(path).contains("nowe-haslo"));
    EXPECT_FALSE(paramsPayload().contains("nowe-haslo"));

    // Only a user: the password in the file stays with the new user.
    c.account = {false, QStringLiteral("RECEPCJA"), QString()};
    keep(c);
    EXPECT_EQ(connectionParameters(), lines("RECEPCJA", "nowe-haslo"));

    // Nothing typed: the file is left exactly as it is.
    const QByteArray before = readFile(path);
    keep(local(QStringLiteral("/b.fdb")));
    EXPECT_EQ(readFile(path), before);

    // Restore without typing: the file goes, the defaults serve.
    c.account = {true, QString(), QString()};
    keep(c);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(connectionParameters(), lines("SYSDBA", stock()));

    // Restore when there is no file is no failure.
    EXPECT_NO_THROW(keep(c));

    // Restore with a password typed: SYSDBA with the new password.
    ASSERT_TRUE(writeConnectionFile(QStringLiteral("ANNA"), QStringLiteral("anna")));
    // ANNA has just been stored to show that restore drops the stored user: the typed password
    // goes with SYSDBA.
    c.account = {true, QString(), QStringLiteral("sysdba-nowe")};
    keep(c);
    EXPECT_EQ(connectionParameters(), lines("SYSDBA", "sysdba-nowe"));
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(DatabaseChoiceTest, ParamsFileFailuresThrowAndTellTheFile)
{
    // A folder in its place can be neither deleted as a file nor written.
    ASSERT_TRUE(QDir().mkpath(AppPaths::paramsFile()));
    DatabaseChoice c = local(QStringLiteral("/a.fdb"));
    c.account = {true, QString(), QString()};
    try {
        keep(c);
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Nie można usunąć pliku %1.").arg(AppPaths::paramsFile()));
    }
    c.account = {false, QString(), QStringLiteral("tajne-haslo")};
    try {
        keep(c);
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_EQ(message, QStringLiteral("Nie zapisano pliku %1: w jego miejscu jest folder.").arg(AppPaths::paramsFile()));
        EXPECT_FALSE(message.contains("tajne-haslo"));
    }
    // Nothing of the choice was kept.
    EXPECT_TRUE(settings.database.isEmpty());
    EXPECT_FALSE(ini.hasSection(recent::databasesSection()));
}

TEST(HostAddressesTest, IPv4OnlyInDottedForm)
{
    EXPECT_EQ(resolveIPv4(QStringLiteral("127.0.0.1")), QStringList{"127.0.0.1"});
    EXPECT_TRUE(resolveIPv4(QStringLiteral("::1")).isEmpty());
    EXPECT_TRUE(resolveIPv4(QString()).isEmpty());
    // Counting each address in a second call shows there are no duplicates. On a machine without
    // IPv4 addresses the loop runs zero times and the test still passes.
    for (const QString &a : ownIPv4Addresses()) {
        EXPECT_EQ(a.count('.'), 3) << a.toStdString();
        EXPECT_EQ(ownIPv4Addresses().count(a), 1) << a.toStdString();
    }
}

} // namespace
