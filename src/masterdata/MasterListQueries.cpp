#include "masterdata/MasterListQueries.h"

#include "data/ListQuery.h"
#include "masterdata/MasterTables.h"

namespace hv::masterlists {

QStringList rooms()
{
    return tables::rooms().select();
}

QStringList standardNames()
{
    return {QStringLiteral("select ID, NAZWA"), QStringLiteral("from STANDARDY"), QStringLiteral("order by KOLEJ")};
}

QStringList standards()
{
    return tables::standards().select();
}

QStringList vatRates()
{
    return tables::vatRates().select();
}

// Month is compared before day, and ID settles the order of seasons starting on the same day.
QStringList seasons()
{
    return {QStringLiteral("select *"), QStringLiteral("from SEZONY"), QStringLiteral("order by MIES1, DZIEN1, ID")};
}

QStringList roomsToClean(const RoomCleaningFilter &filter)
{
    // The fixed condition means each optional one can simply start with "and"; with both flags
    // set, three conditions apply.
    QStringList sql{QStringLiteral("select ID, NUMER, AKTYWNY, POSPRZATANY, OPIS"), QStringLiteral("from POKOJE"),
                    QStringLiteral("where ID > 0")};
    if (filter.notCleanedOnly)
        sql << QStringLiteral("  and POSPRZATANY = 'N'");
    if (filter.activeOnly)
        sql << QStringLiteral("  and AKTYWNY = 'T'");
    sql << QStringLiteral("order by KOLEJ");
    return sql;
}

void openRoomsToClean(fb::Dataset &dataset, const RoomCleaningFilter &filter)
{
    // The parameter part is empty because the flags select literal text.
    ListQuery{roomsToClean(filter), {}}.openIn(dataset);
}

} // namespace hv::masterlists
