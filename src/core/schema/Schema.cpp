#include "core/schema/Schema.h"

namespace hv::schema {

bool table::isKnown(QStringView name)
{
    if (name == PARAMETRY)
        return true;
    for (L1 t : WithId)
        if (name == t)
            return true;
    return false;
}

QString gen::forTable(QStringView tableName)
{
    for (L1 t : table::WithId)
        if (tableName == t)
            return QLatin1StringView("GEN_") + t + QLatin1StringView("_ID");
    return {};
}

QString param::Faktura::counterName(QStringView typeLetter, int year)
{
    return CounterPrefix + typeLetter.toString() + QString::number(year);
}

} // namespace hv::schema
