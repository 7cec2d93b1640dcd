#include "core/Housekeeping.h"

#include "data/DataServices.h"
#include "data/Session.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QStringList>
#include <exception>

namespace hv {

QString joinIds(const QList<qint64> &ids)
{
    QStringList parts;
    parts.reserve(ids.size());
    for (qint64 id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

namespace {
void rollbackQuietly(Session *session)
{
    try {
        if (session && session->isConnected())
            session->transaction().rollbackRetaining();
    } catch (const std::exception &) {
        // The original error is what gets reported.
    }
}
} // namespace

bool markRoomsCleaned(const QList<qint64> &roomIds, bool cleaned)
{
    if (roomIds.isEmpty())
        return false;
    Session *session = Session::instance();
    try {
        if (!session)
            throw fb::Error(fb::ErrorKind::Usage, QStringLiteral("Brak połączenia z bazą danych."));
        fb::Transaction &tr = session->transaction();
        const QString sql = QStringLiteral("update POKOJE\n"
                                           "set POSPRZATANY = '%1'\n"
                                           "where ID in (%2)")
                                .arg(cleaned ? QStringLiteral("T") : QStringLiteral("N"), joinIds(roomIds));
        fb::Statement st(tr, sql);
        st.execute();
        tr.commitRetaining();
        return true;
    } catch (const fb::Error &e) {
        rollbackQuietly(session);
        TDM::instance().ReportError(QStringLiteral("UP.USPPN.504"), e.message());
    } catch (const std::exception &e) {
        rollbackQuietly(session);
        TDM::instance().ReportError(QStringLiteral("UP.USPPN.504"), QString::fromLocal8Bit(e.what()));
    }
    return false;
}

bool markRoomNotCleaned(fb::Transaction &transaction, qint64 roomId)
{
    try {
        fb::Statement st(transaction, QStringLiteral("update POKOJE\n"
                                                     "set POSPRZATANY = 'N'\n"
                                                     "where ID = %1")
                                          .arg(roomId));
        st.execute();
        return true;
    } catch (const fb::Error &e) {
        TDM::instance().ReportError(QStringLiteral("UR.UPJN.1189"), e.message());
    } catch (const std::exception &e) {
        TDM::instance().ReportError(QStringLiteral("UR.UPJN.1189"), QString::fromLocal8Bit(e.what()));
    }
    return false;
}

} // namespace hv
