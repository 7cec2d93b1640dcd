#pragma once

#include "core/schema/Schema.h"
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
    QString field = schema::col::KONTAKT;   // one of tables::clients().filterFields()
    QString fieldText;
};

// The select of the clients list (table KLIENCI, described by tables::clients()).
class ClientList
{
public:
    static QString defaultOrder();

    // The select for filter in order (checked against the list's columns,
    // else the default order). A filter field the description does not mark
    // filterable throws fb::Error.
    static ListQuery query(const ClientFilter &filter, const QString &order);
    // Runs query() in dataset.
    static void open(fb::Dataset &dataset, const ClientFilter &filter, const QString &order);
};

} // namespace hv
