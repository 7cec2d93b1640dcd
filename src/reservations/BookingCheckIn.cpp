#include "reservations/BookingCheckIn.h"

#include "core/schema/Schema.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/Session.h"
#include "data/UnitOfWork.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <exception>
#include <stdexcept>

namespace hv {

namespace {
const QString kTag = QStringLiteral("U1.UMAU.506");
const QString kStateTag = QStringLiteral("U1.UMAU.520");
} // namespace

bool setBookingCheckIn(qint64 bookingId, const QString &code)
{
    namespace c = schema::code;
    // Only the fixed codes are ever written into the statement.
    if (code != c::Niezameldowany && code != c::Zameldowany && code != c::Wymeldowany)
        throw std::invalid_argument("setBookingCheckIn: unknown check-in code");

    try {
        UnitOfWork unit;
        const QString sql = QStringLiteral("update REZERWACJE\n"
                                           "set MELDUNEK = '%1'\n"
                                           "where UNIA_ID = %2")
                                .arg(code, QString::number(bookingId));
        fb::Statement st(unit.transaction(), sql);
        st.execute();
        unit.commit();
        return true;
    } catch (const std::exception &e) {
        TDM::instance().ReportError(kTag, errorMessage(e));
    }
    return false;
}

QString bookingCheckInState(qint64 bookingId)
{
    Session *session = Session::instance();
    if (!session || !session->isConnected() || bookingId == 0)
        return {};
    try {
        fb::Statement st(session->transaction(), QStringLiteral("select min(MELDUNEK), max(MELDUNEK)\n"
                                                                "from REZERWACJE\n"
                                                                "where UNIA_ID = :UNIA_ID"));
        st.setInt(QStringLiteral("UNIA_ID"), bookingId);
        st.execute();
        if (!st.next() || st.isNull(0))
            return {};
        const QString first = st.toString(0).trimmed();
        return first == st.toString(1).trimmed() ? first : QString();
    } catch (const std::exception &e) {
        if (TDM::exists())
            TDM::instance().log().write(kStateTag, errorMessage(e));
    }
    return {};
}

} // namespace hv
