#pragma once

#include "data/fb/Connection.h"
#include "data/fb/Transaction.h"

#include <QString>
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
    void connect(const QString &databaseName, const fb::ConnectParams &params);
    // Rolls back what is uncommitted (retaining is moot once detached) and detaches.
    void disconnect();
    bool isConnected() const;

    fb::Connection &connection();
    fb::Transaction &transaction();     // the shared one; throws fb::Error(Usage) when not connected

    // The program's instance (owned by the main window); tests may set their own.
    static Session *instance();
    static void setInstance(Session *session);

private:
    std::unique_ptr<fb::Connection> m_connection;
    std::unique_ptr<fb::Transaction> m_transaction;
};

} // namespace hv
