// Pricing read from the price list of the room's standard in a real database.
#include "reservations/LineAmounts.h"
#include "reservations/StayPricing.h"

#include "data/fb/Transaction.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

#include <memory>

using namespace hv;

namespace {

// Price rows are inserted out of season order on purpose.
const char *kHotel = R"SQL(
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (2, 0, 'T');
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (3, 5.5, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (1, 1, 1, 'Pokój 2-os.', 'O');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (2, 3, 2, 'Apartament', 'P');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (3, 2, 3, 'Bez cen', 'O');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (1, 1, 1, '101', 2, 1, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (2, 2, 2, '201', 4, 0, 'N', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (3, 3, 3, '301', 2, 0, 'T', 'T');
insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) values (2, 'Lato', 1, 7, 31, 8, 0);
insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) values (3, 'Majówka', 1, 5, 3, 5, 0);
insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) values (4, 'Maj', 1, 5, 31, 5, 0);
insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) values (5, 'Zima', 1, 12, 28, 2, 0);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (1, 5, 1, 500, 500);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (2, 4, 1, 100, 40);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (3, 2, 1, 120, 60);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (4, 3, 1, 150, 70);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (5, 1, 1, 80, 30);
insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) values (6, 2, 2, 300, 50);
)SQL";

// Each test starts from its own temporary database filled by kHotel, so no test sees another's
// rows. Season 1 is priced by the script but not inserted there, so the tests count on the
// database already holding it.
class StayPricingDb : public ::testing::Test
{
protected:
    // The script has to be in the options before the database is constructed, and the transaction
    // needs the finished database's connection.
    void SetUp() override
    {
        test::TempDatabase::Options options;
        // The script holds Polish letters, so it is decoded as UTF-8; otherwise names such as
        // "Majówka" would not match the literals compared below.
        options.extraScript = QString::fromUtf8(kHotel);
        db = std::make_unique<test::TempDatabase>(options);
        tr = std::make_unique<fb::Transaction>(db->connection());
    }

    // Members are destroyed in reverse order, so the transaction goes before the database whose
    // connection it was given. Keep this declaration order.
    std::unique_ptr<test::TempDatabase> db;
    std::unique_ptr<fb::Transaction> tr;
};

Money money(int whole) { return Money::fromInt(whole); }

} // namespace

// Seasons 3 and 4 both start on 1 May, so the ID decides between them; 2 follows in July and 5 in
// December. The order of the price rows would give 5, 4, 2, 3, 1 instead, so a loader that does
// not sort fails here.
TEST_F(StayPricingDb, SeasonsOfTheRoomsStandardInStartOrder)
{
    const QList<PricedSeason> seasons = loadPricedSeasons(*tr, 1);
    QList<qint64> ids;
    for (const PricedSeason &s : seasons)
        ids.append(s.id);
    EXPECT_EQ(ids, (QList<qint64>{1, 3, 4, 2, 5}));
    // This stops the test before seasons[1] is read from a list that is too short.
    ASSERT_EQ(seasons.size(), 5);
    EXPECT_EQ(seasons[1].name, QStringLiteral("Majówka"));
    EXPECT_EQ(seasons[1].cenaZa, QStringLiteral("O"));
    // 150 and 70 stand in the price row joining season 3 to standard 1, while cenaZa comes from
    // the standard itself.
    EXPECT_EQ(seasons[1].placePrice, money(150));
    EXPECT_EQ(seasons[1].extraBedPrice, money(70));
    EXPECT_EQ((QList<int>{seasons[1].day1, seasons[1].month1, seasons[1].day2, seasons[1].month2}),
              (QList<int>{1, 5, 3, 5}));

    // One price row gives one season. A standard without prices and an unknown ID both give an
    // empty list, so a caller cannot tell them apart by the result.
    EXPECT_EQ(loadPricedSeasons(*tr, 2).size(), 1);
    EXPECT_TRUE(loadPricedSeasons(*tr, 3).isEmpty());
    EXPECT_TRUE(loadPricedSeasons(*tr, 99).isEmpty());
}

TEST_F(StayPricingDb, PricesALineAcrossSeasons)
{
    struct Expected { qint64 season; ChargeKind kind; int price, nights, persons, quantity, amount; };
    // 30 April: base; 1-3 May: "Majówka" (starts with "Maj", smaller ID); 4 May: "Maj".
    const StayPrice p = priceLine(*tr, 1, QDate(2025, 4, 30), QDate(2025, 5, 5), 3, 2);
    // Three persons on two places leave one on an extra bed, so each season met gives a place
    // record and an extra bed record. For 1-3 May the place record is 3 nights × 2 persons = 6,
    // and 6 × 150 = 900.
    const QList<Expected> expected = {
        {1, ChargeKind::Miejsce, 80, 1, 2, 2, 160}, {1, ChargeKind::Dostawke, 30, 1, 1, 1, 30},
        {3, ChargeKind::Miejsce, 150, 3, 2, 6, 900}, {3, ChargeKind::Dostawke, 70, 3, 1, 3, 210},
        {4, ChargeKind::Miejsce, 100, 1, 2, 2, 200}, {4, ChargeKind::Dostawke, 40, 1, 1, 1, 40},
    };
    ASSERT_EQ(p.records.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const PriceRecord &r = p.records[i];
        EXPECT_EQ(r.seasonId, expected[i].season) << i;
        EXPECT_EQ(r.kind, expected[i].kind) << i;
        EXPECT_EQ(r.price, money(expected[i].price)) << i;
        EXPECT_EQ(r.nights, expected[i].nights) << i;
        EXPECT_EQ(r.persons, expected[i].persons) << i;
        EXPECT_EQ(r.quantity(), expected[i].quantity) << i;
        EXPECT_EQ(r.amount(), money(expected[i].amount)) << i;
    }
    // 160 + 30 + 900 + 210 + 200 + 40 = 1540: the total is the sum of the record amounts.
    EXPECT_EQ(p.total, money(1540));
}

TEST_F(StayPricingDb, TotalsOfOtherRooms)
{
    struct Case { const char *name; qint64 room; QDate arrival, departure; int persons, places; int total; };
    // Room 1 is charged per person and room 2 per room: three persons for two nights in room 2
    // cost 2 × 300, whatever their number within the four places. Six persons there leave two on
    // extra beds at 50 each, even though the room row has DOSTAWEK 0. If winter applied at the
    // year's end, the first total would be 3000 and not 480.
    const Case cases[] = {
        // the winter season crosses the year's end: base season prices
        {"year end", 1, QDate(2025, 12, 30), QDate(2026, 1, 2), 2, 2, 3 * 2 * 80},
        {"summer", 1, QDate(2025, 7, 1), QDate(2025, 7, 3), 1, 2, 2 * 120},
        // only the summer is priced for this standard: it is also the fallback
        {"fallback without a base price", 2, QDate(2025, 1, 10), QDate(2025, 1, 12), 3, 4, 2 * 300},
        {"extra persons on a room price", 2, QDate(2025, 7, 10), QDate(2025, 7, 11), 6, 4, 300 + 2 * 50},
        {"standard without prices", 3, QDate(2025, 7, 10), QDate(2025, 7, 15), 2, 2, 0},
        {"unknown room", 99, QDate(2025, 7, 10), QDate(2025, 7, 15), 2, 2, 0},
        {"no nights", 1, QDate(2025, 7, 10), QDate(2025, 7, 10), 2, 2, 0},
    };
    // A room that cannot be priced ends in a zero total here, the same result as a stay without
    // nights.
    for (const Case &c : cases) {
        const StayPrice p = priceLine(*tr, c.room, c.arrival, c.departure, c.persons, c.places);
        EXPECT_EQ(p.total, money(c.total)) << c.name;
    }
}

TEST_F(StayPricingDb, RoomDataForALine)
{
    const auto room1 = loadRoomPricingInfo(*tr, 1);
    // The optional is checked with ASSERT because the following lines dereference it.
    ASSERT_TRUE(room1.has_value());
    EXPECT_EQ(room1->numer, QStringLiteral("101"));
    EXPECT_EQ(room1->places, 2);
    EXPECT_EQ(room1->extraBeds, 1);
    EXPECT_EQ(room1->standardId, 1);
    EXPECT_EQ(room1->standardName, QStringLiteral("Pokój 2-os."));
    EXPECT_EQ(room1->cenaZa, QStringLiteral("O"));
    // The VAT rate is held as Money, in percent: 8 means 8 %.
    EXPECT_EQ(room1->vat.rate, money(8));
    EXPECT_FALSE(room1->vat.exempt);
    EXPECT_TRUE(room1->active);

    const auto room2 = loadRoomPricingInfo(*tr, 2);
    ASSERT_TRUE(room2.has_value());
    // Money counts in ten-thousandths, so 5.5 % is 55000 units; the helper money() takes whole
    // numbers and cannot express it.
    EXPECT_EQ(room2->vat.rate, Money::fromUnits(55000));
    EXPECT_EQ(lineVatText(room2->vat), QStringLiteral("5,5 %"));
    // An inactive room is still loaded with its data; the flag is left for the caller to act on.
    EXPECT_FALSE(room2->active);

    const auto room3 = loadRoomPricingInfo(*tr, 3);
    ASSERT_TRUE(room3.has_value());
    // The exemption comes from ZWOL and is kept apart from the rate, so the text reads "zw" and
    // not a rate of zero.
    EXPECT_TRUE(room3->vat.exempt);
    EXPECT_EQ(lineVatText(room3->vat), QStringLiteral("zw"));

    EXPECT_FALSE(loadRoomPricingInfo(*tr, 99).has_value());
}
