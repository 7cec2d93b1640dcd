// Built against halvora2_core alone: every core header is included (the list
// is made at configure time) and linked without Qt Gui or Widgets, so a core
// file that needs a window fails this target.
#include "CoreHeaders.h"

#include <gtest/gtest.h>

namespace {

TEST(CoreBoundary, ChartRangeAndSettingsWorkWithoutWindows)
{
    hv::ChartRange range;
    const QDate start(2026, 2, 1);
    range.setState(hv::ChartRange::Individual, start, start, start.addDays(9));
    EXPECT_EQ(range.dayCount(), 10);
    range.selection().roomIds = {4, 7};
    range.selection().firstDay = start.addDays(2);
    range.selection().lastDay = start.addDays(4);
    const hv::NewReservationRequest request = range.newReservationRequest();
    EXPECT_EQ(request.roomIds, (QList<qint64>{4, 7}));
    EXPECT_EQ(request.arrival, start.addDays(2));

    hv::IniFile ini;
    range.saveSettings(ini);
    hv::ChartRange restored;
    restored.loadSettings(ini);
    EXPECT_EQ(restored.kind(), hv::ChartRange::Individual);
    EXPECT_EQ(restored.daysBefore(), range.daysBefore());
}

} // namespace
