#include "app/ConnectionKeeper.h"

#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/Session.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"

#include <QTcpSocket>

#include <algorithm>

namespace hv {

ConnectionKeeper::ConnectionKeeper(Session &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    m_timer.setInterval(kRetryMs);
    connect(&m_timer, &QTimer::timeout, this, &ConnectionKeeper::tick);
    m_probeTimeout.setSingleShot(true);
    m_probeTimeout.setInterval(kRetryMs / 2);
    connect(&m_probeTimeout, &QTimer::timeout, this, [this] {
        if (m_probe)
            m_probe->abort();
        if (auto f = std::exchange(m_notAnswered, {}))
            f();
        m_answered = {};
    });
    m_watch.setInterval(kWatchMs);
    connect(&m_watch, &QTimer::timeout, this, &ConnectionKeeper::look);
}

void ConnectionKeeper::watch(bool on)
{
    if (on)
        m_watch.start();
    else
        m_watch.stop();
}

void ConnectionKeeper::look()
{
    if (!m_session.isConnected() || m_timer.isActive())
        return;
    auto ping = [this] {
        if (!m_session.isConnected())
            return;
        try {
            m_session.connection().ping();
        } catch (const std::exception &) {
            // A lost attachment has been noted by the layer; anything else is not ours.
        }
    };
    if (m_server.isEmpty()) {
        ping();
        return;
    }
    knock(ping, [this] {
        if (!m_session.isConnected())
            return;
        m_session.connection().noteFailure(
            fb::Error(fb::ErrorKind::Unavailable,
                      QStringLiteral("Serwer bazy danych %1 nie odpowiada.").arg(m_server), 0, true));
    });
}

void ConnectionKeeper::knock(std::function<void()> answered, std::function<void()> notAnswered)
{
    if (!m_probe) {
        m_probe = new QTcpSocket(this);
        connect(m_probe, &QTcpSocket::connected, this, [this] {
            m_probeTimeout.stop();
            m_probe->abort();
            m_notAnswered = {};
            if (auto f = std::exchange(m_answered, {}))
                f();
        });
        connect(m_probe, &QTcpSocket::errorOccurred, this, [this] {
            m_probeTimeout.stop();
            m_probe->abort();
            m_answered = {};
            if (auto f = std::exchange(m_notAnswered, {}))
                f();
        });
    }
    if (m_probe->state() != QAbstractSocket::UnconnectedState)
        return;   // the last knock has not been answered yet
    m_answered = std::move(answered);
    m_notAnswered = std::move(notAnswered);
    m_probe->connectToHost(hostOf(m_server), portOf(m_server));
    m_probeTimeout.start();
}

ConnectionKeeper::~ConnectionKeeper() = default;

QString ConnectionKeeper::hostOf(const QString &hostAndPort)
{
    return hostAndPort.section(QLatin1Char('/'), 0, 0).trimmed();
}

quint16 ConnectionKeeper::portOf(const QString &hostAndPort)
{
    bool ok = false;
    const int port = hostAndPort.section(QLatin1Char('/'), 1, 1).trimmed().toInt(&ok);
    return ok && port > 0 && port < 65536 ? quint16(port) : quint16(3050);
}

void ConnectionKeeper::start()
{
    m_lastFailure.clear();
    if (!m_timer.isActive())
        m_timer.start();
}

void ConnectionKeeper::stop()
{
    m_timer.stop();
    m_probeTimeout.stop();
    m_answered = {};
    m_notAnswered = {};
    if (m_probe)
        m_probe->abort();
}

void ConnectionKeeper::setIntervals(int retryMs, int watchMs)
{
    m_timer.setInterval(retryMs);
    m_probeTimeout.setInterval(std::max(100, retryMs / 2));
    m_watch.setInterval(watchMs);
}

void ConnectionKeeper::tick()
{
    if (m_session.isConnected() || !m_session.canReconnect()) {
        stop();
        return;
    }
    if (m_server.isEmpty()) {
        attempt();
        return;
    }
    knock([this] { attempt(); }, [] {});
}

void ConnectionKeeper::attempt()
{
    if (m_session.isConnected() || !m_session.canReconnect())
        return;
    try {
        m_session.reconnect(Session::kRetryConnectTimeoutSeconds);
    } catch (const std::exception &e) {
        const QString failure = errorMessage(e);
        if (failure != m_lastFailure && TDM::exists())
            TDM::instance().log().write(QStringLiteral("Ponowne połączenie:"), failure);
        m_lastFailure = failure;
        return;
    }
    stop();
}

QString ConnectionKeeper::reconnectNow()
{
    try {
        m_session.reconnect(Session::kRetryConnectTimeoutSeconds);
    } catch (const std::exception &e) {
        const QString failure = errorMessage(e);
        if (TDM::exists())
            TDM::instance().log().write(QStringLiteral("Ponowne połączenie:"), failure);
        return failure.isEmpty() ? QStringLiteral("Nieznany błąd.") : failure;
    }
    stop();
    return QString();
}

} // namespace hv
