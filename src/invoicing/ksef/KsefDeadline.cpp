#include "invoicing/ksef/KsefDeadline.h"

#include "core/schema/Schema.h"
#include "data/DbAccess.h"
#include "data/UnitOfWork.h"
#include "invoicing/KsefState.h"

namespace hv::invoicing::ksef {

namespace P = schema::param::KSeF;

QDate sendingDeadline(const QDate &issued, const WorkingDays &days, const KsefOutage &outage)
{
    if (!issued.isValid())
        return {};
    const QDate normal = days.nextAfter(issued);
    if (!outage.isSet() || outage.start() > normal || issued > outage.until)
        return normal;
    QDate later = outage.until;
    for (int i = 0; i < kDaysAfterOutage; ++i)
        later = days.nextAfter(later);
    return later > normal ? later : normal;
}

KsefOutage readKsefOutage(fb::Transaction &transaction)
{
    const auto date = [&](const schema::TextParam &p) {
        const std::optional<QString> v = readParameter(transaction, p.group, p.name);
        return v ? QDate::fromString(v->trimmed(), Qt::ISODate) : QDate();
    };
    KsefOutage o{date(P::AwariaOd), date(P::AwariaDo)};
    if (!o.until.isValid())
        return {};
    return o;
}

void writeKsefOutage(fb::Transaction &transaction, const KsefOutage &outage)
{
    const bool set = outage.until.isValid();
    UnitOfWork unit(transaction);
    writeParameter(transaction, P::AwariaOd.group, P::AwariaOd.name,
                   set && outage.from.isValid() ? outage.from.toString(Qt::ISODate) : QString());
    writeParameter(transaction, P::AwariaDo.group, P::AwariaDo.name, set ? outage.until.toString(Qt::ISODate) : QString());
    unit.commit();
}

} // namespace hv::invoicing::ksef
