/*
 * Turns dataset values into cell text, either directly or through formatters that can be stored
 * and called once per value. Invalid and null values give empty text in the default, money and
 * date formats.
 */
#include "ui/grid/CellFormat.h"

#include "data/Codes.h"
#include "data/Money.h"
#include "data/PolishFormat.h"

#include <QDate>

namespace hv::cellformat {

QString defaultText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    if (value.metaType() == QMetaType::fromType<Money>())
        return formatMoney(value.value<Money>());
    if (value.metaType() == QMetaType::fromType<QDate>())
        return formatDate(value.toDate());
    return value.toString();
}

CellFormatter money()
{
    return [](const QVariant &value) -> QString {
        if (!value.isValid() || value.isNull())
            return QString();
        if (value.metaType() == QMetaType::fromType<Money>())
            return formatMoney(value.value<Money>());
        // Values of other types are parsed from their text; text that is not an amount is shown
        // unchanged rather than lost.
        Money m;
        return tryParseMoney(value.toString(), m) ? formatMoney(m) : value.toString();
    };
}

CellFormatter date()
{
    return [](const QVariant &value) -> QString {
        if (!value.isValid() || value.isNull())
            return QString();
        return formatDate(value.toDate());
    };
}

CellFormatter flag()
{
    return [](const QVariant &value) { return flagText(value.toString()); };
}

CellFormatter withSuffix(CellFormatter base, const QString &suffix)
{
    return [base = std::move(base), suffix](const QVariant &value) {
        // An empty base falls back to defaultText(). Testing the text keeps an empty cell from
        // showing a lone " %".
        const QString text = base ? base(value) : defaultText(value);
        return text.isEmpty() ? text : text + suffix;
    };
}

} // namespace hv::cellformat
