#include "data/DbAccess.h"

#include "data/Codes.h"
#include "data/Session.h"
#include "data/fb/FbError.h"
#include "data/fb/Generator.h"
#include "data/fb/Statement.h"

#include <QLatin1StringView>
#include <algorithm>
#include <array>

namespace hv {

namespace {
// The generators of db/schema.sql.
constexpr std::array<QLatin1StringView, 12> kGenerators = {
    QLatin1StringView("GEN_CENNIK_ID"),     QLatin1StringView("GEN_FAKTURY_ID"),
    QLatin1StringView("GEN_FAKTURYDETAL_ID"), QLatin1StringView("GEN_KLIENCI_ID"),
    QLatin1StringView("GEN_POKOJE_ID"),     QLatin1StringView("GEN_POWIADOM_ID"),
    QLatin1StringView("GEN_REZERWACJE_ID"), QLatin1StringView("GEN_SEZONY_ID"),
    QLatin1StringView("GEN_STANDARDY_ID"),  QLatin1StringView("GEN_STAWKIVAT_ID"),
    QLatin1StringView("GEN_UNIA_ID"),       QLatin1StringView("GEN_WPLATY_ID"),
};
} // namespace

void throwIfBookingGone(fb::Transaction &transaction, qint64 bookingId)
{
    fb::Statement st(transaction, QStringLiteral("select 1 from UNIA where ID = :ID"));
    st.setInt(QStringLiteral("ID"), bookingId);
    st.execute();
    const bool there = st.next();
    st.close();
    if (!there)
        throw fb::Error(fb::ErrorKind::Other, bookingGoneMessage(bookingId));
}

QString errorMessage(const std::exception &e)
{
    if (const auto *fe = dynamic_cast<const fb::Error *>(&e))
        return fe->message();
    // Other exceptions carry plain bytes, which are read as UTF-8.
    return QString::fromUtf8(e.what());
}

Session &requireSession()
{
    Session *session = Session::instance();
    // Throwing here lets callers use the returned reference without a null test.
    if (!session)
        throw fb::noConnectionError();
    return *session;
}

qint64 nextId(fb::Transaction &transaction, QAnyStringView generator)
{
    // The comparison is case-sensitive, so "gen_unia_id" is refused; a mistyped name fails before
    // any SQL runs.
    if (std::none_of(kGenerators.begin(), kGenerators.end(),
                     [&](QLatin1StringView known) { return QAnyStringView::equal(known, generator); }))
        throw fb::Error(fb::ErrorKind::Usage, QStringLiteral("Nieznany generator: %1").arg(generator.toString()));
    return fb::nextGeneratorValue(transaction, generator.toString());
}

qint64 nextId(Session &session, QAnyStringView generator)
{
    return nextId(session.transaction(), generator);
}

std::optional<QString> readParameter(fb::Transaction &transaction, const QString &group, const QString &name,
                                     bool lock)
{
    // "with lock" holds the row until the transaction ends, so a caller can read a value, change
    // it and write it back without another transaction changing it in between. A missing row locks
    // nothing.
    fb::Statement st(transaction, QStringLiteral("select WARTOSC from PARAMETRY where GRUPA = :GRUPA and NAZWA = :NAZWA")
                                      + (lock ? QStringLiteral(" with lock") : QString()));
    st.setString(QStringLiteral("GRUPA"), group);
    st.setString(QStringLiteral("NAZWA"), name);
    st.execute();
    // No row gives nullopt, a NULL value gives an empty string; GetParam relies on this
    // difference.
    std::optional<QString> value;
    if (st.next())
        value = st.isNull(0) ? QString() : st.toString(0);
    st.close();
    return value;
}

void writeParameter(fb::Transaction &transaction, const QString &group, const QString &name,
                    const QString &value)
{
    // The pair (GRUPA, NAZWA) acts as the key: an existing row is updated, otherwise one is
    // inserted.
    fb::Statement st(transaction, QStringLiteral(
        "update or insert into PARAMETRY (GRUPA, NAZWA, WARTOSC)\n"
        "values (:GRUPA, :NAZWA, :WARTOSC)\nmatching (GRUPA, NAZWA)"));
    st.setString(QStringLiteral("GRUPA"), group);
    st.setString(QStringLiteral("NAZWA"), name);
    st.setString(QStringLiteral("WARTOSC"), value);
    st.execute();
}

} // namespace hv
