#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <optional>

namespace hv {

// Every file the program writes whole (settings, connection file, exports)
// goes through here. The new content goes into a temporary file beside the
// old one; every write, the flush to the disk and the close are checked, and
// only then does the new file take the old one's name. On any failure the old
// file stays as it was and the temporary one is removed.
struct FileWriteResult
{
    bool ok = false;
    int error = 0;    // errno of the step that failed
    QString path;     // the file that was to be written

    explicit operator bool() const { return ok; }
    bool diskFull() const;
    bool readOnly() const;
    // What to tell the user, in Polish: "Brak miejsca na dysku…" for a full
    // disk, a read-only folder named as such, otherwise the system's reason.
    QString message() const;
};

// permissions: of the new file; without them an existing file keeps its own
// and a new one gets the usual 0666 less the umask. A symbolic link is
// followed (the file it points to is replaced). Something other than a
// regular file in path's place is refused (EISDIR / EINVAL).
FileWriteResult writeFileSafely(const QString &path, const QByteArray &bytes,
                                std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// Writes all of bytes to an open descriptor, going on after short writes and
// interruptions, then flushes it to the disk. 0, or the errno that stopped it.
int writeAllAndSync(int fd, const QByteArray &bytes);

// Whether the program may create files in folder (false for a read-only
// folder or file system).
bool folderWritable(const QString &folder);

} // namespace hv
