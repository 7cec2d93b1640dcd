// Facts of the supplied database that the rest of the program relies on:
// column types and required columns, delete rules of the references, the rows
// supplied with it, generators, the parameter table's update-or-insert and
// Polish text.

#include "core/schema/Schema.h"
#include "data/Money.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/QtPrinters.h"
#include "support/TempDatabase.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

using namespace hv;
namespace sc = hv::schema;

namespace {

// Gives each test its own temporary database with one open transaction, and compares what that
// database really holds with what the code expects. Some tests read the RDB$ system tables and
// match columns and foreign keys against full lists; others insert, update and delete rows and
// watch what is accepted, refused or carried along. Tests that provoke errors commit their rows
// with commitRetaining first, so that rollbackRetaining afterwards undoes only the failed step.
// The helpers all work in the shared transaction, and statements prepared in it are run again
// after a retaining commit.
class SchemaDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The transaction is built on the connection owned by the database object, so the database
        // has to exist first.
        m_db = std::make_unique<test::TempDatabase>();
        m_tr = std::make_unique<fb::Transaction>(m_db->connection());
    }
    void TearDown() override
    {
        // Released in the reverse order: the transaction must be gone before the database that
        // owns its connection.
        m_tr.reset();
        m_db.reset();
    }

    fb::Transaction &tr() { return *m_tr; }

    // First column of the first row as an integer. A query without rows records a failure and
    // returns -1, so the test goes on instead of stopping here; SQL errors leave as exceptions.
    qint64 scalar(const QString &sql)
    {
        fb::Statement st(tr(), sql);
        st.execute();
        if (!st.next()) {
            ADD_FAILURE() << "no row from: " << sql.toStdString();
            return -1;
        }
        const qint64 v = st.toInt(0);
        st.close();
        return v;
    }
    // Runs a statement whose result is not needed. An fb::Error passes through to the caller,
    // which the tests for refused statements depend on.
    void exec(const QString &sql)
    {
        fb::Statement st(tr(), sql);
        st.execute();
    }

    // A client, a VAT rate, a standard, a room, a booking with one stay.
    struct Chain { qint64 client, vat, standard, room, unia, stay; };
    // Inserts the rows in the open transaction and returns their IDs. Nothing is committed here: a
    // test that will roll back later must call commitRetaining first or lose the whole chain.
    Chain makeChain()
    {
        Chain c{};
        // gen_id with step 1 advances the generator and returns the new value. RDB$DATABASE has
        // exactly one row, so the generator moves once per query.
        c.client = scalar(QStringLiteral("select gen_id(GEN_KLIENCI_ID, 1) from RDB$DATABASE"));
        c.vat = scalar(QStringLiteral("select gen_id(GEN_STAWKIVAT_ID, 1) from RDB$DATABASE"));
        c.standard = scalar(QStringLiteral("select gen_id(GEN_STANDARDY_ID, 1) from RDB$DATABASE"));
        c.room = scalar(QStringLiteral("select gen_id(GEN_POKOJE_ID, 1) from RDB$DATABASE"));
        c.unia = scalar(QStringLiteral("select gen_id(GEN_UNIA_ID, 1) from RDB$DATABASE"));
        c.stay = scalar(QStringLiteral("select gen_id(GEN_REZERWACJE_ID, 1) from RDB$DATABASE"));
        // Binds the integer parameters by name and runs the statement; the other values stand as
        // literals in the SQL text.
        auto run = [this](const QString &sql, std::initializer_list<std::pair<QString, qint64>> ints) {
            fb::Statement st(tr(), sql);
            for (const auto &[name, value] : ints)
                st.setInt(name, value);
            st.execute();
        };
        // Parents go in before the rows that refer to them: the VAT rate before the standard, the
        // standard before the room, the client before the booking. The stay comes last because it
        // refers to room, client and booking.
        run(QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (:ID, 'Kowalski Jan')"), {{"ID", c.client}});
        run(QStringLiteral("insert into STAWKIVAT (ID, STAWKA, ZWOL) values (:ID, 8, 'N')"), {{"ID", c.vat}});
        run(QStringLiteral("insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (:ID, :V, 1, 'Pokój', 'P')"),
            {{"ID", c.standard}, {"V", c.vat}});
        run(QStringLiteral("insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) "
                           "values (:ID, :S, 1, '101', 2, 0, 'T', 'T')"),
            {{"ID", c.room}, {"S", c.standard}});
        run(QStringLiteral("insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) "
                           "values (:ID, :K, date '2025-03-01', 500, 150, 0, 'R')"),
            {{"ID", c.unia}, {"K", c.client}});
        // The amounts fit together: 500 gross at 8 % is 500 / 1.08 = 462.963 net. The stay runs
        // from 10 to 12 March, and FAKTURA and PROFORMA are 0.
        run(QStringLiteral("insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, "
                           "WYLICZ, RABAT, NETTO, SVAT, BRUTTO, FAKTURA, PROFORMA) "
                           "values (:ID, :P, :K, :U, date '2025-03-10', date '2025-03-12', 2, 'N', 500, 0, 462.963, '8 %', 500, 0, 0)"),
            {{"ID", c.stay}, {"P", c.room}, {"K", c.client}, {"U", c.unia}});
        return c;
    }

    std::unique_ptr<test::TempDatabase> m_db;
    std::unique_ptr<fb::Transaction> m_tr;
};

QString typeText(qint64 type, qint64 subType, qint64 charLength, qint64 precision, qint64 scale)
{
    switch (type) {
    case 7: return QStringLiteral("smallint");
    case 8: return scale ? QStringLiteral("numeric(%1,%2)").arg(precision).arg(-scale) : QStringLiteral("integer");
    case 16: return scale ? QStringLiteral("numeric(%1,%2)").arg(precision).arg(-scale) : QStringLiteral("bigint");
    case 12: return QStringLiteral("date");
    case 35: return QStringLiteral("timestamp");
    case 14: return QStringLiteral("char(%1)").arg(charLength);
    case 37: return QStringLiteral("varchar(%1)").arg(charLength);
    case 261: return QStringLiteral("blob sub_type %1").arg(subType);
    default: return QStringLiteral("type %1").arg(type);
    }
}

} // namespace

// Every column with its type; "!" marks a required (not null) column.
TEST_F(SchemaDb, ColumnsHaveTheirTypesAndRequiredFlags)
{
    const std::map<QString, QString> expected{
        {"KLIENCI.ID", "integer!"}, {"KLIENCI.NAZWISKO", "varchar(128)"}, {"KLIENCI.ADRES", "varchar(256)"},
        {"KLIENCI.KONTAKT", "varchar(64)"}, {"KLIENCI.EMAIL", "varchar(64)"}, {"KLIENCI.NIP", "varchar(16)"},
        {"KLIENCI.PESEL", "varchar(16)"}, {"KLIENCI.NRDOWODU", "varchar(16)"}, {"KLIENCI.RABAT", "numeric(18,2)"},
        {"KLIENCI.OPIS", "varchar(512)"}, {"KLIENCI.RODZAJ", "char(1)"}, {"KLIENCI.KRAJ", "char(2)"},
        {"KLIENCI.JST", "char(1)"}, {"KLIENCI.GV", "char(1)"},
        {"STAWKIVAT.ID", "integer!"}, {"STAWKIVAT.STAWKA", "numeric(18,2)"}, {"STAWKIVAT.ZWOL", "char(1)"},
        {"STANDARDY.ID", "integer!"}, {"STANDARDY.STAWKIVAT_ID", "integer!"}, {"STANDARDY.KOLEJ", "integer"},
        {"STANDARDY.NAZWA", "varchar(32)!"}, {"STANDARDY.CENAZA", "char(1)!"}, {"STANDARDY.OPIS", "varchar(512)"},
        {"POKOJE.ID", "integer!"}, {"POKOJE.STANDARD_ID", "integer!"}, {"POKOJE.KOLEJ", "smallint"},
        {"POKOJE.NUMER", "varchar(16)"}, {"POKOJE.MIEJSC", "smallint"}, {"POKOJE.DOSTAWEK", "smallint"},
        {"POKOJE.AKTYWNY", "char(1)"}, {"POKOJE.POSPRZATANY", "char(1)"}, {"POKOJE.OPIS", "varchar(512)"},
        {"SEZONY.ID", "integer!"}, {"SEZONY.NAZWA", "varchar(32)!"}, {"SEZONY.DZIEN1", "smallint"},
        {"SEZONY.MIES1", "smallint"}, {"SEZONY.DZIEN2", "smallint"}, {"SEZONY.MIES2", "smallint"},
        {"SEZONY.KOLOR", "integer"},
        {"CENNIK.ID", "integer!"}, {"CENNIK.SEZON_ID", "integer!"}, {"CENNIK.STANDARD_ID", "integer!"},
        {"CENNIK.ZAMIEJSCE", "numeric(18,4)"}, {"CENNIK.ZADOSTAWKE", "numeric(18,4)"},
        {"UNIA.ID", "integer!"}, {"UNIA.KLIENT_ID", "integer!"}, {"UNIA.DATAZGLOSZ", "date"},
        {"UNIA.BRUTTO", "numeric(18,4)"}, {"UNIA.PPLATA", "numeric(18,4)"}, {"UNIA.WPLAC", "numeric(18,4)"},
        {"UNIA.STATUS", "char(1)!"}, {"UNIA.OPIS", "varchar(256)"},
        {"REZERWACJE.ID", "integer!"}, {"REZERWACJE.POKOJ_ID", "integer!"}, {"REZERWACJE.KLIENT_ID", "integer!"},
        {"REZERWACJE.UNIA_ID", "integer!"}, {"REZERWACJE.DATA1", "date"}, {"REZERWACJE.DATA2", "date"},
        {"REZERWACJE.OSOB", "smallint"}, {"REZERWACJE.MELDUNEK", "char(1)!"}, {"REZERWACJE.WYLICZ", "numeric(18,4)"},
        {"REZERWACJE.RABAT", "numeric(18,2)"}, {"REZERWACJE.NETTO", "numeric(18,4)"}, {"REZERWACJE.SVAT", "varchar(8)!"},
        {"REZERWACJE.BRUTTO", "numeric(18,4)"}, {"REZERWACJE.FAKTURA", "integer"}, {"REZERWACJE.PROFORMA", "integer"},
        {"WPLATY.ID", "integer!"}, {"WPLATY.UNIA_ID", "integer!"}, {"WPLATY.DATA", "date"},
        {"WPLATY.KWOTA", "numeric(18,4)"}, {"WPLATY.OPIS", "varchar(64)"},
        {"FAKTURY.ID", "integer!"}, {"FAKTURY.KLIENT_ID", "integer!"}, {"FAKTURY.TYP", "char(1)!"},
        {"FAKTURY.NUMER", "varchar(32)"}, {"FAKTURY.DATAW", "date"}, {"FAKTURY.DATAS", "date"},
        {"FAKTURY.TERMIN", "date"}, {"FAKTURY.SPOSOB", "varchar(16)"}, {"FAKTURY.WALUTA", "varchar(3)"},
        {"FAKTURY.ZAMKNIETE", "char(1)"}, {"FAKTURY.ZAPLACONO", "char(1)"}, {"FAKTURY.FAKTURAPROF", "integer"},
        {"FAKTURY.DATAZAPL", "date"}, {"FAKTURY.DOPARAGONU", "char(1)"}, {"FAKTURY.KSEF", "char(1)"},
        {"FAKTURY.KSEFPLIK", "blob sub_type 0"}, {"FAKTURY.KSEFSKROT", "varchar(44)"}, {"FAKTURY.KSEFCZAS", "timestamp"},
        {"FAKTURY.KSEFSTANOWISKO", "varchar(64)"}, {"FAKTURY.KSEFNUMER", "varchar(36)"},
        {"FAKTURY.KSEFPOWOD", "varchar(512)"}, {"FAKTURY.KSEFOFFLINE", "char(1)"},
        {"FAKTURY.KSEFSESJA", "varchar(64)"}, {"FAKTURY.KSEFREF", "varchar(64)"}, {"FAKTURY.KSEFUPO", "blob sub_type 0"},
        {"FAKTURY.KSEFPRZYJETA", "timestamp"}, {"FAKTURY.KSEFKOD", "integer"}, {"FAKTURY.KSEFZAJETA", "varchar(64)"},
        {"FAKTURY.KSEFZAJETACZAS", "timestamp"}, {"FAKTURY.KSEFPROBY", "integer"}, {"FAKTURY.KSEFNASTEPNA", "timestamp"},
        {"FAKTURY.KSEFBLAD", "varchar(512)"}, {"FAKTURY.KSEFPLIKKOR", "blob sub_type 0"},
        {"FAKTURY.KSEFSKROTKOR", "varchar(44)"}, {"FAKTURY.KORYGOWANA", "integer"},
        {"FAKTURY.PRZYCZYNAKOR", "varchar(256)"}, {"FAKTURY.TYPKOR", "smallint"},
        {"FAKTURYDETAL.ID", "integer!"}, {"FAKTURYDETAL.FAKTURA_ID", "integer!"}, {"FAKTURYDETAL.TABELA", "varchar(16)"},
        {"FAKTURYDETAL.REKORD", "integer!"}, {"FAKTURYDETAL.NAZWA1", "varchar(32)"}, {"FAKTURYDETAL.NAZWA2", "varchar(32)"},
        {"FAKTURYDETAL.PKWIU", "varchar(16)"}, {"FAKTURYDETAL.NETTO", "numeric(18,4)"}, {"FAKTURYDETAL.SVAT", "varchar(8)"},
        {"FAKTURYDETAL.BRUTTO", "numeric(18,4)"}, {"FAKTURYDETAL.BRUTTOGR", "bigint"},
        {"FAKTURYDETAL.STANPRZED", "char(1)"},
        {"POWIADOM.ID", "integer!"}, {"POWIADOM.SYMBOL", "varchar(4)"}, {"POWIADOM.AKTYW", "char(1)"},
        {"POWIADOM.NAZWA", "varchar(32)"}, {"POWIADOM.TEMAT", "varchar(64)"}, {"POWIADOM.TRESC", "blob sub_type 1"},
        {"PARAMETRY.GRUPA", "varchar(32)!"}, {"PARAMETRY.NAZWA", "varchar(64)!"}, {"PARAMETRY.WARTOSC", "varchar(8000)"},
        {"WERSJA.ID", "integer!"}, {"WERSJA.NUMER", "integer!"},
    };

    fb::Statement st(tr(), QStringLiteral(
        "select trim(RF.RDB$RELATION_NAME), trim(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, "
        "coalesce(F.RDB$FIELD_SUB_TYPE, 0), coalesce(F.RDB$CHARACTER_LENGTH, 0), "
        "coalesce(F.RDB$FIELD_PRECISION, 0), coalesce(F.RDB$FIELD_SCALE, 0), "
        "coalesce(RF.RDB$NULL_FLAG, F.RDB$NULL_FLAG, 0) "
        "from RDB$RELATION_FIELDS RF join RDB$FIELDS F on F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "join RDB$RELATIONS R on R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
        "where coalesce(R.RDB$SYSTEM_FLAG, 0) = 0"));
    st.execute();
    std::map<QString, QString> actual;
    while (st.next()) {
        QString t = typeText(st.toInt(2), st.toInt(3), st.toInt(4), st.toInt(5), st.toInt(6));
        if (st.toInt(7))
            t += u'!';
        actual[st.toString(0) + u'.' + st.toString(1)] = t;
    }
    for (const auto &[column, type] : expected) {
        auto it = actual.find(column);
        ASSERT_NE(it, actual.end()) << "missing column " << column.toStdString();
        EXPECT_EQ(it->second.toStdString(), type.toStdString()) << column.toStdString();
    }
    for (const auto &[column, type] : actual)
        EXPECT_TRUE(expected.count(column)) << "unexpected column " << column.toStdString();
}

// The reference check before a delete looks only for rule 'RESTRICT'; the
// booking's rooms must go with the booking.
TEST_F(SchemaDb, ForeignKeysCarryTheirDeleteRules)
{
    // A key reads "table.column>referenced table.column". The only CASCADE is from a stay to its
    // booking; a booking with payments is still held by the RESTRICT rule of WPLATY.
    const std::map<QString, QString> expected{
        {"POKOJE.STANDARD_ID>STANDARDY.ID", "RESTRICT"},
        {"STANDARDY.STAWKIVAT_ID>STAWKIVAT.ID", "RESTRICT"},
        {"CENNIK.SEZON_ID>SEZONY.ID", "RESTRICT"},
        {"CENNIK.STANDARD_ID>STANDARDY.ID", "RESTRICT"},
        {"REZERWACJE.POKOJ_ID>POKOJE.ID", "RESTRICT"},
        {"REZERWACJE.KLIENT_ID>KLIENCI.ID", "RESTRICT"},
        {"UNIA.KLIENT_ID>KLIENCI.ID", "RESTRICT"},
        {"REZERWACJE.UNIA_ID>UNIA.ID", "CASCADE"},
        {"WPLATY.UNIA_ID>UNIA.ID", "RESTRICT"},
        {"FAKTURY.KLIENT_ID>KLIENCI.ID", "RESTRICT"},
        {"FAKTURYDETAL.FAKTURA_ID>FAKTURY.ID", "RESTRICT"},
    };
    // The same joins the delete check makes: foreign key, its unique key, their index segments.
    fb::Statement st(tr(), QStringLiteral(
        "select trim(A.RDB$RELATION_NAME), trim(E.RDB$FIELD_NAME), trim(C.RDB$RELATION_NAME), "
        "trim(D.RDB$FIELD_NAME), trim(B.RDB$DELETE_RULE) "
        "from RDB$RELATION_CONSTRAINTS A "
        "join RDB$REF_CONSTRAINTS B on B.RDB$CONSTRAINT_NAME = A.RDB$CONSTRAINT_NAME "
        "join RDB$RELATION_CONSTRAINTS C on C.RDB$CONSTRAINT_NAME = B.RDB$CONST_NAME_UQ "
        "join RDB$INDEX_SEGMENTS D on D.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
        "join RDB$INDEX_SEGMENTS E on E.RDB$INDEX_NAME = A.RDB$INDEX_NAME "
        "where A.RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'"));
    // Index segments are joined by index name alone, so each reference gives one row because its
    // key has a single column. A key of two columns would give four combinations.
    st.execute();
    std::map<QString, QString> actual;
    while (st.next())
        actual[st.toString(0) + u'.' + st.toString(1) + u'>' + st.toString(2) + u'.' + st.toString(3)] = st.toString(4);
    // Indexing with [] adds an empty entry for a reference the database lacks, so the comparison
    // fails on an empty rule.
    for (const auto &[reference, rule] : expected)
        EXPECT_EQ(actual[reference], rule) << reference.toStdString();
    // After the loop every expected key is present in actual, found or added, so a larger size can
    // only come from foreign keys outside the list.
    EXPECT_EQ(actual.size(), expected.size()) << "no other foreign keys";
}

TEST_F(SchemaDb, SuppliedRowsAndGenerators)
{
    {
        fb::Statement st(tr(), QStringLiteral("select ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR from SEZONY"));
        st.execute();
        ASSERT_TRUE(st.next());
        // The base season covers the whole year, 1 January to 31 December, and its ID is the
        // constant the program uses for it.
        EXPECT_EQ(st.toInt("ID"), sc::code::BaseSeasonId);
        EXPECT_FALSE(st.toString("NAZWA").trimmed().isEmpty());
        EXPECT_EQ(st.toInt("DZIEN1"), 1);
        EXPECT_EQ(st.toInt("MIES1"), 1);
        EXPECT_EQ(st.toInt("DZIEN2"), 31);
        EXPECT_EQ(st.toInt("MIES2"), 12);
        const qint64 colour = st.toInt("KOLOR");
        // No bit above the low 24 may be set. The mask is widened to 64 bits before it is
        // inverted, so a negative number fails as well.
        EXPECT_EQ(colour & ~qint64(0xFFFFFF), 0) << "24-bit colour";
        // Takes the three colour bytes one after another. Each must be at least 200: 0xFFE0C8
        // passes because C8 is 200, while 0xFFE0C7 fails on its lowest byte.
        for (int shift : {0, 8, 16})
            EXPECT_GE((colour >> shift) & 0xFF, 200) << "a pale colour keeps bars readable";
        EXPECT_FALSE(st.next()) << "only the base season is supplied";
    }

    // Every field code the notification templates may use.
    const QSet<QString> codes{
        "MIEJSCOWOSC", "DATA", "OBIEKT.NAZWA", "OBIEKT.ADRES", "OBIEKT.NIP", "OBIEKT.EMAIL", "OBIEKT.WWW",
        "OBIEKT.TELEFON", "OBIEKT.BANK", "OBIEKT.KONTO", "KLIENT.NAZWA", "KLIENT.ADRES", "KLIENT.KONTAKT",
        "KLIENT.EMAIL", "KLIENT.NIP", "KLIENT.PESEL", "KLIENT.NRDOWODU", "REZERWACJA.NUMER",
        "REZERWACJA.DATAZGLOSZ", "REZERWACJA.DATAOD", "REZERWACJA.DATADO", "REZERWACJA.BRUTTO",
        "REZERWACJA.PPLATA", "REZERWACJA.WPLAC", "REZERWACJA.POZOSTALO", "REZERWACJA.STATUS",
        "REZERWACJA.OSOB", "REZERWACJA.POKOI"};
    // The captured part may not contain either quote, so "«DATA» «KLIENT.NIP»" gives two codes and
    // not one long one. An empty pair is matched too and then fails as an unknown code.
    const QRegularExpression field(QStringLiteral("«([^«»]*)»"));
    {
        fb::Statement st(tr(), QStringLiteral("select ID, SYMBOL, AKTYW, NAZWA, TEMAT, TRESC from POWIADOM order by ID"));
        st.execute();
        QStringList symbols;
        while (st.next()) {
            const QString symbol = st.toString("SYMBOL");
            symbols << symbol;
            // The supplied templates are switched off.
            EXPECT_EQ(st.toString("AKTYW"), sc::code::Nie) << symbol.toStdString();
            EXPECT_FALSE(st.toString("NAZWA").isEmpty());
            const QString subject = st.toString("TEMAT");
            // The body is a text blob, read as bytes through its column index and decoded as
            // UTF-8; the other columns are read by name.
            const QString body = QString::fromUtf8(st.toBlob(st.columnIndex("TRESC")));
            EXPECT_TRUE(subject.contains(QStringLiteral("«REZERWACJA.NUMER»"))) << subject.toStdString();
            EXPECT_TRUE(body.contains(QStringLiteral("«KLIENT.NAZWA»"))) << symbol.toStdString();
            // Subject and body go through the same checks, since field codes may stand in either
            // of them.
            for (const QString &t : {subject, body}) {
                auto it = field.globalMatch(t);
                while (it.hasNext()) {
                    const QString code = it.next().captured(1);
                    EXPECT_TRUE(codes.contains(code)) << symbol.toStdString() << ": unknown field " << code.toStdString();
                }
                // a stray quote means a field code that will never be replaced
                EXPECT_EQ(t.count(u'«'), t.count(u'»')) << symbol.toStdString();
            }
        }
        // List comparison includes order and length, so the rows sorted by ID must follow the
        // order of sc::notify::All, with none missing and none extra.
        QStringList all;
        for (auto s : sc::notify::All)
            all << s;
        EXPECT_EQ(symbols, all);
    }

    // Each table with an ID has its generator, and new rows begin after the supplied ones.
    for (auto table : sc::table::WithId) {
        const QString gen = sc::gen::forTable(table);
        // An empty name would make the queries below meaningless, so the test stops here for a
        // table that has no generator name.
        ASSERT_FALSE(gen.isEmpty()) << table.data();
        fb::Statement st(tr(), QStringLiteral("select count(*) from RDB$GENERATORS where RDB$GENERATOR_NAME = :G"));
        // Here the generator's name is a value to compare with and can be a parameter. Further
        // down, names of tables and generators are part of the SQL itself and have to be put into
        // the text.
        st.setString(QStringLiteral("G"), gen);
        st.execute();
        ASSERT_TRUE(st.next());
        EXPECT_EQ(st.toInt(0), 1) << gen.toStdString();
        st.close();
        // names are constants, so they may go into the text
        const qint64 maxId = scalar(QStringLiteral("select coalesce(max(ID), 0) from %1").arg(table));
        // Step 0 reads the generator without advancing it, so the check does not change what it
        // measures.
        const qint64 current = scalar(QStringLiteral("select gen_id(%1, 0) from RDB$DATABASE").arg(gen));
        // The next ID is current + 1, so it is free as long as current is not below the highest
        // supplied ID. An empty table counts as 0 and accepts a generator that has never been
        // used.
        EXPECT_GE(current, maxId) << gen.toStdString();
    }
    // PARAMETRY has no ID column; its rows are told apart by GRUPA and NAZWA, so it gets an empty
    // generator name.
    EXPECT_EQ(sc::gen::forTable(sc::table::PARAMETRY), QString());
    // The lookup is exact: system tables and lower-case spellings are not known. The delete test
    // below asks it before putting a table name into SQL text.
    EXPECT_TRUE(sc::table::isKnown(QStringLiteral("REZERWACJE")));
    EXPECT_FALSE(sc::table::isKnown(QStringLiteral("RDB$DATABASE")));
    EXPECT_FALSE(sc::table::isKnown(QStringLiteral("rezerwacje")));
    // These two values hold only before the insert below, which moves GEN_SEZONY_ID from 1 to 2.
    EXPECT_EQ(scalar(QStringLiteral("select gen_id(GEN_SEZONY_ID, 0) from RDB$DATABASE")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select gen_id(GEN_POWIADOM_ID, 0) from RDB$DATABASE")), 4);

    // a season numbered by its generator does not collide with the base season
    EXPECT_NO_THROW(exec(QStringLiteral(
        "insert into SEZONY (ID, NAZWA, DZIEN1, MIES1, DZIEN2, MIES2, KOLOR) "
        "values (gen_id(GEN_SEZONY_ID, 1), 'Lato', 1, 7, 31, 8, 0)")));
}

TEST_F(SchemaDb, DeletingABookingTakesItsStaysWithIt)
{
    const Chain c = makeChain();
    // Copies every stay in the table under a new ID. There is one so far, so the booking ends up
    // with two, and the copy leaves the columns that may be null empty.
    exec(QStringLiteral("insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, MELDUNEK, SVAT) "
                        "select gen_id(GEN_REZERWACJE_ID, 1), POKOJ_ID, KLIENT_ID, UNIA_ID, 'N', 'zw' from REZERWACJE"));
    fb::Statement count(tr(), QStringLiteral("select count(*) from REZERWACJE where UNIA_ID = :U"));
    count.setInt(QStringLiteral("U"), c.unia);
    count.execute();
    ASSERT_TRUE(count.next());
    ASSERT_EQ(count.toInt(0), 2);
    // Closes the cursor so that the same prepared statement can be executed again after the
    // delete.
    count.close();

    // Only the booking is named; its two stays have to go through the CASCADE rule.
    fb::Statement del(tr(), QStringLiteral("delete from UNIA where ID = :U"));
    del.setInt(QStringLiteral("U"), c.unia);
    del.execute();
    tr().commitRetaining();

    count.execute();
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.toInt(0), 0);
    count.close();
    // Counted without a filter: both stays belonged to this booking, so the whole table must be
    // empty.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from REZERWACJE")), 0);
    // the room and the client stay
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from POKOJE")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from KLIENCI")), 1);
}

// Deletes refused by a restricting reference, each reported as a foreign-key error
// that leaves the row in place.
TEST_F(SchemaDb, RestrictingReferencesRefuseDeletes)
{
    const Chain c = makeChain();
    // Each insert below selects from its parent table, which holds one row, and so adds exactly
    // one child row without needing the parent's ID here.
    exec(QStringLiteral("insert into WPLATY (ID, UNIA_ID, DATA, KWOTA, OPIS) "
                        "select gen_id(GEN_WPLATY_ID, 1), ID, date '2025-03-02', 150, 'Przedpłata' from UNIA"));
    exec(QStringLiteral("insert into CENNIK (ID, SEZON_ID, STANDARD_ID, ZAMIEJSCE, ZADOSTAWKE) "
                        "select gen_id(GEN_CENNIK_ID, 1), 1, ID, 200, 50 from STANDARDY"));
    exec(QStringLiteral("insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, FAKTURAPROF) "
                        "select gen_id(GEN_FAKTURY_ID, 1), ID, 'F', 'FV/2025/1', 0 from KLIENCI"));
    // REKORD is a plain number with no foreign key behind it, so 1 need not be the ID of an
    // existing stay.
    exec(QStringLiteral("insert into FAKTURYDETAL (ID, FAKTURA_ID, TABELA, REKORD, NAZWA1) "
                        "select gen_id(GEN_FAKTURYDETAL_ID, 1), ID, 'REZERWACJE', 1, 'Pobyt' from FAKTURY"));
    // The loop rolls back after every case. Without this commit the first rollback would take the
    // test data with it and the remaining deletes would find no rows to refuse.
    tr().commitRetaining();

    struct Case { const char *what; QString table; qint64 id; };
    // The invoice took its ID inside the insert, so it is looked up here; there is only one.
    const qint64 invoice = scalar(QStringLiteral("select max(ID) from FAKTURY"));
    // Every row listed has at least one child under a RESTRICT rule. The booking also has a stay
    // that would cascade, but its payment is enough to refuse the delete.
    const Case cases[] = {
        {"booking with payments", "UNIA", c.unia},
        {"room with a stay", "POKOJE", c.room},
        {"client with bookings", "KLIENCI", c.client},
        {"standard with rooms", "STANDARDY", c.standard},
        {"VAT rate of a standard", "STAWKIVAT", c.vat},
        {"season with prices", "SEZONY", sc::code::BaseSeasonId},
        {"invoice with lines", "FAKTURY", invoice},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        ASSERT_TRUE(sc::table::isKnown(k.table));
        try {
            fb::Statement del(tr(), QStringLiteral("delete from %1 where ID = :ID").arg(k.table));
            del.setInt(QStringLiteral("ID"), k.id);
            del.execute();
            // Reached only when execute did not throw, which means the reference failed to protect
            // the row.
            ADD_FAILURE() << "delete was accepted";
        } catch (const fb::Error &e) {
            EXPECT_EQ(e.kind(), fb::ErrorKind::ForeignKey) << e.message().toStdString();
            EXPECT_TRUE(e.isForeignKey());
        }
        // Returns to the last commit, so each case starts from the same data. This also brings
        // back a row whose delete was accepted; the failure recorded above still reports it.
        tr().rollbackRetaining();
        fb::Statement st(tr(), QStringLiteral("select count(*) from %1 where ID = :ID").arg(k.table));
        st.setInt(QStringLiteral("ID"), k.id);
        st.execute();
        ASSERT_TRUE(st.next());
        EXPECT_EQ(st.toInt(0), 1);
    }

    // once its payments are gone the booking can be deleted
    exec(QStringLiteral("delete from WPLATY"));
    fb::Statement del(tr(), QStringLiteral("delete from UNIA where ID = :ID"));
    // The payments are deleted but not committed; the same transaction already sees them gone, so
    // the delete passes and takes the stay along.
    del.setInt(QStringLiteral("ID"), c.unia);
    EXPECT_NO_THROW(del.execute());
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from REZERWACJE")), 0);
}

TEST_F(SchemaDb, RequiredColumnsRefuseNull)
{
    // The inserts below select from these tables. With no rows there they would insert nothing,
    // raise no error and so fail to test the column.
    makeChain();
    // Keeps the chain through the rollback after each statement.
    tr().commitRetaining();
    // Each statement sets one required column to null, in turn STATUS, SVAT, NAZWA of a standard
    // and NAZWA of a parameter, and gives the other required columns a value, so the null is what
    // gets refused.
    const char *statements[] = {
        "insert into UNIA (ID, KLIENT_ID, STATUS) select gen_id(GEN_UNIA_ID, 1), ID, null from KLIENCI",
        "insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, MELDUNEK, SVAT) "
        "select gen_id(GEN_REZERWACJE_ID, 1), POKOJ_ID, KLIENT_ID, UNIA_ID, 'N', null from REZERWACJE",
        "insert into STANDARDY (ID, STAWKIVAT_ID, NAZWA, CENAZA) select gen_id(GEN_STANDARDY_ID, 1), ID, null, 'P' from STAWKIVAT",
        "insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('Faktura', null, 'x')",
    };
    for (const char *sql : statements) {
        SCOPED_TRACE(sql);
        EXPECT_THROW(exec(QString::fromUtf8(sql)), fb::Error);
        tr().rollbackRetaining();
    }
}

TEST_F(SchemaDb, ParameterUpdateOrInsertKeepsOneRowPerKey)
{
    // A parameter key is a pair of group and name, the same two columns that the matching clause
    // below compares.
    const auto &key = sc::param::DaneObiektu::ObjAdres;
    // Updates the row with the same group and name or inserts a new one when there is none, so the
    // caller need not look first.
    fb::Statement put(tr(), QStringLiteral(
        "update or insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values (:GRUPA, :NAZWA, :WARTOSC) "
        "matching (GRUPA, NAZWA)"));
    fb::Statement get(tr(), QStringLiteral("select WARTOSC from PARAMETRY where GRUPA = :GRUPA and NAZWA = :NAZWA"));
    // Commits after every write but retains the transaction, so both prepared statements stay
    // usable for the next call.
    auto write = [&](const QString &group, const QString &name, const QString &value) {
        put.setString(QStringLiteral("GRUPA"), group);
        put.setString(QStringLiteral("NAZWA"), name);
        put.setString(QStringLiteral("WARTOSC"), value);
        put.execute();
        tr().commitRetaining();
    };
    auto read = [&](const QString &group, const QString &name) {
        get.setString(QStringLiteral("GRUPA"), group);
        get.setString(QStringLiteral("NAZWA"), name);
        get.execute();
        QString v = get.next() ? get.toString(0) : QStringLiteral("<none>");
        get.close();
        return v;
    };

    write(key.group, key.name, QStringLiteral("ul. Krótka 1¦00-001 Warszawa"));
    // Same key as the write before it, so the second address replaces the first.
    write(key.group, key.name, QStringLiteral("ul. Zielona 2¦34-500 Zakopane"));
    EXPECT_EQ(read(key.group, key.name), QStringLiteral("ul. Zielona 2¦34-500 Zakopane"));
    // The count has no filter and relies on the parameter table being empty in the supplied
    // database.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PARAMETRY")), 1);

    // the same name in another group is another parameter
    write(sc::param::Klienci::MaxRabat.group, sc::param::Klienci::MaxRabat.name, QStringLiteral("30"));
    write(sc::param::Rezerwacja::MaxRabat.group, sc::param::Rezerwacja::MaxRabat.name, QStringLiteral("20"));
    EXPECT_EQ(read(QStringLiteral("Klienci"), QStringLiteral("MaxRabat")), QStringLiteral("30"));
    EXPECT_EQ(read(QStringLiteral("Rezerwacja"), QStringLiteral("MaxRabat")), QStringLiteral("20"));
    // One address and two MaxRabat rows. Had the name alone been the key, the second MaxRabat
    // would have replaced the first and the count would be 2.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from PARAMETRY")), 3);

    // long multi-line values with Polish letters, and a counter key built from its pattern
    QString methods;
    for (int i = 0; i < 400; ++i)
        methods += QStringLiteral("gotówka, przelew, karta płatnicza nr %1\r\n").arg(i);
    // Each line has 40 to 42 characters, so 400 of them pass 16000 and the cut leaves exactly
    // 8000, the full width of WARTOSC.
    methods.truncate(8000);
    write(sc::param::Faktura::SposobyZaplaty.group, sc::param::Faktura::SposobyZaplaty.name, methods);
    EXPECT_EQ(read(QStringLiteral("Faktura"), QStringLiteral("SposobyZaplaty")), methods);
    // The counter's name ends with the document type and the year, so "F" and 2025 give
    // ANumerF2025 and every type and year counts separately.
    const QString counter = sc::param::Faktura::counterName(u"F", 2025);
    EXPECT_EQ(counter, QStringLiteral("ANumerF2025"));
    write(QStringLiteral("Faktura"), counter, QStringLiteral("17"));
    write(QStringLiteral("Faktura"), counter, QStringLiteral("18"));
    EXPECT_EQ(read(QStringLiteral("Faktura"), QStringLiteral("ANumerF2025")), QStringLiteral("18"));
    // Nothing was written for type P, and the counter of type F must not be found in its place.
    EXPECT_EQ(read(QStringLiteral("Faktura"), QStringLiteral("ANumerP2025")), QStringLiteral("<none>"));
}

TEST_F(SchemaDb, PolishTextRoundTrips)
{
    const Chain c = makeChain();
    const QString name = QStringLiteral("Żółć-Gęślą Jaźń, ZAŻÓŁĆ GĘŚLĄ JAŹŃ");
    // Besides Polish letters the address carries line breaks, the broken bar used in the address
    // parameter above and the quotes that mark field codes; all must come back unchanged.
    const QString address = QStringLiteral("ul. Świętokrzyska 7\r\n00-950 Łódź\r\n¦ «cudzysłów»");
    fb::Statement upd(tr(), QStringLiteral("update KLIENCI set NAZWISKO = :N, ADRES = :A where ID = :ID"));
    upd.setString(QStringLiteral("N"), name);
    upd.setString(QStringLiteral("A"), address);
    upd.setInt(QStringLiteral("ID"), c.client);
    upd.execute();

    // widths count characters, not bytes: 128 Polish letters fit the name column
    const QString longName(128, QChar(u'Ż'));
    fb::Statement ins(tr(), QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (gen_id(GEN_KLIENCI_ID, 1), :N)"));
    ins.setString(QStringLiteral("N"), longName);
    // In UTF-8 these 128 letters take 256 bytes, so a column measured in bytes would refuse them.
    EXPECT_NO_THROW(ins.execute());

    // Kept as UTF-8 bytes, because blobs are written and read as bytes and the last check compares
    // them one by one.
    const QByteArray body = QStringLiteral("<p>Dziękujemy, «KLIENT.NAZWA»! Zapłacono: «REZERWACJA.WPLAC» zł</p>").toUtf8();
    // Changes a supplied template and does not add one. If no row had this symbol the update would
    // touch nothing, and the read at the end would find no row.
    fb::Statement blob(tr(), QStringLiteral("update POWIADOM set TRESC = :T where SYMBOL = :S"));
    blob.setBlob(QStringLiteral("T"), body);
    blob.setString(QStringLiteral("S"), sc::notify::WPLA);
    blob.execute();
    tr().commitRetaining();

    fb::Statement sel(tr(), QStringLiteral("select NAZWISKO, ADRES from KLIENCI where ID = :ID"));
    sel.setInt(QStringLiteral("ID"), c.client);
    sel.execute();
    ASSERT_TRUE(sel.next());
    EXPECT_EQ(sel.toString(0), name);
    EXPECT_EQ(sel.toString(1), address);
    sel.close();

    // Searching by the long name tests the comparison as well: the bound text must equal the
    // stored one, so a shortened or altered value would give 0.
    fb::Statement selLong(tr(), QStringLiteral("select count(*) from KLIENCI where NAZWISKO = :N"));
    selLong.setString(QStringLiteral("N"), longName);
    selLong.execute();
    ASSERT_TRUE(selLong.next());
    EXPECT_EQ(selLong.toInt(0), 1);
    selLong.close();

    fb::Statement selBlob(tr(), QStringLiteral("select TRESC from POWIADOM where SYMBOL = :S"));
    selBlob.setString(QStringLiteral("S"), sc::notify::WPLA);
    selBlob.execute();
    ASSERT_TRUE(selBlob.next());
    EXPECT_EQ(selBlob.toBlob(0), body);
}
