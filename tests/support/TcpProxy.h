#pragma once

#include <QString>
#include <memory>

class QThread;

namespace hv::test {

class TcpProxyWorker;

// A TCP forwarder on loopback for losing a server for real: a workstation
// connects to "127.0.0.1/<port()>" and reaches the target (the Firebird
// server on 127.0.0.1:3050 by default). cut() drops every forwarded
// connection at once and stops listening, as a server gone; restore()
// listens on the same port again, as the server back. It runs on a thread of
// its own, so that the test's blocking database calls are forwarded too.
class TcpProxy
{
public:
    explicit TcpProxy(quint16 targetPort = 3050, const QString &targetHost = QStringLiteral("127.0.0.1"));
    ~TcpProxy();
    TcpProxy(const TcpProxy &) = delete;
    TcpProxy &operator=(const TcpProxy &) = delete;

    bool isListening() const;
    quint16 port() const { return m_port; }
    // The host part of a database name through the proxy: "127.0.0.1/port".
    QString host() const;

    void cut();
    // False when the port could not be taken again.
    bool restore();
    // Connections forwarded since the start (each attach is one).
    int connectionsMade() const;

private:
    std::unique_ptr<QThread> m_thread;
    TcpProxyWorker *m_worker = nullptr;   // lives on m_thread
    quint16 m_port = 0;
};

} // namespace hv::test
