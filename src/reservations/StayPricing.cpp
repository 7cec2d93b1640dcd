#include "reservations/StayPricing.h"

#include "data/fb/Statement.h"

#include <algorithm>

namespace hv {

QString chargeKindCode(ChargeKind kind)
{
    switch (kind) {
    case ChargeKind::Pokoj: return QStringLiteral("POKOJ");
    case ChargeKind::Miejsce: return QStringLiteral("MIEJSCE");
    case ChargeKind::Dostawke: return QStringLiteral("DOSTAWKE");
    }
    return QString();
}

qint64 PriceRecord::quantity() const
{
    // The cast precedes the multiplication, so the product is formed in 64 bits. Three nights for
    // two persons count 3 for a room charge and 6 for the others.
    return kind == ChargeKind::Pokoj ? qint64(nights) : qint64(nights) * persons;
}

Money PriceRecord::amount() const
{
    return price * quantity();
}

PersonsSplit splitPersons(int persons, int places)
{
    // Negative counts become zero first, so neither part can drop below zero. With 3 places, 5
    // persons split into 3 and 2, and 2 persons into 2 and 0.
    persons = std::max(persons, 0);
    places = std::max(places, 0);
    PersonsSplit split;
    split.onPlaces = std::min(persons, places);
    split.onExtraBeds = persons > places ? persons - places : 0;
    return split;
}

bool seasonContains(const Season &season, const QDate &day)
{
    if (!day.isValid())
        return false;
    // Months first, days second: (month, day) packed so one comparison does both.
    const int d = day.month() * 100 + day.day();
    const int from = season.month1 * 100 + season.day1;
    const int to = season.month2 * 100 + season.day2;
    return d >= from && d <= to;
}

const PricedSeason *seasonOfNight(const QList<PricedSeason> &seasons, const QDate &day)
{
    if (seasons.isEmpty())
        return nullptr;
    for (const PricedSeason &season : seasons) {
        if (season.isBase())
            continue;
        if (seasonContains(season, day))
            return &season;
    }
    return &seasons.first();
}

namespace {

void addCharge(QList<PriceRecord> &records, const PricedSeason &season, ChargeKind kind, int persons)
{
    for (PriceRecord &record : records) {
        // All earlier records are searched, not just the last, so a season left and met again adds
        // to its first record.
        if (record.seasonId == season.id && record.kind == kind) {
            ++record.nights;
            return;
        }
    }
    PriceRecord record;
    record.seasonId = season.id;
    record.seasonName = season.name;
    record.price = kind == ChargeKind::Dostawke ? season.extraBedPrice : season.placePrice;
    record.kind = kind;
    record.nights = 1;
    record.persons = persons;
    records.append(record);
}

} // namespace

StayPrice priceStay(const QList<PricedSeason> &seasons, const QDate &arrival, const QDate &departure,
                    int persons, int places)
{
    StayPrice result;
    if (seasons.isEmpty() || !arrival.isValid() || !departure.isValid())
        return result;
    const PersonsSplit split = splitPersons(persons, places);
    for (QDate d = arrival; d < departure; d = d.addDays(1)) {
        // Cannot be null here, since an empty list has already returned above.
        const PricedSeason *season = seasonOfNight(seasons, d);
        if (season->cenaZa == QLatin1String("P"))
            addCharge(result.records, *season, ChargeKind::Pokoj, split.onPlaces);
        else if (season->cenaZa == QLatin1String("O"))
            addCharge(result.records, *season, ChargeKind::Miejsce, split.onPlaces);
        if (split.onExtraBeds > 0)
            addCharge(result.records, *season, ChargeKind::Dostawke, split.onExtraBeds);
    }
    for (const PriceRecord &record : result.records)
        result.total += record.amount();
    return result;
}

QList<PricedSeason> loadPricedSeasons(fb::Transaction &transaction, qint64 roomId)
{
    fb::Statement st(transaction, QStringLiteral(
        "select S.ID, S.NAZWA, S.DZIEN1, S.MIES1, S.DZIEN2, S.MIES2, T.CENAZA, C.ZAMIEJSCE, C.ZADOSTAWKE\n"
        "from POKOJE P\n"
        "join STANDARDY T on T.ID = P.STANDARD_ID\n"
        "join CENNIK C on C.STANDARD_ID = P.STANDARD_ID\n"
        "join SEZONY S on S.ID = C.SEZON_ID\n"
        "where P.ID = :ROOM\n"
        "order by S.MIES1, S.DZIEN1, S.ID"));
    st.setInt(QStringLiteral("ROOM"), roomId);
    st.execute();
    QList<PricedSeason> seasons;
    while (st.next()) {
        PricedSeason s;
        readSeasonDates(st, 0, s);
        s.cenaZa = st.toString(6).trimmed();
        s.placePrice = st.toMoney(7);
        s.extraBedPrice = st.toMoney(8);
        seasons.append(s);
    }
    return seasons;
}

StayPrice priceLine(fb::Transaction &transaction, qint64 roomId, const QDate &arrival, const QDate &departure,
                    int persons, int places)
{
    // Dates that give no nights return before the query is run.
    if (!arrival.isValid() || !departure.isValid() || departure <= arrival)
        return StayPrice();
    return priceStay(loadPricedSeasons(transaction, roomId), arrival, departure, persons, places);
}

} // namespace hv
