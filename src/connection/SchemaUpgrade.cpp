#include "connection/SchemaUpgrade.h"

#include "connection/OtherAttachments.h"

#include "data/DbAccess.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QDateTime>
#include <QFileInfo>
#include <QThread>

namespace hv {

namespace {

bool objectInUse(const std::exception &e)
{
    return errorMessage(e).contains(QLatin1String("in use"), Qt::CaseInsensitive);
}

void takeVersionRow(fb::Transaction &lock)
{
    fb::Statement st(lock, QStringLiteral("update WERSJA set NUMER = NUMER where ID = 1"));
    st.execute();
}

} // namespace

UpgradeError::UpgradeError(const QString &message, int version)
    : std::runtime_error(message.toStdString())
    , m_message(message)
    , m_version(version)
{
}

SchemaUpgrade::SchemaUpgrade(fb::Connection &connection, std::vector<UpgradeStep> steps, int target)
    : m_connection(connection)
    , m_steps(std::move(steps))
    , m_target(target)
{
}

void SchemaUpgrade::setInUseRetries(int retries, int waitMs)
{
    m_inUseRetries = retries;
    m_inUseWaitMs = waitMs;
}

QStringList SchemaUpgrade::otherAttachments()
{
    QStringList result;
    for (const OtherAttachment &a : hv::otherAttachments(m_connection)) {
        QString text = a.user + QStringLiteral(", ")
                       + (a.address.isEmpty() ? QStringLiteral("ten komputer") : a.address);
        if (!a.process.isEmpty())
            text += QStringLiteral(" (%1)").arg(QFileInfo(a.process).fileName());
        if (a.since.isValid())
            text += QStringLiteral(", od ") + a.since.toString(QStringLiteral("HH:mm"));
        result << text;
    }
    return result;
}

bool SchemaUpgrade::mayAlter(fb::Connection &connection, QString *why)
{
    fb::Transaction tr(connection, fb::Transaction::Options{true, true, false, true});
    fb::Statement st(tr, QStringLiteral("select CURRENT_USER, CURRENT_ROLE, MON$OWNER from MON$DATABASE"));
    st.execute();
    QString user;
    QString role;
    QString owner;
    if (st.next()) {
        user = st.toString(0).trimmed();
        role = st.toString(1).trimmed();
        owner = st.toString(2).trimmed();
    }
    st.close();
    tr.commit();
    const bool may = user.compare(QLatin1String("SYSDBA"), Qt::CaseInsensitive) == 0
                     || user.compare(owner, Qt::CaseInsensitive) == 0
                     || role.compare(QLatin1String("RDB$ADMIN"), Qt::CaseInsensitive) == 0;
    if (!may && why)
        *why = QStringLiteral("Konto %1 nie ma prawa zmiany struktury bazy danych. Aktualizację wykonuje "
                              "administrator (SYSDBA) lub właściciel bazy danych (%2).")
                   .arg(user, owner);
    return may;
}

void SchemaUpgrade::run(const Log &log)
{
    int version = 1;
    try {
        version = SchemaVersion::read(m_connection);
        if (version >= m_target) {
            if (version > m_target)
                throw UpgradeError(SchemaVersion::newerText(version, m_target), version);
            return;
        }
        SchemaVersion::ensureTable(m_connection);
    } catch (const UpgradeError &) {
        throw;
    } catch (const std::exception &e) {
        throw UpgradeError(QStringLiteral("Nie można zapisać wersji w bazie danych:\n%1").arg(errorMessage(e)),
                           version);
    }

    fb::Transaction lock(m_connection);
    try {
        takeVersionRow(lock);
        // Read under the lock: another workstation may have upgraded meanwhile.
        version = SchemaVersion::read(lock);
    } catch (const fb::Error &e) {
        if (e.isLockConflict())
            throw UpgradeError(QStringLiteral("Inne stanowisko aktualizuje właśnie tę bazę danych. "
                                              "Spróbuj ponownie, gdy skończy."),
                               version);
        throw UpgradeError(errorMessage(e), version);
    }
    if (version > m_target)
        throw UpgradeError(SchemaVersion::newerText(version, m_target), version);

    for (const UpgradeStep &step : m_steps) {
        if (step.version <= version)
            continue;
        if (step.version > m_target)
            break;
        if (step.version != version + 1)
            throw UpgradeError(QStringLiteral("Brak kroku aktualizacji bazy danych do wersji %1.").arg(version + 1),
                               version);
        try {
            runStep(step, log);
        } catch (const std::exception &e) {
            throw UpgradeError(QStringLiteral("Krok %1 (do wersji %2) nie powiódł się:\n%3")
                                   .arg(step.name)
                                   .arg(step.version)
                                   .arg(errorMessage(e)),
                               version);
        }
        try {
            fb::Statement st(lock, QStringLiteral("update WERSJA set NUMER = :NUMER where ID = 1"));
            st.setInt(QStringLiteral("NUMER"), step.version);
            st.execute();
            lock.commitRetaining();
            version = step.version;
            takeVersionRow(lock);
        } catch (const std::exception &e) {
            throw UpgradeError(QStringLiteral("Nie zapisano wersji %1 w bazie danych:\n%2")
                                   .arg(step.version)
                                   .arg(errorMessage(e)),
                               version);
        }
        if (log)
            log(QStringLiteral("Krok %1: baza danych w wersji %2").arg(step.name).arg(step.version));
    }
    if (version < m_target)
        throw UpgradeError(QStringLiteral("Brak kroku aktualizacji bazy danych do wersji %1.").arg(version + 1),
                           version);
    lock.commit();
}

void SchemaUpgrade::runStep(const UpgradeStep &step, const Log &log)
{
    for (const UpgradeChange &change : step.changes) {
        if (change.kind == UpgradeChange::Kind::Data) {
            m_connection.executeImmediate(change.sql);
            continue;
        }
        bool done = false;
        {
            fb::Transaction look(m_connection, fb::Transaction::Options{true, true, false, true});
            done = change.isDone(look);
            look.commit();
        }
        if (!done)
            runMetadata(change);
    }
    if (step.code)
        step.code(m_connection, log);
}

void SchemaUpgrade::runMetadata(const UpgradeChange &change)
{
    for (int attempt = 0;; ++attempt) {
        try {
            m_connection.executeImmediate(change.sql);
            return;
        } catch (const std::exception &e) {
            if (!objectInUse(e) || attempt >= m_inUseRetries)
                throw;
        }
        QThread::msleep(unsigned(m_inUseWaitMs));
    }
}

} // namespace hv
