// The demo hotel must look like data the program itself would have written:
// no double-booked rooms, statuses and totals that agree with the payments,
// amounts priced from its own price list, check-in states that fit the dates.
// Also: making a database never overwrites an existing file.

#include "core/CreateDatabase.h"
#include "core/DemoHotel.h"
#include "core/schema/Schema.h"
#include "data/Money.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/QtPrinters.h"
#include "support/TempDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace hv;
namespace sc = hv::schema;

namespace {

Money money(int whole) { return Money::fromInt(whole); }

// Everything the demo wrote, as text, in a fixed order.
QStringList dump(fb::Transaction &tr)
{
    QStringList out;
    // Each query is sorted by a key, because SQL promises no row order without it and two equal
    // databases could otherwise give different lists.
    const char *queries[] = {
        "select * from PARAMETRY order by GRUPA, NAZWA",
        "select * from STAWKIVAT order by ID",
        "select * from STANDARDY order by ID",
        "select * from POKOJE order by ID",
        "select * from SEZONY order by ID",
        "select * from CENNIK order by ID",
        "select * from KLIENCI order by ID",
        "select * from UNIA order by ID",
        "select * from REZERWACJE order by ID",
        "select * from WPLATY order by ID",
    };
    for (const char *q : queries) {
        fb::Statement st(tr, QString::fromUtf8(q));
        st.execute();
        while (st.next()) {
            QStringList row;
            // Null gets a text of its own, so that it does not look like an empty string in the
            // comparison.
            for (int i = 0; i < st.columnCount(); ++i)
                row << (st.isNull(i) ? QStringLiteral("<null>") : st.toString(i));
            out << row.join(u'|');
        }
    }
    return out;
}

// The first and last day of a season as day and month without a year, both included. The fields
// stand in the order of the columns that StayAmountsFollowThePriceList selects.
struct Season { qint64 id; int d1, m1, d2, m2; };

// The test parameter is the day the hotel treats as today, so the results do not depend on the
// clock. Each test fills a temporary database of its own and reads it through one shared
// transaction.
class DemoHotel : public ::testing::TestWithParam<QDate>
{
protected:
    void SetUp() override
    {
        today = GetParam();
        m_db = std::make_unique<test::TempDatabase>();
        fillDemoHotel(m_db->connection(), today);
        m_tr = std::make_unique<fb::Transaction>(m_db->connection());
    }
    // The transaction runs on the database's connection, so it has to go first.
    void TearDown() override
    {
        m_tr.reset();
        m_db.reset();
    }
    fb::Transaction &tr() { return *m_tr; }
    // Returns the first column of the first row as an integer. ASSERT macros cannot be used in a
    // function that returns a value, so a missing row is reported with ADD_FAILURE and -1 is
    // returned.
    qint64 scalar(const QString &sql)
    {
        fb::Statement st(tr(), sql);
        st.execute();
        if (!st.next()) {
            ADD_FAILURE() << "no row from " << sql.toStdString();
            return -1;
        }
        const qint64 v = st.toInt(0);
        st.close();
        return v;
    }

    QDate today;
    std::unique_ptr<test::TempDatabase> m_db;
    std::unique_ptr<fb::Transaction> m_tr;
};

} // namespace

TEST_P(DemoHotel, NoRoomIsBookedTwiceForOneNight)
{
    // two stays conflict when each begins before the other ends
    EXPECT_EQ(scalar(QStringLiteral(
                  "select count(*) from REZERWACJE A join REZERWACJE B "
                  "on B.POKOJ_ID = A.POKOJ_ID and B.ID <> A.ID and A.DATA1 < B.DATA2 and B.DATA1 < A.DATA2")),
              0);

    fb::Statement st(tr(), QStringLiteral(
        "select R.DATA1, R.DATA2, P.AKTYWNY from REZERWACJE R join POKOJE P on P.ID = R.POKOJ_ID"));
    st.execute();
    // The loop below would pass on an empty table, so the stays are counted and a minimum is
    // demanded afterwards.
    int stays = 0;
    while (st.next()) {
        ++stays;
        const QDate d1 = st.toDate(0), d2 = st.toDate(1);
        EXPECT_LT(d1, d2);
        // The bound leaves room for a stay already under way when the previous month begins. On 31
        // August that month starts on 1 July, 61 days back, so an arrival on 30 June still fits.
        EXPECT_GE(d1, today.addDays(-62));
        EXPECT_LE(d2, today.addDays(40));
        EXPECT_EQ(st.toString(2), sc::code::Tak) << "an inactive room cannot be booked";
    }
    EXPECT_GE(stays, 40);
    // arrivals on the day another guest leaves are allowed, and the demo has them
    EXPECT_GT(scalar(QStringLiteral(
                  "select count(*) from REZERWACJE A join REZERWACJE B on B.POKOJ_ID = A.POKOJ_ID and B.DATA1 = A.DATA2")),
              0);
}

// The statistics open on the previous month: the demo has guests on each of its nights.
TEST_P(DemoHotel, EveryNightOfThePreviousMonthHasGuests)
{
    // Going to the first of the month before stepping back avoids a clipped day: 31 August becomes
    // 1 August, then 1 July. In January the step leads into December of the year before.
    const QDate first = QDate(today.year(), today.month(), 1).addMonths(-1);
    // A stay covers the night of its arrival but not that of its departure. One from the 3rd to
    // the 5th counts for the 3rd and 4th only.
    fb::Statement st(tr(), QStringLiteral("select count(*) from REZERWACJE where DATA1 <= :D and DATA2 > :D"));
    for (QDate d = first; d.month() == first.month(); d = d.addDays(1)) {
        st.setDate(QStringLiteral("D"), d);
        st.execute();
        ASSERT_TRUE(st.next());
        EXPECT_GT(st.toInt(0), 0) << d.toString(Qt::ISODate).toStdString();
        // The one prepared statement serves all nights, so its cursor is closed before the next
        // date is set.
        st.close();
    }
}

TEST_P(DemoHotel, BookingTotalsStatusAndPaymentsAgree)
{
    // Columns are read by position below: 0 to 6 come from the booking, 7 to 11 from the
    // subqueries. The payments are wrapped in coalesce because a sum over no rows is null, while
    // an unpaid booking must compare equal to 0. The last column counts payments dated before the
    // booking or after today.
    fb::Statement st(tr(), QStringLiteral(
        "select U.ID, U.KLIENT_ID, U.DATAZGLOSZ, U.BRUTTO, U.PPLATA, U.WPLAC, U.STATUS, "
        "(select sum(R.BRUTTO) from REZERWACJE R where R.UNIA_ID = U.ID), "
        "(select count(*) from REZERWACJE R where R.UNIA_ID = U.ID), "
        "(select count(*) from REZERWACJE R where R.UNIA_ID = U.ID and R.KLIENT_ID <> U.KLIENT_ID), "
        "(select coalesce(sum(W.KWOTA), 0) from WPLATY W where W.UNIA_ID = U.ID), "
        "(select count(*) from WPLATY W where W.UNIA_ID = U.ID and (W.DATA > :TODAY or W.DATA < U.DATAZGLOSZ)) "
        "from UNIA U order by U.ID"));
    st.setDate(QStringLiteral("TODAY"), today);
    st.execute();
    QSet<QString> statuses;
    int multiRoom = 0, bookings = 0;
    QDate previousDate;
    while (st.next()) {
        ++bookings;
        const qint64 id = st.toInt(0);
        SCOPED_TRACE(id);
        const Money brutto = st.toMoney(3), pplata = st.toMoney(4), wplac = st.toMoney(5);
        const QString status = st.toString(6);
        EXPECT_EQ(brutto.toDecimalText(), st.toMoney(7).toDecimalText()) << "booking gross = sum of its stays";
        EXPECT_GE(st.toInt(8), 1);
        // The comparison yields 0 or 1, so this counts the bookings with more than one stay.
        multiRoom += st.toInt(8) > 1;
        EXPECT_EQ(st.toInt(9), 0) << "stays carry the booking's client";
        EXPECT_EQ(wplac.toDecimalText(), st.toMoney(10).toDecimalText()) << "paid = sum of payments";
        EXPECT_EQ(st.toInt(11), 0) << "payments dated between booking and today";
        EXPECT_LE(st.toDate(2), today);
        // The prepayment lies strictly between nothing and the gross, which leaves room for each
        // of the three statuses worked out below.
        EXPECT_GT(pplata.units(), 0);
        EXPECT_LT(pplata.units(), brutto.units());

        // Full payment is tested first, because a sum that covers the gross covers the prepayment
        // too. With a gross of 1000 and a prepayment of 100, paying 1000 gives Z, 100 gives P and
        // 99 stays at R.
        QString expected = QStringLiteral("R");
        if (brutto > Money() && wplac >= brutto)
            expected = QStringLiteral("Z");
        else if (pplata > Money() && wplac >= pplata)
            expected = QStringLiteral("P");
        EXPECT_EQ(status, expected);
        statuses << status;

        // numbers follow the booking date
        if (previousDate.isValid()) {
            // Rows come in ID order, so a later number may share its predecessor's date but not
            // precede it.
            EXPECT_LE(previousDate, st.toDate(2));
        }
        previousDate = st.toDate(2);
    }
    EXPECT_GE(bookings, 30);
    EXPECT_GE(multiRoom, 2);
    // Comparing the whole set proves that each status occurs and that no other does.
    EXPECT_EQ(statuses, (QSet<QString>{"R", "P", "Z"}));
    // the prepayment follows 10 % of the gross, rounded to whole units
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from UNIA where PPLATA <> cast(PPLATA as integer)")), 0);
    // one correction: money returned to a guest
    EXPECT_GE(scalar(QStringLiteral("select count(*) from WPLATY where KWOTA < 0")), 1);
}

TEST_P(DemoHotel, CheckInStatesFollowTheDates)
{
    fb::Statement st(tr(), QStringLiteral("select DATA1, DATA2, MELDUNEK, FAKTURA, PROFORMA from REZERWACJE"));
    st.execute();
    QSet<QString> states;
    while (st.next()) {
        const QDate d1 = st.toDate(0), d2 = st.toDate(1);
        // Departure is tested first, since a stay that has ended has also begun. With today at 10
        // March, 7 to 10 March gives W, 10 to 12 March gives Z and 11 to 13 March gives N. A guest
        // leaving today therefore counts as gone, and one arriving today as present.
        const QString expected = d2 <= today ? QStringLiteral("W") : (d1 <= today ? QStringLiteral("Z") : QStringLiteral("N"));
        EXPECT_EQ(st.toString(2), expected) << d1.toString(Qt::ISODate).toStdString();
        states << st.toString(2);
        EXPECT_EQ(st.toInt(3), 0);
        EXPECT_EQ(st.toInt(4), 0);
        // The invoice columns must hold a stored 0, not null, so this is checked apart from the
        // value.
        EXPECT_FALSE(st.isNull(3));
        EXPECT_FALSE(st.isNull(4));
    }
    EXPECT_EQ(states, (QSet<QString>{"N", "Z", "W"}));
}

// Each stay is priced night by night from the season of the night, its
// discount taken off and VAT added at the standard's rate.
TEST_P(DemoHotel, StayAmountsFollowThePriceList)
{
    std::vector<Season> seasons;
    {
        // The sort order matters: seasonOf() takes the first season that matches, so where two
        // overlap the one that starts earlier in the year wins.
        fb::Statement st(tr(), QStringLiteral("select ID, DZIEN1, MIES1, DZIEN2, MIES2 from SEZONY order by MIES1, DZIEN1, ID"));
        st.execute();
        while (st.next())
            seasons.push_back({st.toInt(0), int(st.toInt(1)), int(st.toInt(2)), int(st.toInt(3)), int(st.toInt(4))});
    }
    ASSERT_GE(seasons.size(), 5u);
    // Finds the season of a night. The season with ID 1 is left out of the search, and a night
    // that no other season covers gets the first row of the sorted list.
    auto seasonOf = [&](const QDate &d) {
        // Month and day become one number that sorts like the calendar: 15 July is 715 and falls
        // between 701 and 831. The year plays no part, so the same seasons serve stays on both
        // sides of New Year.
        const int md = d.month() * 100 + d.day();
        for (const Season &s : seasons)
            if (s.id > 1 && md >= s.m1 * 100 + s.d1 && md <= s.m2 * 100 + s.d2)
                return s.id;
        return seasons.front().id;
    };
    // Keyed by season and standard. The value holds the price of a place, or of the whole room,
    // and then the price of an extra bed.
    std::map<std::pair<qint64, qint64>, std::pair<Money, Money>> prices;
    {
        fb::Statement st(tr(), QStringLiteral("select SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE from CENNIK"));
        st.execute();
        while (st.next())
            prices[{st.toInt(0), st.toInt(1)}] = {st.toMoney(2), st.toMoney(3)};
    }
    EXPECT_EQ(qint64(prices.size()), scalar(QStringLiteral("select count(*) from SEZONY")) *
                                         scalar(QStringLiteral("select count(*) from STANDARDY")))
        << "a price for every season and standard";
    // The map folds repeated pairs into one entry, so equal counts show that the table has no
    // duplicate price for a season and standard.
    EXPECT_EQ(qint64(prices.size()), scalar(QStringLiteral("select count(*) from CENNIK")));

    fb::Statement st(tr(), QStringLiteral(
        "select R.ID, R.DATA1, R.DATA2, R.OSOB, R.WYLICZ, R.RABAT, R.NETTO, R.SVAT, R.BRUTTO, "
        "P.MIEJSC, S.ID, S.CENAZA, V.STAWKA, V.ZWOL "
        "from REZERWACJE R join POKOJE P on P.ID = R.POKOJ_ID join STANDARDY S on S.ID = P.STANDARD_ID "
        "join STAWKIVAT V on V.ID = S.STAWKIVAT_ID"));
    st.execute();
    QSet<QString> rateTexts;
    bool discounted = false, extraBed = false;
    while (st.next()) {
        SCOPED_TRACE(st.toInt(0));
        const QDate d1 = st.toDate(1), d2 = st.toDate(2);
        const int osob = int(st.toInt(3)), miejsc = int(st.toInt(9));
        const qint64 standard = st.toInt(10);
        // P means one price for the room however many guests sleep there. Otherwise each occupied
        // place is charged.
        const bool perRoom = st.toString(11) == QLatin1String("P");
        ASSERT_GE(osob, 1);
        extraBed |= osob > miejsc;

        Money expected;
        // Runs over the nights, leaving out the day of departure. Each night looks up its own
        // season, so a stay that crosses a season's border mixes two prices.
        for (QDate d = d1; d < d2; d = d.addDays(1)) {
            // at() throws when a price is missing, which fails the test instead of quietly adding
            // zero.
            const auto &[place, extra] = prices.at({seasonOf(d), standard});
            // Only guests within the room's places pay the place price; those beyond pay for an
            // extra bed. Three guests in a room for two, at 100 a place and 40 an extra bed, make
            // 2 * 100 + 40 = 240 a night. Priced per room it would be 100 + 40 = 140.
            expected += perRoom ? place : place * qint64(std::min(osob, miejsc));
            if (osob > miejsc)
                expected += extra * qint64(osob - miejsc);
        }
        const Money wylicz = st.toMoney(4), rabat = st.toMoney(5), netto = st.toMoney(6), brutto = st.toMoney(8);
        EXPECT_EQ(wylicz.toDecimalText(), expected.toDecimalText());
        discounted |= !rabat.isZero();
        // The discount is a percentage: 400 with a discount of 10 gives 400 - 4000 / 100 = 360.
        // Money counts scaled units, so changing the order of multiplying and dividing can change
        // the last digit.
        EXPECT_EQ(netto.toDecimalText(), (wylicz - (wylicz * rabat) / money(100)).toDecimalText());
        const Money stawka = st.toMoney(12);
        // VAT is worked out on the net amount after the discount: 360 at 8 percent gives 360 +
        // 28.80 = 388.80.
        EXPECT_EQ(brutto.toDecimalText(), (netto + (netto * stawka) / money(100)).toDecimalText());
        const QString svat = st.toString(7);
        rateTexts << svat;
        // An exempt rate is printed as a word whatever number it carries. The others show the
        // whole part of the rate, as dividing the units by the scale drops a fraction.
        if (st.toString(13) == QLatin1String("T")) {
            EXPECT_EQ(svat, QStringLiteral("zw"));
        } else {
            EXPECT_EQ(svat, QString::number(stawka.units() / Money::kScale) + QStringLiteral(" %"));
        }
    }
    // These two flags make sure that the discount and extra bed branches were really exercised by
    // the demo's stays.
    EXPECT_TRUE(discounted);
    EXPECT_TRUE(extraBed);
    // Accommodation is taxed at 8 % (or exempt), never at the general 23 %.
    EXPECT_EQ(rateTexts, (QSet<QString>{QStringLiteral("8 %"), QStringLiteral("zw")}));
}

TEST_P(DemoHotel, MasterDataAndPropertyData)
{
    EXPECT_GT(scalar(QStringLiteral("select count(*) from STANDARDY where CENAZA = 'O'")), 0);
    EXPECT_GT(scalar(QStringLiteral("select count(*) from STANDARDY where CENAZA = 'P'")), 0);
    // every room standard that is taxed at all is taxed at the accommodation rate
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from STANDARDY S join STAWKIVAT V on V.ID = S.STAWKIVAT_ID "
                                    "where V.ZWOL = 'N' and V.STAWKA <> 8")),
              0);
    EXPECT_GT(scalar(QStringLiteral("select count(*) from STANDARDY S join STAWKIVAT V on V.ID = S.STAWKIVAT_ID "
                                    "where V.ZWOL = 'N' and V.STAWKA = 8")),
              1);
    EXPECT_GE(scalar(QStringLiteral("select count(*) from POKOJE")), 18);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from POKOJE where AKTYWNY = 'N'")), 1);
    EXPECT_GE(scalar(QStringLiteral("select count(*) from POKOJE where POSPRZATANY = 'N'")), 2);
    EXPECT_GE(scalar(QStringLiteral("select count(*) from SEZONY")), 5);
    // seasons stay within one year: a season whose end comes before its start holds no day
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from SEZONY where MIES2 * 100 + DZIEN2 < MIES1 * 100 + DZIEN1")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(distinct KOLOR) from SEZONY")),
              scalar(QStringLiteral("select count(*) from SEZONY")));
    // rooms ordered densely over the whole table, standard by standard
    EXPECT_EQ(scalar(QStringLiteral(
                  "select count(*) from POKOJE P where P.KOLEJ <> "
                  "(select count(*) from POKOJE Q where Q.KOLEJ <= P.KOLEJ)")),
              0);
    EXPECT_EQ(scalar(QStringLiteral(
                  "select count(*) from POKOJE P join STANDARDY S on S.ID = P.STANDARD_ID "
                  "where exists (select 1 from POKOJE Q join STANDARDY T on T.ID = Q.STANDARD_ID "
                  "where T.KOLEJ < S.KOLEJ and Q.KOLEJ > P.KOLEJ)")),
              0);
    EXPECT_GE(scalar(QStringLiteral("select count(*) from KLIENCI")), 24);
    EXPECT_GE(scalar(QStringLiteral("select count(*) from KLIENCI where NIP is not null")), 3);
    EXPECT_GE(scalar(QStringLiteral("select count(*) from KLIENCI where EMAIL is null")), 1);
    EXPECT_GE(scalar(QStringLiteral("select count(*) from KLIENCI where ADRES containing (ascii_char(13) || ascii_char(10))")), 20);
    // Every client is a kind of buyer in a country: the companies by their NIP, the guests private.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from KLIENCI where RODZAJ is null or KRAJ is null")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from KLIENCI where RODZAJ = 'F' and NIP is null")), 0);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from KLIENCI where RODZAJ = 'O' and NIP is not null")), 0);

    fb::Statement st(tr(), QStringLiteral("select NAZWA, WARTOSC from PARAMETRY where GRUPA = :G"));
    st.setString(QStringLiteral("G"), sc::param::group::DaneObiektu);
    st.execute();
    QMap<QString, QString> values;
    while (st.next())
        values[st.toString(0)] = st.toString(1);
    for (const auto *key : {&sc::param::DaneObiektu::ObjNazwa, &sc::param::DaneObiektu::ObjAdres,
                            &sc::param::DaneObiektu::ObjWWW, &sc::param::DaneObiektu::ObjEmail,
                            &sc::param::DaneObiektu::ObjTelef, &sc::param::DaneObiektu::ObjBank,
                            &sc::param::DaneObiektu::ObjKonto, &sc::param::DaneObiektu::Miejscowosc})
        EXPECT_FALSE(values.value(key->name).isEmpty()) << key->name.data();
    EXPECT_EQ(values.value(QStringLiteral("ObjNazwa")).count(sc::param::LineSeparator), 1);
    EXPECT_EQ(values.value(QStringLiteral("ObjAdres")).count(sc::param::LineSeparator), 1);
    EXPECT_FALSE(values.value(QStringLiteral("ObjNazwa")).contains(u'\n'));
}

TEST_P(DemoHotel, GeneratorsRunPastTheDemoRows)
{
    for (auto table : sc::table::WithId) {
        const qint64 maxId = scalar(QStringLiteral("select coalesce(max(ID), 0) from %1").arg(table));
        // A step of 0 reads the generator without moving it. New rows take the next value, so
        // standing at the highest ID is enough: with both at 30, the next row gets 31.
        const qint64 current = scalar(QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(sc::gen::forTable(table)));
        EXPECT_GE(current, maxId) << table.data();
    }
}

TEST_P(DemoHotel, SameDayGivesTheSameHotel)
{
    // A second database is filled for the same day and both are compared as text, row by row. The
    // minimum size keeps two empty dumps from passing as equal.
    test::TempDatabase other;
    fillDemoHotel(other.connection(), today);
    fb::Transaction tr2(other.connection());
    const QStringList a = dump(tr()), b = dump(tr2);
    EXPECT_GT(a.size(), 200);
    EXPECT_EQ(a, b);
}

// A day in spring; the last day of August, whose previous month begins the
// furthest back; one at the year's end so stays cross into a new year
// and through the Christmas and New Year seasons.
INSTANTIATE_TEST_SUITE_P(Days, DemoHotel,
                         ::testing::Values(QDate(2025, 3, 10), QDate(2025, 8, 31), QDate(2025, 12, 28)),
                         [](const ::testing::TestParamInfo<QDate> &info) {
                             // gtest allows only letters, digits and underscores in these names,
                             // so the date is written without dashes, as in 20250310.
                             return info.param.toString(QStringLiteral("yyyyMMdd")).toStdString();
                         });

// ------------------------------------------------------------ creation

class CreateDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QTemporaryDir m_dir;
};

TEST_F(CreateDatabaseTest, RefusesAnExistingFileAndLeavesItAlone)
{
    const QString path = m_dir.filePath(QStringLiteral("istniejaca.fdb"));
    {
        // The inner scope closes the file, so its text is on disk before createDatabase() looks at
        // the path.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    QString error;
    // The file is no database at all, so the refusal has to rest on its existence and not on its
    // content.
    EXPECT_FALSE(createDatabase(path, true, QStringLiteral(HV_SCHEMA_SQL), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("już istnieje"))) << error.toStdString();
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("not a database"));
}

TEST_F(CreateDatabaseTest, RefusesADatabaseItMadeBefore)
{
    const QString path = m_dir.filePath(QStringLiteral("baza.fdb"));
    QString error;
    ASSERT_TRUE(createDatabase(path, false, QStringLiteral(HV_SCHEMA_SQL), &error)) << error.toStdString();
    {
        // The insert is committed and the connection closed by the end of this scope, before
        // creation is tried again on the same path.
        fb::Connection conn;
        conn.open(path, fb::ConnectParams{});
        fb::Transaction tr(conn);
        fb::Statement st(tr, QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (gen_id(GEN_KLIENCI_ID, 1), 'Nowak Anna')"));
        st.execute();
        tr.commit();
    }
    // Demo data is asked for this time, so had the call gone through, the count below would not be
    // the single client inserted above.
    EXPECT_FALSE(createDatabase(path, true, QStringLiteral(HV_SCHEMA_SQL), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("już istnieje"))) << error.toStdString();

    fb::Connection conn;
    conn.open(path, fb::ConnectParams{});
    fb::Transaction tr(conn);
    fb::Statement st(tr, QStringLiteral("select count(*) from KLIENCI"));
    st.execute();
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.toInt(0), 1) << "the earlier data is untouched";
}

TEST_F(CreateDatabaseTest, DemoDatabaseFromTheCommandPath)
{
    const QString path = m_dir.filePath(QStringLiteral("demo.fdb"));
    QString error;
    ASSERT_TRUE(createDatabase(path, true, QStringLiteral(HV_SCHEMA_SQL), &error)) << error.toStdString();
    fb::Connection conn;
    conn.open(path, fb::ConnectParams{});
    fb::Transaction tr(conn);
    fb::Statement st(tr, QStringLiteral("select count(*) from REZERWACJE where DATA1 <= :D and DATA2 > :D"));
    // createDatabase() is given no day, so unlike in the parameterised tests the clock decides
    // which night must have guests.
    st.setDate(QStringLiteral("D"), QDate::currentDate());
    st.execute();
    ASSERT_TRUE(st.next());
    EXPECT_GT(st.toInt(0), 0) << "the demo is built around the current day";
}

TEST_F(CreateDatabaseTest, FailuresLeaveNoFileBehind)
{
    QString error;
    // no script
    const QString path1 = m_dir.filePath(QStringLiteral("a.fdb"));
    EXPECT_FALSE(createDatabase(path1, false, m_dir.filePath(QStringLiteral("brak.sql")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path1));

    // a script that breaks half way
    const QString script = m_dir.filePath(QStringLiteral("zly.sql"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first statement succeeds and the second fails because T already exists. The failure
        // thus comes when the database file has already been made and has to be removed again.
        f.write("create table T (ID integer not null primary key);\ncreate table T (ID integer);\n");
    }
    const QString path2 = m_dir.filePath(QStringLiteral("b.fdb"));
    // The text of the first failure is cleared, so the message checked next must come from this
    // call.
    error.clear();
    EXPECT_FALSE(createDatabase(path2, false, script, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Nie udało się utworzyć bazy danych"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path2)) << "a retry must not be refused";

    // and the retry with the proper script works
    EXPECT_TRUE(createDatabase(path2, false, QStringLiteral(HV_SCHEMA_SQL), &error)) << error.toStdString();
}
