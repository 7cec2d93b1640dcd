#pragma once

#include "data/Money.h"
#include "masterdata/Season.h"

#include <QDate>
#include <QList>
#include <QString>

namespace hv {

namespace fb { class Transaction; }

// What one breakdown record charges for.
enum class ChargeKind { Pokoj, Miejsce, Dostawke };

// "POKOJ", "MIEJSCE", "DOSTAWKE".
QString chargeKindCode(ChargeKind kind);

// A season that has a price-list row for the room's standard, with that row's
// prices and the standard's price basis (its colour is not read).
struct PricedSeason : Season
{
    QString cenaZa;             // STANDARDY.CENAZA: "O" per person, "P" per room
    Money placePrice;           // CENNIK.ZAMIEJSCE
    Money extraBedPrice;        // CENNIK.ZADOSTAWKE
};

// One breakdown record: one per (season, charge kind) met during the stay,
// kept in the order first met (the calculator's TRekord).
struct PriceRecord
{
    qint64 seasonId = 0;
    QString seasonName;
    Money price;                // taken when the record was created
    ChargeKind kind = ChargeKind::Miejsce;
    int nights = 0;
    int persons = 0;            // persons charged per night

    // Nights for a room-night charge, nights x persons otherwise.
    qint64 quantity() const;
    // price x quantity.
    Money amount() const;
};

struct StayPrice
{
    QList<PriceRecord> records;
    Money total;                // sum of the record amounts
};

// Persons on the room's regular places and on extra beds. The room's number of
// extra beds does not limit the second figure (the editor only warns about it).
struct PersonsSplit
{
    int onPlaces = 0;           // min(persons, places)
    int onExtraBeds = 0;        // persons - places when persons exceed places, else 0
};
PersonsSplit splitPersons(int persons, int places);

// Whether the season's yearly period contains the day: (month, day) on or after
// (month1, day1) and on or before (month2, day2). A period ending before it
// starts (1 December - 28 February) contains no day at all.
bool seasonContains(const Season &season, const QDate &day);

// The season of one night. Seasons must be in MIES1, DZIEN1, ID order (as
// loadPricedSeasons returns them). The base season (ID 1 or lower) is skipped
// in the walk; when no other season contains the day the first season of the
// list is taken. Null only when the list is empty. This is pricing's own rule:
// of overlapping seasons the earlier one is charged, while the seasons
// window's calendar shows the later one and the chart's header follows its
// boundary entries (see Season).
const PricedSeason *seasonOfNight(const QList<PricedSeason> &seasons, const QDate &day);

// Prices a stay night by night, every day from arrival while before departure
// (the departure day is not charged). Per night: "POKOJ" with persons on places
// when CENAZA is "P", "MIEJSCE" with persons on places when it is "O", nothing
// regular for any other code; then "DOSTAWKE" with persons on extra beds when
// there are any. No seasons, or departure not after arrival: no records, total 0.
StayPrice priceStay(const QList<PricedSeason> &seasons, const QDate &arrival, const QDate &departure,
                    int persons, int places);

// Every season priced for the standard of the room, in MIES1, DZIEN1, ID order.
// Read in the given transaction; throws fb::Error on a database failure.
QList<PricedSeason> loadPricedSeasons(fb::Transaction &transaction, qint64 roomId);

// loadPricedSeasons + priceStay. Throws fb::Error on a database failure.
StayPrice priceLine(fb::Transaction &transaction, qint64 roomId, const QDate &arrival,
                    const QDate &departure, int persons, int places);

} // namespace hv
