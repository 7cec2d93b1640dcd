/*
 * Checks how a chart range turns a kind, a chart date and a step into a first and a last day, and
 * how selected rooms and days become a reservation request. Three table-driven suites put a fresh
 * ChartRange into a known state with setState(), apply one operation and compare start and end as
 * ISO text; the plain tests cover return values, the selection and the settings. Both ends belong
 * to the range, so the default of 10 days before and 30 after counts 41 days. The settings tests
 * pass values through an IniFile, in memory or on disk.
 */
#include "chart/ChartRange.h"
#include "data/base/IniFile.h"

#include "support/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <stdexcept>

using hv::ChartRange;

namespace {

QDate d(int y, int m, int day) { return QDate(y, m, day); }

// Comparing text instead of QDate objects makes a failed check print readable dates; a null date
// becomes empty text.
std::string show(const QDate &date) { return date.toString(Qt::ISODate).toStdString(); }

// ---------------------------------------------------------------- moves

struct MoveCase
{
    const char *name;
    // Kinds are plain numbers in the tables: 0 is the individual range, 1 to 3 give the number of
    // whole months.
    int kind;
    QDate start, end;
    // The sign is the direction and the size the distance: 1 is a single day, 2 the small jump, 3
    // the large one.
    int step;
    // The kind can change with the move: a month range turns into 0 when the result no longer
    // covers whole months.
    int wantKind;
    QDate wantStart, wantEnd;
};

class ChartRangeMove : public ::testing::TestWithParam<MoveCase> {};

TEST_P(ChartRangeMove, MovesTheRange)
{
    const MoveCase &c = GetParam();
    ChartRange range;
    // The start doubles as the chart date, which this suite does not check.
    range.setState(c.kind, c.start, c.start, c.end);
    range.move(c.step);
    EXPECT_EQ(range.kind(), c.wantKind) << c.name;
    EXPECT_EQ(show(range.start()), show(c.wantStart)) << c.name;
    EXPECT_EQ(show(range.end()), show(c.wantEnd)) << c.name;
}

// Individual ranges shift by the distance between start and end, not by the number of days shown.
// 1 to 21 March are 20 days apart, so a small jump is 10 days and a large one 20, which puts the
// new start on the old end. An odd distance is rounded down in both directions: 21 gives 10. Month
// kinds step by calendar months, so their ends follow each month's length. One month cannot be
// halved that way: March shifts by 30 / 2 = 15 days and becomes individual.
const MoveCase kMoveCases[] = {
    // Individual range: one day, half the range, the whole range.
    {"ind_small_right", 0, d(2023, 3, 1), d(2023, 3, 21), +2, 0, d(2023, 3, 11), d(2023, 3, 31)},
    {"ind_large_left", 0, d(2023, 3, 1), d(2023, 3, 21), -3, 0, d(2023, 2, 9), d(2023, 3, 1)},
    {"ind_small_left", 0, d(2023, 3, 1), d(2023, 3, 21), -2, 0, d(2023, 2, 19), d(2023, 3, 11)},
    {"ind_large_right", 0, d(2023, 3, 1), d(2023, 3, 21), +3, 0, d(2023, 3, 21), d(2023, 4, 10)},
    {"ind_odd_span_small_right", 0, d(2023, 3, 1), d(2023, 3, 22), +2, 0, d(2023, 3, 11), d(2023, 4, 1)},
    {"ind_odd_span_small_left", 0, d(2023, 3, 1), d(2023, 3, 22), -2, 0, d(2023, 2, 19), d(2023, 3, 12)},
    {"ind_defaults_small_right", 0, d(2023, 3, 5), d(2023, 4, 14), +2, 0, d(2023, 3, 25), d(2023, 5, 4)},
    {"ind_defaults_large_right", 0, d(2023, 3, 5), d(2023, 4, 14), +3, 0, d(2023, 4, 14), d(2023, 5, 24)},
    {"ind_across_year_end", 0, d(2023, 12, 25), d(2024, 1, 14), +2, 0, d(2024, 1, 4), d(2024, 1, 24)},
    {"ind_one_day_right", 0, d(2023, 3, 1), d(2023, 3, 21), +1, 0, d(2023, 3, 2), d(2023, 3, 22)},
    // One month.
    {"m1_large_right", 1, d(2023, 3, 1), d(2023, 3, 31), +3, 1, d(2023, 4, 1), d(2023, 4, 30)},
    {"m1_large_left", 1, d(2023, 3, 1), d(2023, 3, 31), -3, 1, d(2023, 2, 1), d(2023, 2, 28)},
    {"m1_large_left_leap", 1, d(2024, 3, 1), d(2024, 3, 31), -3, 1, d(2024, 2, 1), d(2024, 2, 29)},
    {"m1_small_right_turns_individual", 1, d(2023, 3, 1), d(2023, 3, 31), +2, 0, d(2023, 3, 16), d(2023, 4, 15)},
    {"m1_small_left_turns_individual", 1, d(2023, 3, 1), d(2023, 3, 31), -2, 0, d(2023, 2, 14), d(2023, 3, 16)},
    {"m1_leap_february_small_right", 1, d(2024, 2, 1), d(2024, 2, 29), +2, 0, d(2024, 2, 15), d(2024, 3, 14)},
    {"m1_one_day_left", 1, d(2023, 3, 1), d(2023, 3, 31), -1, 0, d(2023, 2, 28), d(2023, 3, 30)},
    {"m1_december_large_right", 1, d(2023, 12, 1), d(2023, 12, 31), +3, 1, d(2024, 1, 1), d(2024, 1, 31)},
    // Two months.
    {"m2_large_left", 2, d(2023, 3, 1), d(2023, 4, 30), -3, 2, d(2023, 1, 1), d(2023, 2, 28)},
    {"m2_large_right_from_january", 2, d(2023, 1, 1), d(2023, 2, 28), +3, 2, d(2023, 3, 1), d(2023, 4, 30)},
    {"m2_large_right_leap", 2, d(2024, 1, 1), d(2024, 2, 29), +3, 2, d(2024, 3, 1), d(2024, 4, 30)},
    {"m2_small_right", 2, d(2023, 3, 1), d(2023, 4, 30), +2, 2, d(2023, 4, 1), d(2023, 5, 31)},
    {"m2_small_left", 2, d(2023, 3, 1), d(2023, 4, 30), -2, 2, d(2023, 2, 1), d(2023, 3, 31)},
    // 31 January plus a month is clamped to February's end, and the end still lands on a month end.
    {"m2_small_right_jan31_end", 2, d(2022, 12, 1), d(2023, 1, 31), +2, 2, d(2023, 1, 1), d(2023, 2, 28)},
    {"m2_small_left_from_clamped_end", 2, d(2023, 1, 1), d(2023, 2, 28), -2, 2, d(2022, 12, 1), d(2023, 1, 31)},
    {"m2_one_day_right", 2, d(2023, 3, 1), d(2023, 4, 30), +1, 0, d(2023, 3, 2), d(2023, 5, 1)},
    // Three months.
    {"m3_large_right", 3, d(2023, 1, 1), d(2023, 3, 31), +3, 3, d(2023, 4, 1), d(2023, 6, 30)},
    {"m3_large_left", 3, d(2023, 1, 1), d(2023, 3, 31), -3, 3, d(2022, 10, 1), d(2022, 12, 31)},
    {"m3_small_right", 3, d(2023, 1, 1), d(2023, 3, 31), +2, 3, d(2023, 2, 1), d(2023, 4, 30)},
    {"m3_small_left", 3, d(2023, 1, 1), d(2023, 3, 31), -2, 3, d(2022, 12, 1), d(2023, 2, 28)},
    {"m3_small_right_into_leap_february", 3, d(2023, 11, 1), d(2024, 1, 31), +2, 3, d(2023, 12, 1), d(2024, 2, 29)},
    {"m3_one_day_left", 3, d(2023, 1, 1), d(2023, 3, 31), -1, 0, d(2022, 12, 31), d(2023, 3, 30)},
};

// The case name becomes part of the test name, so names must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ChartRangeMove, ::testing::ValuesIn(kMoveCases),
                         [](const ::testing::TestParamInfo<MoveCase> &info) { return std::string(info.param.name); });

TEST(ChartRange, MoveRejectsStepsOutsideTheSix)
{
    ChartRange range;
    const QDate start = range.start();
    // Zero and sizes above 3 are refused, and the start must be the same after the exception as
    // before it.
    for (int step : {0, 4, -4, 7}) {
        EXPECT_THROW(range.move(step), std::invalid_argument) << step;
        EXPECT_EQ(range.start(), start);
    }
}

// move() shifts only the range. The chart date waits for keepChartDateInRange(), which pulls it
// back in and reports whether it had to. Here 1 to 21 March becomes 21 March to 10 April, so 10
// March moves to the new start, and the second call finds nothing left to do.
TEST(ChartRange, JumpKeepsTheChartDateUntilAReloadBringsItIntoTheRange)
{
    ChartRange range;
    range.setState(ChartRange::Individual, d(2023, 3, 10), d(2023, 3, 1), d(2023, 3, 21));
    range.move(+3);
    EXPECT_EQ(range.chartDate(), d(2023, 3, 10));
    EXPECT_TRUE(range.keepChartDateInRange());
    EXPECT_EQ(range.chartDate(), d(2023, 3, 21));
    EXPECT_FALSE(range.keepChartDateInRange());
}

// ---------------------------------------------------------------- range from the kind

struct RecomputeCase
{
    const char *name;
    int kind;
    QDate chartDate;
    // Only the individual kind uses these day counts; the month kinds ignore them.
    int before, after;
    QDate wantStart, wantEnd;
};

class ChartRangeRecompute : public ::testing::TestWithParam<RecomputeCase> {};

TEST_P(ChartRangeRecompute, RangeFollowsTheChartDateAndKind)
{
    const RecomputeCase &c = GetParam();
    ChartRange range;
    range.setDaysAround(c.before, c.after);
    // With null start and end, the dates checked below can only come from setKind(), which has to
    // recompute even when the kind is Individual already.
    range.setState(ChartRange::Individual, c.chartDate, {}, {});
    range.setKind(c.kind);
    EXPECT_EQ(show(range.start()), show(c.wantStart)) << c.name;
    EXPECT_EQ(show(range.end()), show(c.wantEnd)) << c.name;
    EXPECT_EQ(range.chartDate(), c.chartDate) << c.name;
}

// The individual kind counts from the chart date: 15 March minus 5 and plus 20 days is 10 March to
// 4 April. Month kinds run from the first of the chart date's month to the last day of their final
// month, so two months from 31 January end on 28 February, or on the 29th in a leap year.
const RecomputeCase kRecomputeCases[] = {
    {"individual_defaults", 0, d(2023, 3, 15), 10, 30, d(2023, 3, 5), d(2023, 4, 14)},
    {"individual_5_20", 0, d(2023, 3, 15), 5, 20, d(2023, 3, 10), d(2023, 4, 4)},
    {"individual_zero", 0, d(2023, 3, 15), 0, 0, d(2023, 3, 15), d(2023, 3, 15)},
    {"one_month_leap_february", 1, d(2024, 2, 10), 10, 30, d(2024, 2, 1), d(2024, 2, 29)},
    {"one_month_on_last_day", 1, d(2023, 4, 30), 10, 30, d(2023, 4, 1), d(2023, 4, 30)},
    {"two_months_jan31", 2, d(2023, 1, 31), 10, 30, d(2023, 1, 1), d(2023, 2, 28)},
    {"two_months_jan31_leap", 2, d(2024, 1, 31), 10, 30, d(2024, 1, 1), d(2024, 2, 29)},
    {"three_months_across_year", 3, d(2023, 11, 15), 10, 30, d(2023, 11, 1), d(2024, 1, 31)},
    {"unknown_kind_is_individual", 7, d(2023, 3, 15), 10, 30, d(2023, 3, 5), d(2023, 4, 14)},
};

INSTANTIATE_TEST_SUITE_P(Cases, ChartRangeRecompute, ::testing::ValuesIn(kRecomputeCases),
                         [](const ::testing::TestParamInfo<RecomputeCase> &info) { return std::string(info.param.name); });

TEST(ChartRange, StartsOnTodayWithTheDefaultIndividualRange)
{
    ChartRange range;
    const QDate today = QDate::currentDate();
    EXPECT_EQ(range.kind(), ChartRange::Individual);
    EXPECT_EQ(range.chartDate(), today);
    EXPECT_EQ(range.start(), today.addDays(-10));
    EXPECT_EQ(range.end(), today.addDays(30));
    // 10 days before, the chart date itself and 30 days after.
    EXPECT_EQ(range.dayCount(), 41);
}

TEST(ChartRange, ChartDateInsideTheRangeOnlyMovesTheDate)
{
    ChartRange range;
    range.setState(ChartRange::OneMonth, d(2023, 3, 15), d(2023, 3, 1), d(2023, 3, 31));
    // The last day still belongs to the range, so nothing is recomputed and the result is false.
    EXPECT_FALSE(range.setChartDate(d(2023, 3, 31)));
    EXPECT_EQ(range.chartDate(), d(2023, 3, 31));
    EXPECT_EQ(range.start(), d(2023, 3, 1));

    // 10 May lies outside March, so the range is rebuilt around it from the stored kind, and the
    // result is true.
    EXPECT_TRUE(range.setChartDate(d(2023, 5, 10)));
    EXPECT_EQ(range.chartDate(), d(2023, 5, 10));
    EXPECT_EQ(range.start(), d(2023, 5, 1));
    EXPECT_EQ(range.end(), d(2023, 5, 31));
    EXPECT_EQ(range.kind(), ChartRange::OneMonth);
}

// ---------------------------------------------------------------- pickers edited by hand

struct HandCase
{
    const char *name;
    bool editStart;   // which picker was changed
    QDate typed;
    QDate wantStart, wantEnd;
};

class ChartRangeHandEdit : public ::testing::TestWithParam<HandCase> {};

TEST_P(ChartRangeHandEdit, EndStaysBetweenSixAndHundredDaysAfterTheStart)
{
    const HandCase &c = GetParam();
    ChartRange range;
    // Starting from TwoMonths shows that a hand edit switches the kind to Individual, even when
    // the start typed is the one already set.
    range.setState(ChartRange::TwoMonths, d(2023, 3, 10), d(2023, 3, 1), d(2023, 3, 21));
    if (c.editStart)
        range.setStartByHand(c.typed);
    else
        range.setEndByHand(c.typed);
    EXPECT_EQ(range.kind(), ChartRange::Individual) << c.name;
    EXPECT_EQ(show(range.start()), show(c.wantStart)) << c.name;
    EXPECT_EQ(show(range.end()), show(c.wantEnd)) << c.name;
}

// A typed start is kept and the end follows it; a typed end is pulled to the nearer limit. From 1
// March the limits are 7 March and 9 June, both allowed. A start of 20 March is one day before the
// old end, so the end moves out to 26 March. A start of 1 November is 140 days before it, so the
// end comes back to 9 February.
const HandCase kHandCases[] = {
    {"end_too_early", false, d(2023, 3, 3), d(2023, 3, 1), d(2023, 3, 7)},
    {"end_before_start", false, d(2023, 2, 20), d(2023, 3, 1), d(2023, 3, 7)},
    {"end_exactly_six", false, d(2023, 3, 7), d(2023, 3, 1), d(2023, 3, 7)},
    {"end_exactly_hundred", false, d(2023, 6, 9), d(2023, 3, 1), d(2023, 6, 9)},
    {"end_too_late", false, d(2023, 6, 10), d(2023, 3, 1), d(2023, 6, 9)},
    {"end_in_between", false, d(2023, 4, 15), d(2023, 3, 1), d(2023, 4, 15)},
    {"start_close_to_end", true, d(2023, 3, 20), d(2023, 3, 20), d(2023, 3, 26)},
    {"start_far_before_end", true, d(2022, 11, 1), d(2022, 11, 1), d(2023, 2, 9)},
    {"start_unchanged_still_individual", true, d(2023, 3, 1), d(2023, 3, 1), d(2023, 3, 21)},
};

INSTANTIATE_TEST_SUITE_P(Cases, ChartRangeHandEdit, ::testing::ValuesIn(kHandCases),
                         [](const ::testing::TestParamInfo<HandCase> &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- selection

TEST(ChartSelection, NewBookingNeedsRoomsTwoDaysAndNoSelectedBooking)
{
    hv::ChartSelection s;
    EXPECT_FALSE(s.allowsNewBooking());
    s.roomIds = {4, 7};
    s.firstDay = d(2023, 5, 10);
    // Equal days mean a single selected column, which has no separate departure day.
    s.lastDay = d(2023, 5, 10);
    EXPECT_FALSE(s.allowsNewBooking()) << "one day column";
    s.lastDay = d(2023, 5, 12);
    EXPECT_TRUE(s.allowsNewBooking());
    s.bookingId = 57;
    EXPECT_FALSE(s.allowsNewBooking()) << "a booking is selected";
    // With the booking gone, only the empty room list can cause the refusal below.
    s.bookingId = 0;
    s.roomIds.clear();
    EXPECT_FALSE(s.allowsNewBooking()) << "no room";
}

TEST(ChartRange, NewReservationRequestTakesRoomsAndDays)
{
    ChartRange range;
    // The rooms keep this order in the request; they are not sorted by id.
    range.selection().roomIds = {12, 4};
    range.selection().firstDay = d(2023, 5, 10);
    range.selection().lastDay = d(2023, 5, 13);
    hv::NewReservationRequest r = range.newReservationRequest();
    EXPECT_EQ(r.roomIds, (QList<qint64>{12, 4}));
    EXPECT_EQ(r.arrival, d(2023, 5, 10));
    EXPECT_EQ(r.departure, d(2023, 5, 13));

    // The last selected day is the departure day, so 10 to 13 May is three nights. In a single
    // column arrival and departure would coincide, and the departure moves on by one day.
    range.selection().lastDay = d(2023, 5, 10);
    r = range.newReservationRequest();
    EXPECT_EQ(r.departure, d(2023, 5, 11)) << "a single column means one night";

    range.clearSelection();
    EXPECT_TRUE(range.selection().roomIds.isEmpty());
    EXPECT_EQ(range.selection().bookingId, 0);
}

// ---------------------------------------------------------------- settings

TEST(ChartRangeSettings, MissingKeysGiveTheDefaults)
{
    hv::IniFile ini;
    ChartRange range;
    // Values other than the defaults are set first, so the checks show that missing keys reset
    // them instead of leaving them alone.
    range.setKind(ChartRange::ThreeMonths);
    range.setDaysAround(1, 2);
    range.loadSettings(ini);
    EXPECT_EQ(range.kind(), ChartRange::Individual);
    EXPECT_EQ(range.daysBefore(), 10);
    EXPECT_EQ(range.daysAfter(), 30);
    // Loading also rebuilds the range around the chart date.
    EXPECT_EQ(range.start(), range.chartDate().addDays(-10));
}

TEST(ChartRangeSettings, LoadedValuesSetTheRangeAndOutOfRangeValuesAreTamed)
{
    struct Case { const char *kind, *before, *after; int wantKind, wantBefore, wantAfter; };
    // An unknown kind falls back to individual, while day counts are clamped to 0 to 100: -5 gives
    // 0 and 500 gives 100. Text that is no number gives the default, so abc means 10 days before.
    const Case cases[] = {
        {"2", "5", "20", 2, 5, 20},
        {"0", "5", "20", 0, 5, 20},
        {"9", "-5", "500", 0, 0, 100},
        {"x", "abc", "", 0, 10, 30},
    };
    for (const Case &c : cases) {
        hv::IniFile ini;
        ini.writeString("Grafik", "TypZakresu", c.kind);
        ini.writeString("Grafik", "DniPrzed", c.before);
        ini.writeString("Grafik", "DniPo", c.after);
        ChartRange range;
        range.loadSettings(ini);
        EXPECT_EQ(range.kind(), c.wantKind) << c.kind;
        EXPECT_EQ(range.daysBefore(), c.wantBefore) << c.before;
        EXPECT_EQ(range.daysAfter(), c.wantAfter) << c.after;
        // The day counts shape only the individual range. The other kind in the table is 2, which
        // ends with the month after the start.
        if (c.wantKind == 0) {
            EXPECT_EQ(range.start(), range.chartDate().addDays(-c.wantBefore));
            EXPECT_EQ(range.end(), range.chartDate().addDays(c.wantAfter));
        } else {
            EXPECT_EQ(range.start().day(), 1);
            EXPECT_EQ(range.end(), ChartRange::monthEnd(range.start().addMonths(1)));
        }
    }
}

TEST(ChartRangeSettings, SavedKeysSurviveTheFileAndKeepOtherKeys)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("Halvora2.ini");

    hv::IniFile ini;
    ini.setPath(path);
    // A key that does not belong to the range, to show that saving leaves the rest of the section
    // in place.
    ini.writeInt("Grafik", "SortujWg", 2);
    ChartRange range;
    range.setDaysAround(7, 45);
    range.setKind(ChartRange::ThreeMonths);
    range.saveSettings(ini);
    ASSERT_TRUE(ini.save());

    // A second IniFile reads the path again, so the checks see what reached the disk. The list
    // also fixes the order: the older key first, then the range's keys.
    hv::IniFile back(path);
    EXPECT_EQ(back.keys("Grafik"), (QStringList{"SortujWg", "TypZakresu", "DniPrzed", "DniPo"}));
    EXPECT_EQ(back.readInt("Grafik", "SortujWg", -1), 2);
    ChartRange loaded;
    loaded.loadSettings(back);
    EXPECT_EQ(loaded.kind(), ChartRange::ThreeMonths);
    EXPECT_EQ(loaded.daysBefore(), 7);
    EXPECT_EQ(loaded.daysAfter(), 45);
}

} // namespace
