#pragma once

#include <QList>
#include <QString>

// The placeholder menus of the template fields in the parameters window.
namespace hv::parameters {

struct PlaceholderItem
{
    QString caption;
    QString placeholder;   // appended to the field
};

// "Nazwa 1:", "Nazwa 2:": room, period, nights.
QList<PlaceholderItem> lineNamePlaceholders();
// "Format numeru:", "Format proforma:": year, month, number.
QList<PlaceholderItem> numberPatternPlaceholders();
// Their submenu "Numer kolejny z zerami": <nr2> … <nr9>.
QList<PlaceholderItem> paddedNumberPlaceholders();
inline QString paddedNumberMenuCaption() { return QStringLiteral("Numer kolejny z zerami"); }
inline QString restoreDefaultPatternCaption() { return QStringLiteral("Przywróć format domyślny"); }

// The default pattern of 'F' (VAT invoices) or 'P' (pro-formas).
QString defaultNumberPattern(char type);

// The field's text with the placeholder appended, and where the appended text starts.
struct AppendedPlaceholder
{
    QString text;
    int start = 0;
};
AppendedPlaceholder appendPlaceholder(const QString &text, const QString &placeholder);

} // namespace hv::parameters
