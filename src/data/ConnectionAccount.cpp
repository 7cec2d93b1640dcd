#include "data/ConnectionAccount.h"

#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "data/base/RegularFile.h"
#include "data/base/SafeFileWrite.h"
#include "data/Container.h"
#include "data/Prompts.h"
#include "data/SecretBox.h"

#include <QFile>

namespace hv {

namespace {

const QString kUserName = QStringLiteral("user_name");
const QString kPassword = QStringLiteral("password");
const QString kLcCtype = QStringLiteral("lc_ctype");
const QString kCharacterSet = QStringLiteral("UNICODE_FSS");

void reportDamagedFile()
{
    Prompts &prompts = Prompts::instance();
    prompts.beep(Prompts::Beep::Standard);
    prompts.warn(appTitle(), QStringLiteral("Błędny format pliku."));
}

void reportOtherComputer()
{
    Prompts &prompts = Prompts::instance();
    prompts.beep(Prompts::Beep::Standard);
    prompts.warn(appTitle(), otherComputerPasswordText());
}

// name=value lines, CR LF (a bare LF is accepted too); the first of a name wins.
QString lineValue(const QStringList &lines, const QString &name)
{
    for (const QString &line : lines) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq > 0 && line.left(eq).compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(eq + 1);
    }
    return QString();
}

// The client reads the name up to its first NUL, so "SYSDBA\0x" would log in
// as SYSDBA; no control character belongs in an account name.
bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control)
            return true;
    return false;
}

} // namespace

QString otherComputerPasswordText()
{
    return QStringLiteral("Hasło zapisane w pliku \"params.cd\" należy do innego komputera "
                          "(folder danych skopiowano z innego komputera) i nie można go tu odczytać.\n\n"
                          "Wpisz hasło ponownie: Ustawienia >> Wybór bazy danych, \"Zmiana parametrów dostępu\".\n"
                          "Do tego czasu program łączy się kontem domyślnym.");
}

QString stockPassword()
{
    const IniFile installation(AppPaths::installationFile());
    return installation.readString(QStringLiteral("Instalacja"), QStringLiteral("HasloAdministratora"));
}

ConnectionAccount defaultConnectionAccount()
{
    return ConnectionAccount{QStringLiteral("SYSDBA"), stockPassword()};
}

ConnectionAccount readConnectionAccount()
{
    ConnectionAccount account = defaultConnectionAccount();
    const QString path = AppPaths::paramsFile();
    if (!QFile::exists(path))
        return account;

    QFile file;
    if (!openRegularFile(file, path, QIODevice::ReadOnly)) {
        reportDamagedFile();
        return account;
    }
    // The codec tells the user what went wrong (nothing after a cancelled password).
    const std::optional<QByteArray> payload = ContainerCodec::instance().decode(file.readAll());
    if (!payload)
        return account;

    QString text = QString::fromUtf8(*payload);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    const QStringList lines = text.split(u'\n');

    const QString userName = lineValue(lines, kUserName);
    if (hasControlCharacter(userName)) {
        reportDamagedFile();
        return account;
    }
    const QString stored = lineValue(lines, kPassword);
    QString password;
    if (!stored.isEmpty()) {
        const SecretBox::Result opened = SecretBox::open(stored);
        if (opened.status == SecretBox::Opened::OtherComputer) {
            // A data folder brought from another computer: its password stays there.
            reportOtherComputer();
            return account;
        }
        if (opened.status == SecretBox::Opened::Damaged) {
            reportDamagedFile();
            return account;
        }
        password = opened.plain;
    }
    if (!userName.isEmpty())
        account.userName = userName;
    if (!password.isEmpty())
        account.password = password;
    return account;
}

QStringList connectionParameterLines(const ConnectionAccount &account)
{
    return {kUserName + u'=' + account.userName,
            kPassword + u'=' + account.password,
            kLcCtype + u'=' + kCharacterSet};
}

QStringList connectionParameters()
{
    return connectionParameterLines(readConnectionAccount());
}

bool writeConnectionFile(const QString &userName, const QString &password, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    const QString path = AppPaths::paramsFile();
    // A line break would let the name add lines of its own to the file, and
    // a file with any control character in the name is read as damaged.
    if (hasControlCharacter(userName))
        return fail(QStringLiteral("Nazwa użytkownika nie może zawierać znaków sterujących."));
    const std::optional<QString> protectedPassword = SecretBox::protect(password);
    if (!protectedPassword)
        return fail(QStringLiteral("Nie można zabezpieczyć hasła na tym komputerze; nie zapisano pliku %1.").arg(path));
    if (!AppPaths::ensureDataFolder())
        return fail(QStringLiteral("Nie można utworzyć folderu danych %1.").arg(AppPaths::dataFolder()));

    const QString text = kUserName + u'=' + userName + QLatin1String("\r\n")
                         + kPassword + u'=' + *protectedPassword + QLatin1String("\r\n")
                         + kLcCtype + u'=' + kCharacterSet + QLatin1String("\r\n");
    const QByteArray bytes = containerEncode(text.toUtf8(), QString());

    // Owner-only before the file takes its name, so it is never readable by others.
    const FileWriteResult written = writeFileSafely(path, bytes, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!written)
        return fail(written.message());
    return true;
}

} // namespace hv
