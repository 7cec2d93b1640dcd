#pragma once

#include <QtGlobal>

namespace hv {

// The price-list rows of a standard or a season go with it. Both run in the
// shared transaction without committing: the caller deletes the standard or
// season next and then commits or rolls back the whole. A failure is
// reported ("UC.UPStd.339" / "UC.UPSez.320") and gives false.
bool removePriceRowsOfStandard(qint64 standardId);
bool removePriceRowsOfSeason(qint64 seasonId);

} // namespace hv
