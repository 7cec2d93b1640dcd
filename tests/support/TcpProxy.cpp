#include "support/TcpProxy.h"

#include <QHostAddress>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>

namespace hv::test {

// Everything here runs on the proxy's thread.
class TcpProxyWorker : public QObject
{
public:
    TcpProxyWorker(QString targetHost, quint16 targetPort)
        : m_targetHost(std::move(targetHost)), m_targetPort(targetPort)
    {
    }

    bool listen(quint16 port)
    {
        if (!m_server) {
            m_server = new QTcpServer(this);
            connect(m_server, &QTcpServer::newConnection, this, [this] {
                while (QTcpSocket *client = m_server->nextPendingConnection())
                    forward(client);
            });
        }
        return m_server->isListening() || m_server->listen(QHostAddress::LocalHost, port);
    }

    quint16 port() const { return m_server ? m_server->serverPort() : 0; }
    bool isListening() const { return m_server && m_server->isListening(); }

    void cut()
    {
        if (m_server)
            m_server->close();
        const QList<QPointer<QTcpSocket>> sockets = m_sockets;
        m_sockets.clear();
        for (const QPointer<QTcpSocket> &s : sockets)
            if (s) {
                s->abort();
                s->deleteLater();
            }
    }

    std::atomic<int> made{0};

private:
    void forward(QTcpSocket *client)
    {
        ++made;
        auto *upstream = new QTcpSocket(this);
        client->setParent(this);
        m_sockets << client << upstream;
        auto pending = std::make_shared<QByteArray>();
        connect(client, &QTcpSocket::readyRead, this, [client, upstream, pending] {
            const QByteArray data = client->readAll();
            if (upstream->state() == QAbstractSocket::ConnectedState)
                upstream->write(data);
            else
                pending->append(data);
        });
        connect(upstream, &QTcpSocket::connected, this, [upstream, pending] {
            if (!pending->isEmpty())
                upstream->write(*pending);
            pending->clear();
        });
        connect(upstream, &QTcpSocket::readyRead, this, [client, upstream] { client->write(upstream->readAll()); });
        auto close = [client, upstream] {
            client->abort();
            upstream->abort();
        };
        connect(client, &QTcpSocket::disconnected, this, close);
        connect(upstream, &QTcpSocket::disconnected, this, close);
        connect(upstream, &QTcpSocket::errorOccurred, this, close);
        upstream->connectToHost(m_targetHost, m_targetPort);
    }

    QString m_targetHost;
    quint16 m_targetPort;
    QTcpServer *m_server = nullptr;
    QList<QPointer<QTcpSocket>> m_sockets;
};

TcpProxy::TcpProxy(quint16 targetPort, const QString &targetHost)
    : m_thread(std::make_unique<QThread>())
{
    m_worker = new TcpProxyWorker(targetHost, targetPort);
    m_worker->moveToThread(m_thread.get());
    QObject::connect(m_thread.get(), &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
    QMetaObject::invokeMethod(m_worker, [this] {
        m_worker->listen(0);
        m_port = m_worker->port();
    }, Qt::BlockingQueuedConnection);
}

TcpProxy::~TcpProxy()
{
    QMetaObject::invokeMethod(m_worker, [this] { m_worker->cut(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
}

bool TcpProxy::isListening() const
{
    bool on = false;
    QMetaObject::invokeMethod(m_worker, [&] { on = m_worker->isListening(); }, Qt::BlockingQueuedConnection);
    return on;
}

QString TcpProxy::host() const
{
    return QStringLiteral("127.0.0.1/%1").arg(m_port);
}

void TcpProxy::cut()
{
    QMetaObject::invokeMethod(m_worker, [this] { m_worker->cut(); }, Qt::BlockingQueuedConnection);
}

bool TcpProxy::restore()
{
    bool ok = false;
    QMetaObject::invokeMethod(m_worker, [&] { ok = m_worker->listen(m_port); }, Qt::BlockingQueuedConnection);
    return ok;
}

int TcpProxy::connectionsMade() const
{
    return m_worker->made.load();
}

} // namespace hv::test
