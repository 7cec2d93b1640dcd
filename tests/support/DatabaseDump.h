#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace hv::fb { class Connection; }

namespace hv::test {

// Every row of every user table, and every user generator's value, as text
// lines ("TABLE|v1|v2...", tables and rows in a fixed order), to compare two
// databases' data.
QStringList dumpDatabase(hv::fb::Connection &connection);
// The same with only the given columns of each table (a table not named: all
// of them), to compare the rows of an upgraded database with the ones it had.
QStringList dumpDatabase(hv::fb::Connection &connection, const QMap<QString, QStringList> &onlyColumns);

} // namespace hv::test
