#include "ChartBenchDatabase.h"

#include "BenchSupport.h"

#include "data/Money.h"
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <iterator>

namespace hv::bench {

namespace {

void fillChartHotel(fb::Connection &connection)
{
    quint32 seed = 20251215u;
    const auto next = [&seed](quint32 range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    const auto u = [](const char *s) { return QString::fromUtf8(s); };

    static const char *const standards[] = {"Jednoosobowy", "Dwuosobowy", "Dwuosobowy Lux", "Trzyosobowy",
                                            "Rodzinny", "Apartament"};
    static const char *const surnames[] = {"Nowak", "Kowalski", "Wiśniewski", "Wójcik", "Kowalczyk", "Kamiński",
                                           "Lewandowski", "Zieliński", "Szymański", "Woźniak", "Dąbrowski",
                                           "Kozłowski", "Jankowski", "Mazur", "Kwiatkowski", "Krawczyk"};
    static const char *const firstNames[] = {"Anna", "Piotr", "Maria", "Krzysztof", "Katarzyna", "Andrzej",
                                             "Tomasz", "Agnieszka", "Paweł", "Ewa", "Michał", "Zofia"};
    static const char *const towns[] = {"Warszawa", "Kraków", "Łódź", "Wrocław", "Poznań", "Gdańsk",
                                        "Szczecin", "Lublin"};
    static const char *const statuses[] = {"R", "P", "Z"};
    static const char *const checkIns[] = {"N", "Z", "W"};

    fb::Transaction tr(connection);
    {
        fb::Statement st(tr, QStringLiteral("insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N')"));
        st.execute();
    }
    fb::Statement standard(tr, QStringLiteral(
        "insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (:ID, 1, :ID, :NAZWA, 'P')"));
    for (int i = 0; i < int(std::size(standards)); ++i) {
        standard.setInt(QStringLiteral("ID"), i + 1);
        standard.setString(QStringLiteral("NAZWA"), u(standards[i]));
        standard.execute();
    }
    fb::Statement season(tr, QStringLiteral(
        "insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR)\n"
        "values (:ID, :NAZWA, :D1, :M1, :D2, :M2, :KOLOR)"));
    const struct { int id; const char *name; int d1, m1, d2, m2, color; } seasons[] = {
        {2, "Majówka", 1, 5, 3, 5, 0x80C0FF},
        {3, "Lato", 1, 7, 31, 8, 0x80FF80},
        {4, "Święta", 20, 12, 31, 12, 0xFFC080},
    };
    for (const auto &s : seasons) {
        season.setInt(QStringLiteral("ID"), s.id);
        season.setString(QStringLiteral("NAZWA"), u(s.name));
        season.setInt(QStringLiteral("D1"), s.d1);
        season.setInt(QStringLiteral("M1"), s.m1);
        season.setInt(QStringLiteral("D2"), s.d2);
        season.setInt(QStringLiteral("M2"), s.m2);
        season.setInt(QStringLiteral("KOLOR"), s.color);
        season.execute();
    }

    fb::Statement room(tr, QStringLiteral(
        "insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY)\n"
        "values (:ID, :STANDARD_ID, :KOLEJ, :NUMER, :MIEJSC, :DOSTAWEK, 'T', :POSPRZATANY)"));
    for (int id = 1; id <= ChartBenchDatabase::kRooms; ++id) {
        const int floor = (id - 1) / 30 + 1;
        room.setInt(QStringLiteral("ID"), id);
        room.setInt(QStringLiteral("STANDARD_ID"), int(next(std::size(standards))) + 1);
        room.setInt(QStringLiteral("KOLEJ"), id);
        room.setString(QStringLiteral("NUMER"), QString::number(floor * 100 + (id - 1) % 30 + 1));
        room.setInt(QStringLiteral("MIEJSC"), int(next(4)) + 1);
        room.setInt(QStringLiteral("DOSTAWEK"), int(next(2)));
        room.setString(QStringLiteral("POSPRZATANY"), next(10) == 0 ? QStringLiteral("N") : QStringLiteral("T"));
        room.execute();
    }

    constexpr int kClients = 20000;
    fb::Statement client(tr, QStringLiteral(
        "insert into KLIENCI (ID, NAZWISKO, ADRES, EMAIL, RODZAJ, KRAJ) values (:ID, :NAZWISKO, :ADRES, :EMAIL, 'O', 'PL')"));
    for (int id = 1; id <= kClients; ++id) {
        client.setInt(QStringLiteral("ID"), id);
        client.setString(QStringLiteral("NAZWISKO"),
                         u(surnames[next(std::size(surnames))]) + QLatin1Char(' ') + u(firstNames[next(std::size(firstNames))]));
        client.setString(QStringLiteral("ADRES"), QStringLiteral("ul. Długa %1\n%2").arg(next(120) + 1).arg(u(towns[next(std::size(towns))])));
        client.setString(QStringLiteral("EMAIL"), QStringLiteral("klient%1@example.pl").arg(id));
        client.execute();
    }

    fb::Statement booking(tr, QStringLiteral(
        "insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS, OPIS)\n"
        "values (:ID, :KLIENT_ID, :DATAZGLOSZ, :BRUTTO, :PPLATA, :WPLAC, :STATUS, :OPIS)"));
    fb::Statement stay(tr, QStringLiteral(
        "insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT, BRUTTO, FAKTURA, PROFORMA)\n"
        "values (:ID, :POKOJ_ID, :KLIENT_ID, :ID, :DATA1, :DATA2, :OSOB, :MELDUNEK, '8 %', :BRUTTO, 0, 0)"));
    // Every room gets the same number of stays, one after another: one to
    // five nights (three on average) and a free day after three stays in
    // four give about 80 % occupancy.
    const QDate origin(2019, 1, 1);
    const int perRoom = ChartBenchDatabase::kStays / ChartBenchDatabase::kRooms;
    int id = 0;
    for (int r = 1; r <= ChartBenchDatabase::kRooms; ++r) {
        QDate day = origin.addDays(next(4));
        const int count = r <= ChartBenchDatabase::kStays % ChartBenchDatabase::kRooms ? perRoom + 1 : perRoom;
        for (int i = 0; i < count; ++i) {
            const int nights = int(next(5)) + 1;
            const QDate departure = day.addDays(nights);
            ++id;
            const int clientId = int(next(kClients)) + 1;
            const Money gross = Money::fromInt(nights * (150 + qint64(next(10)) * 20));
            const char *status = statuses[next(3)];
            booking.setInt(QStringLiteral("ID"), id);
            booking.setInt(QStringLiteral("KLIENT_ID"), clientId);
            booking.setDate(QStringLiteral("DATAZGLOSZ"), day.addDays(-qint64(next(60))));
            booking.setMoney(QStringLiteral("BRUTTO"), gross);
            booking.setMoney(QStringLiteral("PPLATA"), Money::fromInt(100));
            booking.setMoney(QStringLiteral("WPLAC"), status[0] == 'Z' ? gross : Money::fromInt(status[0] == 'P' ? 100 : 0));
            booking.setString(QStringLiteral("STATUS"), QString::fromLatin1(status));
            booking.setString(QStringLiteral("OPIS"), next(8) == 0 ? QStringLiteral("Późny przyjazd") : QString());
            booking.execute();
            stay.setInt(QStringLiteral("ID"), id);
            stay.setInt(QStringLiteral("POKOJ_ID"), r);
            stay.setInt(QStringLiteral("KLIENT_ID"), clientId);
            stay.setDate(QStringLiteral("DATA1"), day);
            stay.setDate(QStringLiteral("DATA2"), departure);
            stay.setInt(QStringLiteral("OSOB"), int(next(3)) + 1);
            stay.setString(QStringLiteral("MELDUNEK"), QString::fromLatin1(checkIns[next(3)]));
            stay.setMoney(QStringLiteral("BRUTTO"), gross);
            stay.execute();
            day = departure.addDays(next(4) == 0 ? 0 : 1);
        }
    }
    tr.commit();
    connection.executeImmediate(QStringLiteral("alter sequence GEN_KLIENCI_ID restart with %1").arg(kClients));
    connection.executeImmediate(QStringLiteral("alter sequence GEN_UNIA_ID restart with %1").arg(id));
    connection.executeImmediate(QStringLiteral("alter sequence GEN_REZERWACJE_ID restart with %1").arg(id));
    connection.executeImmediate(QStringLiteral("alter sequence GEN_POKOJE_ID restart with %1").arg(ChartBenchDatabase::kRooms));
    connection.executeImmediate(QStringLiteral("alter sequence GEN_SEZONY_ID restart with 4"));
}

// Initialising this constant is what registers the database before main starts; its value is not
// read.
[[maybe_unused]] const bool registered = registerDatabase({ChartBenchDatabase::fileName(), fillChartHotel});

} // namespace

QString ChartBenchDatabase::fileName()
{
    return QStringLiteral("chart-300x200k-v2.fdb");
}

} // namespace hv::bench
