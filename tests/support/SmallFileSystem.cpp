#include "support/SmallFileSystem.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace hv::test {

namespace {
const char kFiller[] = "wypelniacz.bin";
}

SmallFileSystem::SmallFileSystem(int kilobytes)
{
    if (!m_dir.isValid()) {
        m_why = QStringLiteral("no temporary folder");
        return;
    }
    if (::geteuid() != 0) {
        m_why = QStringLiteral("mounting a small file system needs root");
        return;
    }
    const QByteArray target = QFile::encodeName(m_dir.path());
    const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
    if (::mount("tmpfs", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        m_why = QStringLiteral("mount refused: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    m_mounted = true;
}

SmallFileSystem::~SmallFileSystem()
{
    if (!m_mounted)
        return;
    const QByteArray target = QFile::encodeName(m_dir.path());
    // Lazily when a file is still open, so the mount never outlives the test.
    if (::umount2(target.constData(), 0) != 0)
        ::umount2(target.constData(), MNT_DETACH);
}

bool SmallFileSystem::fill()
{
    const QByteArray name = QFile::encodeName(filePath(QLatin1String(kFiller)));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    char block[4096];
    std::memset(block, 'x', sizeof block);
    bool full = false;
    for (;;) {
        const ssize_t n = ::write(fd, block, sizeof block);
        if (n < 0) {
            full = errno == ENOSPC;
            break;
        }
        if (n < ssize_t(sizeof block))
            continue;   // a last short piece: the next write says ENOSPC
    }
    // The last bytes a block did not fill.
    while (::write(fd, block, 1) == 1) {
    }
    ::close(fd);
    return full;
}

void SmallFileSystem::unfill()
{
    QFile::remove(filePath(QLatin1String(kFiller)));
}

bool SmallFileSystem::setReadOnly(bool readOnly)
{
    if (!m_mounted)
        return false;
    const QByteArray target = QFile::encodeName(m_dir.path());
    const unsigned long flags = MS_REMOUNT | MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0);
    return ::mount("tmpfs", target.constData(), "tmpfs", flags, nullptr) == 0;
}

} // namespace hv::test
