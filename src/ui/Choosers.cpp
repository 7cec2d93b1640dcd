#include "ui/Choosers.h"

namespace hv {

std::function<qint64(qint64)> &Choosers::standard()
{
    static std::function<qint64(qint64)> f;
    return f;
}

std::function<qint64(qint64)> &Choosers::vatRate()
{
    static std::function<qint64(qint64)> f;
    return f;
}

std::function<ChosenClient(qint64)> &Choosers::client()
{
    static std::function<ChosenClient(qint64)> f;
    return f;
}

std::function<qint64(qint64)> &Choosers::room()
{
    static std::function<qint64(qint64)> f;
    return f;
}

std::function<qint64(qint64)> &Choosers::booking()
{
    static std::function<qint64(qint64)> f;
    return f;
}

std::function<ChosenBooking(qint64, qint64, const QString &)> &Choosers::clientBooking()
{
    static std::function<ChosenBooking(qint64, qint64, const QString &)> f;
    return f;
}

std::function<void(qint64, qint64, const QString &)> &Choosers::showBookings()
{
    static std::function<void(qint64, qint64, const QString &)> f;
    return f;
}

std::function<void(qint64)> &Choosers::showClient()
{
    static std::function<void(qint64)> f;
    return f;
}

std::function<void(const PaymentsOf &)> &Choosers::showPayments()
{
    static std::function<void(const PaymentsOf &)> f;
    return f;
}

} // namespace hv
