#pragma once

#include <QString>
#include <functional>

namespace hv {

// Windows opened in choose mode from other windows. Each list window that can
// choose registers itself here when it is created; a caller asks without
// knowing the window. Every chooser takes the identifier to preselect and
// returns the chosen one, 0 when nothing was chosen.
struct ChosenClient
{
    qint64 id = 0;
    QString name;
    QString email;
};

struct ChosenBooking
{
    qint64 id = 0;
    QString number;         // "57/14.03.2025"
    qint64 clientId = 0;
    QString clientName;
};

// The payments of a client, or of one booking of theirs.
struct PaymentsOf
{
    qint64 clientId = 0;
    qint64 bookingId = 0;
    QString clientName;
    QString bookingNumber;
    QString email;
};

class Choosers
{
public:
    static std::function<qint64(qint64 preselect)> &standard();    // room standards window
    static std::function<qint64(qint64 preselect)> &vatRate();     // VAT rates window
    static std::function<ChosenClient(qint64 preselect)> &client(); // clients window
    static std::function<qint64(qint64 preselect)> &room();        // rooms window
    static std::function<qint64(qint64 preselect)> &booking();     // reservation list
    // The reservation list choosing among a client's bookings (client 0: anyone's).
    static std::function<ChosenBooking(qint64 preselect, qint64 client, const QString &clientName)> &clientBooking();

    // The same windows opened for browsing from another feature's window.
    static std::function<void(qint64 booking, qint64 client, const QString &clientName)> &showBookings();
    static std::function<void(qint64 client)> &showClient();
    static std::function<void(const PaymentsOf &of)> &showPayments();
};

} // namespace hv
