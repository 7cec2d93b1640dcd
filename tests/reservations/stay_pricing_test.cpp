// Pricing a line night by night from the seasons of the room's standard.
#include "reservations/StayPricing.h"

#include <gtest/gtest.h>

using namespace hv;

namespace {

// Parses amounts written with a decimal comma, such as "33,3333", without passing through a
// double. EXPECT is used because a fatal assertion cannot stand in a function that returns a
// value; a malformed literal therefore fails the test but lets it run on.
Money m(const char *text)
{
    Money v;
    EXPECT_TRUE(Money::fromDecimalText(QString::fromLatin1(text), v)) << text;
    return v;
}

// Builds a season exactly as given, with no check of the dates, so a period such as 1 December to
// 28 February can be made. The two price texts go through m(), so a mistyped price is reported as
// a failure.
PricedSeason season(qint64 id, const char *name, int d1, int m1, int d2, int m2, const char *cenaZa,
                    const char *place, const char *extra)
{
    PricedSeason s;
    s.id = id;
    // Names hold letters such as "ń" and need UTF-8; the basis codes and prices are plain ASCII.
    s.name = QString::fromUtf8(name);
    s.day1 = d1;
    s.month1 = m1;
    s.day2 = d2;
    s.month2 = m2;
    s.cenaZa = QString::fromLatin1(cenaZa);
    s.placePrice = m(place);
    s.extraBedPrice = m(extra);
    return s;
}

QDate day(int y, int mo, int d) { return QDate(y, mo, d); }

// One expected price record. Prices and amounts stay text until compared, so the tables show all
// four decimals as written.
struct ExpectedRecord
{
    qint64 seasonId;
    ChargeKind kind;
    const char *price;
    int nights;
    int persons;
    // Nights × persons for places and extra beds, but nights alone for a room charge: two persons
    // for two nights give 4 or 2.
    qint64 quantity;
    const char *amount;
};

// One stay and the records it should give. Cases that charge nothing have an empty record list and
// the total "0".
struct PriceCase
{
    const char *name;
    // The order matters: the first season containing a night wins, and the first in the list is
    // the fallback.
    QList<PricedSeason> seasons;
    QDate arrival;
    QDate departure;
    int persons;
    int places;
    QList<ExpectedRecord> records;
    const char *total;
};

} // namespace

// The codes are written out as literals, so renaming an enumerator cannot change a code unnoticed.
TEST(StayPricing, ChargeKindCodes)
{
    EXPECT_EQ(chargeKindCode(ChargeKind::Pokoj), "POKOJ");
    EXPECT_EQ(chargeKindCode(ChargeKind::Miejsce), "MIEJSCE");
    EXPECT_EQ(chargeKindCode(ChargeKind::Dostawke), "DOSTAWKE");
}

// Places fill first and the rest go to extra beds, so the two parts add up to the number of
// persons: 7 on 2 places gives 2 and 5. With no places everybody is on an extra bed, and a
// negative count is treated as nobody.
TEST(StayPricing, PersonsSplitBetweenPlacesAndExtraBeds)
{
    struct Case { int persons, places, onPlaces, onExtra; };
    const Case cases[] = {
        {3, 2, 2, 1}, {2, 2, 2, 0}, {1, 2, 1, 0},
        {7, 2, 2, 5},     // extra beds of the room do not limit this
        {0, 2, 0, 0}, {2, 0, 0, 2}, {-1, 2, 0, 0},
    };
    for (const Case &c : cases) {
        const PersonsSplit s = splitPersons(c.persons, c.places);
        EXPECT_EQ(s.onPlaces, c.onPlaces) << c.persons << "/" << c.places;
        EXPECT_EQ(s.onExtraBeds, c.onExtra) << c.persons << "/" << c.places;
    }
}

// The year plays no part: month and day must be compared together, as one value. Taking 100 ×
// month + day, summer runs from 615 to 915 and 31 August is 831, inside, although 31 is above the
// end day 15. Winter runs from 1201 to 228, a range with its start after its end, so no day fits.
TEST(StayPricing, SeasonPeriodContainsDays)
{
    const PricedSeason summer = season(2, "Lato", 15, 6, 15, 9, "O", "1", "1");
    const PricedSeason winter = season(3, "Zima", 1, 12, 28, 2, "O", "1", "1");
    const PricedSeason oneDay = season(4, "Sylwester", 31, 12, 31, 12, "O", "1", "1");
    // An end on 29 February must also work in a year that lacks that day: 1 March 2025 stays
    // outside.
    const PricedSeason leap = season(5, "Luty", 1, 2, 29, 2, "O", "1", "1");
    struct Case { const PricedSeason *s; QDate d; bool inside; };
    const Case cases[] = {
        {&summer, day(2025, 7, 20), true},
        {&summer, day(2025, 9, 16), false},
        {&summer, day(2025, 6, 15), true},      // both ends inclusive
        {&summer, day(2025, 9, 15), true},
        {&summer, day(2025, 6, 14), false},
        {&summer, day(2025, 8, 31), true},      // a day number above the end day in a middle month
        {&summer, day(2025, 7, 1), true},       // a day number below the start day in a middle month
        {&winter, day(2025, 12, 24), false},    // crossing the year's end: contains nothing
        {&winter, day(2026, 1, 15), false},
        {&winter, day(2026, 2, 28), false},
        {&oneDay, day(2025, 12, 31), true},
        {&oneDay, day(2025, 12, 30), false},
        {&leap, day(2024, 2, 29), true},
        {&leap, day(2025, 3, 1), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(seasonContains(*c.s, c.d), c.inside) << c.s->name.toStdString() << " " << c.d.toString().toStdString();
}

// The search returns the first season in list order that contains the night, leaving out season 1,
// and falls back to the first entry when none does. On 15 May seasons 4, 6 and 5 all contain the
// day; 4 stands first and wins.
TEST(StayPricing, SeasonOfNightWalksInOrderAndFallsBack)
{
    // In MIES1, DZIEN1, ID order as read from the database.
    const QList<PricedSeason> seasons = {
        season(1, "Podstawowy", 1, 1, 31, 12, "O", "50", "20"),
        season(7, "Zima", 1, 12, 28, 2, "O", "90", "30"),      // never contains a day
        season(4, "Maj A", 1, 5, 31, 5, "O", "70", "25"),
        season(6, "Maj B", 1, 5, 20, 5, "O", "75", "25"),      // same start, larger ID
        season(5, "Wiosna", 10, 5, 31, 5, "O", "80", "25"),    // later start
    };
    struct Case { QDate d; qint64 id; };
    const Case cases[] = {
        {day(2025, 5, 15), 4},      // earliest start wins, then the smaller ID
        {day(2025, 5, 1), 4},
        {day(2025, 6, 1), 1},       // nothing contains it: the first of the list
        {day(2025, 12, 24), 1},     // the year-crossing season is no help
        {day(2026, 1, 2), 1},
    };
    for (const Case &c : cases) {
        const PricedSeason *s = seasonOfNight(seasons, c.d);
        // The ID is read through the pointer on the next line, so a null result has to end the
        // test here.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->id, c.id) << c.d.toString().toStdString();
    }
    // An empty list is the case with no fallback to return, so the result is null and a caller
    // must check for it.
    EXPECT_EQ(seasonOfNight({}, day(2025, 5, 1)), nullptr);

    // The base season is skipped in the walk even when it is not first, and
    // without it priced the fallback is whatever season comes first.
    const QList<PricedSeason> noBase = {season(3, "Lato", 1, 7, 31, 8, "O", "100", "50"),
                                        season(2, "Jesień", 1, 9, 30, 11, "O", "60", "30")};
    // 3 September lies in the second season, so the walk must go past the first. 3 January lies in
    // neither, and the July to August season is used simply because it heads the list.
    EXPECT_EQ(seasonOfNight(noBase, day(2025, 9, 3))->id, 2);
    EXPECT_EQ(seasonOfNight(noBase, day(2025, 1, 3))->id, 3);
    const QList<PricedSeason> baseLater = {season(2, "Styczeń", 1, 1, 31, 1, "O", "60", "30"),
                                           season(1, "Podstawowy", 5, 1, 31, 12, "O", "50", "20")};
    // 3 June lies within season 1's own dates, yet the answer is the January season: season 1 is
    // passed over by its ID, and the fallback goes by position, not by ID.
    EXPECT_EQ(seasonOfNight(baseLater, day(2025, 6, 3))->id, 2);
}

TEST(StayPricing, PricesLinesNightByNight)
{
    // This season and the next differ in the basis alone, "O" per person against "P" per room, so
    // the first two cases show what that one letter changes.
    const PricedSeason onePerson = season(2, "Sezon", 1, 1, 31, 12, "O", "100", "50");
    const PricedSeason onePerRoom = season(2, "Sezon", 1, 1, 31, 12, "P", "100", "50");
    const PricedSeason base = season(1, "Podstawowy", 1, 1, 31, 12, "O", "80", "30");
    const PricedSeason summer = season(3, "Lato", 1, 7, 31, 8, "O", "120", "60");
    const PricedSeason baseRoom = season(1, "Podstawowy", 1, 1, 31, 12, "P", "200", "30");
    const PricedSeason summerRoom = season(3, "Lato", 1, 7, 31, 8, "P", "300", "60");
    // The price of 500 is far above the base price of 80, so a single night wrongly put in winter
    // would show in the total.
    const PricedSeason winter = season(4, "Zima", 1, 12, 28, 2, "O", "500", "500");
    const PricedSeason other = season(2, "Inny", 1, 1, 31, 12, "X", "100", "50");
    // Amounts at the limit of four decimals: 6 × 33,3333 = 199,9998 and 3 × 0,0001 = 0,0003,
    // together 200,0001. Rounding to two decimals at any step would lose this.
    const PricedSeason odd = season(2, "Grosze", 1, 1, 31, 12, "O", "33,3333", "0,0001");

    using K = ChargeKind;
    // A night adds to the record that already has its season and kind, or appends a new one. From
    // 30 June to 3 July there are three nights: the first opens a base record, 1 July opens a
    // summer record and 2 July raises it to two nights. A room record still carries the persons on
    // places, though they do not multiply its price.
    const QList<PriceCase> cases = {
        {"per person, 3 persons on 2 places, 2 nights", {onePerson}, day(2025, 5, 10), day(2025, 5, 12), 3, 2,
         {{2, K::Miejsce, "100", 2, 2, 4, "400"}, {2, K::Dostawke, "50", 2, 1, 2, "100"}}, "500"},
        {"per room, the same stay", {onePerRoom}, day(2025, 5, 10), day(2025, 5, 12), 3, 2,
         {{2, K::Pokoj, "100", 2, 2, 2, "200"}, {2, K::Dostawke, "50", 2, 1, 2, "100"}}, "300"},
        {"the departure night is not charged", {onePerson}, day(2025, 5, 10), day(2025, 5, 11), 2, 2,
         {{2, K::Miejsce, "100", 1, 2, 2, "200"}}, "200"},
        {"30 June to 3 July across the summer start", {base, summer}, day(2025, 6, 30), day(2025, 7, 3), 2, 2,
         {{1, K::Miejsce, "80", 1, 2, 2, "160"}, {3, K::Miejsce, "120", 2, 2, 4, "480"}}, "640"},
        {"the same with an extra bed: records in the order met", {base, summer}, day(2025, 6, 30), day(2025, 7, 3), 3, 2,
         {{1, K::Miejsce, "80", 1, 2, 2, "160"}, {1, K::Dostawke, "30", 1, 1, 1, "30"},
          {3, K::Miejsce, "120", 2, 2, 4, "480"}, {3, K::Dostawke, "60", 2, 1, 2, "120"}}, "790"},
        {"per room across two seasons, nights grow in their first record", {baseRoom, summerRoom},
         day(2025, 8, 30), day(2025, 9, 3), 1, 2,
         {{3, K::Pokoj, "300", 2, 1, 2, "600"}, {1, K::Pokoj, "200", 2, 1, 2, "400"}}, "1000"},
        {"a season crossing the year's end never applies", {base, winter}, day(2025, 12, 30), day(2026, 1, 2), 1, 2,
         {{1, K::Miejsce, "80", 3, 1, 3, "240"}}, "240"},
        {"an unknown price basis charges only extra beds", {other}, day(2025, 5, 1), day(2025, 5, 3), 4, 2,
         {{2, K::Dostawke, "50", 2, 2, 4, "200"}}, "200"},
        {"exact four-decimal amounts", {odd}, day(2025, 5, 1), day(2025, 5, 4), 3, 2,
         {{2, K::Miejsce, "33,3333", 3, 2, 6, "199,9998"}, {2, K::Dostawke, "0,0001", 3, 1, 3, "0,0003"}}, "200,0001"},
        {"no seasons priced for the standard", {}, day(2025, 5, 1), day(2025, 5, 4), 2, 2, {}, "0"},
        {"departure on the arrival day", {onePerson}, day(2025, 5, 4), day(2025, 5, 4), 2, 2, {}, "0"},
        {"departure before arrival", {onePerson}, day(2025, 5, 4), day(2025, 5, 1), 2, 2, {}, "0"},
        {"invalid dates", {onePerson}, QDate(), day(2025, 5, 1), 2, 2, {}, "0"},
    };

    for (const PriceCase &c : cases) {
        // Failures inside the loop name the case, since the checks below print just a record
        // index.
        SCOPED_TRACE(c.name);
        const StayPrice p = priceStay(c.seasons, c.arrival, c.departure, c.persons, c.places);
        // Guards the indexing below. A wrong count ends the whole test, so the later cases are not
        // run.
        ASSERT_EQ(p.records.size(), c.records.size());
        for (int i = 0; i < c.records.size(); ++i) {
            const PriceRecord &r = p.records[i];
            const ExpectedRecord &e = c.records[i];
            EXPECT_EQ(r.seasonId, e.seasonId) << i;
            EXPECT_EQ(r.kind, e.kind) << i;
            EXPECT_EQ(r.price, m(e.price)) << i;
            EXPECT_EQ(r.nights, e.nights) << i;
            EXPECT_EQ(r.persons, e.persons) << i;
            EXPECT_EQ(r.quantity(), e.quantity) << i;
            EXPECT_EQ(r.amount(), m(e.amount)) << i << " " << r.amount().toDecimalText().toStdString();
        }
        EXPECT_EQ(p.total, m(c.total)) << p.total.toDecimalText().toStdString();
    }
}

// The names are unlike those in the other tests, so they can only come from the season passed in.
// One person on one place gives no extra bed record, which leaves one record for each season.
TEST(StayPricing, RecordsCarryTheSeasonName)
{
    const QList<PricedSeason> seasons = {season(1, "Sezon podstawowy", 1, 1, 31, 12, "O", "80", "30"),
                                         season(3, "Wakacje letnie", 1, 7, 31, 8, "O", "120", "60")};
    const StayPrice p = priceStay(seasons, day(2025, 6, 30), day(2025, 7, 2), 1, 1);
    ASSERT_EQ(p.records.size(), 2);
    EXPECT_EQ(p.records[0].seasonName, QStringLiteral("Sezon podstawowy"));
    EXPECT_EQ(p.records[1].seasonName, QStringLiteral("Wakacje letnie"));
}

// A season of one day interrupts the base season: 59 nights come before 29 February and 306 after
// it. Both stretches must land in the same record, giving 365, and not open a third one.
TEST(StayPricing, LongStayAcrossYearsPricesEveryNight)
{
    const QList<PricedSeason> seasons = {season(1, "Podstawowy", 1, 1, 31, 12, "P", "10", "0"),
                                         season(2, "Luty", 29, 2, 29, 2, "P", "1000", "0")};
    // 2024-01-01 .. 2025-01-01: 366 nights, one of them 29 February.
    const StayPrice p = priceStay(seasons, day(2024, 1, 1), day(2025, 1, 1), 2, 2);
    ASSERT_EQ(p.records.size(), 2);
    EXPECT_EQ(p.records[0].nights, 365);
    EXPECT_EQ(p.records[1].nights, 1);
    // 365 × 10 + 1000 = 4650; two persons do not double it because the price is per room.
    EXPECT_EQ(p.total, Money::fromInt(365 * 10 + 1000));
}
