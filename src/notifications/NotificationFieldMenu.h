#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace hv {

// One entry of the editor's "Dodaj pole" menu: the caption shown and the code
// it inserts (without the angle quotes).
struct FieldMenuItem
{
    QString caption;
    QString code;
};

struct FieldMenuGroup
{
    QString caption;
    QList<FieldMenuItem> items;
};

// The whole menu: the loose entries, a separator, then the submenus.
struct FieldMenu
{
    QList<FieldMenuItem> top;
    QList<FieldMenuGroup> groups;
};

const FieldMenu &notificationFieldMenu();

// Every code of the menu, at all levels, in menu order.
QStringList notificationFieldCodes();

// A code as it is written in a template: "«" + code + "»".
inline QString fieldText(const QString &code) { return QStringLiteral("«%1»").arg(code); }

} // namespace hv
