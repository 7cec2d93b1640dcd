#include "data/fb/FbStatus.h"

#include "data/fb/Connection.h"

#include <algorithm>
#include <iberror.h>
#include <ibase.h>

namespace hv::fb::detail {

Firebird::IMaster *master()
{
    static Firebird::IMaster *m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil *util()
{
    static Firebird::IUtil *u = master()->getUtilInterface();
    return u;
}

Status::Status()
    : m_status(master()->getStatus())
    , m_wrapper(m_status)
{
}

Status::~Status()
{
    m_status->dispose();
}

QuietStatus::QuietStatus()
    : m_status(master()->getStatus())
    , m_wrapper(m_status)
{
}

QuietStatus::~QuietStatus()
{
    m_status->dispose();
}

bool QuietStatus::failed() const
{
    return (m_status->getState() & Firebird::IStatus::STATE_ERRORS) != 0;
}

std::vector<long> gdsCodes(const Firebird::IStatus *status)
{
    std::vector<long> codes;
    const intptr_t *v = const_cast<Firebird::IStatus *>(status)->getErrors();
    // The vector is a run of tags followed by their arguments. A counted string has two arguments
    // (length and pointer), other tags one, so a wrong step here would read an argument as a tag.
    while (v && *v != isc_arg_end) {
        const intptr_t tag = *v++;
        switch (tag) {
        case isc_arg_gds:
            codes.push_back(static_cast<long>(*v++));
            break;
        case isc_arg_cstring:
            v += 2;
            break;
        default:
            ++v;
            break;
        }
    }
    return codes;
}

// The order of the tests decides when several codes are present: deadlock together with
// update_conflict gives LockConflict, because it is tested first.
ErrorKind classify(const std::vector<long> &codes)
{
    auto has = [&](long c) { return std::find(codes.begin(), codes.end(), c) != codes.end(); };
    if (has(isc_login))
        return ErrorKind::Login;
    // Firebird 3 reports a row held by another transaction (nowait) and a row
    // changed since a snapshot began alike: deadlock + update_conflict. Both
    // mean "someone else has this row".
    if (has(isc_lock_conflict) || has(isc_deadlock))
        return ErrorKind::LockConflict;
    if (has(isc_update_conflict))
        return ErrorKind::UpdateConflict;
    if (has(isc_foreign_key))
        return ErrorKind::ForeignKey;
    static const long unavailable[] = {
        isc_io_error, isc_network_error, isc_net_connect_err, isc_net_connect_listen_err,
        isc_net_read_err, isc_net_write_err, isc_unavailable, isc_lost_db_connection,
        isc_conn_lost, isc_shutdown, isc_att_shutdown, isc_bad_db_format,
    };
    for (long c : unavailable)
        if (has(c))
            return ErrorKind::Unavailable;
    return ErrorKind::Other;
}

bool meansConnectionLost(const std::vector<long> &codes)
{
    static const long lost[] = {
        isc_network_error, isc_net_read_err, isc_net_write_err, isc_lost_db_connection,
        isc_conn_lost, isc_shutdown, isc_att_shutdown, isc_bad_db_handle,
    };
    for (long c : lost)
        if (std::find(codes.begin(), codes.end(), c) != codes.end())
            return true;
    return false;
}

void noteFailure(Connection &connection, const Error &error)
{
    connection.noteFailure(error);
}

Error toError(const Firebird::IStatus *status, const QString &context)
{
    auto *st = const_cast<Firebird::IStatus *>(status);
    char buffer[4096];
    const unsigned n = util()->formatStatus(buffer, sizeof buffer, st);
    QString message = QString::fromUtf8(buffer, int(std::min<unsigned>(n, sizeof buffer))).trimmed();
    if (!context.isEmpty())
        message = context + QLatin1Char('\n') + message;
    const std::vector<long> codes = gdsCodes(status);
    return Error(classify(codes), message, codes.empty() ? 0 : codes.front(), meansConnectionLost(codes));
}

} // namespace hv::fb::detail
