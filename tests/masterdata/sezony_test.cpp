#include "masterdata/SeasonCalendar.h"

#include <QRandomGenerator>
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace hv;

namespace {

Season season(qint64 id, const QString &name, int d1, int m1, int d2, int m2, quint32 color = 0x112233)
{
    return {id, name, d1, m1, d2, m2, color};
}

const Season kBase = season(1, QStringLiteral("Podstawowy"), 1, 1, 31, 12, 0xE9F5E8);

// The month row as text: one character per day, '.' empty, 'X' missing, else the ID's last digit.
QString monthRow(const SeasonCalendar &c, int month)
{
    QString out;
    for (int d = 1; d <= 31; ++d) {
        const qint64 v = c.cell({month, d});
        out += v == SeasonCalendar::kMissing ? QChar('X') : v == 0 ? QChar('.') : QChar('0' + int(v % 10));
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- dates

TEST(SeasonDate, TextOfDayAndMonth)
{
    EXPECT_EQ(seasondate::text(5, 3), "05.03");
    EXPECT_EQ(seasondate::text(31, 12), "31.12");
    EXPECT_EQ(seasondate::text(0, 3), "");
    EXPECT_EQ(seasondate::text(5, 0), "");
}

TEST(SeasonDate, ReadTakesFixedPositionsWithOneForNonNumbers)
{
    struct Case { const char *text; int day; int month; };
    const Case cases[] = {
        {"05.03", 5, 3},
        {"15.06.2000", 15, 6},
        {"29.02.1999", 29, 2},   // the year is ignored
        {"", 1, 1},
        {"ab.cd", 1, 1},
        {"07.xx", 7, 1},
    };
    for (const Case &c : cases) {
        int day = -1;
        int month = -1;
        seasondate::read(QString::fromLatin1(c.text), day, month);
        EXPECT_EQ(day, c.day) << c.text;
        EXPECT_EQ(month, c.month) << c.text;
    }
}

TEST(SeasonDate, DayNameInTheYear2000)
{
    EXPECT_EQ(seasondate::dayName(QStringLiteral("05.03")), "05 marca");
    EXPECT_EQ(seasondate::dayName(QStringLiteral("29.02")), "29 lutego");
    // An empty date (day or month 0) is listed as the 1st of January.
    EXPECT_EQ(seasondate::dayName(QString()), "01 stycznia");
    EXPECT_EQ(seasondate::dayName(QStringLiteral("31.02")), "");
    EXPECT_EQ(seasondate::monthHeading(1), QString::fromUtf8("Styczeń"));
    EXPECT_EQ(seasondate::monthHeading(12), QString::fromUtf8("Grudzień"));
}

// ---------------------------------------------------------------- painting

TEST(SeasonCalendar, EmptyCalendarMarksTheDaysMonthsDoNotHave)
{
    SeasonCalendar c;
    c.paint({kBase});
    EXPECT_EQ(monthRow(c, 1), QString(31, '.'));
    EXPECT_EQ(monthRow(c, 2), QString(29, '.') + "XX");   // 2000 is a leap year
    EXPECT_EQ(monthRow(c, 4), QString(30, '.') + "X");
    EXPECT_EQ(c.cellText({2, 30}), "X");
    EXPECT_EQ(c.cellText({2, 29}), "");
    // Empty days belong to the base season; missing days to none.
    EXPECT_EQ(c.seasonOf({6, 10}), 1);
    EXPECT_EQ(c.numberIn({6, 10}), 0);
    EXPECT_EQ(c.seasonOf({2, 31}), 0);
    EXPECT_EQ(c.name(1), "Podstawowy");
}

TEST(SeasonCalendar, PaintsEachSeasonOverItsMonths)
{
    SeasonCalendar c;
    c.paint({kBase, season(3, "Wiosna", 15, 3, 10, 5)});
    EXPECT_EQ(monthRow(c, 3), QString(14, '.') + QString(17, '3'));
    EXPECT_EQ(monthRow(c, 4), QString(30, '3') + "X");
    EXPECT_EQ(monthRow(c, 5), QString(10, '3') + QString(21, '.'));
    EXPECT_EQ(monthRow(c, 2), QString(29, '.') + "XX");
    EXPECT_EQ(c.cellText({4, 1}), "3");
    EXPECT_EQ(c.seasonOf({4, 1}), 3);
    EXPECT_EQ(c.color(3), 0x112233u);
}

TEST(SeasonCalendar, SeasonOverTheYearsEndPaintsNothing)
{
    SeasonCalendar c;
    c.paint({kBase, season(4, "Zima", 20, 12, 10, 1)});
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(monthRow(c, m).count('4'), 0) << m;
    EXPECT_TRUE(c.hasSeason(4));   // still known by name and colour
}

TEST(SeasonCalendar, LaterSeasonInListOrderShowsOnSharedDays)
{
    SeasonCalendar c;
    // List order (MIES1, DZIEN1, ID): 5 (1 July) before 6 (10 July).
    c.paint({kBase, season(5, "Lato", 1, 7, 31, 8), season(6, "Szczyt", 10, 7, 20, 7)});
    EXPECT_EQ(monthRow(c, 7), QString(9, '5') + QString(11, '6') + QString(11, '5'));
    // The same two seasons listed the other way round.
    c.paint({kBase, season(6, "Szczyt", 10, 7, 20, 7), season(5, "Lato", 1, 7, 31, 8)});
    EXPECT_EQ(monthRow(c, 7), QString(31, '5'));
}

TEST(SeasonCalendar, EndOfFebruaryKeepsTheMissingDays)
{
    SeasonCalendar c;
    c.paint({kBase, season(7, "Ferie", 15, 2, 29, 2)});
    EXPECT_EQ(monthRow(c, 2), QString(14, '.') + QString(15, '7') + "XX");
    // A last day past the month's end paints up to the month's end only.
    c.paint({kBase, season(7, "Ferie", 15, 2, 31, 2)});
    EXPECT_EQ(monthRow(c, 2), QString(14, '.') + QString(15, '7') + "XX");
}

TEST(SeasonCalendar, BaseSeasonAndLowerIdsAreNeverPainted)
{
    SeasonCalendar c;
    c.paint({season(1, "Podstawowy", 1, 1, 31, 12), season(0, "Zero", 1, 1, 31, 1)});
    EXPECT_EQ(monthRow(c, 1), QString(31, '.'));
}

TEST(SeasonCalendar, SeasonWithZeroDatesPaintsFromTheFirst)
{
    SeasonCalendar c;
    // Day 0 of month 1 .. 3 January: the days that exist from the 1st.
    c.paint({kBase, season(8, "Nowy", 0, 1, 3, 1)});
    EXPECT_EQ(monthRow(c, 1), "888" + QString(28, '.'));
    c.paint({kBase, season(8, "Nowy", 1, 0, 3, 1)});
    EXPECT_EQ(monthRow(c, 1), "888" + QString(28, '.'));
}

// ---------------------------------------------------------------- run

TEST(CalendarRun, GoesInReadingOrderWhicheverEndIsTheAnchor)
{
    const CalendarRun forward({1, 30}, {2, 2});
    const CalendarRun backward({2, 2}, {1, 30});
    for (const CalendarRun &run : {forward, backward}) {
        EXPECT_EQ(run.first(), (CalendarCell{1, 30}));
        EXPECT_EQ(run.last(), (CalendarCell{2, 2}));
        EXPECT_EQ(run.cells().size(), 4);
        EXPECT_TRUE(run.contains({1, 31}));
        EXPECT_TRUE(run.contains({2, 1}));
        EXPECT_FALSE(run.contains({1, 29}));
        EXPECT_FALSE(run.contains({2, 3}));
        // Not a rectangle: January 2nd lies between the two columns but outside the run.
        EXPECT_FALSE(run.contains({1, 2}));
    }
}

TEST(CalendarRun, NamesLineListsSeasonsInOrderRepeatingOnlyAfterAnother)
{
    SeasonCalendar c;
    c.paint({kBase, season(3, "Wiosna", 10, 3, 12, 3), season(4, "Maj", 14, 3, 15, 3), season(5, "Lato", 1, 4, 2, 4)});
    struct Case { CalendarCell from; CalendarCell to; const char *names; };
    const Case cases[] = {
        {{3, 1}, {3, 5}, "Podstawowy"},
        {{3, 10}, {3, 12}, "Wiosna"},
        {{3, 9}, {3, 13}, "Podstawowy, Wiosna, Podstawowy"},
        {{3, 11}, {3, 15}, "Wiosna, Podstawowy, Maj"},
        // From the end of one month on to the next.
        {{3, 30}, {4, 1}, "Podstawowy, Lato"},
        // Missing days between two painted stretches do not split a season.
        {{2, 29}, {3, 1}, "Podstawowy"},
        {{2, 30}, {2, 31}, ""},
    };
    for (const Case &k : cases)
        EXPECT_EQ(CalendarRun(k.from, k.to).seasonNames(c).join(", "), QString::fromUtf8(k.names))
            << k.from.month << "." << k.from.day << " - " << k.to.month << "." << k.to.day;
}

TEST(CalendarRun, HoldsSeasonOnlyWithAPaintedDay)
{
    SeasonCalendar c;
    c.paint({kBase, season(3, "Wiosna", 10, 3, 12, 3)});
    EXPECT_FALSE(CalendarRun({3, 1}, {3, 9}).holdsSeason(c));
    EXPECT_FALSE(CalendarRun({2, 28}, {3, 2}).holdsSeason(c));   // missing days count as empty
    EXPECT_TRUE(CalendarRun({3, 1}, {3, 10}).holdsSeason(c));
    EXPECT_TRUE(CalendarRun({3, 12}, {4, 5}).holdsSeason(c));
}

TEST(CalendarRun, ProposesTheFirstAndLastExistingDay)
{
    struct Case { CalendarCell anchor; CalendarCell current; CalendarRun::Dates dates; };
    const Case cases[] = {
        {{3, 5}, {3, 9}, {5, 3, 9, 3}},
        {{3, 9}, {3, 5}, {5, 3, 9, 3}},
        // Across months: the run's own ends, not the corners of a rectangle.
        {{1, 20}, {2, 10}, {20, 1, 10, 2}},
        // Missing days at either end are passed over.
        {{2, 30}, {3, 4}, {1, 3, 4, 3}},
        {{4, 28}, {4, 31}, {28, 4, 30, 4}},
        // Nothing but missing days: the month's last day.
        {{2, 30}, {2, 31}, {29, 2, 29, 2}},
    };
    for (const Case &k : cases) {
        const CalendarRun::Dates d = CalendarRun(k.anchor, k.current).proposedDates();
        EXPECT_EQ(d.day1, k.dates.day1);
        EXPECT_EQ(d.month1, k.dates.month1);
        EXPECT_EQ(d.day2, k.dates.day2);
        EXPECT_EQ(d.month2, k.dates.month2);
    }
}

// ---------------------------------------------------------------- drawing and actions

TEST(CalendarLook, CellsShowSelectionFillAndOutline)
{
    SeasonCalendar c;
    c.paint({kBase, season(3, "Wiosna", 10, 3, 12, 3, 0x0000FF), season(4, "Lato", 1, 7, 2, 7, 0x00FF00)});
    const CalendarRun run({3, 9}, {3, 11});

    CalendarCellLook look = LookOf(c, run, {3, 10}, {3, 11});
    EXPECT_TRUE(look.selected);
    EXPECT_TRUE(look.filled);
    EXPECT_EQ(look.color, 0x0000FFu);
    EXPECT_TRUE(look.blackOutline);          // the focused day's season

    look = LookOf(c, run, {7, 1}, {3, 11});
    EXPECT_FALSE(look.selected);
    EXPECT_TRUE(look.filled);
    EXPECT_EQ(look.color, 0x00FF00u);
    EXPECT_FALSE(look.blackOutline);          // another season: grey

    look = LookOf(c, run, {3, 9}, {3, 11});
    EXPECT_TRUE(look.selected);
    EXPECT_FALSE(look.filled);                // an empty day

    look = LookOf(c, CalendarRun({2, 28}, {3, 1}), {2, 30}, {3, 1});
    EXPECT_TRUE(look.missing);                // hatched, never selected
    EXPECT_FALSE(look.selected);
    EXPECT_FALSE(look.filled);

    // With the focus on an empty day no season is outlined in black.
    EXPECT_FALSE(LookOf(c, run, {3, 10}, {3, 1}).blackOutline);
}

TEST(SeasonActions, EnablingOnBothPages)
{
    struct Case { bool calendar; qint64 n; bool runHoldsSeason; bool add; bool remove; bool edit; };
    const Case cases[] = {
        {false, 0, false, true, false, false},   // empty list
        {false, 1, true, true, false, true},     // the base season: edited, never deleted
        {false, 7, false, true, true, true},
        {true, 0, false, true, false, false},    // an empty day
        {true, 0, true, false, false, false},    // an empty focused day, a painted day in the run
        {true, 7, true, false, true, true},
    };
    for (const Case &k : cases) {
        const SeasonActionState s = SeasonActionsFor(k.calendar, k.n, k.runHoldsSeason);
        EXPECT_EQ(s.add, k.add) << k.calendar << " " << k.n;
        EXPECT_EQ(s.remove, k.remove) << k.calendar << " " << k.n;
        EXPECT_EQ(s.edit, k.edit) << k.calendar << " " << k.n;
    }
}

TEST(SeasonColor, NewSeasonsGetLightColours)
{
    QRandomGenerator random(12345);
    bool lowSeen = false;
    bool highSeen = false;
    for (int i = 0; i < 5000; ++i) {
        const quint32 c = RandomLightColor(random);
        ASSERT_EQ(c >> 24, 0u);
        for (int shift : {0, 8, 16}) {
            const quint32 channel = (c >> shift) & 0xFF;
            ASSERT_GE(channel, 127u);
            ASSERT_LE(channel, 253u);
            lowSeen |= channel == 127;
            highSeen |= channel == 253;
        }
    }
    EXPECT_TRUE(lowSeen);
    EXPECT_TRUE(highSeen);
}
