#include "notifications/MailHandOver.h"

#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace hv {

QString checkedMailAddress(const QString &text)
{
    const QString address = text.trimmed();
    // The local part from RFC 5322's atoms without the characters that mean
    // something in a URL ("?", "&", "#", "%", ",") or need encoding in one;
    // a domain of letters, digits and hyphens.
    static const QRegularExpression local(QStringLiteral("^[A-Za-z0-9!$'*+/=_~-]+(\\.[A-Za-z0-9!$'*+/=_~-]+)*$"));
    static const QRegularExpression ascii(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+$"));
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at <= 0 || address.size() > 254)
        return {};
    const QString user = address.left(at);
    const QString domain = address.mid(at + 1);
    if (!local.match(user).hasMatch() || domain.contains(QLatin1Char('%')))
        return {};
    // A domain with national letters is written in its ASCII form.
    const QString ace = QString::fromLatin1(QUrl::toAce(domain, QUrl::AceTransitionalProcessing));
    if (!ascii.match(ace).hasMatch())
        return {};
    return user + QLatin1Char('@') + ace;
}

QString mailtoUrl(const MailMessage &message)
{
    const QString address = checkedMailAddress(message.to);
    if (address.isEmpty())
        return {};
    const auto encode = [](QString text) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    };
    // The rarer characters a local part may have ("'", "=", "/") are written
    // encoded too, so that no opener script on the way sees them.
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    QString url = QStringLiteral("mailto:") + QString::fromLatin1(QUrl::toPercentEncoding(address.left(at), "+"))
                  + address.mid(at);
    QStringList fields;
    if (!message.subject.isEmpty())
        fields << QStringLiteral("subject=") + encode(message.subject);
    if (!message.body.isEmpty())
        fields << QStringLiteral("body=") + encode(message.body);
    if (!fields.isEmpty())
        url += QLatin1Char('?') + fields.join(QLatin1Char('&'));
    return url;
}

QString MailHandOver::noMailProgramText()
{
    return QStringLiteral(
        "Nie można przygotować wiadomości e-mail: w systemie nie ustawiono domyślnego programu pocztowego.\n"
        "Ustaw program pocztowy w ustawieniach pulpitu (aplikacje domyślne - poczta).");
}

MailHandOver::MailHandOver(QString program)
    : m_program(std::move(program))
{
}

MailHandOver::Result MailHandOver::open(const MailMessage &message)
{
    m_error.clear();
    const QString url = mailtoUrl(message);
    if (url.isEmpty()) {
        m_error = QStringLiteral("Nieprawidłowy adres e-mail: '%1'").arg(message.to);
        return Result::BadAddress;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A text-mode browser that a desktop without a mail program falls back on
    // must not wait for keys that never come.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(m_program, {url});
    if (!process.waitForStarted()) {
        m_error = QStringLiteral("Nie można uruchomić programu %1: %2").arg(m_program, process.errorString());
        return Result::NoMailProgram;
    }
    // The opener only starts the mail program; a minute covers a slow desktop.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        m_error = QStringLiteral("Program %1 nie zakończył pracy w ciągu minuty.").arg(m_program);
        return Result::Failed;
    }
    const QString output = QString::fromLocal8Bit(process.readAll()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit) {
        m_error = QStringLiteral("Program %1 zakończył pracę nieprawidłowo. %2").arg(m_program, output);
        return Result::Failed;
    }
    switch (process.exitCode()) {
    case 0:
        return Result::Opened;
    case 3:   // xdg-email: no program registered for mailto:
        m_error = QStringLiteral("Brak programu pocztowego (%1: %2)").arg(m_program, output);
        return Result::NoMailProgram;
    default:
        m_error = QStringLiteral("Program %1 zwrócił kod %2. %3").arg(m_program).arg(process.exitCode()).arg(output);
        return Result::Failed;
    }
}

} // namespace hv
