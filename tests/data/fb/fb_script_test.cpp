/*
 * Checks three text routines that need no database: cutting a script into statements, telling a
 * remote database name from a local path, and accepting or refusing an order-by text. All are
 * static functions fed with literals, so the tests share no state. The last two walk lists of
 * samples and put the sample into the failure message.
 */
#include "data/fb/Connection.h"
#include "data/fb/Dataset.h"

#include <gtest/gtest.h>

using hv::fb::Connection;
using hv::fb::Dataset;

TEST(FbScript, SplitsAtTerminatorsOutsideTextAndComments)
{
    // Eight statements go in and six come out: the two SET TERM lines only switch the terminator
    // to !! and back, which keeps the ; in the procedure body from cutting it.
    const QString script = QStringLiteral(
        "-- heading; comment\n"
        "create table A (X varchar(10) default ';');\n"
        "/* block ; comment */ insert into A values ('it''s; fine');\n"
        "insert into A values (\"odd;name\");\n"
        "SET TERM !! ;\n"
        "create procedure P as begin exit; end!!\n"
        "set term ;!!\n"
        "select 1 from RDB$DATABASE;\n"
        "update A set X = '--x'   \n");
    const QStringList parts = Connection::splitScript(script);
    ASSERT_EQ(parts.size(), 6) << parts.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(parts[0], QStringLiteral("create table A (X varchar(10) default ';')"));
    EXPECT_EQ(parts[1], QStringLiteral("insert into A values ('it''s; fine')"));
    EXPECT_EQ(parts[2], QStringLiteral("insert into A values (\"odd;name\")"));
    EXPECT_EQ(parts[3], QStringLiteral("create procedure P as begin exit; end"));
    EXPECT_EQ(parts[4], QStringLiteral("select 1 from RDB$DATABASE"));
    EXPECT_EQ(parts[5], QStringLiteral("update A set X = '--x'"));   // last one without terminator
    EXPECT_TRUE(Connection::splitScript(QStringLiteral("  -- only a comment\n /* and another */ ")).isEmpty());
}

TEST(FbScript, RemoteNamesAreToldFromLocalPaths)
{
    struct Case { const char *name; bool remote; };
    // A colon alone does not make a name remote: after a single drive letter it belongs to a local
    // path, while a host in front makes that same path remote.
    const Case cases[] = {
        {"localhost:/var/db/hotel.fdb", true},
        {"192.168.1.5:C:\\Hotel\\HV.FDB", true},
        {"serwer/3051:hotel", true},
        {"inet://serwer/hotel", true},
        {"/home/u/hotel.fdb", false},
        {"hotel.fdb", false},
        {"C:\\Hotel\\HV.FDB", false},
        {"c:/hotel.fdb", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Connection::isRemoteName(QString::fromLatin1(c.name)), c.remote) << c.name;
}

TEST(FbScript, OrderTextsAreCheckedBeforeUse)
{
    for (const char *ok : {"NAZWISKO", "NAZWISKO desc", "P.KOLEJ, P.NUMER DESC", "MIES1,DZIEN1,ID", "2 desc",
                           "STAWKA desc nulls last"})
        EXPECT_TRUE(Dataset::isValidOrderBy(QString::fromLatin1(ok))) << ok;
    // Expressions, quoted names, comments, a repeated direction and a dangling comma are all
    // refused, and so is an empty text.
    for (const char *bad : {"", "NAZWISKO;", "NAZWISKO desc desc", "1=1", "ID) union select", "\"ID\"",
                            "NAZWISKO -- x", "ID,"})
        EXPECT_FALSE(Dataset::isValidOrderBy(QString::fromLatin1(bad))) << bad;
}
