/*
 * Two attachments to one Firebird database, playing two workstations that share it. The fixture
 * creates the database on the loopback server, fills one row and attaches a second connection by
 * name. The tests then run overlapping transactions and check what one side sees of the other's
 * work, who wins a row both want to change, and how a refused login is reported.
 */
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include "support/ServerDatabase.h"

#include <gtest/gtest.h>

using namespace hv::fb;
using hv::test::ServerDatabase;

namespace {

// One database on the loopback server, made fresh for a test and removed after it.
class ServerDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        try {
            m_name = ServerDatabase::name(m_server.create(first, QStringLiteral("fbt")));
        } catch (const Error &e) {
            if (ServerDatabase::skips(e))
                GTEST_SKIP() << "no Firebird server on loopback: " << e.message().toStdString();
            FAIL() << "cannot create a database on the server: " << e.message().toStdString();
        }
        // Done before the second attach, so the table and its one row are already there when a
        // test starts counting.
        first.executeScript(QStringLiteral(
            "create table FBT_POKOJ (ID integer not null primary key, NUMER varchar(16));"
            "insert into FBT_POKOJ values (1, 'Pokój 1');"));
        second.open(m_name, ServerDatabase::account());
    }

    void TearDown() override
    {
        first.close();
        second.close();
    }

    static qint64 count(Transaction &tr)
    {
        Statement st(tr, QStringLiteral("select count(*) from FBT_POKOJ"));
        st.execute();
        st.next();
        return st.toInt(0);
    }

    // Declared before the connections and so destroyed after them.
    ServerDatabase m_server;
    Connection first;
    Connection second;
    QString m_name;
};

TEST_F(ServerDb, ConnectionsSeeEachOthersCommittedRowsOnly)
{
    EXPECT_TRUE(Connection::isRemoteName(m_name));
    Transaction a(first);
    Transaction b(second);
    EXPECT_EQ(count(b), 1);

    Statement ins(a, QStringLiteral("insert into FBT_POKOJ (ID, NUMER) values (:ID, :N)"));
    ins.setInt(QStringLiteral("ID"), 2);
    ins.setString(QStringLiteral("N"), QStringLiteral("Łazienka wspólna"));
    ins.execute();
    EXPECT_EQ(count(a), 2);
    EXPECT_EQ(count(b), 1);   // not committed yet

    a.commitRetaining();
    EXPECT_EQ(count(b), 2);   // read committed: seen at once
    Statement sel(b, QStringLiteral("select NUMER from FBT_POKOJ where ID = 2"));
    sel.execute();
    ASSERT_TRUE(sel.next());
    EXPECT_EQ(sel.toString(0), QStringLiteral("Łazienka wspólna"));

    Statement del(a, QStringLiteral("delete from FBT_POKOJ where ID = 2"));
    del.execute();
    // Undoes the delete alone: commitRetaining() above had already made the insert permanent, so b
    // still counts 2.
    a.rollbackRetaining();
    EXPECT_EQ(count(b), 2);
}

TEST_F(ServerDb, NowaitLockConflictBetweenConnections)
{
    Transaction a(first);
    Transaction b(second);
    Statement upA(a, QStringLiteral("update FBT_POKOJ set NUMER = 'A' where ID = 1"));
    upA.execute();
    Statement upB(b, QStringLiteral("update FBT_POKOJ set NUMER = 'B' where ID = 1"));
    // The conflict comes at once from execute() rather than after a wait, because a holds the
    // changed row uncommitted.
    try {
        upB.execute();
        FAIL() << "the second workstation changed a row held by the first";
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), ErrorKind::LockConflict) << e.message().toStdString();
    }
    // The retaining form keeps b going, so the prepared upB can run again below.
    b.rollbackRetaining();
    a.commit();
    upB.execute();   // free once the first workstation committed
    b.commit();
}

TEST_F(ServerDb, WrongPasswordIsALoginFailure)
{
    ConnectParams wrong = ServerDatabase::account();
    wrong.password += QStringLiteral("-zle");
    Connection c;
    try {
        c.open(m_name, wrong);
        FAIL() << "attached with a wrong password";
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), ErrorKind::Login) << e.message().toStdString();
    }
    // A refused attach must leave the object closed, not half open.
    EXPECT_FALSE(c.isOpen());
}

} // namespace
