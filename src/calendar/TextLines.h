#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace hv {

// Text files written by hand on any system: UTF-8 or UTF-16 (LE or BE) when the
// file starts with a byte-order mark, otherwise the system's 8-bit code page,
// which is UTF-8 here. Lines end with CR LF, CR or LF; a line break at the very
// end does not start another (empty) line.
QStringList decodeTextLines(const QByteArray &bytes);

// Reads and decodes a whole file; false (and no lines) when it cannot be read.
bool readTextLines(const QString &path, QStringList &lines);

} // namespace hv
