#include "data/DbAccess.h"

#include "data/Session.h"
#include "data/fb/FbError.h"
#include "data/fb/Generator.h"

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

QString errorMessage(const std::exception &e)
{
    if (const auto *fe = dynamic_cast<const fb::Error *>(&e))
        return fe->message();
    return QString::fromUtf8(e.what());
}

Session &requireSession()
{
    Session *session = Session::instance();
    if (!session)
        throw fb::noConnectionError();
    return *session;
}

qint64 nextId(fb::Transaction &transaction, QAnyStringView generator)
{
    if (std::none_of(kGenerators.begin(), kGenerators.end(),
                     [&](QLatin1StringView known) { return QAnyStringView::equal(known, generator); }))
        throw fb::Error(fb::ErrorKind::Usage, QStringLiteral("Nieznany generator: %1").arg(generator.toString()));
    return fb::nextGeneratorValue(transaction, generator.toString());
}

qint64 nextId(Session &session, QAnyStringView generator)
{
    return nextId(session.transaction(), generator);
}

} // namespace hv
