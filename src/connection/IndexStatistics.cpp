#include "connection/IndexStatistics.h"

#include "connection/SchemaUpgrade.h"
#include "data/DbAccess.h"
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QDateTime>
#include <QStringList>

namespace hv {

namespace {

// When this database file was made (a restore makes a new one).
QString creationStamp(fb::Transaction &transaction)
{
    fb::Statement st(transaction, QStringLiteral("select MON$CREATION_DATE from MON$DATABASE"));
    st.execute();
    const QString stamp = st.next() ? st.value(0).toDateTime().toString(Qt::ISODateWithMs) : QString();
    st.close();
    return stamp;
}

// "2027-01-05 2026-11-30T08:15:02.123": the day of the refresh, then the creation stamp.
QString recordOf(const QDate &day, const QString &stamp)
{
    return day.toString(Qt::ISODate) + QLatin1Char(' ') + stamp;
}

} // namespace

QDate IndexStatistics::lastRefresh(fb::Connection &connection)
{
    fb::Transaction tr(connection, fb::Transaction::Options{true, true, false, true});
    const std::optional<QString> stored = readParameter(tr, group(), name());
    const QString stamp = creationStamp(tr);
    tr.commit();
    if (!stored || stored->section(QLatin1Char(' '), 1) != stamp)
        return {};
    return QDate::fromString(stored->section(QLatin1Char(' '), 0, 0), Qt::ISODate);
}

IndexStatistics::Result IndexStatistics::refresh(fb::Connection &connection, const QDate &today, bool force,
                                                 const Log &log)
{
    if (!force && lastRefresh(connection) == today)
        return Result::NotDue;
    if (!SchemaUpgrade::mayAlter(connection, nullptr)) {
        if (log)
            log(QStringLiteral("Statystyki indeksów nie zostały przeliczone: to konto nie ma prawa zmiany "
                               "struktury bazy danych (przelicza je administrator lub właściciel bazy danych)."));
        return Result::NotAllowed;
    }

    QStringList indexes;
    {
        fb::Transaction tr(connection, fb::Transaction::Options{true, true, false, true});
        fb::Statement st(tr, QStringLiteral(
            "select trim(I.RDB$INDEX_NAME)\n"
            "from RDB$INDICES I\n"
            "join RDB$RELATIONS R on R.RDB$RELATION_NAME = I.RDB$RELATION_NAME\n"
            "where coalesce(R.RDB$SYSTEM_FLAG, 0) = 0 and coalesce(I.RDB$INDEX_INACTIVE, 0) = 0\n"
            "order by 1"));
        st.execute();
        while (st.next())
            indexes << st.toString(0);
        st.close();
        tr.commit();
    }
    // The names come from the system tables; quoted all the same.
    for (const QString &index : indexes)
        connection.executeImmediate(QStringLiteral("set statistics index \"%1\"")
                                        .arg(QString(index).replace(QLatin1Char('"'), QStringLiteral("\"\""))));

    fb::Transaction tr(connection);
    writeParameter(tr, group(), name(), recordOf(today, creationStamp(tr)));
    tr.commit();
    return Result::Refreshed;
}

} // namespace hv
