#pragma once

#include "data/ListQuery.h"

#include <QString>
#include <QStringList>

namespace hv {

namespace fb { class Dataset; }

// What the clients list is narrowed by: each text is a case-insensitive
// "contains" on its column (blank: no condition).
struct ClientFilter
{
    bool on = false;        // "Filtruj:" ticked: nobody until something is typed
    QString name;           // NAZWISKO
    QString address;        // ADRES
    QString field = QStringLiteral("KONTAKT");   // one of ClientList::filterFields()
    QString fieldText;
};

// The select of the clients list (table KLIENCI).
class ClientList
{
public:
    // The list's columns, the only names an order may use.
    static const QStringList &columns();
    // The columns the third filter box may search.
    static const QStringList &filterFields();
    static QString defaultOrder() { return QStringLiteral("NAZWISKO"); }

    // The select for filter in order (checked against columns(), else the
    // default order). A filter field outside filterFields() throws fb::Error.
    static ListQuery query(const ClientFilter &filter, const QString &order);
    // Runs query() in dataset.
    static void open(fb::Dataset &dataset, const ClientFilter &filter, const QString &order);
};

} // namespace hv
