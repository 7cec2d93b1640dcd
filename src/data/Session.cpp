/*
 * Holds the database connection with its one started transaction and hands out references to both,
 * throwing when they are absent. connect has to succeed before either is asked for; it first drops
 * whatever was held. The current session is reached through a plain pointer that owns nothing, and
 * the destructor clears it when it points to the object being destroyed.
 */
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
    auto connection = std::make_unique<fb::Connection>();
    connection->open(databaseName, params);
    auto transaction = std::make_unique<fb::Transaction>(*connection);
    transaction->start();
    // The members are set only after open and start have both succeeded; if either throws, the
    // session stays disconnected.
    m_connection = std::move(connection);
    m_transaction = std::move(transaction);
}

void Session::disconnect()
{
    // The transaction was built on the connection, so it is ended and released first.
    if (m_transaction) {
        try {
            if (m_transaction->isActive())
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
    return m_connection && m_connection->isOpen();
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
