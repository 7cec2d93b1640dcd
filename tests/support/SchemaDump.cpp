#include "support/SchemaDump.h"

#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QVariant>

namespace hv::test {

namespace {

void rows(fb::Transaction &tr, const QString &what, const QString &sql, QStringList &lines)
{
    fb::Statement st(tr, sql);
    st.execute();
    while (st.next()) {
        QStringList cells{what};
        for (int i = 0; i < st.columnCount(); ++i) {
            if (st.isNull(i)) {
                cells << QStringLiteral("null");
                continue;
            }
            const QVariant v = st.value(i);
            cells << (v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                                                          : st.toString(i).trimmed());
        }
        lines << cells.join(QLatin1Char('|'));
    }
}

const char *const kUserRelation = "coalesce(R.RDB$SYSTEM_FLAG, 0) = 0";

} // namespace

QStringList dumpMetadata(fb::Connection &connection)
{
    QStringList lines;
    fb::Transaction tr(connection);
    const QString user = QString::fromLatin1(kUserRelation);
    rows(tr, QStringLiteral("RELATION"),
         QStringLiteral("select trim(R.RDB$RELATION_NAME), R.RDB$RELATION_TYPE from RDB$RELATIONS R where %1 "
                        "order by 1").arg(user),
         lines);
    rows(tr, QStringLiteral("FIELD"),
         QStringLiteral(
             "select trim(RF.RDB$RELATION_NAME), trim(RF.RDB$FIELD_NAME), RF.RDB$FIELD_POSITION, F.RDB$FIELD_TYPE, "
             "coalesce(F.RDB$FIELD_SUB_TYPE, 0), F.RDB$FIELD_LENGTH, coalesce(F.RDB$FIELD_SCALE, 0), "
             "coalesce(F.RDB$FIELD_PRECISION, 0), F.RDB$CHARACTER_LENGTH, F.RDB$CHARACTER_SET_ID, "
             "coalesce(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0), "
             "cast(coalesce(RF.RDB$DEFAULT_SOURCE, F.RDB$DEFAULT_SOURCE) as varchar(1000)) "
             "from RDB$RELATION_FIELDS RF "
             "join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
             "join RDB$RELATIONS R on R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
             "where %1 order by 1, 3, 2").arg(user),
         lines);
    rows(tr, QStringLiteral("INDEX"),
         QStringLiteral("select trim(I.RDB$INDEX_NAME), trim(I.RDB$RELATION_NAME), coalesce(I.RDB$UNIQUE_FLAG, 0), "
                        "coalesce(I.RDB$INDEX_TYPE, 0), coalesce(I.RDB$INDEX_INACTIVE, 0), trim(I.RDB$FOREIGN_KEY), "
                        "cast(I.RDB$EXPRESSION_SOURCE as varchar(1000)) "
                        "from RDB$INDICES I join RDB$RELATIONS R on R.RDB$RELATION_NAME = I.RDB$RELATION_NAME "
                        "where %1 order by 1").arg(user),
         lines);
    rows(tr, QStringLiteral("SEGMENT"),
         QStringLiteral("select trim(S.RDB$INDEX_NAME), S.RDB$FIELD_POSITION, trim(S.RDB$FIELD_NAME) "
                        "from RDB$INDEX_SEGMENTS S "
                        "join RDB$INDICES I on I.RDB$INDEX_NAME = S.RDB$INDEX_NAME "
                        "join RDB$RELATIONS R on R.RDB$RELATION_NAME = I.RDB$RELATION_NAME "
                        "where %1 order by 1, 2").arg(user),
         lines);
    rows(tr, QStringLiteral("CONSTRAINT"),
         QStringLiteral("select trim(C.RDB$CONSTRAINT_NAME), trim(C.RDB$CONSTRAINT_TYPE), trim(C.RDB$RELATION_NAME), "
                        "trim(C.RDB$INDEX_NAME) "
                        "from RDB$RELATION_CONSTRAINTS C join RDB$RELATIONS R on R.RDB$RELATION_NAME = C.RDB$RELATION_NAME "
                        "where %1 and C.RDB$CONSTRAINT_TYPE <> 'NOT NULL' order by 1").arg(user),
         lines);
    rows(tr, QStringLiteral("NOT NULL"),
         QStringLiteral("select trim(C.RDB$RELATION_NAME), trim(K.RDB$TRIGGER_NAME) "
                        "from RDB$RELATION_CONSTRAINTS C "
                        "join RDB$CHECK_CONSTRAINTS K on K.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
                        "join RDB$RELATIONS R on R.RDB$RELATION_NAME = C.RDB$RELATION_NAME "
                        "where %1 and C.RDB$CONSTRAINT_TYPE = 'NOT NULL' order by 1, 2").arg(user),
         lines);
    rows(tr, QStringLiteral("REFERENCE"),
         QStringLiteral("select trim(RDB$CONSTRAINT_NAME), trim(RDB$CONST_NAME_UQ), trim(RDB$MATCH_OPTION), "
                        "trim(RDB$UPDATE_RULE), trim(RDB$DELETE_RULE) from RDB$REF_CONSTRAINTS order by 1"),
         lines);
    rows(tr, QStringLiteral("GENERATOR"),
         QStringLiteral("select trim(RDB$GENERATOR_NAME), RDB$INITIAL_VALUE, RDB$GENERATOR_INCREMENT "
                        "from RDB$GENERATORS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1"),
         lines);
    rows(tr, QStringLiteral("TRIGGER"),
         QStringLiteral("select trim(RDB$TRIGGER_NAME), trim(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, "
                        "RDB$TRIGGER_SEQUENCE, coalesce(RDB$TRIGGER_INACTIVE, 0), "
                        "cast(RDB$TRIGGER_SOURCE as varchar(8000)) "
                        "from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 order by 1"),
         lines);
    tr.commit();
    return lines;
}

} // namespace hv::test
