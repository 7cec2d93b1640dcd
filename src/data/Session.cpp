#include "data/Session.h"

#include "data/fb/FbError.h"

namespace hv {

namespace {
Session *g_session = nullptr;
}

Session::Session() = default;

Session::~Session()
{
    try {
        disconnect();
    } catch (...) {
        // Nothing sensible to do while tearing down.
    }
    if (g_session == this)
        g_session = nullptr;
}

void Session::connect(const QString &databaseName, const fb::ConnectParams &params)
{
    disconnect();
    attach(databaseName, params);
    m_databaseName = databaseName;
    m_params = params;
}

void Session::attach(const QString &databaseName, const fb::ConnectParams &params)
{
    if (!m_connection) {
        m_connection = std::make_unique<fb::Connection>();
        m_connection->setLossHandler([this](const fb::Error &) {
            if (m_lossHandler)
                m_lossHandler();
        });
    }
    if (!m_transaction)
        m_transaction = std::make_unique<fb::Transaction>(*m_connection);
    m_lossTold = false;
    try {
        m_connection->open(databaseName, params);
        m_transaction->start();
    } catch (...) {
        m_connection->close();
        throw;
    }
}

void Session::reconnect(int connectTimeoutSeconds)
{
    if (m_databaseName.isEmpty())
        throw fb::noConnectionError();
    // Closing ends every transaction on the attachment quietly (a lost one
    // cannot roll back; the server drops its work with the attachment).
    if (m_connection)
        m_connection->close();
    fb::ConnectParams params = m_params;
    params.connectTimeoutSeconds = connectTimeoutSeconds;
    attach(m_databaseName, params);
    if (m_restoredHandler)
        m_restoredHandler();
}

bool Session::isLost() const
{
    return m_connection && m_connection->isLost();
}

void Session::setLossHandler(std::function<void()> handler)
{
    m_lossHandler = std::move(handler);
}

void Session::disconnect()
{
    m_databaseName.clear();
    m_params = fb::ConnectParams{};
    if (m_transaction) {
        try {
            if (m_transaction->isActive() && !isLost())
                m_transaction->rollback();
        } catch (const fb::Error &) {
            // A broken connection cannot roll back; detaching below ends it anyway.
        }
        m_transaction.reset();
    }
    if (m_connection) {
        try {
            m_connection->close();
        } catch (const fb::Error &) {
        }
        m_connection.reset();
    }
}

bool Session::isConnected() const
{
    return m_connection && m_connection->isOpen() && !m_connection->isLost();
}

fb::Connection &Session::connection()
{
    if (!m_connection)
        throw fb::noConnectionError();
    return *m_connection;
}

fb::Transaction &Session::transaction()
{
    if (!m_transaction)
        throw fb::noConnectionError();
    return *m_transaction;
}

Session *Session::instance()
{
    return g_session;
}

void Session::setInstance(Session *session)
{
    g_session = session;
}

} // namespace hv
