#pragma once

#include <QDate>
#include <QString>

namespace hv::fb { class Transaction; }
namespace hv::invoicing { class WorkingDays; }

namespace hv::invoicing::ksef {

// A KSeF failure the administrator recorded: from its first day to the day it
// ended (both inclusive). An empty from counts as the same day as until.
struct KsefOutage
{
    QDate from;
    QDate until;

    bool isSet() const { return until.isValid(); }
    QDate start() const { return from.isValid() && from <= until ? from : until; }
    bool operator==(const KsefOutage &) const = default;
};

// Working days an invoice may still go after a failure ends.
inline constexpr int kDaysAfterOutage = 7;

// The day an invoice issued on `issued` must be in KSeF by: the next working
// day after the issue date; when a recorded failure began before that day had
// passed (or while the invoice was issued), the seventh working day after the
// failure ended, if that is later.
QDate sendingDeadline(const QDate &issued, const WorkingDays &days, const KsefOutage &outage = {});

// The recorded failure of the parameters "AwariaOd" and "AwariaDo" (RRRR-MM-DD).
// Throws fb::Error.
KsefOutage readKsefOutage(fb::Transaction &transaction);
// Records a failure (an invalid until clears it) in one unit of work. Throws fb::Error.
void writeKsefOutage(fb::Transaction &transaction, const KsefOutage &outage);

} // namespace hv::invoicing::ksef
