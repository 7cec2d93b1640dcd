/*
 * Reads one POWIADOM row into a NotificationDefinition and writes its subject and body back.
 * Reading uses the session's shared transaction, while saving runs in a UnitOfWork that it commits
 * itself.
 */
#include "notifications/NotificationStore.h"

#include "data/DbAccess.h"
#include "data/Session.h"
#include "data/UnitOfWork.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"

namespace hv {

std::optional<NotificationDefinition> NotificationStore::load(qint64 id)
{
    fb::Statement st(requireSession().transaction(),
                     QStringLiteral("select ID, SYMBOL, NAZWA, TEMAT, TRESC from POWIADOM where ID = :ID"));
    st.setInt(QStringLiteral("ID"), id);
    st.execute();
    if (!st.next()) {
        st.close();
        return std::nullopt;
    }
    NotificationDefinition d;
    d.id = st.toInt(QStringLiteral("ID"));
    d.symbol = st.toString(QStringLiteral("SYMBOL")).trimmed();
    d.name = st.toString(QStringLiteral("NAZWA"));
    d.subject = st.toString(QStringLiteral("TEMAT"));
    // The blob is taken as UTF-8 bytes, matching the toUtf8() in save(); the two must change
    // together.
    d.body = QString::fromUtf8(st.toBlob(QStringLiteral("TRESC")));
    st.close();
    return d;
}

void NotificationStore::save(const NotificationDefinition &definition)
{
    UnitOfWork unit(requireSession());
    fb::Statement st(unit.transaction(),
                     QStringLiteral("update POWIADOM set TEMAT = :TEMAT, TRESC = :TRESC where ID = :ID"));
    // A longer subject is cut to its first 64 characters without an error. Symbol and name are not
    // written, so changes to them in the definition are lost.
    st.setString(QStringLiteral("TEMAT"), definition.subject.left(kSubjectLength));
    st.setBlob(QStringLiteral("TRESC"), definition.body.toUtf8());
    st.setInt(QStringLiteral("ID"), definition.id);
    st.execute();
    const qint64 rows = st.rowsAffected();
    st.close();
    // The ID matched no row. Throwing here skips the commit below.
    if (rows != 1)
        throw fb::Error(fb::ErrorKind::Other,
                        QStringLiteral("Powiadomienie nr %1 nie istnieje w bazie danych.").arg(definition.id));
    unit.commit();
}

} // namespace hv
