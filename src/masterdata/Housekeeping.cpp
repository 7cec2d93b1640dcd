#include "masterdata/Housekeeping.h"

#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/Session.h"
#include "data/UnitOfWork.h"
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

bool markRoomsCleaned(const QList<qint64> &roomIds, bool cleaned)
{
    if (roomIds.isEmpty())
        return false;
    try {
        UnitOfWork unit;
        const QString sql = QStringLiteral("update POKOJE\n"
                                           "set POSPRZATANY = '%1'\n"
                                           "where ID in (%2)")
                                .arg(cleaned ? QStringLiteral("T") : QStringLiteral("N"), joinIds(roomIds));
        fb::Statement st(unit.transaction(), sql);
        st.execute();
        unit.commit();
        return true;
    } catch (const std::exception &e) {
        TDM::instance().ReportError(QStringLiteral("UP.USPPN.504"), errorMessage(e));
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
    } catch (const std::exception &e) {
        TDM::instance().ReportError(QStringLiteral("UR.UPJN.1189"), errorMessage(e));
    }
    return false;
}

} // namespace hv
