/*
 * Creates a database file in its own temporary folder, then runs the schema and the caller's extra
 * script on the same connection, which stays attached. Any failing step throws out of the
 * constructor, so a constructed object is ready to use.
 */
#include "support/TempDatabase.h"

#include "data/fb/FbError.h"

#include <QFile>

namespace hv::test {

TempDatabase::TempDatabase()
    : TempDatabase(Options{})
{
}

TempDatabase::TempDatabase(const Options &options)
    : m_connection(std::make_unique<hv::fb::Connection>())
{
    // Checked first, because an invalid folder would give no usable file path.
    if (!m_dir.isValid())
        throw hv::fb::Error(hv::fb::ErrorKind::Unavailable,
                            QStringLiteral("Cannot make a temporary folder: %1").arg(m_dir.errorString()));
    m_path = m_dir.filePath(options.fileName);
    hv::fb::CreateOptions create;
    create.forcedWrites = false;   // a throw-away file: no need to wait for the disk
    m_connection->create(m_path, connectParams(), create);
    if (options.loadSchema) {
        const QString schema = schemaScript();
        // A blank schema file is skipped rather than executed.
        if (!schema.trimmed().isEmpty())
            m_connection->executeScript(schema);
    }
    if (!options.extraScript.isEmpty())
        m_connection->executeScript(options.extraScript);
}

TempDatabase::~TempDatabase()
{
    m_connection.reset();   // detach before the folder is removed
}

hv::fb::ConnectParams TempDatabase::connectParams()
{
    hv::fb::ConnectParams p;
    p.userName = QStringLiteral("SYSDBA");
    p.lcCtype = QStringLiteral("UNICODE_FSS");
    return p;
}

// The Connection object itself is kept, so references obtained from connection() stay valid.
void TempDatabase::reopen()
{
    m_connection->close();
    m_connection->open(m_path, connectParams());
}

QString TempDatabase::schemaScript()
{
    // HV_SCHEMA_SQL must expand to a string literal, as QStringLiteral accepts nothing else.
    QFile f(QStringLiteral(HV_SCHEMA_SQL));
    if (!f.open(QIODevice::ReadOnly))
        throw hv::fb::Error(hv::fb::ErrorKind::Unavailable,
                            QStringLiteral("Cannot read %1: %2").arg(f.fileName(), f.errorString()));
    return QString::fromUtf8(f.readAll());
}

} // namespace hv::test
