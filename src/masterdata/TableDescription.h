#pragma once

#include "masterdata/RecordRowKind.h"

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv {

// One column of a list: what the select reads and how the grid and the
// record editor show it. No widgets: windows make their grid from it.
struct TableColumn
{
    // Where the value comes from.
    enum class Source {
        Stored,     // a column of the table: selected and shown
        Key,        // a column of the table the window needs but never shows (STANDARD_ID, KOLEJ)
        Derived,    // a lookup or calculated field the window adds: shown, never selected
    };

    QString field;                   // upper case, as in the select
    QString caption;                 // header and editor row; empty shows the field name
    std::optional<RowKind> editor;   // how the record editor edits it; none: by the field's type
    int width = 80;                  // pixels in the grid
    bool filterable = false;         // offered by the list's column filter
    Source source = Source::Stored;
    bool alignRight = false;
    bool sortable = true;            // a header click may order the list by it
    int min = 0;                     // whole-number bounds of the editor (both 0: none)
    int max = 0;
    QStringList choices;             // STATUS "code=label" lines
    bool hiddenAtFirst = false;      // left out of the grid until the user shows it (column chooser)

    static TableColumn stored(QLatin1StringView field, const QString &caption, int width)
    {
        TableColumn c;
        c.field = field;
        c.caption = caption;
        c.width = width;
        return c;
    }
    static TableColumn key(QLatin1StringView field)
    {
        TableColumn c;
        c.field = field;
        c.source = Source::Key;
        return c;
    }
    static TableColumn derived(QLatin1StringView field, const QString &caption, int width)
    {
        TableColumn c = stored(field, caption, width);
        c.source = Source::Derived;
        return c;
    }
    TableColumn &editAs(RowKind kind) { editor = kind; return *this; }
    TableColumn &filtered() { filterable = true; return *this; }
    TableColumn &rightAligned() { alignRight = true; return *this; }
    TableColumn &unsortable() { sortable = false; return *this; }
    TableColumn &bounded(int lo, int hi) { min = lo; max = hi; return *this; }
    TableColumn &withChoices(const QStringList &lines) { choices = lines; return *this; }
    TableColumn &hiddenByDefault() { hiddenAtFirst = true; return *this; }

    bool selected() const { return source != Source::Derived; }
    bool shown() const { return source != Source::Key; }
};

// A table as one list shows it: its columns in the grid's order and the
// order of the select when nobody chose one.
struct TableDescription
{
    QLatin1StringView table;
    QList<TableColumn> columns;
    QString defaultOrder;            // the text after "order by"

    // The columns read by the select, in order.
    QStringList selectedFields() const;
    // The columns a list may be ordered by (selected and sortable).
    QStringList orderFields() const;
    // The columns offered by the column filter, in order.
    QStringList filterFields() const;
    // The column named field (any case); nullptr when the table has none.
    const TableColumn *column(QStringView field) const;

    // "select <columns>" and "from <table>": the head of the list's select.
    QStringList selectHead() const;
    // The whole select in the default order.
    QStringList select() const;
};

} // namespace hv
