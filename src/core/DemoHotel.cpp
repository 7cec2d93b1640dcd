#include "core/DemoHotel.h"

#include "core/schema/Schema.h"
#include "data/Codes.h"
#include "data/DbAccess.h"
#include "data/Money.h"
#include "data/PolishFormat.h"
#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace hv {

namespace {

namespace sc = schema;
namespace col = schema::col;

// Small generator of our own: std distributions differ between libraries,
// and the demo must be the same wherever it is made.
class Rng
{
public:
    explicit Rng(std::uint64_t seed) : m_state(seed) {}
    // The unsigned arithmetic wraps modulo 2^64, which the mixing relies on. The upper half of the
    // mixed word is returned. Each call advances the state by one step, so adding, removing or
    // reordering a draw anywhere changes every later choice in the demo.
    std::uint32_t next()
    {
        // splitmix64
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return std::uint32_t((z ^ (z >> 31)) >> 32);
    }
    // lo..hi inclusive
    int range(int lo, int hi) { return lo + int(next() % std::uint32_t(hi - lo + 1)); }
    // A draw of 1 to 100 compared with p: 0 never succeeds, 100 always does, and 25 succeeds for
    // the draws 1 to 25.
    bool percent(int p) { return range(1, 100) <= p; }
    // The vector must not be empty: range(0, -1) would take a remainder by zero. A value listed
    // twice is picked twice as often, which planBookings uses to weight the lengths of stay. The
    // result refers into the vector, so the vector must outlive it.
    template <typename T> const T &pick(const std::vector<T> &v) { return v[std::size_t(range(0, int(v.size()) - 1))]; }

private:
    std::uint64_t m_state;
};

// Whole units, used for percentages as well as amounts: a discount of 5 % is carried as Money 5,
// the form that the formulas in price() and the RABAT and STAWKA columns take.
Money whole(std::int64_t v) { return Money::fromInt(v); }
// Turns hundredths into Money units, 100 units to a hundredth: 8750 becomes 875000 units, which is
// 87.50.
Money cents(std::int64_t v) { return Money::fromUnits(v * 100); }

// ---------------------------------------------------------------- data

struct VatRate { int rate; bool exempt; qint64 id = 0; };

// The position in m_standards serves as a key: RoomDef::standard and the columns of kPrices both
// count on it. The id is 0 until insertMasterData stores the row.
struct StandardDef
{
    const char16_t *name;
    int vat;            // index into the VAT rates
    // Decides in price() whether a night costs one sum for the room or that sum times the guests
    // on regular places.
    QLatin1StringView cenaza;
    const char16_t *opis;
    qint64 id = 0;
};

// Rooms are referred to by position in m_rooms, both in Line::room and in the busy map. The id is
// filled in when the row is inserted.
struct RoomDef
{
    const char16_t *numer;
    // Index into m_standards, and so also the column of kPrices that the room is charged by.
    int standard;
    int miejsc;
    // Extra beds beyond miejsc. Above zero it allows tryBook to place one guest more than the
    // regular places.
    int dostawek;
    // tryBook leaves out rooms where this is false, so they are stored but get no bookings.
    bool aktywny;
    bool posprzatany;
    const char16_t *opis;
    qint64 id = 0;
};

// The position in m_seasons is the row of kPrices, so the two lists have to be kept in the same
// order and of the same length.
struct SeasonDef
{
    const char16_t *name;
    // First day and month, last day and month, both ends included. A range running over the end of
    // the year would match no day, because seasonOf compares month and day without the year.
    int d1, m1, d2, m2;
    int r, g, b;
    qint64 id = 0;
};

// Null texts are stored as SQL NULL, apart from the name and address, which are expected to be
// present. Bookings refer to a client by position in m_clients until the ids are known.
struct ClientDef
{
    const char16_t *nazwisko;
    const char16_t *adres;       // lines joined by '|', stored with CR LF
    const char16_t *kontakt;
    const char16_t *email;
    const char16_t *nip;
    const char16_t *pesel;
    const char16_t *nrDowodu;
    // Standing discount in percent. Zero leaves room for an occasional random one in price().
    int rabat;
    const char16_t *opis;
    qint64 id = 0;
};

// Null gives a null QString. Otherwise the text is read up to its terminating zero, so the pointer
// must lead to a terminated literal.
QString text(const char16_t *s) { return s ? QString::fromUtf16(s) : QString(); }

// The clients the demo's invoices are for (indexes into the client list).
constexpr int kDemoPrivate = 0;    // Kowalski Jan
constexpr int kDemoCompany = 25;   // Biuro Podróży "Halny"
constexpr int kDemoSchool = 26;    // Szkoła Podstawowa nr 7
constexpr int kDemoEu = 31;        // Alpenblick Reisen GmbH

// Prices in hundredths: {place or room, extra bed} per standard, one row per season.
constexpr std::int64_t kPrices[6][4][2] = {
    // base season
    {{22000, 6000}, {8750, 5000}, {39000, 8000}, {5000, 3500}},
    // Christmas and New Year's Eve
    {{33000, 8000}, {12000, 7000}, {59000, 11000}, {7500, 5000}},
    // New Year
    {{30000, 7500}, {11000, 6500}, {52000, 10000}, {7000, 4500}},
    // winter holidays
    {{28000, 7000}, {10500, 6000}, {48000, 9500}, {6500, 4500}},
    // May holidays
    {{26000, 7000}, {9950, 6000}, {45000, 9000}, {6000, 4000}},
    // summer
    {{29000, 7500}, {11000, 6500}, {50000, 10000}, {6500, 4500}},
};

// ----------------------------------------------------------- bookings

struct Line
{
    // Position in m_rooms, not a database id; insertBookings translates it.
    int room;       // index into rooms
    int osob;
    Money wylicz, rabat, netto, brutto;
    QString svat;
    QLatin1StringView meldunek;
};

// The amount may be negative: a refund is kept as a payment with a minus sign so that the plain
// sum stays right.
struct Payment { QDate date; Money kwota; QString opis; };

// One booking covers one or more rooms for the same dates. Its brutto is the sum over the lines
// and wplac the sum over the payments; both totals are stored beside the details, so they must be
// kept in step.
struct Booking
{
    int client;
    QDate zgl, d1, d2;
    std::vector<Line> lines;
    Money brutto, pplata, wplac;
    QString status;
    QString opis;
    std::vector<Payment> payments;
};

// The payment state that settle() should bring about: R pays nothing or less than the prepayment,
// P the prepayment and perhaps some more but not the whole, Z the whole. It is not stored; the
// status is worked out afterwards from the amounts.
enum class Target { R, P, Z };

class Builder
{
public:
    // The seed depends on the day alone, so two runs for the same day make the same choices, while
    // another day gives a different hotel.
    Builder(QDate today) : m_today(today), m_rng(0x48414C56u ^ std::uint64_t(today.toJulianDay())) {}

    void build(fb::Connection &connection);

private:
    void insertParams(fb::Transaction &tr);
    void insertMasterData(fb::Transaction &tr);
    void planBookings();
    bool tryBook(int off, int nights, int rooms, const Target *forced, int client = -1,
                 const std::vector<int> &onlyRooms = {});
    void price(Line &line, const QDate &d1, const QDate &d2, int clientRabat);
    void settle(Booking &b, Target target);
    void insertBookings(fb::Transaction &tr);

    const SeasonDef &seasonOf(const QDate &d) const;
    Money prepayment(Money gross) const;

    // Fixed for the whole run, so stays, payments and check-in states all refer to the same day
    // even when the work passes midnight.
    QDate m_today;
    Rng m_rng;

    // Accommodation is taxed at 8 %; the 23 % rate stays in the list for
    // other services a hotel invoices.
    std::vector<VatRate> m_vat{{23, false}, {8, false}, {0, true}};
    std::vector<StandardDef> m_standards{
        {u"Pokój dwuosobowy", 1, sc::code::CenaZaPokoj, u"Łazienka, łóżko małżeńskie lub dwa pojedyncze"},
        {u"Pokój rodzinny", 1, sc::code::CenaZaOsobe, u"Dwa pomieszczenia przechodnie, do czterech osób"},
        {u"Apartament", 1, sc::code::CenaZaPokoj, u"Salon z aneksem kuchennym, sypialnia, balkon z widokiem na góry"},
        {u"Pokój turystyczny", 2, sc::code::CenaZaOsobe, u"Łazienka na korytarzu, dla grup"},
    };
    std::vector<RoomDef> m_rooms{
        {u"101", 0, 2, 0, true, true, nullptr},
        {u"102", 0, 2, 1, true, true, nullptr},
        {u"103", 0, 2, 0, true, false, nullptr},
        {u"104", 0, 2, 1, true, true, u"Przystosowany dla osób niepełnosprawnych"},
        {u"105", 0, 2, 1, true, true, nullptr},
        {u"106", 0, 2, 0, true, true, nullptr},
        {u"107", 0, 2, 1, true, true, nullptr},
        {u"108", 0, 2, 0, false, true, u"Wyłączony z użytku: remont łazienki"},
        {u"201", 1, 4, 1, true, true, nullptr},
        {u"202", 1, 4, 2, true, true, nullptr},
        {u"203", 1, 4, 1, true, true, nullptr},
        {u"204", 1, 4, 2, true, false, nullptr},
        {u"205", 1, 4, 1, true, true, nullptr},
        {u"206", 1, 4, 1, true, true, u"Łóżeczko dziecięce na stałe"},
        {u"301", 2, 3, 1, true, true, u"Apartament \"Giewont\""},
        {u"302", 2, 3, 1, true, false, u"Apartament \"Kasprowy\""},
        {u"303", 2, 3, 1, true, true, u"Apartament \"Gubałówka\""},
        {u"401", 3, 6, 0, true, true, nullptr},
        {u"402", 3, 6, 0, true, true, nullptr},
        {u"403", 3, 5, 0, true, true, nullptr},
    };
    // Seasons run within one calendar year, so the winter holiday is kept as two.
    std::vector<SeasonDef> m_seasons{
        {u"Sezon podstawowy", 1, 1, 31, 12, 232, 245, 233},   // the supplied row, ID 1
        {u"Boże Narodzenie i Sylwester", 20, 12, 31, 12, 255, 204, 204},
        {u"Nowy Rok", 1, 1, 6, 1, 255, 221, 187},
        {u"Ferie zimowe", 15, 1, 28, 2, 204, 229, 255},
        {u"Majówka", 28, 4, 5, 5, 255, 255, 187},
        {u"Lato", 1, 7, 31, 8, 255, 238, 170},
    };
    std::vector<ClientDef> m_clients{
        {u"Kowalski Jan", u"ul. Długa 15 m. 4|31-146 Kraków", u"+48 601 234 567", u"jan.kowalski@example.com", nullptr, u"78031451814", u"ABC123456", 0, nullptr},
        {u"Nowak Anna", u"ul. Piękna 7|00-539 Warszawa", u"+48 602 345 678", u"anna.nowak@example.com", nullptr, u"85110219045", u"AEK204518", 0, nullptr},
        {u"Wiśniewski Piotr", u"os. Słoneczne 12/3|60-101 Poznań", u"+48 603 456 789", u"piotr.wisniewski@example.com", nullptr, nullptr, nullptr, 0, nullptr},
        {u"Wójcik Małgorzata", u"ul. Świętojańska 40|81-391 Gdynia", u"+48 604 567 890", u"m.wojcik@example.com", nullptr, u"92062393772", u"AYM558120", 5, u"Stała klientka, preferuje pokój od strony ogrodu"},
        {u"Kamiński Tomasz", u"ul. Łąkowa 3|90-554 Łódź", u"+48 605 678 901", u"tomasz.kaminski@example.com", nullptr, nullptr, nullptr, 0, nullptr},
        {u"Lewandowska Katarzyna", u"ul. Ogrodowa 22|50-052 Wrocław", u"+48 606 789 012", u"k.lewandowska@example.com", nullptr, nullptr, nullptr, 0, nullptr},
        {u"Zieliński Krzysztof", u"ul. Żeromskiego 8|25-369 Kielce", u"+48 607 890 123", u"krzysztof.zielinski@example.com", nullptr, u"67013086520", u"ATR901234", 0, nullptr},
        {u"Szymańska Agnieszka", u"ul. Mickiewicza 19|20-612 Lublin", u"+48 608 901 234", u"aga.szymanska@example.com", nullptr, nullptr, nullptr, 0, nullptr},
        {u"Woźniak Paweł", u"ul. Kościuszki 55|40-048 Katowice", u"+48 609 012 345", u"pawel.wozniak@example.com", nullptr, nullptr, nullptr, 0, nullptr},
        {u"Dąbrowska Ewa", u"ul. Chopina 2|87-100 Toruń", u"+48 510 123 456", u"ewa.dabrowska@example.com", nullptr, nullptr, nullptr, 0, nullptr},
        {u"Kozłowski Marek", u"ul. Słowackiego 31|35-060 Rzeszów", u"+48 511 234 567", u"marek.kozlowski@example.com", nullptr, u"81090979735", u"AHB447788", 0, nullptr},
        {u"Jankowska Barbara", u"ul. Wileńska 6|15-213 Białystok", u"+48 512 345 678", u"b.jankowska@example.com", nullptr, nullptr, nullptr, 0, nullptr},
        {u"Mazur Michał", u"ul. Grunwaldzka 101|80-244 Gdańsk", u"+48 513 456 789", u"michal.mazur@example.com", nullptr, nullptr, nullptr, 0, nullptr},
        {u"Krawczyk Joanna", u"ul. Jagiellońska 14|70-382 Szczecin", u"+48 514 567 890", u"joanna.krawczyk@example.com", nullptr, nullptr, nullptr, 0, u"Prosi o kontakt telefoniczny"},
        {u"Piotrowski Grzegorz", u"ul. Sienkiewicza 9|10-507 Olsztyn", u"+48 515 678 901", u"g.piotrowski@example.com", nullptr, nullptr, nullptr, 0, nullptr},
        {u"Grabowska Magdalena", u"ul. Zamkowa 4|45-016 Opole", u"+48 516 789 012", u"magda.grabowska@example.com", nullptr, nullptr, nullptr, 0, nullptr},
        {u"Nowakowski Łukasz", u"ul. Polna 27|85-021 Bydgoszcz", u"+48 517 890 123", u"lukasz.nowakowski@example.com", nullptr, u"90120554369", u"AZK310987", 0, nullptr},
        {u"Pawłowska Monika", u"ul. Kwiatowa 11|65-001 Zielona Góra", u"+48 518 901 234", u"monika.pawlowska@example.com", nullptr, nullptr, nullptr, 0, nullptr},
        {u"Michalski Adam", u"ul. Leśna 5|43-300 Bielsko-Biała", u"+48 519 012 345", nullptr, nullptr, nullptr, nullptr, 0, u"Brak adresu e-mail"},
        {u"Król Zofia", u"ul. Rynek 1|33-300 Nowy Sącz", u"+48 18 443 21 09", u"zofia.krol@example.com", nullptr, nullptr, nullptr, 0, nullptr},
        {u"Wieczorek Andrzej", u"ul. Kolejowa 18|34-400 Nowy Targ", u"+48 18 264 55 10", u"andrzej.wieczorek@example.com", nullptr, nullptr, nullptr, 10, u"Przewodnik górski, przyjeżdża z grupami"},
        {u"Jabłońska Dorota", u"ul. Miodowa 3|31-055 Kraków", u"+48 520 111 222", u"dorota.jablonska@example.com", nullptr, nullptr, nullptr, 0, nullptr},
        {u"Majewski Rafał", u"ul. Bałtycka 44|76-200 Słupsk", u"+48 521 222 333", u"rafal.majewski@example.com", nullptr, nullptr, nullptr, 0, nullptr},
        {u"Olszewska Beata", u"ul. Cicha 2|26-600 Radom", u"+48 522 333 444", u"beata.olszewska@example.com", nullptr, nullptr, nullptr, 0, nullptr},
        {u"Stępień Jerzy", u"ul. Warszawska 70|42-200 Częstochowa", u"+48 523 444 555", u"jerzy.stepien@example.com", nullptr, nullptr, nullptr, 0, nullptr},
        {u"Biuro Podróży \"Halny\" Sp. z o.o.", u"ul. Krupówki 20|34-500 Zakopane", u"+48 18 201 44 00", u"biuro@halny.example.com", u"7365260183", nullptr, nullptr, 10, u"Umowa ramowa na sezon, faktura zbiorcza"},
        {u"Szkoła Podstawowa nr 7 w Tarnowie", u"ul. Szkolna 1|33-100 Tarnów", u"+48 14 622 30 40", u"sekretariat@sp7.example.com", u"9453909968", nullptr, nullptr, 5, u"Zielone szkoły"},
        {u"Przedsiębiorstwo Budowlane \"Granit\" S.A.", u"ul. Przemysłowa 12|Budynek B, II piętro|30-701 Kraków", u"+48 12 655 70 00", u"delegacje@granit.example.com", u"6771590830", nullptr, nullptr, 0, nullptr},
        {u"Fundacja \"Górskie Ścieżki\"", u"ul. Zielona 8|02-913 Warszawa", u"+48 22 842 11 33", u"kontakt@gorskie.example.com", u"5211860914", nullptr, nullptr, 0, nullptr},
        {u"Kancelaria Adwokacka Maria Sowa", u"al. Jana Pawła II 25|31-864 Kraków", u"+48 12 411 22 33", u"kancelaria@sowa.example.com", u"1130308240", nullptr, nullptr, 0, nullptr},
        {u"Zając Henryk", u"Poronin 145|34-520 Poronin", u"+48 691 555 777", u"henryk.zajac@example.com", nullptr, nullptr, nullptr, 0, nullptr},
        {u"Alpenblick Reisen GmbH", u"Maximilianstraße 12|80539 München", u"+49 89 1234 5678", u"buchung@alpenblick.example.com", u"DE129273398", nullptr, nullptr, 0, u"Grupy narciarskie z Bawarii"},
    };

    // A night is named by the day it begins on. The departure day is not marked, so another guest
    // can arrive in the room on the day the last one leaves.
    std::vector<std::vector<bool>> m_busy;   // [room][night offset - kFirst]
    // In order of creation until planBookings sorts it by booking date; insertBookings takes it in
    // the sorted order.
    std::vector<Booking> m_bookings;
    // Becomes true once one booking has received the overpayment and refund pair, so the demo
    // shows at most one.
    bool m_correctionMade = false;

    // First arrival, days from today: far enough back that the whole previous
    // month has had guests, so the statistics show it.
    static constexpr int kFirst = -62;
    // An exclusive limit for nights: with kFirst at -62 there are 102 nights, the last beginning
    // on day 39 at index 101 of the busy map.
    static constexpr int kLast = 40;         // last departure, days from today
};

// Needs the ids set by insertMasterData: with ids still at zero the seasons would be taken for the
// base one and skipped. The result refers into m_seasons, and price() relies on that to find its
// index.
const SeasonDef &Builder::seasonOf(const QDate &d) const
{
    // Seasons in (MIES1, DZIEN1, ID) order; the first one that holds the day wins,
    // the base season takes the rest. Every season here is priced for every standard.
    std::vector<const SeasonDef *> order;
    for (const SeasonDef &s : m_seasons)
        order.push_back(&s);
    // The id settles ties. The base season and the New Year both begin on 1 January, and the lower
    // id puts the base season in front, where the fallback at the end expects it.
    std::stable_sort(order.begin(), order.end(), [](const SeasonDef *a, const SeasonDef *b) {
        if (a->m1 != b->m1) return a->m1 < b->m1;
        if (a->d1 != b->d1) return a->d1 < b->d1;
        return a->id < b->id;
    });
    // Month and day in one comparable number: 3 January is 103 and falls in 101 to 106, the New
    // Year; 10 January is 110, lies in no special season and gets the base one.
    const int md = d.month() * 100 + d.day();
    for (const SeasonDef *s : order) {
        // The base season covers the whole year and sorts first, so without this skip it would win
        // for every day.
        if (s->id <= sc::code::BaseSeasonId)
            continue;
        if (md >= s->m1 * 100 + s->d1 && md <= s->m2 * 100 + s->d2)
            return *s;
    }
    return *order.front();
}

Money Builder::prepayment(Money gross) const
{
    // gross × percent is the prepayment in hundredths; cut, then round to 10^z halves to even
    const std::int64_t p = sc::param::Rezerwacja::PPlataProc.defaultValue;
    const int z = sc::param::Rezerwacja::PPlataZaokr.defaultValue;
    // Multiplying an amount by a percentage gives hundredths, so the scale is divided out and the
    // rest cut off. For example, 500.00 at 30 % gives 15000 hundredths, or 150.00.
    std::int64_t h = (gross * p).units() / Money::kScale;
    std::int64_t step = 1;
    for (int i = 0; i < z; ++i)
        step *= 10;
    // With z at 2 the step is 100 hundredths, a whole unit. 15050 gives q 150 and r 50, a tie with
    // q even, and stays at 150; 15150 gives 151, which is odd, and goes up to 152. With z at 0 the
    // remainder is zero and nothing is rounded.
    std::int64_t q = h / step, r = h % step;
    if (2 * r > step || (2 * r == step && (q % 2) != 0))
        ++q;
    // Back from hundredths to Money units.
    return Money::fromUnits(q * step * (Money::kScale / 100));
}

// Works out one room's charge night by night, then discount, net, VAT and gross. Room 102 with
// three guests for two summer nights: 290 for the room plus 75 for the extra bed is 365 a night,
// 730 in all; 10 % off leaves 657, VAT at 8 % adds 52.56, and the gross is 709.56.
void Builder::price(Line &line, const QDate &d1, const QDate &d2, int clientRabat)
{
    const RoomDef &room = m_rooms[std::size_t(line.room)];
    const StandardDef &st = m_standards[std::size_t(room.standard)];
    const int onPlaces = std::min(line.osob, room.miejsc);
    const int onExtra = line.osob > room.miejsc ? line.osob - room.miejsc : 0;
    Money total;
    // The departure day is not charged. Looking up the season for each night lets a stay across a
    // season boundary pay both prices.
    for (QDate d = d1; d < d2; d = d.addDays(1)) {
        const SeasonDef &s = seasonOf(d);
        // The distance from the start of m_seasons is the row in kPrices. It holds only as long as
        // seasonOf returns an element of the vector and not a copy.
        const std::size_t si = std::size_t(&s - m_seasons.data());
        const Money place = cents(kPrices[si][room.standard][0]);
        const Money extra = cents(kPrices[si][room.standard][1]);
        if (st.cenaza == sc::code::CenaZaPokoj)
            total += place;
        else
            total += place * std::int64_t(onPlaces);
        total += extra * std::int64_t(onExtra);
    }
    line.wylicz = total;

    // The client's own discount is capped by the parameter's default. Clients without one get 5 or
    // 10 % in about one line of eight, drawn for each room separately, so rooms of one booking can
    // differ.
    int rabat = std::min(clientRabat, sc::param::Rezerwacja::MaxRabat.defaultValue);
    if (rabat == 0 && m_rng.percent(12))
        rabat = m_rng.percent(50) ? 5 : 10;
    line.rabat = whole(rabat);

    const VatRate &vat = m_vat[std::size_t(st.vat)];
    const Money hundred = whole(100);
    // Multiplied before dividing by a hundred, so the division does not lose digits of the
    // percentage.
    line.netto = line.wylicz - (line.wylicz * line.rabat) / hundred;
    const Money vatAmount = (line.netto * whole(vat.rate)) / hundred;
    line.brutto = line.netto + vatAmount;
    line.svat = vatRateText(whole(vat.rate), vat.exempt);
}

bool Builder::tryBook(int off, int nights, int roomsWanted, const Target *forced, int forcedClient,
                      const std::vector<int> &onlyRooms)
{
    if (nights < 1 || off < kFirst || off + nights > kLast)
        return false;
    std::vector<int> order = onlyRooms;
    if (order.empty()) {
        for (int i = 0; i < int(m_rooms.size()); ++i)
            if (m_rooms[std::size_t(i)].aktywny)
                order.push_back(i);
        for (int i = int(order.size()) - 1; i > 0; --i)
            std::swap(order[std::size_t(i)], order[std::size_t(m_rng.range(0, i))]);
    }

    std::vector<int> chosen;
    for (int r : order) {
        if (int(chosen.size()) == roomsWanted)
            break;
        bool free = true;
        for (int n = off; n < off + nights && free; ++n)
            free = !m_busy[std::size_t(r)][std::size_t(n - kFirst)];
        if (free)
            chosen.push_back(r);
    }
    if (chosen.empty())
        return false;
    std::sort(chosen.begin(), chosen.end());

    Booking b;
    b.client = forcedClient >= 0 ? forcedClient : m_rng.range(0, int(m_clients.size()) - 1);
    b.d1 = m_today.addDays(off);
    b.d2 = m_today.addDays(off + nights);
    b.zgl = std::min(m_today, b.d1.addDays(-m_rng.range(1, 45)));

    QLatin1StringView meldunek = sc::code::Niezameldowany;
    if (b.d2 <= m_today)
        meldunek = sc::code::Wymeldowany;
    else if (b.d1 <= m_today)
        meldunek = sc::code::Zameldowany;

    const ClientDef &client = m_clients[std::size_t(b.client)];
    for (int r : chosen) {
        for (int n = off; n < off + nights; ++n)
            m_busy[std::size_t(r)][std::size_t(n - kFirst)] = true;
        const RoomDef &room = m_rooms[std::size_t(r)];
        Line line;
        line.room = r;
        // now and then a guest on an extra bed
        line.osob = (room.dostawek > 0 && m_rng.percent(20)) ? room.miejsc + 1 : m_rng.range(1, room.miejsc);
        line.meldunek = meldunek;
        price(line, b.d1, b.d2, client.rabat);
        b.brutto += line.brutto;
        b.lines.push_back(line);
    }
    b.pplata = prepayment(b.brutto);

    static const std::vector<const char16_t *> notes{
        u"Przyjazd po godzinie 20:00", u"Prośba o łóżeczko dla dziecka", u"Z psem (mały)",
        u"Dieta bezglutenowa", u"Rezerwacja telefoniczna", u"Parking dla dwóch samochodów"};
    if (m_rng.percent(25))
        b.opis = text(m_rng.pick(notes));

    Target target;
    if (forced) {
        target = *forced;
    } else {
        const int roll = m_rng.range(1, 100);
        if (b.d2 <= m_today)
            target = roll <= 85 ? Target::Z : Target::P;
        else if (b.d1 <= m_today)
            target = roll <= 50 ? Target::Z : (roll <= 90 ? Target::P : Target::R);
        else
            target = roll <= 40 ? Target::R : (roll <= 80 ? Target::P : Target::Z);
    }
    settle(b, target);
    m_bookings.push_back(std::move(b));
    return true;
}

// Invents payments that lead to the target, adds them up and derives the status from the sums.
// Needs brutto and pplata to be set. Payments are dated no later than today.
void Builder::settle(Booking &b, Target target)
{
    const int sinceBooking = int(b.zgl.daysTo(m_today));
    // Limiting the delay to the days since the booking keeps the payment out of the future. A
    // booking made today gives range(0, 0), that is, today; the booking date must not lie after
    // today or the range would be reversed.
    auto dayAfterBooking = [&](int maxDays) { return b.zgl.addDays(m_rng.range(0, std::min(maxDays, sinceBooking))); };
    const QString prepaymentText = QStringLiteral("Przedpłata");

    switch (target) {
    case Target::R:
        // nothing paid yet, or less than the prepayment
        if (m_rng.percent(50)) {
            // Half of the prepayment cut to whole units: 215 gives 107. A very small prepayment
            // gives 0 and is left without a payment by the test that follows.
            Money part = Money::fromInt((b.pplata / std::int64_t(2)).units() / Money::kScale);
            if (part.units() > 0 && part < b.pplata)
                b.payments.push_back({dayAfterBooking(5), part, QStringLiteral("Częściowa przedpłata")});
        }
        break;
    case Target::P:
        b.payments.push_back({dayAfterBooking(7), b.pplata, prepaymentText});
        if (m_rng.percent(25)) {
            // A third of what remains, cut to whole units. The test after it drops a zero amount
            // and keeps the total below the gross, or the booking would count as fully paid.
            Money more = Money::fromInt(((b.brutto - b.pplata) / std::int64_t(3)).units() / Money::kScale);
            if (more.units() > 0 && b.pplata + more < b.brutto)
                b.payments.push_back({dayAfterBooking(14), more, QStringLiteral("Wpłata na konto")});
        }
        break;
    case Target::Z: {
        // The balance is paid on arrival, or today if the guest has yet to arrive.
        const QDate finalDate = std::min(m_today, std::max(b.zgl, b.d1));
        if (m_rng.percent(40)) {
            b.payments.push_back({finalDate, b.brutto, QStringLiteral("Zapłata całości")});
        } else {
            b.payments.push_back({dayAfterBooking(7), b.pplata, prepaymentText});
            // The prepayment may fall up to a week after booking and so after the arrival; taking
            // the later date keeps the balance from preceding it.
            const QDate late = std::max(b.payments.back().date, finalDate);
            if (!m_correctionMade) {
                // an overpayment returned to the guest: a negative correction
                const Money over = whole(50);
                // With a gross of 709.56 and a prepayment of 210, the balance is 549.56 instead of
                // 499.56, and the refund of -50 brings the total back to 709.56.
                b.payments.push_back({late, b.brutto - b.pplata + over, QStringLiteral("Dopłata")});
                b.payments.push_back({late, -over, QStringLiteral("Zwrot nadpłaty")});
                m_correctionMade = true;
            } else {
                b.payments.push_back({late, b.brutto - b.pplata, QStringLiteral("Dopłata")});
            }
        }
        break;
    }
    }
    for (const Payment &p : b.payments)
        b.wplac += p.kwota;
    // The status comes from the amounts, not from the target, so the stored status and the stored
    // payments agree.
    b.status = bookingStatus(b.brutto, b.pplata, b.wplac);
}

void Builder::planBookings()
{
    m_busy.assign(m_rooms.size(), std::vector<bool>(std::size_t(kLast - kFirst), false));

    // A few fixed stays first, on free rooms, so every payment status and every
    // check-in state is present whatever the random part does.
    const Target r = Target::R, p = Target::P, z = Target::Z;
    tryBook(kFirst, 4, 1, &z);     // long gone, paid
    tryBook(-9, 3, 2, &p);         // gone, prepayment only, two rooms
    tryBook(-2, 5, 2, &p);         // in the house now, two rooms
    tryBook(-1, 3, 1, &z);         // in the house now, paid
    tryBook(0, 2, 1, &r);          // arrives today, nothing paid
    tryBook(4, 3, 1, &r);          // coming
    tryBook(8, 6, 3, &p);          // coming, three rooms
    tryBook(15, 2, 1, &z);         // coming, paid in advance
    // Gone guests whose VAT invoices the demo issues (a company at 8 %, a
    // private guest, an EU company, a school with a room at "zw" and one at 8 %).
    tryBook(-40, 3, 1, &z, kDemoCompany, {8});          // 201
    tryBook(-35, 2, 1, &z, kDemoPrivate, {4});          // 105
    tryBook(-30, 4, 1, &z, kDemoEu, {14});              // 301
    tryBook(-25, 3, 2, &z, kDemoSchool, {17, 5});       // 401 ("zw"), 106

    static const std::vector<int> lengths{1, 2, 2, 3, 3, 3, 4, 5, 7};
    for (int off = kFirst; off < kLast - 1; ++off) {
        const int attempts = m_rng.range(1, 3);
        for (int a = 0; a < attempts; ++a) {
            const int nights = std::min(m_rng.pick(lengths), kLast - off);
            const int rooms = m_rng.percent(15) ? m_rng.range(2, 3) : 1;
            tryBook(off, nights, rooms, nullptr);
        }
    }

    // Booking numbers grow with the booking date, as they do in real use.
    std::stable_sort(m_bookings.begin(), m_bookings.end(), [](const Booking &a, const Booking &b) {
        if (a.zgl != b.zgl) return a.zgl < b.zgl;
        return a.d1 < b.d1;
    });
}

void Builder::insertParams(fb::Transaction &tr)
{
    namespace P = sc::param;
    const QChar sep = P::LineSeparator;
    const std::vector<std::pair<const sc::TextParam *, QString>> values{
        {&P::DaneObiektu::ObjNazwa, QStringLiteral("Pensjonat \"Pod Modrzewiami\"") + sep + QStringLiteral("Zofia i Marek Gąsienica-Wawrytko s.c.")},
        {&P::DaneObiektu::ObjAdres, QStringLiteral("ul. Droga do Białego 14") + sep + QStringLiteral("34-500 Zakopane")},
        {&P::DaneObiektu::ObjWWW, QStringLiteral("www.pod-modrzewiami.example.com")},
        {&P::DaneObiektu::ObjEmail, QStringLiteral("recepcja@pod-modrzewiami.example.com")},
        {&P::DaneObiektu::ObjTelef, QStringLiteral("+48 18 206 12 34")},
        {&P::DaneObiektu::ObjBank, QStringLiteral("Bank Spółdzielczy w Zakopanem")},
        {&P::DaneObiektu::ObjKonto, QStringLiteral("12 8800 0005 2001 0012 3456 0001")},
        {&P::DaneObiektu::Miejscowosc, QStringLiteral("Zakopane")},
        {&P::DaneObiektu::ObjNIP, QStringLiteral("736-100-24-26")},
        // The tourist rooms are let at "zw": the basis the invoice cites.
        {&P::KSeF::PodstawaZwolnienia, QStringLiteral("art. 43 ust. 1 pkt 26 lit. a ustawy o VAT")},
        {&P::KSeF::ZrodloZwolnienia, QStringLiteral("ustawa")},
    };
    fb::Statement st(tr, QStringLiteral(
        "update or insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values (:GRUPA, :NAZWA, :WARTOSC) "
        "matching (GRUPA, NAZWA)"));
    for (const auto &[key, value] : values) {
        st.setString(QStringLiteral("GRUPA"), key->group);
        st.setString(QStringLiteral("NAZWA"), key->name);
        st.setString(QStringLiteral("WARTOSC"), value);
        st.execute();
    }
}

void Builder::insertMasterData(fb::Transaction &tr)
{
    {
        fb::Statement st(tr, QStringLiteral("insert into STAWKIVAT (ID, STAWKA, ZWOL) values (:ID, :STAWKA, :ZWOL)"));
        for (VatRate &v : m_vat) {
            v.id = nextId(tr, sc::gen::STAWKIVAT);
            st.setInt(QStringLiteral("ID"), v.id);
            st.setMoney(QStringLiteral("STAWKA"), whole(v.rate));
            st.setString(QStringLiteral("ZWOL"), v.exempt ? sc::code::Tak : sc::code::Nie);
            st.execute();
        }
    }
    {
        fb::Statement st(tr, QStringLiteral(
            "insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA, OPIS) "
            "values (:ID, :STAWKIVAT_ID, :KOLEJ, :NAZWA, :CENAZA, :OPIS)"));
        int kolej = 0;
        for (StandardDef &s : m_standards) {
            s.id = nextId(tr, sc::gen::STANDARDY);
            st.setInt(QStringLiteral("ID"), s.id);
            st.setInt(QStringLiteral("STAWKIVAT_ID"), m_vat[std::size_t(s.vat)].id);
            st.setInt(QStringLiteral("KOLEJ"), ++kolej);
            st.setString(QStringLiteral("NAZWA"), text(s.name));
            st.setString(QStringLiteral("CENAZA"), s.cenaza);
            st.setString(QStringLiteral("OPIS"), text(s.opis));
            st.execute();
        }
    }
    {
        fb::Statement st(tr, QStringLiteral(
            "insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY, OPIS) "
            "values (:ID, :STANDARD_ID, :KOLEJ, :NUMER, :MIEJSC, :DOSTAWEK, :AKTYWNY, :POSPRZATANY, :OPIS)"));
        // One position over all rooms (the rooms list, the chart's "Pokoi"
        // order and renumbering read KOLEJ across the table); the rooms are
        // listed standard by standard.
        int kolej = 0;
        for (RoomDef &r : m_rooms) {
            r.id = nextId(tr, sc::gen::POKOJE);
            st.setInt(QStringLiteral("ID"), r.id);
            st.setInt(QStringLiteral("STANDARD_ID"), m_standards[std::size_t(r.standard)].id);
            st.setInt(QStringLiteral("KOLEJ"), ++kolej);
            st.setString(QStringLiteral("NUMER"), text(r.numer));
            st.setInt(QStringLiteral("MIEJSC"), r.miejsc);
            st.setInt(QStringLiteral("DOSTAWEK"), r.dostawek);
            st.setString(QStringLiteral("AKTYWNY"), r.aktywny ? sc::code::Tak : sc::code::Nie);
            st.setString(QStringLiteral("POSPRZATANY"), r.posprzatany ? sc::code::Tak : sc::code::Nie);
            if (r.opis)
                st.setString(QStringLiteral("OPIS"), text(r.opis));
            else
                st.setNull(QStringLiteral("OPIS"));
            st.execute();
        }
    }
    {
        // The base season is supplied by the schema; the others are new rows.
        m_seasons.front().id = sc::code::BaseSeasonId;
        fb::Statement st(tr, QStringLiteral(
            "insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) "
            "values (:ID, :NAZWA, :DZIEN1, :MIES1, :DZIEN2, :MIES2, :KOLOR)"));
        for (std::size_t i = 1; i < m_seasons.size(); ++i) {
            SeasonDef &s = m_seasons[i];
            s.id = nextId(tr, sc::gen::SEZONY);
            st.setInt(QStringLiteral("ID"), s.id);
            st.setString(QStringLiteral("NAZWA"), text(s.name));
            st.setInt(QStringLiteral("DZIEN1"), s.d1);
            st.setInt(QStringLiteral("MIES1"), s.m1);
            st.setInt(QStringLiteral("DZIEN2"), s.d2);
            st.setInt(QStringLiteral("MIES2"), s.m2);
            st.setInt(QStringLiteral("KOLOR"), qint64(rgbColor(s.r, s.g, s.b)));
            st.execute();
        }
    }
    {
        fb::Statement st(tr, QStringLiteral(
            "insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) "
            "values (:ID, :SEZON_ID, :STANDARD_ID, :ZAMIEJSCE, :ZADOSTAWKE)"));
        for (std::size_t si = 0; si < m_seasons.size(); ++si) {
            for (std::size_t sti = 0; sti < m_standards.size(); ++sti) {
                st.setInt(QStringLiteral("ID"), nextId(tr, sc::gen::CENNIK));
                st.setInt(QStringLiteral("SEZON_ID"), m_seasons[si].id);
                st.setInt(QStringLiteral("STANDARD_ID"), m_standards[sti].id);
                st.setMoney(QStringLiteral("ZAMIEJSCE"), cents(kPrices[si][sti][0]));
                st.setMoney(QStringLiteral("ZADOSTAWKE"), cents(kPrices[si][sti][1]));
                st.execute();
            }
        }
    }
    {
        fb::Statement st(tr, QStringLiteral(
            "insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, EMAIL, NIP, PESEL, NRDOWODU, RABAT, OPIS,\n"
            "  RODZAJ, KRAJ, JST, GV) "
            "values (:ID, :NAZWISKO, :ADRES, :KONTAKT, :EMAIL, :NIP, :PESEL, :NRDOWODU, :RABAT, :OPIS,\n"
            "  :RODZAJ, :KRAJ, :JST, 'N')"));
        auto setText = [&st](const QString &name, const char16_t *value) {
            if (value)
                st.setString(name, text(value));
            else
                st.setNull(name);
        };
        for (ClientDef &c : m_clients) {
            c.id = nextId(tr, sc::gen::KLIENCI);
            st.setInt(QStringLiteral("ID"), c.id);
            st.setString(QStringLiteral("NAZWISKO"), text(c.nazwisko));
            st.setString(QStringLiteral("ADRES"), text(c.adres).replace(u'|', QStringLiteral("\r\n")));
            setText(QStringLiteral("KONTAKT"), c.kontakt);
            setText(QStringLiteral("EMAIL"), c.email);
            setText(QStringLiteral("NIP"), c.nip);
            setText(QStringLiteral("PESEL"), c.pesel);
            setText(QStringLiteral("NRDOWODU"), c.nrDowodu);
            st.setMoney(QStringLiteral("RABAT"), whole(c.rabat));
            setText(QStringLiteral("OPIS"), c.opis);
            // The buyer's kind: no NIP a private person, a country prefix an EU company.
            const QString nip = text(c.nip);
            const bool eu = nip.size() > 2 && nip.at(0).isLetter() && nip.at(1).isLetter();
            st.setString(QStringLiteral("RODZAJ"), nip.isEmpty() ? QStringLiteral("O") : eu ? QStringLiteral("U") : QStringLiteral("F"));
            st.setString(QStringLiteral("KRAJ"), eu ? nip.left(2) : QStringLiteral("PL"));
            // The school is a unit of its local government.
            st.setString(QStringLiteral("JST"), &c == &m_clients[kDemoSchool] ? QStringLiteral("T") : QStringLiteral("N"));
            st.execute();
        }
    }
}

// Writes the planned bookings, each header before the rooms and payments that carry its id. Ids
// are taken in list order, so the sort in planBookings decides the numbering. The three statements
// are reused for all rows, and each parameter is set anew for each row.
void Builder::insertBookings(fb::Transaction &tr)
{
    fb::Statement unia(tr, QStringLiteral(
        "insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS, OPIS) "
        "values (:ID, :KLIENT_ID, :DATAZGLOSZ, :BRUTTO, :PPLATA, :WPLAC, :STATUS, :OPIS)"));
    fb::Statement rez(tr, QStringLiteral(
        "insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, "
        "WYLICZ, RABAT, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA) "
        "values (:ID, :POKOJ_ID, :KLIENT_ID, :UNIA_ID, :DATA1, :DATA2, :OSOB, :MELDUNEK, "
        ":WYLICZ, :RABAT, :NETTO, :SVAT, :BRUTTO, 0, 0)"));
    fb::Statement wpl(tr, QStringLiteral(
        "insert into WPLATY (ID, UNIA_ID, DATA, KWOTA, OPIS) values (:ID, :UNIA_ID, :DATA, :KWOTA, :OPIS)"));

    for (const Booking &b : m_bookings) {
        const qint64 uniaId = nextId(tr, sc::gen::UNIA);
        const qint64 klientId = m_clients[std::size_t(b.client)].id;
        unia.setInt(QStringLiteral("ID"), uniaId);
        unia.setInt(QStringLiteral("KLIENT_ID"), klientId);
        unia.setDate(QStringLiteral("DATAZGLOSZ"), b.zgl);
        unia.setMoney(QStringLiteral("BRUTTO"), b.brutto);
        unia.setMoney(QStringLiteral("PPLATA"), b.pplata);
        unia.setMoney(QStringLiteral("WPLAC"), b.wplac);
        unia.setString(QStringLiteral("STATUS"), b.status);
        // Both branches set the parameter, as otherwise a booking without a note would keep the
        // one before it.
        if (b.opis.isEmpty())
            unia.setNull(QStringLiteral("OPIS"));
        else
            unia.setString(QStringLiteral("OPIS"), b.opis);
        unia.execute();

        for (const Line &l : b.lines) {
            rez.setInt(QStringLiteral("ID"), nextId(tr, sc::gen::REZERWACJE));
            rez.setInt(QStringLiteral("POKOJ_ID"), m_rooms[std::size_t(l.room)].id);
            // The client is repeated on each room line and must be the same as in the booking
            // header.
            rez.setInt(QStringLiteral("KLIENT_ID"), klientId);
            rez.setInt(QStringLiteral("UNIA_ID"), uniaId);
            rez.setDate(QStringLiteral("DATA1"), b.d1);
            rez.setDate(QStringLiteral("DATA2"), b.d2);
            rez.setInt(QStringLiteral("OSOB"), l.osob);
            rez.setString(QStringLiteral("MELDUNEK"), l.meldunek);
            rez.setMoney(QStringLiteral("WYLICZ"), l.wylicz);
            rez.setMoney(QStringLiteral("RABAT"), l.rabat);
            rez.setMoney(QStringLiteral("NETTO"), l.netto);
            rez.setString(QStringLiteral("SVAT"), l.svat);
            rez.setMoney(QStringLiteral("BRUTTO"), l.brutto);
            rez.execute();
        }
        for (const Payment &p : b.payments) {
            wpl.setInt(QStringLiteral("ID"), nextId(tr, sc::gen::WPLATY));
            wpl.setInt(QStringLiteral("UNIA_ID"), uniaId);
            wpl.setDate(QStringLiteral("DATA"), p.date);
            wpl.setMoney(QStringLiteral("KWOTA"), p.kwota);
            wpl.setString(QStringLiteral("OPIS"), p.opis);
            wpl.execute();
        }
    }
}

// One transaction covers everything, and the single commit comes last, so no part of the hotel is
// committed before the rest is in. Planning sits between the two insert steps because it needs the
// season ids from the first and supplies the rows for the second.
void Builder::build(fb::Connection &connection)
{
    fb::Transaction tr(connection);
    tr.start();
    insertParams(tr);
    insertMasterData(tr);
    planBookings();
    insertBookings(tr);
    tr.commit();
}

} // namespace

// Each call uses a fresh Builder. Apart from the parameters the rows are plain inserts, so a
// second call does not replace the hotel made by the first.
void fillDemoHotel(fb::Connection &connection, QDate today)
{
    Builder(today).build(connection);
}

} // namespace hv
