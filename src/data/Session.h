#pragma once

#include "data/fb/Connection.h"
#include "data/fb/Transaction.h"

#include <QString>
#include <functional>
#include <memory>

namespace hv {

// The program's one connection and its shared transaction (read committed,
// record versions, no wait). Changes are made permanent with commitRetaining;
// a failed operation undoes its own work with rollbackRetaining.
class Session
{
public:
    Session();
    ~Session();

    // Opens databaseName (local path or "host:path"); throws fb::Error.
    // The connection object stays the same one for the whole life of the
    // session (windows and editors may keep it); only its attachment changes.
    void connect(const QString &databaseName, const fb::ConnectParams &params);
    // Rolls back what is uncommitted (retaining is moot once detached) and detaches.
    void disconnect();
    // Attached and not found lost.
    bool isConnected() const;

    // The attachment was found gone (server stopped, network broken, shut
    // down): nothing can be done on it any more. Every transaction on it has
    // lost its uncommitted work.
    bool isLost() const;
    // Opens the database of the last connect() again, with the same account,
    // after a loss: lets go of the broken attachment, attaches and starts the
    // shared transaction again. Prepared statements are prepared again at
    // their next use; transactions of their own (an editor's) start again
    // empty. Throws fb::Error while the database cannot be reached.
    void reconnect(int connectTimeoutSeconds = 0);
    // How long a retry may wait for a server that does not answer: the
    // program waits on it with its window.
    static constexpr int kRetryConnectTimeoutSeconds = 5;
    // Whether connect() succeeded once since the last disconnect() (what reconnect() reopens).
    bool canReconnect() const { return !m_databaseName.isEmpty(); }
    const QString &databaseName() const { return m_databaseName; }
    // The account of the last connect() (a worker's own attachment uses it too).
    const fb::ConnectParams &connectParams() const { return m_params; }
    // Told once per loss, from inside the failing call (it must not
    // reconnect there; the main window defers its work).
    void setLossHandler(std::function<void()> handler);
    // Told after every successful reconnect(), whoever asked for it.
    void setRestoredHandler(std::function<void()> handler) { m_restoredHandler = std::move(handler); }
    // Whoever has already told the user about the present loss says so, so
    // that the message is not shown twice; cleared by every (re)connection.
    void setLossTold() { m_lossTold = true; }
    bool lossTold() const { return m_lossTold; }

    fb::Connection &connection();
    fb::Transaction &transaction();     // the shared one; throws fb::Error(Usage) when not connected

    // The program's instance (owned by the main window); tests may set their own.
    static Session *instance();
    static void setInstance(Session *session);

private:
    void attach(const QString &databaseName, const fb::ConnectParams &params);

    std::unique_ptr<fb::Connection> m_connection;
    std::unique_ptr<fb::Transaction> m_transaction;
    QString m_databaseName;
    fb::ConnectParams m_params;
    std::function<void()> m_lossHandler;
    std::function<void()> m_restoredHandler;
    bool m_lossTold = false;
};

} // namespace hv
