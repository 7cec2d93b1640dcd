#pragma once

#include <QIODevice>
#include <QString>

class QFile;

namespace hv {

// The program's own files (settings, log, connection file, holiday lists) are
// read and written only when they are regular files. A named pipe, a device
// or a socket in their place would block the program or feed it endless
// data; it is treated as a file that cannot be read or written.

// Opens path into file (ReadOnly, WriteOnly, ReadWrite, with Truncate, Append,
// Text, NewOnly or ExistingOnly) when it is a regular file or, for writing,
// missing (then created). Never waits on what is not a regular file. False,
// and file left closed, otherwise.
bool openRegularFile(QFile &file, const QString &path, QIODevice::OpenMode mode);

// Whether a whole new file may take path's place: nothing is there, or a
// regular file (a symbolic link counts as what it points to).
bool isRegularOrMissing(const QString &path);

} // namespace hv
