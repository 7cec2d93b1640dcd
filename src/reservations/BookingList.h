#pragma once

#include "data/ListQuery.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace hv {

namespace fb { class Dataset; }

// What the reservation list is narrowed by.
struct BookingFilter
{
    qint64 clientId = 0;       // 0: every client
    bool datesOn = false;      // bookings with a room staying within [from, to]
    QDate from;
    QDate to;
    QStringList statuses;      // payment status codes (UNIA.STATUS, one character each); empty: any
};

// The select of the reservation list: one row per booking (UNIA) with its
// client's name, its first arrival, last departure, guests and rooms.
class BookingList
{
public:
    // The list's columns, the only names an order may use.
    static const QStringList &columns();
    static QString defaultOrder() { return QStringLiteral("DATAZGLOSZ"); }

    // The select for filter in order (checked against columns(), else the default order).
    static ListQuery query(const BookingFilter &filter, const QString &order);
    // Runs query() in dataset.
    static void open(fb::Dataset &dataset, const BookingFilter &filter, const QString &order);
};

} // namespace hv
