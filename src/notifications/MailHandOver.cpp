#include "notifications/MailHandOver.h"

#include <QCoreApplication>
#include <QProcess>

#include <memory>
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

MailHandOver::MailHandOver(QString program, int waitMs)
    : m_program(std::move(program)), m_waitMs(waitMs)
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
    // Owned by the application: when the opener runs the mail program in the
    // foreground (a desktop without its own opener), it goes on after we stop waiting.
    // The mail program may outlive this one, so it must not hang on our pipes:
    // no input (nor for a text-mode browser a desktop without a mail program
    // falls back on), its output to nowhere, its errors where ours go.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(m_program, {url});
    if (!process->waitForStarted()) {
        m_error = QStringLiteral("Nie można uruchomić programu %1: %2").arg(m_program, process->errorString());
        delete process;
        return Result::NoMailProgram;
    }
    // Failures (no mail program, a bad URL) end the opener at once; one still
    // running after a moment is the mail program's own window, open for the
    // user: opened, and left to run.
    if (!process->waitForFinished(m_waitMs)) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, process, [process] {
            // Only the opener stops; the mail program it started goes on.
            process->disconnect();
            process->kill();
            process->waitForFinished(1000);
        });
        return Result::Opened;
    }
    const std::unique_ptr<QProcess> done(process);
    if (process->exitStatus() != QProcess::NormalExit) {
        m_error = QStringLiteral("Program %1 zakończył pracę nieprawidłowo.").arg(m_program);
        return Result::Failed;
    }
    switch (process->exitCode()) {
    case 0:
        return Result::Opened;
    case 3:   // xdg-email: no program registered for mailto:
        m_error = QStringLiteral("Brak programu pocztowego (%1: nie ustawiono programu dla adresów mailto:).").arg(m_program);
        return Result::NoMailProgram;
    default:
        m_error = QStringLiteral("Program %1 zwrócił kod %2.").arg(m_program).arg(process->exitCode());
        return Result::Failed;
    }
}

} // namespace hv
