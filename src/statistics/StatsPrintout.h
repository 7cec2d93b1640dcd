#pragma once

#include "documents/PrintVariables.h"
#include "statistics/Occupancy.h"

namespace hv::statistics {

// The statistics printout's own variables: "OKRES", "PODZIAL", "WPLATY",
// "POZOSTALO", "POZOSTALO.ILE" and "RAZEM." + a field name (the "Razem" row).
print::Values printValues(Statistics stats);

} // namespace hv::statistics
