/*
 * Works out, checks and applies the order of a list after a header click. SortGridBy takes the
 * next order from NextSortOrder, passes it through CheckedGridOrder and only then changes the
 * dataset's statement. The header mark and the returned order change only once the new order is in
 * effect.
 */
#include "ui/grid/GridSort.h"

#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "ui/grid/ListGrid.h"

#include <QRegularExpression>

namespace hv {

QString NextSortOrder(const QString &field, const QString &currentOrder)
{
    static const QString desc = QStringLiteral(" desc");
    // Clicking NAME under "NAME" gives "NAME desc", under "NAME desc" gives "NAME", and under
    // another field's order gives "NAME".
    const int at = currentOrder.indexOf(desc);
    const QString base = at >= 0 ? currentOrder.left(at).trimmed() : currentOrder;
    if (field.compare(base, Qt::CaseInsensitive) == 0 && at < 0)
        return field + desc;
    return field;
}

QString CheckedGridOrder(const ListGrid &grid, const QString &order, const QString &defaultOrder)
{
    // One identifier and an optional "desc" are all that fits: "NAME, ID" and "NAME asc" both give
    // the default order.
    static const QRegularExpression form(QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9_$]*)(\\s+desc)?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(order);
    if (!m.hasMatch())
        return defaultOrder;
    const GridColumn *c = grid.findColumn(m.captured(1));
    if (!c || !grid.isSortableField(c->field))
        return defaultOrder;
    return m.capturedLength(2) > 0 ? c->field + QStringLiteral(" desc") : c->field;
}

QString SortGridBy(ListGrid &grid, const QString &field, const QString &currentOrder)
{
    const GridColumn *column = grid.findColumn(field);
    fb::Dataset *dataset = grid.dataset();
    if (!column || !dataset || !grid.isSortableField(column->field))
        return currentOrder;

    const QString order = NextSortOrder(column->field, currentOrder);
    // Built from the column's own name, checked like any order from outside.
    if (CheckedGridOrder(grid, order, QString()) != order)
        return currentOrder;

    const QStringList previous = dataset->sqlLines();
    if (dataset->replaceOrderBy(order) == 0)
        return currentOrder;   // a statement without an order line cannot follow the click
    if (dataset->isOpen()) {
        // Read while the old rows are still open. If the refresh fails, it serves to find the same
        // record in the reopened old statement; 0 counts as no record.
        const qint64 id = dataset->currentId();
        try {
            dataset->refresh();
        } catch (const fb::Error &) {
            // Statement and kept order must not part ways: back to the old one.
            dataset->setSql(previous);
            try {
                dataset->open();
                if (id != 0)
                    dataset->locate(id);
            } catch (const fb::Error &) {
                // The caller reports the first failure.
            }
            // The inner handler has finished by now, so this rethrows the error of the refresh,
            // not one from the reopening.
            throw;
        }
    }
    grid.setSortMark(order);
    return order;
}

} // namespace hv
