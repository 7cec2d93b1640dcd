#pragma once

#include "ui/grid/CellFormat.h"
#include "ui/grid/CellPainter.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace hv {

// One column of a list grid, bound to a dataset field by name.
struct GridColumn
{
    QString field;                  // the dataset field (upper case, as in the select)
    QString caption;                // header text; empty shows the field name
    int width = 80;                 // pixels; kept while the column is hidden
    // An internal key column (UNIA_ID, KLIENT_ID, ...): never shown, never
    // saved, not offered by the column chooser.
    bool fixed = false;
    bool visible = true;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    CellFormatter format;           // empty: by the value's type (cellformat::defaultText)
    std::shared_ptr<CellPainter> painter;   // empty: the text
    // Whether the list may be ordered by it; lookup and calculated fields
    // never are, whatever this says.
    bool sortable = true;

    // How the generic record editor treats the column.
    QString editMask;               // kind word ("MEMO", "COLOR", "STATUS", ...); empty: by the field's type
    bool readOnly = false;          // the editor shows the value and never writes it
    int spinMin = 0;                // whole-number bounds of INTEGER and FLOAT rows
    int spinMax = 0;
    QStringList comboItems;         // STATUS code=label lines; RELATION "Table=..." and "FieldName=..."

    static GridColumn text(const QString &field, const QString &caption, int width = 80)
    {
        GridColumn c;
        c.field = field;
        c.caption = caption;
        c.width = width;
        return c;
    }
    static GridColumn key(const QString &field)
    {
        GridColumn c;
        c.field = field;
        c.fixed = true;
        c.visible = false;
        return c;
    }
    GridColumn &alignRight() { alignment = Qt::AlignRight | Qt::AlignVCenter; return *this; }
    GridColumn &centred() { alignment = Qt::AlignHCenter | Qt::AlignVCenter; return *this; }
    GridColumn &formatted(CellFormatter f) { format = std::move(f); return *this; }
    GridColumn &paintedBy(std::shared_ptr<CellPainter> p) { painter = std::move(p); return *this; }
    GridColumn &hidden() { visible = false; return *this; }
    GridColumn &unsortable() { sortable = false; return *this; }
    GridColumn &editAs(const QString &mask) { editMask = mask; return *this; }
    GridColumn &notEditable() { readOnly = true; return *this; }
    GridColumn &bounded(int min, int max) { spinMin = min; spinMax = max; return *this; }
    GridColumn &choices(const QStringList &items) { comboItems = items; return *this; }
};

} // namespace hv
