#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace hv::test {

// A private desktop configuration for the real xdg-email and xdg-open: with a
// handler, a small script registered for mailto: URLs (or the MIME types
// given: "application/pdf", "x-scheme-handler/https"...) writes down every
// argument it is given; without one, nothing is registered at all (and no
// browser to fall back on). The environment is set while the object lives.
class MailCapture
{
public:
    explicit MailCapture(bool withHandler = true,
                         const QStringList &mimeTypes = {QStringLiteral("x-scheme-handler/mailto")});
    ~MailCapture();
    MailCapture(const MailCapture &) = delete;
    MailCapture &operator=(const MailCapture &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    // The arguments the handler got, one per line, once it has run (the
    // opener starts it in the background); empty after timeoutMs.
    QStringList waitForUrls(int timeoutMs = 10000) const;
    // Whether the handler ran at all within waitMs.
    bool handlerRan(int waitMs) const;

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
    QList<QPair<QByteArray, std::optional<QByteArray>>> m_saved;
};

// A mailto: URL taken apart: the address and the decoded subject and body.
struct MailtoParts
{
    QString to;
    QString subject;
    QString body;
    QStringList otherFields;   // anything else (cc=, bcc=, to=...)
};
MailtoParts parseMailto(const QString &url);

} // namespace hv::test
