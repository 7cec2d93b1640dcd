#include "connection/BackupFiles.h"

#include "connection/PartialFiles.h"
#include "data/base/SafeFileWrite.h"
#include "data/fb/FbError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hv {

namespace {

[[noreturn]] void fail(const QString &message)
{
    throw fb::Error(fb::ErrorKind::Other, message);
}

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// What stands at path when it is not a regular file; empty for a regular
// file or nothing (then exists tells which).
QString notAFile(const QString &path, bool *exists)
{
    struct stat st = {};
    *exists = ::stat(QFile::encodeName(path).constData(), &st) == 0;
    if (!*exists || S_ISREG(st.st_mode))
        return {};
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("%1 jest folderem, a nie plikiem kopii.").arg(shown(path));
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("%1 jest potokiem nazwanym (FIFO), a nie plikiem kopii.").arg(shown(path));
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("%1 jest gniazdem, a nie plikiem kopii.").arg(shown(path));
    return QStringLiteral("%1 jest plikiem urządzenia, a nie plikiem kopii.").arg(shown(path));
}

} // namespace

void requireBackupToRead(const QString &path)
{
    bool exists = false;
    const QString what = notAFile(path, &exists);
    if (!what.isEmpty())
        fail(what);
    if (!exists)
        fail(QStringLiteral("Nie znaleziono pliku kopii %1").arg(shown(path)));
}

void requireBackupToWrite(const QString &path)
{
    bool exists = false;
    const QString what = notAFile(path, &exists);
    if (!what.isEmpty())
        fail(what);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        fail(QStringLiteral("Folder %1 nie istnieje.").arg(shown(folder)));
}

QString writeFailureText(const QString &path, int errorNumber)
{
    if (errorNumber == ENOSPC || errorNumber == EDQUOT)
        return FileWriteResult{false, errorNumber, shown(path)}.message();
    return QStringLiteral("Błąd zapisu pliku %1: %2").arg(shown(path), QString::fromLocal8Bit(std::strerror(errorNumber)));
}

BackupFileWriter::BackupFileWriter(const QString &path)
    : m_path(path)
{
    requireBackupToWrite(path);
    m_part = partialFileName(path, QStringLiteral("czesc"));
    const QByteArray part = QFile::encodeName(m_part);
    m_fd = ::open(part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
    if (m_fd < 0)
        fail(QStringLiteral("Nie można utworzyć pliku %1: %2")
                 .arg(shown(m_part), QString::fromLocal8Bit(std::strerror(errno))));
    // Held while it is written: a later run tells it from a killed run's leftover.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
}

BackupFileWriter::~BackupFileWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_done)
        ::unlink(QFile::encodeName(m_part).constData());
}

void BackupFileWriter::write(const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(writeFailureText(m_path, errno));
        }
        data += n;
        size -= n;
    }
}

void BackupFileWriter::commit()
{
    // The disk may refuse the last blocks only when they are flushed.
    if (::fsync(m_fd) != 0)
        fail(writeFailureText(m_path, errno));
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0)
        fail(writeFailureText(m_path, errno));
    requireBackupToWrite(m_path);
    if (std::rename(QFile::encodeName(m_part).constData(), QFile::encodeName(m_path).constData()) != 0)
        fail(QStringLiteral("Nie można zastąpić pliku %1: %2")
                 .arg(shown(m_path), QString::fromLocal8Bit(std::strerror(errno))));
    m_done = true;
}

} // namespace hv
