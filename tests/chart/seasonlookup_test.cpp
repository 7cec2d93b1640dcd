#include "chart/ChartTypes.h"
#include "chart/SeasonLookup.h"

#include <gtest/gtest.h>

using hv::ChartCell;
using hv::SeasonLookup;
using hv::Season;

namespace {

constexpr quint32 kWhite = 0xFFFFFF;
constexpr quint32 kGreen = 0x00C000;
constexpr quint32 kBlue = 0xC00000;
constexpr quint32 kRed = 0x0000C0;

Season season(qint64 id, const char *name, int d1, int m1, int d2, int m2, quint32 color)
{
    Season s;
    s.id = id;
    s.name = QString::fromUtf8(name);
    s.day1 = d1;
    s.month1 = m1;
    s.day2 = d2;
    s.month2 = m2;
    s.color = color;
    return s;
}

Season base() { return season(1, "Podstawowy", 1, 1, 31, 12, kWhite); }

QString nameOn(const SeasonLookup &lookup, int month, int day)
{
    const SeasonLookup::Entry *e = lookup.find(QDate(2025, month, day));
    return e ? e->name : QStringLiteral("<none>");
}

struct Day { int month, day; const char *season; };

void expectSeasons(const SeasonLookup &lookup, std::initializer_list<Day> days, const char *what)
{
    for (const Day &d : days)
        EXPECT_EQ(nameOn(lookup, d.month, d.day), QString::fromUtf8(d.season))
            << what << ": " << d.day << "." << d.month;
}

TEST(SeasonLookup, SummerSeasonBetweenBaseDays)
{
    SeasonLookup lookup;
    lookup.build({base(), season(2, "Lato", 1, 7, 31, 8, kGreen)});
    // The base season ends on 31 December: no end entry for it.
    EXPECT_EQ(lookup.lines(), QStringList({QStringLiteral("0000=16777215;Podstawowy"),
                                           QStringLiteral("0701=49152;Lato"),
                                           QStringLiteral("0901=16777215;Podstawowy")}));
    expectSeasons(lookup, {{1, 1, "Podstawowy"}, {6, 30, "Podstawowy"}, {7, 1, "Lato"}, {8, 31, "Lato"},
                           {9, 1, "Podstawowy"}, {12, 31, "Podstawowy"}}, "summer");
    const SeasonLookup::Entry *summer = lookup.find(QDate(2025, 7, 15));
    ASSERT_NE(summer, nullptr);
    EXPECT_EQ(summer->color, kGreen);
}

TEST(SeasonLookup, AdjacentSeasonsEndEntryComesBeforeTheNextStart)
{
    SeasonLookup lookup;
    // Given out of order: the lookup sorts by month, day and ID itself.
    lookup.build({season(3, "B", 1, 7, 31, 8, kBlue), base(), season(2, "A", 1, 6, 30, 6, kGreen)});
    ASSERT_EQ(lookup.entries().size(), 5);
    EXPECT_EQ(lookup.entries()[2], (SeasonLookup::Entry{701, kWhite, QStringLiteral("Podstawowy")}));
    EXPECT_EQ(lookup.entries()[3], (SeasonLookup::Entry{701, kBlue, QStringLiteral("B")}));
    expectSeasons(lookup, {{5, 31, "Podstawowy"}, {6, 1, "A"}, {6, 30, "A"}, {7, 1, "B"}, {8, 31, "B"},
                           {9, 1, "Podstawowy"}}, "adjacent");
}

TEST(SeasonLookup, OverlappingSeasonsResolveByEntryOrder)
{
    SeasonLookup lookup;
    // Inner July inside an outer June..September: the inner end switches
    // back to the base season although the outer one still runs.
    lookup.build({base(), season(2, "Zewn", 1, 6, 30, 9, kGreen), season(3, "Wewn", 1, 7, 31, 7, kBlue)});
    expectSeasons(lookup, {{6, 15, "Zewn"}, {7, 15, "Wewn"}, {8, 15, "Podstawowy"}, {9, 30, "Podstawowy"},
                           {10, 15, "Podstawowy"}}, "inner ends first");

    // Inner running to 31 December: no end entry, and its start comes after
    // the outer end entry in the list, so it wins even over a larger key.
    SeasonLookup late;
    late.build({base(), season(2, "Zewn", 1, 6, 30, 9, kGreen), season(3, "Wewn", 1, 7, 31, 12, kBlue)});
    EXPECT_EQ(late.lines(), QStringList({QStringLiteral("0000=16777215;Podstawowy"),
                                         QStringLiteral("0601=49152;Zewn"),
                                         QStringLiteral("1001=16777215;Podstawowy"),
                                         QStringLiteral("0701=12582912;Wewn")}));
    expectSeasons(late, {{6, 30, "Zewn"}, {7, 1, "Wewn"}, {10, 15, "Wewn"}, {12, 31, "Wewn"}}, "inner to year end");
}

TEST(SeasonLookup, YearEndLeapDayAndImpossibleEnds)
{
    SeasonLookup lookup;
    lookup.build({base(),
                  season(2, "Zima", 1, 11, 31, 12, kBlue),      // ends 31 December: no end entry
                  season(3, "Luty", 1, 2, 28, 2, kGreen),       // ends 28 February: back on 29 February
                  season(4, "Zły", 1, 4, 31, 4, kRed)});        // 31 April: no end entry can be made
    EXPECT_EQ(lookup.lines(), QStringList({QStringLiteral("0000=16777215;Podstawowy"),
                                           QStringLiteral("0201=49152;Luty"),
                                           QStringLiteral("0229=16777215;Podstawowy"),
                                           QStringLiteral("0401=192;Zły"),
                                           QStringLiteral("1101=12582912;Zima")}));
    EXPECT_EQ(lookup.find(QDate(2024, 2, 29))->name, QStringLiteral("Podstawowy"));
    EXPECT_EQ(lookup.find(QDate(2025, 2, 28))->name, QStringLiteral("Luty"));
    EXPECT_EQ(lookup.find(QDate(2025, 12, 31))->name, QStringLiteral("Zima"));
    EXPECT_EQ(lookup.find(QDate(2026, 1, 1))->name, QStringLiteral("Podstawowy"));
    // The season with the impossible end never switches back.
    EXPECT_EQ(lookup.find(QDate(2025, 6, 1))->name, QStringLiteral("Zły"));
}

TEST(SeasonLookup, BaseSeasonStartIsIgnoredAndNoSeasonsGiveNothing)
{
    SeasonLookup lookup;
    // A base season stored with a start in March still covers January.
    lookup.build({season(1, "Podstawowy", 15, 3, 31, 12, kWhite), season(2, "Lato", 1, 7, 31, 8, kGreen)});
    EXPECT_EQ(lookup.lines().first(), QStringLiteral("0000=16777215;Podstawowy"));
    EXPECT_EQ(lookup.find(QDate(2025, 1, 2))->name, QStringLiteral("Podstawowy"));

    SeasonLookup empty;
    empty.build({});
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.find(QDate(2025, 5, 5)), nullptr);

    // Without an ID-1 season the days before the first start have no season.
    SeasonLookup noBase;
    noBase.build({season(5, "Lato", 1, 7, 31, 8, kGreen)});
    EXPECT_EQ(noBase.find(QDate(2025, 6, 30)), nullptr);
    EXPECT_EQ(noBase.find(QDate(2025, 7, 1))->name, QStringLiteral("Lato"));
    // Its end entry names the base season, which is the season itself here.
    EXPECT_EQ(noBase.find(QDate(2025, 9, 1))->name, QStringLiteral("Lato"));
}

// ---------------------------------------------------------------- cells

struct CellCase
{
    const char *text;
    qint64 leaving, arriving, whole;
    qint64 hitLeft, hitRight;
};

TEST(ChartCell, ParseAndHitRule)
{
    const CellCase cases[] = {
        {"", 0, 0, 0, 0, 0},
        {"57", 0, 0, 57, 57, 57},
        {"<58", 0, 58, 0, 0, 58},
        {"57>", 57, 0, 0, 57, 0},
        {"57><58", 57, 58, 0, 57, 58},
        // Overlaps the editor refuses still read sensibly.
        {"57<58", 57, 58, 0, 57, 58},
        {"57>60><58", 57, 58, 0, 57, 58},
        {"<57<58", 0, 58, 0, 0, 58},
    };
    for (const CellCase &c : cases) {
        const ChartCell cell = ChartCell::parse(QString::fromLatin1(c.text));
        EXPECT_EQ(cell.text, QString::fromLatin1(c.text));
        EXPECT_EQ(cell.leaving, c.leaving) << c.text;
        EXPECT_EQ(cell.arriving, c.arriving) << c.text;
        EXPECT_EQ(cell.whole, c.whole) << c.text;
        EXPECT_EQ(cell.hit(false), c.hitLeft) << c.text;
        EXPECT_EQ(cell.hit(true), c.hitRight) << c.text;
    }
}

TEST(ChartCell, PointerHalves)
{
    EXPECT_FALSE(hv::isRightHalf(0, 30));
    EXPECT_FALSE(hv::isRightHalf(14, 30));
    EXPECT_TRUE(hv::isRightHalf(15, 30));
    EXPECT_TRUE(hv::isRightHalf(29, 30));
    EXPECT_FALSE(hv::isRightHalf(15, 31));
    EXPECT_TRUE(hv::isRightHalf(16, 31));
}

TEST(ChartColours, StoredColourToRgb)
{
    // R 232, G 245, B 233 stored red-lowest.
    EXPECT_EQ(hv::bgrToRgb(15332840u), 0xFFE8F5E9u);
    EXPECT_EQ(hv::bgrToRgb(0x0000FFu), 0xFFFF0000u);
    EXPECT_EQ(hv::bgrToRgb(0xFF0000u), 0xFF0000FFu);
}

} // namespace
