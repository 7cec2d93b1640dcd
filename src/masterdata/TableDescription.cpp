#include "masterdata/TableDescription.h"

namespace hv {

QStringList TableDescription::selectedFields() const
{
    QStringList fields;
    for (const TableColumn &c : columns)
        if (c.selected())
            fields << c.field;
    return fields;
}

QStringList TableDescription::orderFields() const
{
    QStringList fields;
    for (const TableColumn &c : columns)
        if (c.selected() && c.sortable)
            fields << c.field;
    return fields;
}

QStringList TableDescription::filterFields() const
{
    QStringList fields;
    for (const TableColumn &c : columns)
        if (c.filterable)
            fields << c.field;
    return fields;
}

const TableColumn *TableDescription::column(QStringView field) const
{
    for (const TableColumn &c : columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

QStringList TableDescription::selectHead() const
{
    return {QStringLiteral("select ") + selectedFields().join(QStringLiteral(", ")), QStringLiteral("from ") + table};
}

QStringList TableDescription::select() const
{
    return selectHead() << QStringLiteral("order by ") + defaultOrder;
}

} // namespace hv
