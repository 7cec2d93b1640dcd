#pragma once

#include <QString>
#include <QStringList>

namespace hv {

// A prepared message for the user's mail program.
struct MailMessage
{
    QString to;
    QString subject;
    QString body;    // plain text, lines separated by "\n"
};

// The address as it may stand in a mailto: URL: one plain address
// (local@domain, no spaces, quotes, "?", "&", "#", "%", ",", ";" or line breaks),
// the domain in its ASCII form. Empty when the text is not such an address.
QString checkedMailAddress(const QString &text);

// "mailto:ADDRESS?subject=...&body=...", of the checked address; subject and
// body percent-encoded as UTF-8, line breaks as CR LF. Empty when the address does
// not pass checkedMailAddress().
QString mailtoUrl(const MailMessage &message);

// Opens the message in the user's mail program through xdg-email, given the
// URL as its only argument (no shell, none of its own encoding).
class MailHandOver
{
public:
    enum class Result { Opened, NoMailProgram, BadAddress, Failed };

    // waitMs: how long the opener is waited for; one still running then has
    // the mail program open (it runs it in the foreground) and is left to run.
    explicit MailHandOver(QString program = QStringLiteral("xdg-email"), int waitMs = 5000);

    // What the user is told when no mail program is registered.
    static QString noMailProgramText();

    // Waits until the opener returns, or waitMs (the mail program itself runs on).
    Result open(const MailMessage &message);
    // What went wrong in the last open(), for the log.
    const QString &error() const { return m_error; }

private:
    QString m_program;
    int m_waitMs = 5000;
    QString m_error;
};

} // namespace hv
