#pragma once

#include "data/fb/Connection.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace hv::fb { class Error; }

namespace hv::test {

// Databases on the Firebird server on loopback, for the tests of more than one
// workstation. The account is HV_TEST_FB_USER (SYSDBA) with HV_TEST_FB_PASSWORD
// (masterkey); the files go to HV_TEST_FB_DIR or to a temporary folder the
// server's user may write to. With HV_TEST_REQUIRE_SERVER=1 a missing server
// fails the tests instead of skipping them. The databases made go with the object.
class ServerDatabase
{
public:
    static constexpr const char *kNoAccount = "no server account given (HV_TEST_FB_USER, HV_TEST_FB_PASSWORD)";

    ServerDatabase();
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase &) = delete;
    ServerDatabase &operator=(const ServerDatabase &) = delete;

    static fb::ConnectParams account();
    static bool required();
    // No password given and no server required: the test skips.
    static bool noAccount();
    // The server is not there and not required: the test skips.
    static bool skips(const fb::Error &e);
    // "localhost:path", the name a database on the server is opened by.
    static QString name(const QString &path);
    // The path part of a "host:path" name.
    static QString pathOf(const QString &databaseName);
    // Ends victim's attachment from admin's (SYSDBA) as an administrator
    // would, through MON$ATTACHMENTS: victim's next call fails with
    // "connection shutdown". Throws fb::Error.
    static void dropAttachment(fb::Connection &admin, fb::Connection &victim);

    // The server's folder of the databases.
    const QString &folder() const { return m_folder; }
    // A fresh "<prefix>_<uuid>.fdb" in the folder, not made yet but removed with the object.
    QString newPath(const QString &prefix);
    // A fresh "<prefix>_<uuid>.fdb" created through the server on `connection`,
    // which stays attached to it; its path on the server. Throws fb::Error.
    QString create(fb::Connection &connection, const QString &prefix, const fb::CreateOptions &options = {});

private:
    std::unique_ptr<QTemporaryDir> m_tempDir;
    QString m_folder;
    QStringList m_made;
};

} // namespace hv::test
