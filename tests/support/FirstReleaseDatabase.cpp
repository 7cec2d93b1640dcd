#include "support/FirstReleaseDatabase.h"

#include "core/DemoHotel.h"
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/TempDatabase.h"

#include <QFile>

namespace hv::test {

namespace {

QStringList column(fb::Transaction &tr, const QString &sql)
{
    QStringList values;
    fb::Statement st(tr, sql);
    st.execute();
    while (st.next())
        values << st.toString(0).trimmed();
    return values;
}

} // namespace

QString firstReleaseSchema()
{
    QFile f(QStringLiteral(HV_SOURCE_DIR "/tests/connection/fixtures/schema-v1.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

TableColumns columnsOf(fb::Connection &connection)
{
    TableColumns columns;
    fb::Transaction tr(connection);
    fb::Statement st(tr, QStringLiteral("select F.RDB$RELATION_NAME, F.RDB$FIELD_NAME from RDB$RELATION_FIELDS F "
                                        "join RDB$RELATIONS R on R.RDB$RELATION_NAME = F.RDB$RELATION_NAME "
                                        "where coalesce(R.RDB$SYSTEM_FLAG, 0) = 0 and R.RDB$VIEW_BLR is null "
                                        "order by F.RDB$RELATION_NAME, F.RDB$FIELD_POSITION"));
    st.execute();
    while (st.next())
        columns[st.toString(0).trimmed()] << st.toString(1).trimmed();
    tr.commit();
    return columns;
}

void fillWithDemoHotel(fb::Connection &older, const QDate &today)
{
    TempDatabase fresh;
    fillDemoHotel(fresh.connection(), today);
    const TableColumns freshColumns = columnsOf(fresh.connection());
    const TableColumns olderColumns = columnsOf(older);

    fb::Transaction from(fresh.connection());
    fb::Transaction to(older);
    // Tables in the order they were created, so that a referenced row is there first.
    const QStringList tables = column(to, QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS "
                                                         "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null "
                                                         "order by RDB$RELATION_ID"));
    for (const QString &table : tables) {
        QStringList shared;
        for (const QString &c : olderColumns.value(table))
            if (freshColumns.value(table).contains(c))
                shared << c;
        if (shared.isEmpty())
            continue;
        fb::Statement(to, QStringLiteral("delete from %1").arg(table)).execute();
        QStringList params;
        for (const QString &c : shared)
            params << QLatin1Char(':') + c;
        fb::Statement read(from, QStringLiteral("select %1 from %2").arg(shared.join(QStringLiteral(", ")), table));
        fb::Statement write(to, QStringLiteral("insert into %1 (%2) values (%3)")
                                    .arg(table, shared.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
        read.execute();
        while (read.next()) {
            for (int i = 0; i < shared.size(); ++i)
                write.setValue(shared[i], read.value(i));
            write.execute();
        }
    }
    const QStringList generators = column(to, QStringLiteral("select RDB$GENERATOR_NAME from RDB$GENERATORS "
                                                             "where coalesce(RDB$SYSTEM_FLAG, 0) = 0"));
    for (const QString &g : generators) {
        fb::Statement value(from, QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(g));
        value.execute();
        if (value.next())
            fb::Statement(to, QStringLiteral("set generator %1 to %2").arg(g).arg(value.toInt(0))).execute();
        value.close();
    }
    from.commit();
    to.commit();
}

} // namespace hv::test
