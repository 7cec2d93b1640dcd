#pragma once

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

namespace hv::fb { class Connection; }

namespace hv::test {

// The schema the first release created (tests/connection/fixtures/schema-v1.sql).
QString firstReleaseSchema();

// The columns of every user table, by table name.
using TableColumns = QMap<QString, QStringList>;
TableColumns columnsOf(hv::fb::Connection &connection);

// Fills a database of an older schema with the demo hotel as today's program
// makes it: the demo is made in a fresh database and the columns the older
// schema has are copied over, with the generators' values.
void fillWithDemoHotel(hv::fb::Connection &older, const QDate &today);

} // namespace hv::test
