#include "masterdata/ClientList.h"

#include "core/schema/Schema.h"
#include "data/fb/FbError.h"
#include "masterdata/MasterTables.h"

namespace hv {

QString ClientList::defaultOrder()
{
    return tables::clients().defaultOrder;
}

ListQuery ClientList::query(const ClientFilter &filter, const QString &order)
{
    // The field name goes into the text: only one of the fixed list passes.
    const TableDescription &table = tables::clients();
    const QStringList filterFields = table.filterFields();
    const qsizetype at = filterFields.indexOf(filter.field.trimmed().toUpper());
    if (at < 0)
        throw fb::Error(fb::ErrorKind::Usage, QStringLiteral("Nieznane pole filtra klientów: %1").arg(filter.field));

    struct Condition { QString field; QString text; const char *param; };
    const Condition conditions[] = {
        {schema::col::NAZWISKO, filter.name, "F_NAZWISKO"},
        {schema::col::ADRES, filter.address, "F_ADRES"},
        {filterFields.at(at), filter.fieldText, "F_POLE"},
    };
    ListQuery q;
    QStringList where;
    for (const Condition &c : conditions) {
        const QString text = c.text.trimmed();
        if (text.isEmpty())
            continue;
        const QString param = QString::fromLatin1(c.param);
        where << QStringLiteral("lower(%1) containing lower(:%2)").arg(c.field, param);
        q.params.insert(param, text);
    }
    if (filter.on && where.isEmpty())
        where << QStringLiteral("1 = 0");

    q.sql << table.selectHead();
    for (int i = 0; i < where.size(); ++i)
        q.sql << (i == 0 ? QStringLiteral("where ") : QStringLiteral("  and ")) + where.at(i);
    q.sql << QStringLiteral("order by ") + checkedOrder(table.orderFields(), order, table.defaultOrder);
    return q;
}

void ClientList::open(fb::Dataset &dataset, const ClientFilter &filter, const QString &order)
{
    query(filter, order).openIn(dataset);
}

} // namespace hv
