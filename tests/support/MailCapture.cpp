#include "support/MailCapture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QDir>
#include <QThread>
#include <QUrl>

#include <optional>

namespace hv::test {

namespace {

void writeFile(const QString &path, const QByteArray &text, bool executable = false)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text);
    f.close();
    // The desktop entry runs the script directly, so it needs the execute bit.
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

} // namespace

MailCapture::MailCapture(bool withHandler, const QStringList &mimeTypes)
{
    if (!m_dir.isValid())
        return;
    QDir(m_dir.path()).mkpath(QStringLiteral("cfg"));
    QDir(m_dir.path()).mkpath(QStringLiteral("data/applications"));
    if (withHandler) {
        // Written to a side file first, so that a half-written list is never read.
        writeFile(path(QStringLiteral("cap.sh")),
                  QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part' && mv '%1.part' '%1'\n")
                      .arg(path(QStringLiteral("got.txt"))).toUtf8(), true);
        writeFile(path(QStringLiteral("data/applications/capture.desktop")),
                  QStringLiteral("[Desktop Entry]\nType=Application\nName=Capture\nExec=%1 %u\n"
                                 "MimeType=%2;\n")
                      .arg(path(QStringLiteral("cap.sh")), mimeTypes.join(u';'))
                      .toUtf8());
        QByteArray defaults = "[Default Applications]\n";
        for (const QString &type : mimeTypes)
            defaults += type.toUtf8() + "=capture.desktop\n";
        writeFile(path(QStringLiteral("cfg/mimeapps.list")), defaults);
    }
    const QList<QPair<QByteArray, QByteArray>> env{
        {"DISPLAY", ":99"},
        {"XDG_CONFIG_HOME", path(QStringLiteral("cfg")).toUtf8()},
        {"XDG_DATA_HOME", path(QStringLiteral("data")).toUtf8()},
        {"XDG_DATA_DIRS", (path(QStringLiteral("data")) + QStringLiteral(":/usr/share")).toUtf8()},
        {"XDG_CURRENT_DESKTOP", ""},
        // The desktop's fallback: a browser that is not there.
        {"BROWSER", "hv-test-no-such-browser"},
    };
    for (const auto &[name, value] : env) {
        m_saved.append({name, qEnvironmentVariableIsSet(name.constData())
                                  ? std::optional<QByteArray>(qgetenv(name.constData())) : std::nullopt});
        qputenv(name.constData(), value);
    }
}

MailCapture::~MailCapture()
{
    for (const auto &[name, value] : m_saved) {
        if (value)
            qputenv(name.constData(), *value);
        else
            qunsetenv(name.constData());
    }
}

QStringList MailCapture::waitForUrls(int timeoutMs) const
{
    const QString file = m_dir.filePath(QStringLiteral("got.txt"));
    QDeadlineTimer deadline(timeoutMs);
    // Returns as soon as the file appears; the timeout only limits the wait.
    while (!QFile::exists(file) && !deadline.hasExpired())
        QThread::msleep(20);
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    // The script ends each argument with a newline, so "a\n" splits into "a" and an empty piece,
    // which is dropped.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool MailCapture::handlerRan(int waitMs) const
{
    // Sleeps the full time, since only then can a missing file count as the handler not having
    // run.
    QThread::msleep(waitMs);
    return QFile::exists(m_dir.filePath(QStringLiteral("got.txt")));
}

MailtoParts parseMailto(const QString &url)
{
    MailtoParts parts;
    // Any other scheme gives empty parts.
    if (!url.startsWith(QLatin1String("mailto:")))
        return parts;
    const QString rest = url.mid(7);
    const qsizetype q = rest.indexOf(QLatin1Char('?'));
    parts.to = QUrl::fromPercentEncoding(rest.left(q < 0 ? rest.size() : q).toUtf8());
    if (q < 0)
        return parts;
    // Splits before decoding, so an encoded & stays in its value: "mailto:jan?subject=A%26B" gives
    // the subject "A&B". Unrecognised fields are kept undecoded.
    for (const QString &field : rest.mid(q + 1).split(QLatin1Char('&'))) {
        const qsizetype eq = field.indexOf(QLatin1Char('='));
        const QString name = field.left(eq).toLower();
        const QString value = QUrl::fromPercentEncoding(field.mid(eq + 1).toUtf8());
        if (name == QLatin1String("subject"))
            parts.subject = value;
        else if (name == QLatin1String("body"))
            parts.body = value;
        else
            parts.otherFields << field;
    }
    return parts;
}

} // namespace hv::test
