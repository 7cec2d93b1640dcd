#pragma once

#include "data/fb/FbHandles.h"

namespace Firebird { class ITransaction; }

namespace hv::fb {

class Connection;

// read_committed + rec_version + nowait unless told otherwise.
// Destroying an active transaction rolls it back, and so does closing its
// connection: work not committed is never kept by a disconnection.
// A Transaction must not outlive its Connection's object (it is told when
// that object goes and then refuses work).
class Transaction
{
public:
    struct Options
    {
        bool readCommitted = true;
        bool recVersion = true;
        bool wait = false;
        bool readOnly = false;
    };

    explicit Transaction(Connection &connection);
    Transaction(Connection &connection, Options options);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void start();                 // no-op when already active
    bool isActive() const { return bool(m_tra); }
    void commit();
    void commitRetaining();
    void rollback();
    void rollbackRetaining();

    Connection &connection() const { return m_connection; }
    // Its connection's attachment was found lost, or its connection object is gone.
    bool connectionLost() const;
    const Options &options() const { return m_options; }
    // Starts the transaction when needed.
    Firebird::ITransaction *handle();

private:
    friend class Connection;
    void endByConnection(bool connectionGone);   // rolls back quietly

    Connection &m_connection;
    Options m_options;
    detail::TransactionHandle m_tra;
    bool m_orphaned = false;
};

} // namespace hv::fb
