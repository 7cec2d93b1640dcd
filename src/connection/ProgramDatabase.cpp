#include "connection/ProgramDatabase.h"

#include "connection/SchemaVersion.h"
#include "core/schema/Schema.h"
#include "data/Prompts.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QSet>

namespace hv {

QStringList missingProgramTables(fb::Connection &connection)
{
    QStringList expected;
    for (const auto &name : schema::table::WithId)
        expected << QString(name);
    expected << QString(schema::table::PARAMETRY);

    QSet<QString> present;
    fb::Transaction tr(connection);
    fb::Statement st(tr, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                        "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null"));
    st.execute();
    while (st.next())
        present.insert(st.toString(0).trimmed().toUpper());
    tr.commit();

    QStringList missing;
    for (const QString &name : expected)
        if (!present.contains(name))
            missing << name;
    return missing;
}

void requireProgramDatabase(fb::Connection &connection)
{
    const QStringList missing = missingProgramTables(connection);
    if (missing.isEmpty()) {
        // An older version is upgraded at the next connection; a newer one
        // would be refused then, with the working database already gone.
        const int version = SchemaVersion::read(connection);
        if (version > kSchemaVersion)
            throw fb::Error(fb::ErrorKind::Other, QStringLiteral("Kopia nie zawiera bazy danych tego programu.\n%1")
                                                      .arg(SchemaVersion::newerText(version)));
        return;
    }
    QStringList named = missing.mid(0, 4);
    if (missing.size() > named.size())
        named << QStringLiteral("… (razem %1)").arg(missing.size());
    throw fb::Error(fb::ErrorKind::Other, QStringLiteral("Kopia nie zawiera bazy danych programu %1.\nBrak tabel: %2")
                                              .arg(appTitle(), named.join(QStringLiteral(", "))));
}

} // namespace hv
