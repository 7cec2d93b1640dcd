// A lost attachment for real: through a loopback proxy that is cut (the
// server gone, then back) and by an administrator ending the attachment.
#include "data/Session.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include "support/ServerFixture.h"
#include "support/TcpProxy.h"

#include <gtest/gtest.h>

using namespace hv;
using hv::test::ServerDatabase;
using hv::test::TcpProxy;

namespace {

enum class Loss { ProxyCut, AttachmentDropped };

std::string lossName(const ::testing::TestParamInfo<Loss> &info)
{
    return info.param == Loss::ProxyCut ? "ServerGoneThenBack" : "AttachmentEndedByAdministrator";
}

class ConnectionLoss : public test::ServerFixture, public ::testing::WithParamInterface<Loss>
{
protected:
    QString prefix() const override { return QStringLiteral("loss"); }
    QString fixtureRows() const override
    {
        return QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (1, 'Kowalski Jan');\n"
                              "insert into KLIENCI (ID, NAZWISKO) values (2, 'Nowak Anna');\n");
    }

    void SetUp() override
    {
        ServerFixture::SetUp();
        if (!ready())
            return;
        m_proxy = std::make_unique<TcpProxy>();
        ASSERT_TRUE(m_proxy->isListening());
        m_session.setLossHandler([this] { ++m_lossesTold; });
        m_session.connect(m_proxy->host() + QLatin1Char(':') + ServerDatabase::pathOf(m_name),
                          ServerDatabase::account());
    }

    void lose()
    {
        if (GetParam() == Loss::ProxyCut)
            m_proxy->cut();
        else
            ServerDatabase::dropAttachment(m_db, m_session.connection());
    }

    qint64 clients(fb::Statement &st)
    {
        st.execute();
        const qint64 n = st.next() ? st.toInt(0) : -1;
        st.close();
        return n;
    }

    std::unique_ptr<TcpProxy> m_proxy;
    Session m_session;
    int m_lossesTold = 0;
};

TEST_P(ConnectionLoss, IsNoticedOnceAndTheSameConnectionWorksAgainAfterReconnect)
{
    if (!ready())
        return;
    fb::Connection &connection = m_session.connection();
    fb::Statement count(m_session.transaction(), QStringLiteral("select count(*) from KLIENCI"));
    ASSERT_EQ(clients(count), 2);
    // Uncommitted work of the shared transaction goes with the attachment.
    fb::Statement ins(m_session.transaction(), QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (3, 'X')"));
    ins.execute();

    lose();
    try {
        clients(count);
        ADD_FAILURE() << "a query on a lost attachment went through";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.isConnectionLost()) << e.message().toStdString();
    }
    EXPECT_TRUE(connection.isLost());
    EXPECT_TRUE(m_session.isLost());
    EXPECT_FALSE(m_session.isConnected());
    EXPECT_EQ(m_lossesTold, 1);

    // Further work is refused at once and told no more.
    EXPECT_THROW(fb::Statement(m_session.transaction(), QStringLiteral("select count(*) from POKOJE")), fb::Error);
    EXPECT_EQ(m_lossesTold, 1);

    if (GetParam() == Loss::ProxyCut) {
        // While the server is away the attempts fail and the session stays lost.
        EXPECT_THROW(m_session.reconnect(2), fb::Error);
        EXPECT_FALSE(m_session.isConnected());
        ASSERT_TRUE(m_proxy->restore());
    }
    int restored = 0;
    m_session.setRestoredHandler([&] { ++restored; });
    m_session.reconnect(5);
    EXPECT_EQ(restored, 1);
    EXPECT_TRUE(m_session.isConnected());
    EXPECT_FALSE(m_session.isLost());
    EXPECT_EQ(&m_session.connection(), &connection);
    // A statement prepared on the lost attachment is prepared again; the
    // insert that was never committed is not there.
    EXPECT_EQ(clients(count), 2);
    m_session.transaction().commitRetaining();

    // A second loss is told again.
    lose();
    EXPECT_THROW(clients(count), fb::Error);
    EXPECT_EQ(m_lossesTold, 2);
}

TEST_P(ConnectionLoss, PingFindsTheLossWhileNobodyWorks)
{
    if (!ready())
        return;
    m_session.connection().ping();
    EXPECT_EQ(m_lossesTold, 0);
    lose();
    EXPECT_THROW(m_session.connection().ping(), fb::Error);
    EXPECT_TRUE(m_session.isLost());
    EXPECT_EQ(m_lossesTold, 1);
}

INSTANTIATE_TEST_SUITE_P(Both, ConnectionLoss, ::testing::Values(Loss::ProxyCut, Loss::AttachmentDropped),
                         lossName);

// An ordinary failure is not a loss.
class NotALoss : public test::ServerFixture
{
protected:
    QString prefix() const override { return QStringLiteral("noloss"); }
    QString fixtureRows() const override { return QString(); }
};

TEST_F(NotALoss, AStatementErrorLeavesTheConnectionUp)
{
    if (!ready())
        return;
    Session s;
    int told = 0;
    s.setLossHandler([&] { ++told; });
    s.connect(m_name, ServerDatabase::account());
    fb::Statement bad(s.transaction(), QStringLiteral("select count(*) from KLIENCI"));
    fb::Statement dup(s.transaction(), QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (1, 'A')"));
    dup.execute();
    try {
        dup.execute();
        ADD_FAILURE() << "a duplicate key went through";
    } catch (const fb::Error &e) {
        EXPECT_FALSE(e.isConnectionLost());
    }
    EXPECT_TRUE(s.isConnected());
    EXPECT_EQ(told, 0);
    bad.execute();
    EXPECT_TRUE(bad.next());
}

} // namespace
