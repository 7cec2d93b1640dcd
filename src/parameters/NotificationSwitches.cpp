/*
 * Lists the notifications with their on/off state and switches a single one, each with one
 * statement run in the transaction the caller passes in.
 */
#include "parameters/NotificationSwitches.h"

#include "core/schema/Schema.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"

namespace hv::parameters {

QList<NotificationSwitch> readNotificationSwitches(fb::Transaction &transaction)
{
    fb::Statement st(transaction, QStringLiteral(
        "select ID, AKTYW, NAZWA, TEMAT from POWIADOM order by ID"));
    st.execute();
    QList<NotificationSwitch> rows;
    while (st.next()) {
        NotificationSwitch s;
        s.id = st.toInt(0);
        // Trimmed first, so a value padded with blanks still matches; any other value, an empty
        // one included, reads as inactive.
        s.active = st.toString(1).trimmed() == QLatin1String(schema::code::Tak);
        s.name = st.toString(2);
        s.subject = st.toString(3);
        rows << s;
    }
    return rows;
}

void setNotificationActive(fb::Transaction &transaction, qint64 id, bool active)
{
    fb::Statement st(transaction, QStringLiteral("update POWIADOM set AKTYW = :AKTYW where ID = :ID"));
    st.setString(QStringLiteral("AKTYW"), active ? schema::code::Tak : schema::code::Nie);
    st.setInt(QStringLiteral("ID"), id);
    st.execute();
    // An update that matches no row is not an error to the database, so the row count is what
    // reveals a missing ID.
    if (st.rowsAffected() != 1)
        throw fb::Error(fb::ErrorKind::Other,
                        QStringLiteral("Powiadomienie nr %1 nie istnieje w bazie danych.").arg(id));
}

} // namespace hv::parameters
