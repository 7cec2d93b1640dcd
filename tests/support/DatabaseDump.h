#pragma once

#include <QString>
#include <QStringList>

namespace hv::fb { class Connection; }

namespace hv::test {

// Every row of every user table, and every user generator's value, as text
// lines ("TABLE|v1|v2...", tables and rows in a fixed order), to compare two
// databases' data.
QStringList dumpDatabase(hv::fb::Connection &connection);

} // namespace hv::test
