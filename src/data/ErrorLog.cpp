/*
 * Turns a report into a time-stamped, indented text entry and sends it to the log file. Formatting
 * is a separate static step, so the text is the same wherever it goes. Entries reach the file
 * while it is open, and stderr before open, after close or when opening failed.
 */
#include "data/ErrorLog.h"

#include "data/base/RegularFile.h"

#include <QTime>
#include <cstdio>

namespace hv {

ErrorLog::~ErrorLog()
{
    close();
}

bool ErrorLog::open(const QString &path)
{
    // A QFile that is already open cannot be opened again, so a repeated call first lets go of the
    // old file.
    close();
    return openRegularFile(m_file, path, QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
}

void ErrorLog::close()
{
    if (m_file.isOpen())
        m_file.close();
}

QString ErrorLog::formatEntry(const QTime &time, const QString &tag, const QString &message)
{
    QString entry = QStringLiteral("%1 [%2]\n").arg(time.toString(QStringLiteral("HH:mm:ss")), tag);
    // An empty message still splits into one empty line, so an entry has at least one line below
    // its header.
    const QStringList lines = QString(message).replace(QLatin1String("\r\n"), QLatin1String("\n"))
                                  .split(QLatin1Char('\n'));
    for (const QString &line : lines)
        entry += QStringLiteral("         %1\n").arg(line.trimmed());
    return entry;
}

void ErrorLog::write(const QString &tag, const QString &message)
{
    const QByteArray bytes = formatEntry(QTime::currentTime(), tag, message).toUtf8();
    if (m_file.isOpen()) {
        m_file.write(bytes);
        m_file.flush();   // the log is read after a crash too
    } else {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    }
}

} // namespace hv
