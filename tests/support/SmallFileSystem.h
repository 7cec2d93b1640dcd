#pragma once

#include <QString>
#include <QTemporaryDir>

namespace hv::test {

// A real, small file system of its own (tmpfs) mounted on a temporary folder
// while the object lives, so that a full disk or a read-only folder is the
// kernel's own answer and not a stand-in. Mounting needs root; without it
// (or where mounting is refused) isMounted() is false and the test says why
// it cannot run. Unmounted, and its folder removed, on destruction.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(int kilobytes = 256);
    ~SmallFileSystem();
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool isMounted() const { return m_mounted; }
    QString why() const { return m_why; }
    // The mount point, ending with '/'.
    QString path() const { return m_dir.path() + u'/'; }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Takes every free byte with a filler file; true when the disk is full.
    bool fill();
    // Frees the filler again.
    void unfill();
    // Remounts read-only (true) or read-write (false).
    bool setReadOnly(bool readOnly);

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

} // namespace hv::test
