#include "reservations/BookingList.h"

#include "data/StaysCrossing.h"

namespace hv {

const QStringList &BookingList::columns()
{
    static const QStringList list{
        QStringLiteral("ID"),     QStringLiteral("KLIENT_ID"), QStringLiteral("DATAZGLOSZ"), QStringLiteral("NAZWISKO"),
        QStringLiteral("DATA1"),  QStringLiteral("DATA2"),     QStringLiteral("OSOB"),       QStringLiteral("POKOI"),
        QStringLiteral("BRUTTO"), QStringLiteral("PPLATA"),    QStringLiteral("WPLAC"),      QStringLiteral("POZOSTALO"),
        QStringLiteral("STATUS"), QStringLiteral("OPIS"),
    };
    return list;
}

ListQuery BookingList::query(const BookingFilter &filter, const QString &order)
{
    // Conditions are fixed text; every value is a parameter.
    ListQuery q;
    QStringList where;
    if (filter.clientId != 0) {
        where << QStringLiteral("U.KLIENT_ID = :KLIENT_ID");
        q.params.insert(QStringLiteral("KLIENT_ID"), filter.clientId);
    }
    if (filter.datesOn) {
        q.params.insert(QStringLiteral("Data1"), filter.from);
        q.params.insert(QStringLiteral("Data2"), filter.to);
    }
    QStringList statusParams;
    for (const QString &code : filter.statuses) {
        const QString p = QStringLiteral("STATUS_%1").arg(statusParams.size());
        statusParams << u':' + p;
        q.params.insert(p, code);
    }
    if (!statusParams.isEmpty())
        where << QStringLiteral("U.STATUS in (%1)").arg(statusParams.join(QStringLiteral(", ")));

    // The outer select lets the order name any list column.
    q.sql = QStringList{
        QStringLiteral("select ID, KLIENT_ID, DATAZGLOSZ, NAZWISKO, DATA1, DATA2, OSOB, POKOI,"),
        QStringLiteral("       BRUTTO, PPLATA, WPLAC, POZOSTALO, STATUS, OPIS"),
        QStringLiteral("from (select U.ID, U.KLIENT_ID, U.DATAZGLOSZ, K.NAZWISKO,"),
        QStringLiteral("             min(R.DATA1) as DATA1, max(R.DATA2) as DATA2,"),
        QStringLiteral("             coalesce(sum(R.OSOB), 0) as OSOB, count(R.ID) as POKOI,"),
        QStringLiteral("             U.BRUTTO, U.PPLATA, U.WPLAC,"),
        // In grosze, as amountLeft counts it (the engine's round takes halves away from zero too).
        QStringLiteral("             round(coalesce(U.BRUTTO, 0), 2) - round(coalesce(U.WPLAC, 0), 2) as POZOSTALO,"),
        QStringLiteral("             U.STATUS, U.OPIS"),
    };
    if (filter.datesOn) {
        // Driven from the stays that cross the period (staysCrossing), then
        // their bookings by key: an "exists" per booking would read every
        // booking of the years.
        q.sql << QStringLiteral("      from (select distinct X.UNIA_ID from REZERWACJE X")
              << QStringLiteral("            where %1) D")
                     .arg(staysCrossing(QStringLiteral("X"), QStringLiteral("Data1"), QStringLiteral("Data2")))
              << QStringLiteral("      join UNIA U on U.ID = D.UNIA_ID");
    } else {
        q.sql << QStringLiteral("      from UNIA U");
    }
    q.sql << QStringLiteral("      join KLIENCI K on K.ID = U.KLIENT_ID")
          << QStringLiteral("      left join REZERWACJE R on R.UNIA_ID = U.ID");
    for (int i = 0; i < where.size(); ++i)
        q.sql << (i == 0 ? QStringLiteral("      where ") : QStringLiteral("        and ")) + where.at(i);
    q.sql << QStringLiteral("      group by U.ID, U.KLIENT_ID, U.DATAZGLOSZ, K.NAZWISKO, U.BRUTTO, U.PPLATA, U.WPLAC,")
          << QStringLiteral("               U.STATUS, U.OPIS) L")
          << QStringLiteral("order by ") + checkedOrder(columns(), order, defaultOrder());
    return q;
}

void BookingList::open(fb::Dataset &dataset, const BookingFilter &filter, const QString &order)
{
    query(filter, order).openIn(dataset);
}

} // namespace hv
