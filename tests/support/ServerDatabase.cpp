#include "support/ServerDatabase.h"

#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QDir>
#include <QFile>
#include <QUuid>

namespace hv::test {

namespace {

QString env(const char *name, const QString &fallback)
{
    // A variable set to an empty value counts as unset.
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}

} // namespace

ServerDatabase::ServerDatabase()
    : m_folder(qEnvironmentVariable("HV_TEST_FB_DIR"))
{
    if (m_folder.isEmpty()) {
        m_tempDir = std::make_unique<QTemporaryDir>();
        m_folder = m_tempDir->path();
        // The server may run as another user: it must be able to write here.
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther
                                            | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup);
    }
}

ServerDatabase::~ServerDatabase()
{
    for (const QString &path : std::as_const(m_made)) {
        QFile::remove(path);
        // What a restore on the server leaves beside the database it replaced.
        QFile::remove(path + QStringLiteral(".odtwarzana.fbk"));
    }
}

fb::ConnectParams ServerDatabase::account()
{
    fb::ConnectParams p;
    p.userName = env("HV_TEST_FB_USER", QStringLiteral("SYSDBA"));
    p.password = env("HV_TEST_FB_PASSWORD", QStringLiteral("masterkey"));
    return p;
}

bool ServerDatabase::required()
{
    return qEnvironmentVariable("HV_TEST_REQUIRE_SERVER") == QLatin1String("1");
}

bool ServerDatabase::noAccount()
{
    // Only the password counts, since the user name has a default. When a server is required this
    // is false, and account() falls back to its defaults.
    return qEnvironmentVariableIsEmpty("HV_TEST_FB_PASSWORD") && !required();
}

bool ServerDatabase::skips(const fb::Error &e)
{
    return e.kind() == fb::ErrorKind::Unavailable && !required();
}

QString ServerDatabase::name(const QString &path)
{
    return QStringLiteral("localhost:") + path;
}

QString ServerDatabase::pathOf(const QString &databaseName)
{
    return databaseName.section(QLatin1Char(':'), 1);
}

void ServerDatabase::dropAttachment(fb::Connection &admin, fb::Connection &victim)
{
    qint64 id = 0;
    {
        fb::Transaction tr(victim);
        fb::Statement st(tr, QStringLiteral("select current_connection from rdb$database"));
        st.execute();
        if (st.next())
            id = st.toInt(0);
        st.close();
        tr.commit();
    }
    fb::Transaction tr(admin);
    fb::Statement del(tr, QStringLiteral("delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID = :ID"));
    del.setInt(QStringLiteral("ID"), id);
    del.execute();
    tr.commit();
}

QString ServerDatabase::newPath(const QString &prefix)
{
    const QString path =
        QDir(m_folder).filePath(QStringLiteral("%1_%2.fdb").arg(prefix, QUuid::createUuid().toString(QUuid::Id128)));
    // Remembered before the file exists, so a creation that fails halfway is cleaned up too.
    m_made << path;
    return path;
}

QString ServerDatabase::create(fb::Connection &connection, const QString &prefix, const fb::CreateOptions &options)
{
    // The folder is empty when QTemporaryDir could not make one; a relative path would otherwise
    // be sent to the server.
    if (m_folder.isEmpty())
        throw fb::Error(fb::ErrorKind::Other, QStringLiteral("no temporary folder for the server's databases"));
    const QString path = newPath(prefix);
    connection.create(name(path), account(), options);
    return path;
}

} // namespace hv::test
