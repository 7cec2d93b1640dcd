#pragma once

#include "data/fb/Connection.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace hv::test {

// A fresh embedded database in a temporary folder, built from db/schema.sql
// (HV_SCHEMA_SQL), attached and ready; the folder and the file go with the object.
// Throws hv::fb::Error when the database cannot be made.
class TempDatabase
{
public:
    struct Options
    {
        bool loadSchema = true;   // run HV_SCHEMA_SQL after creating
        QString extraScript;      // run after the schema (test tables, rows)
        QString fileName = QStringLiteral("test.fdb");
    };

    TempDatabase();
    explicit TempDatabase(const Options &options);
    ~TempDatabase();
    TempDatabase(const TempDatabase &) = delete;
    TempDatabase &operator=(const TempDatabase &) = delete;

    const QString &path() const { return m_path; }          // the database file
    QString folder() const { return m_dir.path(); }          // for other files of a test
    hv::fb::Connection &connection() { return *m_connection; }
    // The account used for the embedded engine (which does not check passwords).
    static hv::fb::ConnectParams connectParams();

    void runScript(const QString &script) { m_connection->executeScript(script); }
    // Detaches and attaches again (e.g. to see what really was committed).
    void reopen();
    // Detaches, e.g. before another component opens the same file in this process.
    void close() { m_connection->close(); }

    // The text of HV_SCHEMA_SQL (throws when it cannot be read).
    static QString schemaScript();

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<hv::fb::Connection> m_connection;
};

} // namespace hv::test
