/*
 * Looks names up in the table list and builds generator and counter names from them; matching is
 * case-sensitive, so "klienci" is unknown.
 */
#include "core/schema/Schema.h"

namespace hv::schema {

bool table::isKnown(QAnyStringView name)
{
    // PARAMETRY has no ID and is therefore absent from WithId, so it needs its own test.
    if (QAnyStringView::equal(name, PARAMETRY))
        return true;
    for (L1 t : WithId)
        if (QAnyStringView::equal(name, t))
            return true;
    return false;
}

QString gen::forTable(QAnyStringView tableName)
{
    for (L1 t : table::WithId)
        if (QAnyStringView::equal(tableName, t))
            return QLatin1StringView("GEN_") + t + QLatin1StringView("_ID");
    return {};
}

QString param::Faktura::counterName(QAnyStringView typeLetter, int year)
{
    return CounterPrefix + typeLetter.toString() + QString::number(year);
}

} // namespace hv::schema
