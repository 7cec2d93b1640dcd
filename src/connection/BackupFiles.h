#pragma once

#include <QString>

namespace hv {

// The files a backup or restore reads or writes on this workstation. Only a
// regular file will do: a named pipe would block the program in open() for
// ever, a folder or a device is no backup. Each check throws fb::Error with
// a message that says what stands at the path.

// A backup to restore from: an existing regular file.
void requireBackupToRead(const QString &path);
// A place to write a backup to: nothing there yet, or a regular file, in a
// folder that exists.
void requireBackupToWrite(const QString &path);

// For ENOSPC or EDQUOT the same "Brak miejsca na dysku…" as every other file; else the
// system's text; for messages about writing path.
QString writeFailureText(const QString &path, int errorNumber);

// Writes a backup file as it arrives, under a partial name beside it, and
// puts it in the place of path only once every byte is on the disk: a failed
// or killed backup leaves neither a cut file nor an older copy destroyed.
class BackupFileWriter
{
public:
    explicit BackupFileWriter(const QString &path);   // throws fb::Error
    ~BackupFileWriter();
    BackupFileWriter(const BackupFileWriter &) = delete;
    BackupFileWriter &operator=(const BackupFileWriter &) = delete;

    void write(const char *data, qint64 size);          // throws fb::Error
    void commit();                                       // throws fb::Error

private:
    QString m_path;
    QString m_part;
    int m_fd = -1;
    bool m_done = false;
};

} // namespace hv
