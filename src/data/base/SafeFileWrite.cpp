#include "data/base/SafeFileWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hv {

namespace {

mode_t modeOf(QFileDevice::Permissions p)
{
    mode_t m = 0;
    if (p & QFileDevice::ReadOwner) m |= S_IRUSR;
    if (p & QFileDevice::WriteOwner) m |= S_IWUSR;
    if (p & QFileDevice::ExeOwner) m |= S_IXUSR;
    if (p & QFileDevice::ReadGroup) m |= S_IRGRP;
    if (p & QFileDevice::WriteGroup) m |= S_IWGRP;
    if (p & QFileDevice::ExeGroup) m |= S_IXGRP;
    if (p & QFileDevice::ReadOther) m |= S_IROTH;
    if (p & QFileDevice::WriteOther) m |= S_IWOTH;
    if (p & QFileDevice::ExeOther) m |= S_IXOTH;
    return m;
}

mode_t defaultMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// The folder's entry is on the disk too, so the new name survives a power cut.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool FileWriteResult::diskFull() const
{
    return !ok && (error == ENOSPC || error == EDQUOT);
}

bool FileWriteResult::readOnly() const
{
    return !ok && (error == EROFS || error == EACCES || error == EPERM);
}

QString FileWriteResult::message() const
{
    if (ok)
        return QString();
    const QString kept = QFileInfo(path).isFile() ? QStringLiteral("\nPoprzednia zawartość pliku została zachowana.")
                                             : QString();
    if (diskFull())
        return QStringLiteral("Brak miejsca na dysku: nie zapisano pliku %1.%2\n"
                              "Zwolnij miejsce na dysku i zapisz ponownie.").arg(path, kept);
    if (readOnly())
        return QStringLiteral("Brak prawa zapisu: nie zapisano pliku %1 (folder jest tylko do odczytu).%2")
            .arg(path, kept);
    QString reason;
    switch (error) {
    case ENOENT:
    case ENOTDIR: reason = QStringLiteral("nie ma takiego folderu"); break;
    case EISDIR: reason = QStringLiteral("w jego miejscu jest folder"); break;
    case EINVAL: reason = QStringLiteral("w jego miejscu jest coś innego niż zwykły plik"); break;
    case EIO: reason = QStringLiteral("błąd zapisu na dysku"); break;
    default:
        reason = QStringLiteral("błąd zapisu (%1)").arg(QString::fromLocal8Bit(std::strerror(error)));
    }
    return QStringLiteral("Nie zapisano pliku %1: %2.%3").arg(path, reason, kept);
}

int writeAllAndSync(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return ENOSPC;   // nothing taken and no reason given: the device is full
        data += n;
        left -= n;
    }
    // The file system may refuse only now (delayed allocation, quotas, NFS).
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return errno;
    return 0;
}

bool folderWritable(const QString &folder)
{
    return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

FileWriteResult writeFileSafely(const QString &path, const QByteArray &bytes,
                                std::optional<QFileDevice::Permissions> permissions)
{
    FileWriteResult result;
    result.path = path;
    auto fail = [&result](int error) {
        result.ok = false;
        result.error = error != 0 ? error : EIO;
        return result;
    };
    if (path.isEmpty())
        return fail(ENOENT);
    {
        struct stat st = {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
            if (!S_ISREG(st.st_mode))
                return fail(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        } else if (errno != ENOENT) {
            return fail(errno);
        }
    }

    // A link is followed: the file it names is the one replaced.
    const QFileInfo info(path);
    const QString target = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    mode_t mode = defaultMode();
    if (permissions)
        mode = modeOf(*permissions);
    else if (info.exists())
        mode = modeOf(QFile::permissions(target));

    const QByteArray finalName = QFile::encodeName(target);
    const QByteArray folder = QFile::encodeName(QFileInfo(target).absolutePath());
    QByteArray temp = finalName + ".zapis-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return fail(errno);
    // Its final permissions before it holds a byte (mkostemp made it owner-only).
    int error = ::fchmod(fd, mode) != 0 ? errno : 0;
    if (error == 0)
        error = writeAllAndSync(fd, bytes);
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temp.constData(), finalName.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.constData());
        return fail(error);
    }
    syncFolder(folder);
    result.ok = true;
    return result;
}

} // namespace hv
