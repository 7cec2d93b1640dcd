#pragma once

#include <QString>
#include <QStringList>

namespace hv {

// A backup or restored database is written under a name of its own beside
// its place ("<file>.czesc-1a2b3c4d", "<database>.odtwarzana-1a2b3c4d") and
// takes that place only when complete. Whoever writes one holds an exclusive
// lock on it (the engine does so on a database it has open), so one that
// nobody holds was left by a run that was killed.

// A fresh name of that kind beside path; what is "czesc" or "odtwarzana".
QString partialFileName(const QString &path, const QString &what);
// Whether name is such a partial file (only its name is looked at).
bool isPartialFileName(const QString &name);

// Removes from folder the partial files nobody holds; the paths removed.
QStringList removeStalePartialFiles(const QString &folder);

// Creates the partial file and holds its lock until destroyed; the file is
// removed with it unless kept.
class PartialFileLock
{
public:
    explicit PartialFileLock(QString path);
    ~PartialFileLock();
    PartialFileLock(const PartialFileLock &) = delete;
    PartialFileLock &operator=(const PartialFileLock &) = delete;

    bool isLocked() const { return m_fd >= 0; }
    const QString &path() const { return m_path; }
    // The file has been put in its place (or is not ours to remove).
    void keep() { m_kept = true; }

private:
    QString m_path;
    int m_fd = -1;
    bool m_created = false;
    bool m_kept = false;
};

} // namespace hv
