#pragma once

#include <QStringList>

namespace hv {

namespace fb { class Connection; }

// Whether a database is this program's, before it may take the place of the
// working one: every table the program reads must be there, and its version
// may not be newer than the program's.
// The tables missing, empty when it is this program's.
QStringList missingProgramTables(fb::Connection &connection);
// Throws fb::Error with a message naming what is missing.
void requireProgramDatabase(fb::Connection &connection);

} // namespace hv
