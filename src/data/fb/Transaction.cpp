#include "data/fb/Transaction.h"

#include "data/fb/Connection.h"
#include "data/fb/FbStatus.h"

#include <algorithm>
#include <ibase.h>

namespace hv::fb {

using namespace detail;

Transaction::Transaction(Connection &connection)
    : Transaction(connection, Options{})
{
}

Transaction::Transaction(Connection &connection, Options options)
    : m_connection(connection)
    , m_options(options)
{
    m_connection.m_transactions.push_back(this);
}

Transaction::~Transaction()
{
    endByConnection(false);
    // Once orphaned, m_connection refers to a destroyed object, so its list must not be touched.
    if (!m_orphaned) {
        auto &list = m_connection.m_transactions;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

bool Transaction::connectionLost() const
{
    return m_orphaned || m_connection.isLost();
}

void Transaction::endByConnection(bool connectionGone)
{
    // Nothing to roll back on a lost attachment: the server drops the work
    // with it.
    if (connectionLost())
        m_tra.drop();
    else
        m_tra.reset();   // rolls back; a failed rollback only lets go of the handle
    if (connectionGone)
        m_orphaned = true;
}

void Transaction::start()
{
    if (m_tra)
        return;
    if (m_orphaned || !m_connection.isOpen() || m_connection.isLost())
        throw noConnectionError();

    guardedOn(m_connection, [&] {
        Status st;
        XpbBuilder tpb(util()->getXpbBuilder(st.get(), Firebird::IXpbBuilder::TPB, nullptr, 0));
        if (m_options.readCommitted) {
            tpb->insertTag(st.get(), isc_tpb_read_committed);
            tpb->insertTag(st.get(), m_options.recVersion ? isc_tpb_rec_version : isc_tpb_no_rec_version);
        } else {
            tpb->insertTag(st.get(), isc_tpb_concurrency);
        }
        tpb->insertTag(st.get(), m_options.wait ? isc_tpb_wait : isc_tpb_nowait);
        tpb->insertTag(st.get(), m_options.readOnly ? isc_tpb_read : isc_tpb_write);
        m_tra.reset(m_connection.attachment()->startTransaction(st.get(), tpb->getBufferLength(st.get()),
                                                                 tpb->getBuffer(st.get())));
    });
}

Firebird::ITransaction *Transaction::handle()
{
    start();
    return m_tra.get();
}

void Transaction::commit()
{
    if (!m_tra)
        return;
    if (connectionLost())
        throw noConnectionError();
    guardedOn(m_connection, [&] {
        Status st;
        m_tra->commit(st.get());
    });
    m_tra.ended();   // the commit released the interface
}

void Transaction::commitRetaining()
{
    if (!m_tra)
        return;
    if (connectionLost())
        throw noConnectionError();
    guardedOn(m_connection, [&] {
        Status st;
        m_tra->commitRetaining(st.get());
    });
}

void Transaction::rollback()
{
    if (!m_tra)
        return;
    if (connectionLost()) {
        m_tra.drop();
        return;
    }
    // A transaction that cannot even be rolled back (connection lost) is gone
    // all the same: the owner lets go of it when the failure leaves.
    TransactionHandle tra = std::move(m_tra);
    guardedOn(m_connection, [&] {
        Status st;
        tra->rollback(st.get());
        tra.ended();
    });
}

void Transaction::rollbackRetaining()
{
    if (!m_tra)
        return;
    if (connectionLost()) {
        m_tra.drop();   // its work is gone with the attachment
        return;
    }
    guardedOn(m_connection, [&] {
        Status st;
        m_tra->rollbackRetaining(st.get());
    });
}

} // namespace hv::fb
