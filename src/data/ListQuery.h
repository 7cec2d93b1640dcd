#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace hv {

namespace fb { class Dataset; }

// The select of a list as lines (the last one "order by ...", so a click on a
// column header can replace it) with the values of its parameters. Values
// never go into the text.
struct ListQuery
{
    QStringList sql;
    QVariantMap params;

    // Puts the select into dataset and opens it (an open dataset is closed first).
    void openIn(fb::Dataset &dataset) const;
};

// order when it is one of columns, optionally followed by "desc" (given back
// as the column's own spelling and " desc"); anything else gives fallback.
// An order that reaches a statement's text passes through this first.
QString checkedOrder(const QStringList &columns, const QString &order, const QString &fallback);

} // namespace hv
