#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QTcpSocket;

namespace hv {

class Session;

// Gets a lost database connection back: every few seconds a quiet attempt,
// and one at once on the user's word. Success is told by the session's
// restored handler, whoever asked for it. For a server it first knocks on the
// server's port without waiting, so that a server that is down (or a host
// that does not answer) never freezes the window; the attach is tried only
// once the port answers.
class ConnectionKeeper : public QObject
{
    Q_OBJECT
public:
    static constexpr int kRetryMs = 5000;

    explicit ConnectionKeeper(Session &session, QObject *parent = nullptr);
    ~ConnectionKeeper() override;

    // Server address of the database ("host" or "host/port"); empty for a local file.
    void setServer(const QString &hostAndPort) { m_server = hostAndPort; }
    // Starts the quiet attempts (after a loss); stop() ends them.
    void start();
    void stop();
    bool isRetrying() const { return m_timer.isActive(); }

    // While connected: every kWatchMs a look whether the attachment is still
    // there, so that a server gone is noticed even while nobody works.
    // A server whose port does not answer counts as lost without waiting
    // on the attachment.
    void watch(bool on);
    static constexpr int kWatchMs = 30000;
    // Tests wait less.
    void setIntervals(int retryMs, int watchMs);

    // One attempt now, waiting for the server; the failure's text, or empty
    // when connected again.
    QString reconnectNow();

    // "host/port" → host and port (3050 when not given).
    static QString hostOf(const QString &hostAndPort);
    static quint16 portOf(const QString &hostAndPort);

private:
    void tick();
    void attempt();
    void look();
    // Knocks on the server's port; then runs answered or notAnswered.
    void knock(std::function<void()> answered, std::function<void()> notAnswered);

    Session &m_session;
    QString m_server;
    QTimer m_timer;
    QTcpSocket *m_probe = nullptr;
    QTimer m_probeTimeout;
    QTimer m_watch;
    std::function<void()> m_answered;
    std::function<void()> m_notAnswered;
    QString m_lastFailure;   // logged once per kind of failure, not every few seconds
};

} // namespace hv
