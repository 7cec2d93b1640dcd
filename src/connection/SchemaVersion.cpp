#include "connection/SchemaVersion.h"

#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

namespace hv {

QString SchemaVersion::createTable()
{
    return QStringLiteral("create table WERSJA (\n"
                          "  ID     integer not null,\n"
                          "  NUMER  integer not null,\n"
                          "  constraint PK_WERSJA primary key (ID)\n"
                          ")");
}

bool SchemaVersion::tableExists(fb::Transaction &transaction)
{
    fb::Statement st(transaction, QStringLiteral("select 1 from RDB$RELATIONS where RDB$RELATION_NAME = 'WERSJA'"));
    st.execute();
    const bool found = st.next();
    st.close();
    return found;
}

int SchemaVersion::read(fb::Transaction &transaction)
{
    if (!tableExists(transaction))
        return 1;
    fb::Statement st(transaction, QStringLiteral("select NUMER from WERSJA where ID = 1"));
    st.execute();
    const int version = st.next() ? int(st.toInt(0)) : 1;
    st.close();
    return version;
}

int SchemaVersion::read(fb::Connection &connection)
{
    fb::Transaction tr(connection, fb::Transaction::Options{true, true, false, true});
    const int version = read(tr);
    tr.commit();
    return version;
}

void SchemaVersion::ensureTable(fb::Connection &connection)
{
    {
        fb::Transaction tr(connection);
        const bool exists = tableExists(tr);
        tr.commit();
        if (!exists) {
            connection.executeImmediate(createTable());
            connection.executeImmediate(grantRead());
        }
    }
    // A table without its row (or the row of an interrupted start) means version 1.
    connection.executeImmediate(QStringLiteral(
        "insert into WERSJA (ID, NUMER) select 1, 1 from RDB$DATABASE "
        "where not exists (select 1 from WERSJA where ID = 1)"));
}

QString SchemaVersion::newerText(int databaseVersion, int programVersion)
{
    return QStringLiteral("Baza danych jest w wersji %1, nowszej niż ten program (%2).")
        .arg(databaseVersion)
        .arg(programVersion);
}

} // namespace hv
