#include "support/DatabaseDump.h"

#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QVariant>

namespace hv::test {

namespace {

QStringList column(fb::Transaction &tr, const QString &sql)
{
    QStringList values;
    fb::Statement st(tr, sql);
    st.execute();
    // The system tables pad names with blanks, which must go before a name is put in quotes.
    while (st.next())
        values << st.toString(0).trimmed();
    return values;
}

QString cell(const fb::Statement &st, int i)
{
    if (st.isNull(i))
        return QStringLiteral("null");
    const QVariant v = st.value(i);
    // Binary values become hex, so bytes that are not text still compare exactly.
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray().toHex());
    return st.toString(i);
}

} // namespace

QStringList dumpDatabase(fb::Connection &connection)
{
    return dumpDatabase(connection, {});
}

QStringList dumpDatabase(fb::Connection &connection, const QMap<QString, QStringList> &onlyColumns)
{
    QStringList lines;
    fb::Transaction tr(connection);
    const QStringList tables = column(tr, QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS "
                                                         "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and RDB$VIEW_BLR is null "
                                                         "order by 1"));
    for (const QString &table : tables) {
        const QStringList only = onlyColumns.value(table);
        fb::Statement st(tr, QStringLiteral("select %1 from \"%2\"")
                                 .arg(only.isEmpty() ? QStringLiteral("*") : only.join(QStringLiteral(", ")), table));
        st.execute();
        QStringList rows;
        while (st.next()) {
            QStringList cells{table};
            for (int i = 0; i < st.columnCount(); ++i)
                cells << cell(st, i);
            rows << cells.join(QLatin1Char('|'));
        }
        rows.sort();
        lines << rows;
    }
    const QStringList generators = column(tr, QStringLiteral("select RDB$GENERATOR_NAME from RDB$GENERATORS "
                                                             "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1"));
    for (const QString &g : generators) {
        fb::Statement st(tr, QStringLiteral("select gen_id(\"%1\", 0) from RDB$DATABASE").arg(g));
        st.execute();
        if (st.next())
            lines << QStringLiteral("GEN %1=%2").arg(g, st.toString(0));
        st.close();
    }
    tr.commit();
    return lines;
}

} // namespace hv::test
