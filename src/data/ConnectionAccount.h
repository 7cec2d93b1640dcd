#pragma once

#include <QString>
#include <QStringList>

namespace hv {

// The account the program connects with (module TFunCData): "SYSDBA" and the
// server's stock administrator password from the installation file, unless
// the protected connection file "params.cd" in the data folder names others.
struct ConnectionAccount
{
    QString userName;
    QString password;
};

// Installation file (program folder "Instalacja.ini"), section "Instalacja",
// key "HasloAdministratora"; empty when missing.
QString stockPassword();
ConnectionAccount defaultConnectionAccount();

// The defaults, with a non-empty "user_name" or "password" of params.cd put in
// their place. A damaged file (a user name holding a control character, a
// password that is not a protected value, or anything but a regular file in
// its place) shows "Błędny format pliku."; a password protected on another
// computer shows otherComputerPasswordText(); either way the defaults are used.
ConnectionAccount readConnectionAccount();
QString otherComputerPasswordText();

// "user_name=…", "password=…", "lc_ctype=UNICODE_FSS" for the database client.
QStringList connectionParameterLines(const ConnectionAccount &account);
// connectionParameterLines(readConnectionAccount()).
QStringList connectionParameters();

// Writes params.cd (owner-only, no container key) with the password protected
// for this computer. False, and nothing written, when the user name holds a
// control character (a line break among them), the password cannot be
// protected or the file cannot be written (something other than a regular
// file in its place, a full disk, a read-only folder); the old file is then
// kept whole and *error says why, in Polish.
bool writeConnectionFile(const QString &userName, const QString &password, QString *error = nullptr);

} // namespace hv
