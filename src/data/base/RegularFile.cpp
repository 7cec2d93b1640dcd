#include "data/base/RegularFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hv {

namespace {

bool isRegular(int fd)
{
    struct stat st = {};
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

bool isRegularOrMissing(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st = {};
    if (::stat(name.constData(), &st) == 0)
        return S_ISREG(st.st_mode);
    return errno == ENOENT;
}

bool openRegularFile(QFile &file, const QString &path, QIODevice::OpenMode mode)
{
    file.close();
    file.setFileName(path);
    if (path.isEmpty() || !(mode.testFlag(QIODevice::ReadOnly) || mode.testFlag(QIODevice::WriteOnly)))
        return false;
    // Checked before opening too: opening a device can have effects of its own.
    if (!isRegularOrMissing(path))
        return false;

    const bool reading = mode.testFlag(QIODevice::ReadOnly);
    const bool writing = mode.testFlag(QIODevice::WriteOnly);
    const bool append = mode.testFlag(QIODevice::Append);
    const bool newOnly = mode.testFlag(QIODevice::NewOnly);
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;   // a pipe put there meanwhile opens at once
    flags |= reading && writing ? O_RDWR : writing ? O_WRONLY : O_RDONLY;
    if (writing && !mode.testFlag(QIODevice::ExistingOnly))
        flags |= O_CREAT;
    if (writing && newOnly)
        flags |= O_EXCL;
    if (append)
        flags |= O_APPEND;
    // As QFile has it: writing alone starts the file anew.
    const bool truncate = mode.testFlag(QIODevice::Truncate) || (writing && !reading && !append && !newOnly);

    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), flags, 0666);
    if (fd < 0)
        return false;
    // What was opened, not what the name showed a moment ago, decides.
    if (!isRegular(fd) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    // Truncated only once it is known to be a regular file.
    if (truncate && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    const QIODevice::OpenMode fdMode = mode & ~(QIODevice::Truncate | QIODevice::NewOnly | QIODevice::ExistingOnly);
    if (!file.open(fd, fdMode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace hv
