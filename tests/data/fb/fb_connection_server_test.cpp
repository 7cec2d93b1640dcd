#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

using namespace hv::fb;

namespace {

QString env(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

ConnectParams serverAccount()
{
    ConnectParams p;
    p.userName = env("HV_TEST_FB_USER", QStringLiteral("SYSDBA"));
    p.password = env("HV_TEST_FB_PASSWORD", QStringLiteral("masterkey"));
    return p;
}

// One database on the loopback server, made fresh for a test and removed after it.
class ServerDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString dir = qEnvironmentVariable("HV_TEST_FB_DIR");
        if (dir.isEmpty()) {
            m_tempDir = std::make_unique<QTemporaryDir>();
            ASSERT_TRUE(m_tempDir->isValid());
            dir = m_tempDir->path();
            // The server may run as another user: it must be able to write here.
            QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther
                                           | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
        }
        m_file = QDir(dir).filePath(QStringLiteral("fbt_%1.fdb").arg(QUuid::createUuid().toString(QUuid::Id128)));
        m_name = QStringLiteral("localhost:") + m_file;
        try {
            first.create(m_name, serverAccount());
        } catch (const Error &e) {
            const bool required = qEnvironmentVariable("HV_TEST_REQUIRE_SERVER") == QLatin1String("1");
            if (e.kind() == ErrorKind::Unavailable && !required)
                GTEST_SKIP() << "no Firebird server on loopback: " << e.message().toStdString();
            FAIL() << "cannot create " << m_name.toStdString() << ": " << e.message().toStdString();
        }
        first.executeScript(QStringLiteral(
            "create table FBT_POKOJ (ID integer not null primary key, NUMER varchar(16));"
            "insert into FBT_POKOJ values (1, 'Pokój 1');"));
        second.open(m_name, serverAccount());
    }

    void TearDown() override
    {
        first.close();
        second.close();
        if (!m_file.isEmpty())
            QFile::remove(m_file);
    }

    static qint64 count(Transaction &tr)
    {
        Statement st(tr, QStringLiteral("select count(*) from FBT_POKOJ"));
        st.execute();
        st.next();
        return st.toInt(0);
    }

    Connection first;
    Connection second;
    QString m_name;

private:
    std::unique_ptr<QTemporaryDir> m_tempDir;
    QString m_file;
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
    try {
        upB.execute();
        FAIL() << "the second workstation changed a row held by the first";
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), ErrorKind::LockConflict) << e.message().toStdString();
    }
    b.rollbackRetaining();
    a.commit();
    upB.execute();   // free once the first workstation committed
    b.commit();
}

TEST_F(ServerDb, WrongPasswordIsALoginFailure)
{
    ConnectParams wrong = serverAccount();
    wrong.password += QStringLiteral("-zle");
    Connection c;
    try {
        c.open(m_name, wrong);
        FAIL() << "attached with a wrong password";
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), ErrorKind::Login) << e.message().toStdString();
    }
    EXPECT_FALSE(c.isOpen());
}

} // namespace
