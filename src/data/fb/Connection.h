#pragma once

#include "data/fb/FbHandles.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace Firebird { class IAttachment; class IMaster; class IUtil; }

namespace hv::fb {

class Error;
class Transaction;

struct ConnectParams
{
    QString userName = QStringLiteral("SYSDBA");
    QString password;
    QString lcCtype = QStringLiteral("UNICODE_FSS");
    int connectTimeoutSeconds = 0;   // server only; 0: the client's own default
};

// One attachment. A database name without "host:" is opened by the embedded
// engine in-process; "host:path" goes to a server over TCP.
struct CreateOptions
{
    int pageSize = 8192;
    bool forcedWrites = true;   // off only for throw-away databases (tests)
};

class Connection
{
public:
    Connection();
    ~Connection();                 // detaches; open transactions are rolled back by the engine
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    void open(const QString &databaseName, const ConnectParams &params);
    // Creates a new database (default character set UTF8) and keeps it attached.
    // Refuses (throws) when the file exists.
    void create(const QString &databaseName, const ConnectParams &params);
    void create(const QString &databaseName, const ConnectParams &params, const CreateOptions &options);
    // Rolls back every transaction still active on this connection, then detaches.
    void close();
    // Deletes the attached database (nobody else may be attached); the
    // connection is closed afterwards.
    void dropDatabase();
    bool isOpen() const;
    const QString &databaseName() const { return m_databaseName; }

    // Whether a failure on this attachment said that it is gone (server
    // stopped, network broken, attachment or database shut down). It stays
    // lost until opened again; close() still lets go of it.
    bool isLost() const { return m_lost; }
    // Called once, when the attachment is first found lost, from inside the
    // failing call (before its fb::Error leaves): it must not close or open
    // this connection.
    void setLossHandler(std::function<void(const Error &)> handler) { m_lossHandler = std::move(handler); }
    // Operations on this attachment report their failures here.
    void noteFailure(const Error &error);
    // A round trip to the engine; throws fb::Error (a lost attachment is noted).
    void ping();

    // Runs one statement (DDL or DML) in a transaction of its own and commits.
    void executeImmediate(const QString &sql);
    // Runs a whole script: statements separated by ';' (SET TERM honoured,
    // "--" and "/* */" comments skipped), each committed after DDL.
    // COMMIT/ROLLBACK in the script act on the script's transaction; isql-only
    // SET commands (SQL DIALECT, NAMES, AUTODDL...) are skipped.
    void executeScript(const QString &script);
    // The statements of a script, comments removed, SET TERM applied.
    static QStringList splitScript(const QString &script);

    // Changes at every attach and detach; prepared statements compare it to
    // notice that their handles belong to an earlier attachment.
    quint64 epoch() const { return m_epoch; }

    Firebird::IAttachment *attachment() const { return m_attachment.get(); }

    static Firebird::IMaster *master();
    // "host:path" → true (server); "C:/x", "/x", "x.fdb" → false.
    static bool isRemoteName(const QString &databaseName);

private:
    friend class Transaction;
    void attach(const QString &databaseName, const ConnectParams &params, bool create, const CreateOptions &options);

    detail::AttachmentHandle m_attachment;
    QString m_databaseName;
    quint64 m_epoch = 0;
    bool m_lost = false;
    std::function<void(const Error &)> m_lossHandler;
    std::vector<Transaction *> m_transactions;   // registered by Transaction itself
};

} // namespace hv::fb
