/*
 * Supplies the captions and placeholders from which the parameters window builds its menus, and
 * the text change a chosen entry makes; it holds no state, and the default pattern comes from the
 * numbering code.
 */
#include "parameters/PlaceholderMenus.h"

#include "invoicing/InvoiceNumbering.h"

namespace hv::parameters {

QList<PlaceholderItem> lineNamePlaceholders()
{
    return {
        {QStringLiteral("Numer pokoju - <pokoj>"), QStringLiteral("<pokoj>")},
        {QStringLiteral("Okres pobytu - <okres>"), QStringLiteral("<okres>")},
        {QStringLiteral("Ilość dni - <dni>"), QStringLiteral("<dni>")},
    };
}

QList<PlaceholderItem> numberPatternPlaceholders()
{
    return {
        {QStringLiteral("Dodaj rok 4 cyfrowy - <rrrr>"), QStringLiteral("<rrrr>")},
        {QStringLiteral("Dodaj rok 2 cyfrowy - <rr>"), QStringLiteral("<rr>")},
        {QStringLiteral("Dodaj miesiąc - <mc>"), QStringLiteral("<mc>")},
        {QStringLiteral("Numer kolejny - <nr>"), QStringLiteral("<nr>")},
    };
}

QList<PlaceholderItem> paddedNumberPlaceholders()
{
    QList<PlaceholderItem> items;
    for (int digits = 2; digits <= 9; ++digits) {
        // With digits 2 this gives "<nr2>" and the caption "2 cyfrowy - <nr2>".
        const QString placeholder = QStringLiteral("<nr%1>").arg(digits);
        items.append({QStringLiteral("%1 cyfrowy - %2").arg(digits).arg(placeholder), placeholder});
    }
    return items;
}

QString defaultNumberPattern(char type)
{
    return invoicing::defaultPattern(type);
}

AppendedPlaceholder appendPlaceholder(const QString &text, const QString &placeholder)
{
    // The old length is where the new text begins: "FV/" plus "<nr>" gives "FV/<nr>" and start 3.
    return {text + placeholder, int(text.size())};
}

} // namespace hv::parameters
