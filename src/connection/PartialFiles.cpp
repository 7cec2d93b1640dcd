#include "connection/PartialFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hv {

QString partialFileName(const QString &path, const QString &what)
{
    for (;;) {
        const QString name = QStringLiteral("%1.%2-%3").arg(path, what, QUuid::createUuid().toString(QUuid::Id128).left(8));
        if (!QFileInfo::exists(name))
            return name;
    }
}

bool isPartialFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("\\.(czesc|odtwarzana)-[0-9a-f]{8}$"));
    return pattern.match(name).hasMatch();
}

QStringList removeStalePartialFiles(const QString &folder)
{
    QStringList removed;
    if (folder.isEmpty())
        return removed;
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!isPartialFileName(name))
            continue;
        const QString path = dir.filePath(name);
        const QByteArray encoded = QFile::encodeName(path);
        // O_NONBLOCK: whatever stands there now, opening it never waits.
        const int fd = ::open(encoded.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st = {};
        const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        // Held by a backup or restore running now: not stale.
        const bool free = regular && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (free && ::unlink(encoded.constData()) == 0)
            removed << path;
        ::close(fd);
    }
    return removed;
}

PartialFileLock::PartialFileLock(QString path)
    : m_path(std::move(path))
{
    const QByteArray encoded = QFile::encodeName(m_path);
    m_fd = ::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
    m_created = m_fd >= 0;
    if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

PartialFileLock::~PartialFileLock()
{
    if (m_created && !m_kept)
        ::unlink(QFile::encodeName(m_path).constData());
    if (m_fd >= 0)
        ::close(m_fd);
}

} // namespace hv
