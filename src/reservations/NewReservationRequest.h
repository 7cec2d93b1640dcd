#pragma once

#include <QDate>
#include <QList>

namespace hv {

// Rooms and dates a new booking starts from.
struct NewReservationRequest
{
    QList<qint64> roomIds;
    QDate arrival;
    QDate departure;
};

} // namespace hv
