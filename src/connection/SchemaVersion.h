#pragma once

#include <QString>

namespace hv::fb { class Connection; class Transaction; }

namespace hv {

// The schema version this program creates (db/schema.sql) and works with.
// Raising it needs the step db/upgrades/NNN-what.sql that leads to it.
constexpr int kSchemaVersion = 6;

// The database keeps its version in the one row of WERSJA (ID 1). A database
// made by the first release has no such table and counts as version 1.
struct SchemaVersion
{
    static QString table() { return QStringLiteral("WERSJA"); }
    // The table as db/schema.sql makes it; an upgrade of a first-release
    // database creates it the same way.
    static QString createTable();
    // Every account reads the version, whatever rights it has on the other tables.
    static QString grantRead() { return QStringLiteral("grant select on WERSJA to PUBLIC"); }

    // The recorded version, 1 when none is recorded. Throws fb::Error.
    static int read(fb::Connection &connection);
    static int read(fb::Transaction &transaction);
    static bool tableExists(fb::Transaction &transaction);
    // Creates the table with version 1 where it is missing, each change
    // committed on its own. Throws fb::Error.
    static void ensureTable(fb::Connection &connection);

    // "Baza danych jest w wersji N, nowszej niż ten program (M)."
    static QString newerText(int databaseVersion, int programVersion = kSchemaVersion);
};

} // namespace hv
