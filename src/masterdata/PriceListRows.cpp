/*
 * Deletes the price rows that refer to one standard or one season; the two public functions differ
 * just in the key column and the report tag they hand to removeRows.
 */
#include "masterdata/PriceListRows.h"

#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/Session.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"

#include <exception>

namespace hv {

namespace {

bool removeRows(const char *keyColumn, qint64 id, const QString &tag)
{
    // The session is fetched inside the try block, so an exception from there is reported like a
    // failed delete.
    try {
        // Only a fixed column name and an integer identifier reach the text.
        fb::Statement st(requireSession().transaction(), QStringLiteral("delete from CENNIK\nwhere %1 = %2")
                                                     .arg(QLatin1String(keyColumn))
                                                     .arg(id));
        st.execute();
        // Matching no rows is also success, so a standard without prices can still be deleted.
        return true;
    } catch (const std::exception &e) {
        TDM::instance().ReportError(tag, errorMessage(e));
    }
    return false;
}

} // namespace

bool removePriceRowsOfStandard(qint64 standardId)
{
    return removeRows("STANDARD_ID", standardId, QStringLiteral("UC.UPStd.339"));
}

bool removePriceRowsOfSeason(qint64 seasonId)
{
    return removeRows("SEZON_ID", seasonId, QStringLiteral("UC.UPSez.320"));
}

} // namespace hv
