#pragma once

#include <QString>
#include <memory>

namespace Firebird { class IAttachment; class IMaster; class IUtil; }

namespace hv::fb {

struct ConnectParams
{
    QString userName = QStringLiteral("SYSDBA");
    QString password;
    QString lcCtype = QStringLiteral("UNICODE_FSS");
};

// One attachment. A database name without "host:" is opened by the embedded
// engine in-process; "host:path" goes to a server over TCP.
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
    void close();
    bool isOpen() const;
    const QString &databaseName() const { return m_databaseName; }

    // Runs one statement (DDL or DML) in a transaction of its own and commits.
    void executeImmediate(const QString &sql);
    // Runs a whole script: statements separated by ';' (SET TERM honoured,
    // "--" and "/* */" comments skipped), each committed after DDL.
    void executeScript(const QString &script);

    Firebird::IAttachment *attachment() const { return m_attachment; }

    static Firebird::IMaster *master();
    // "host:path" → true (server); "C:/x", "/x", "x.fdb" → false.
    static bool isRemoteName(const QString &databaseName);

private:
    Firebird::IAttachment *m_attachment = nullptr;
    QString m_databaseName;
};

} // namespace hv::fb
