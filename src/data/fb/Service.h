#pragma once

#include "data/fb/Connection.h"
#include "data/fb/FbHandles.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace Firebird { class IService; }

namespace hv::fb {

namespace detail {
void detachServiceQuietly(Firebird::IService *service) noexcept;
using ServiceHandle = Owned<Firebird::IService, &detachServiceQuietly>;
} // namespace detail

// One attachment to a services manager: the in-process engine's for a local
// database, a server's over TCP for a remote one. A service is started once
// and then pulled until it ends with run().
class Service
{
public:
    // The file name that makes the backup come to this client, or the restore
    // read its data from it.
    static QString clientStream() { return QStringLiteral("stdout"); }
    static QString clientInput() { return QStringLiteral("stdin"); }

    // host empty: the local engine ("service_mgr"); otherwise "host:service_mgr".
    // Throws fb::Error.
    Service(const QString &host, const ConnectParams &account);
    ~Service();
    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    // file = clientStream(): the backup data is read by run() (Firebird gives
    // no verbose lines then).
    void startBackup(const QString &database, const QString &file, bool verbose);
    // file = clientInput(): run() feeds the backup data. replace: an existing
    // database is overwritten, otherwise the restore only creates a new one.
    void startRestore(const QString &file, const QString &database, bool replace, bool verbose);

    // Shuts the database down fully at once: every attachment is ended and
    // none is let in until a restore replaces it or it is brought online.
    void startFullShutdown(const QString &database);
    // Brings a database that was shut down online again.
    void startOnline(const QString &database);

    struct Handlers
    {
        std::function<void(const QString &)> line;          // each output line
        // Set for a backup streamed to this client: the data as it comes.
        std::function<void(const QByteArray &)> data;
        // The service asks for input (the restore's data, or the name of
        // another volume) of at most maxBytes; an empty answer means there is
        // nothing more. Unset: every request gets nothing.
        std::function<QByteArray(int maxBytes)> input;
    };
    // Pulls the service's output until it ends. A service that failed throws
    // fb::Error with its message.
    void run(const Handlers &handlers);
    // After run() failed: a restore that refused to replace a database
    // somebody is attached to (which it left as it was).
    bool databaseInUse() const { return m_databaseInUse; }

private:
    detail::ServiceHandle m_service;
    bool m_streaming = false;
    bool m_databaseInUse = false;
};

} // namespace hv::fb
