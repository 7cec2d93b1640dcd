// A POST to KSeF goes once: a server that closes the connection without a
// byte of answer must not get the request again from Qt behind our back (for
// an invoice that would be a second send). A bare loopback server counts.
#include "invoicing/ksef/api/KsefHttp.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace hv::invoicing::ksef;
using namespace hv::invoicing::ksef::api;

namespace {

// Reads each whole request (headers and Content-Length body), counts it, and
// closes without answering.
class SilentServer
{
public:
    SilentServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                auto *buffer = new QByteArray;
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer] {
                    *buffer += s->readAll();
                    const int end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    qsizetype length = 0;
                    for (const QByteArray &line : buffer->left(end).split('\n')) {
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    }
                    if (buffer->size() < end + 4 + length)
                        return;
                    ++requests;
                    s->abort();
                });
                QObject::connect(s, &QTcpSocket::disconnected, s, [s, buffer] {
                    delete buffer;
                    s->deleteLater();
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/v2").arg(m_server.serverPort())); }
    int requests = 0;

private:
    QTcpServer m_server;
};

} // namespace

TEST(KsefHttp, APostWithoutAnswerIsNotSentAgain)
{
    SilentServer server;
    QStringList log;
    KsefHttpOptions options;
    options.transferTimeoutMs = 5000;
    options.log = [&](const QString &line) { log << line; };
    KsefHttp http({server.url(), {}}, options);
    const KsefReply r = http.post(QStringLiteral("/sessions/online/X/invoices"), QByteArray(3000, 'x'),
                                  "application/json", "secret-access-token");
    EXPECT_EQ(r.error.failure, KsefFailure::NoAnswer);
    EXPECT_TRUE(r.error.retryable());
    EXPECT_EQ(server.requests, 1);
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.first().startsWith(QStringLiteral("KSeF POST /v2/sessions/online/X/invoices bez odpowiedzi")))
        << qPrintable(log.first());
    EXPECT_FALSE(log.first().contains(QStringLiteral("secret")));
}

TEST(KsefHttp, AnUnreadableExtraAuthoritySendsNothing)
{
    SilentServer server;
    KsefHttp http({server.url(), QStringLiteral("/nonexistent/ca.pem")});
    const KsefReply r = http.get(QStringLiteral("/auth/challenge"));
    EXPECT_EQ(r.error.failure, KsefFailure::Local);
    EXPECT_EQ(r.error.userText(), QStringLiteral("Nie można odczytać pliku urzędu certyfikacji /nonexistent/ca.pem."));
    EXPECT_EQ(server.requests, 0);
}
