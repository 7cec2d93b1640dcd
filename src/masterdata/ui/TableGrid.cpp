#include "masterdata/ui/TableGrid.h"

#include "ui/grid/CellFormat.h"

namespace hv {

QList<GridColumn> gridColumns(const TableDescription &table, const std::function<void(GridColumn &)> &dress)
{
    QList<GridColumn> columns;
    for (const TableColumn &t : table.columns) {
        if (!t.shown())
            continue;
        GridColumn c = GridColumn::text(t.field, t.caption, t.width);
        if (t.alignRight)
            c.alignRight();
        if (!t.sortable)
            c.unsortable();
        if (t.editor) {
            c.editAs(rowKindWord(*t.editor));
            if (*t.editor == RowKind::CheckBox)
                c.formatted(cellformat::flag());
        }
        c.bounded(t.min, t.max);
        c.choices(t.choices);
        if (t.hiddenAtFirst)
            c.hidden();
        if (dress)
            dress(c);
        columns << c;
    }
    return columns;
}

} // namespace hv
