#pragma once

#include "data/fb/Connection.h"

#include <QString>
#include <QStringList>

namespace hv {

class IniFile;
struct ConnectionSettings;

// The account part of the database choice: the typed user and password and
// whether the stored account is to be forgotten.
struct AccountEdit
{
    bool restore = false;
    QString userName;
    QString password;

    // The typed fields change the account when either of them, trimmed, is not empty.
    bool changesAccount() const;
};

// The account to test and to keep: the current connection parameter lines,
// the default account ("SYSDBA" and the stock password) in their place when
// restoring, then the trimmed typed fields over them when not empty.
fb::ConnectParams effectiveConnectParams(const QStringList &currentLines, const AccountEdit &edit);

// What the window shows when it is kept.
struct DatabaseChoice
{
    bool remote = false;
    QString host;
    QString database;
    QStringList hosts;       // the address list
    QStringList databases;   // the database list
    AccountEdit account;
};

// "host:path" when remote, the path alone otherwise (both trimmed).
QString choiceDatabaseName(const DatabaseChoice &choice);

// Keeps the choice: the connection settings (the host emptied for a local
// database), both recent lists tidied and written to the settings, params.cd
// deleted when restoring and written with the effective account when the
// fields change it. Throws std::runtime_error when params.cd cannot be
// deleted or written; the settings and lists are then left as they were.
void keepDatabaseChoice(const DatabaseChoice &choice, const QStringList &currentLines,
                        const QStringList &ownAddresses, ConnectionSettings &settings, IniFile &ini);

} // namespace hv
