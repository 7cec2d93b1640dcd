#include "ui/grid/GridLayout.h"

#include "core/schema/Schema.h"
#include "data/base/IniFile.h"
#include "ui/grid/ListGrid.h"

namespace hv {

void LoadGridColumns(ListGrid &grid, const IniFile &ini)
{
    const QString section = grid.layoutSection();
    int position = 0;
    for (const QString &key : ini.keys(section)) {
        if (position >= grid.gridColumnCount())
            break;
        const int from = grid.columnPosition(key);
        // A key of a column the grid no longer has takes no place.
        if (from < 0)
            continue;
        grid.moveGridColumn(from, position);
        ++position;
    }
    const int id = grid.columnPosition(schema::col::ID);
    if (id > 0)
        grid.moveGridColumn(id, 0);
    LoadGridWidths(grid, ini, true);
}

void LoadGridWidths(ListGrid &grid, const IniFile &ini, bool hide)
{
    const QString section = grid.layoutSection();
    for (const QString &field : grid.columnOrder()) {
        const GridColumn *c = grid.findColumn(field);
        const int width = ini.readInt(section, field, c->width);
        // Zero only means hidden, so it is not applied and the column keeps a usable width for
        // when it is shown again.
        if (width != 0 && !c->fixed)
            grid.setFieldWidth(field, width);
        if (hide)
            grid.setFieldVisible(field, width != 0 && !c->fixed);
    }
}

void SaveGridColumns(const ListGrid &grid, IniFile &ini)
{
    const QString section = grid.layoutSection();
    ini.eraseSection(section);
    for (const GridColumn &c : grid.gridColumns()) {
        if (c.fixed)
            continue;
        ini.writeInt(section, c.field, c.visible ? c.width : 0);
    }
}

} // namespace hv
