/*
 * Loads a list's select into a dataset and reduces a requested sort order to a known column,
 * optionally descending, before it becomes statement text.
 */
#include "data/ListQuery.h"

#include "data/fb/Dataset.h"

#include <QRegularExpression>

namespace hv {

void ListQuery::openIn(fb::Dataset &dataset) const
{
    dataset.close();
    dataset.setSql(sql);
    dataset.setParams(params);
    dataset.open();
}

QString checkedOrder(const QStringList &columns, const QString &order, const QString &fallback)
{
    static const QRegularExpression form(QStringLiteral("^\\s*([A-Za-z][A-Za-z0-9_$]*)(\\s+desc)?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(order);
    if (!m.hasMatch())
        return fallback;
    // The result is built from the list's own spelling, never from the caller's text: with NAZWA
    // in columns, "nazwa DESC" gives "NAZWA desc", while "nazwa, id" fails the pattern and gives
    // fallback.
    for (const QString &column : columns) {
        if (column.compare(m.captured(1), Qt::CaseInsensitive) == 0)
            return m.capturedLength(2) > 0 ? column + QStringLiteral(" desc") : column;
    }
    return fallback;
}

} // namespace hv
