/*
 * Runs prepared statements against a temporary Firebird database to check how values, parameters,
 * column descriptions and handles behave. A test opens a Transaction on the fixture's connection,
 * builds a Statement on it, sets parameters by name, calls execute() and steps through rows with
 * next() before reading columns. Apart from the handle test, none starts its transaction
 * explicitly; using a statement is enough. Rows inserted earlier in the same transaction are
 * visible without a commit. The handle test also asks the engine's monitoring tables what is still
 * held after an exception.
 */
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/TempDatabase.h"

#include <functional>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::fb;

namespace {

// One column for each kind of value under test. Only ID is mandatory, so a row can be inserted
// with an ID alone and the other columns can all be null.
const char *kTables = R"(
create table FBT_VALUES (
  ID integer not null primary key,
  NAPIS varchar(40),
  ZNAK char(3),
  KWOTA numeric(18,4),
  PROCENT numeric(18,2),
  ILE smallint,
  DUZA bigint,
  DZIEN date,
  TRESC blob sub_type 1,
  DANE blob sub_type 0
);
)";

// gtest builds a new fixture, and with it a new database, for each test, so the tests can reuse
// the same IDs. The database outlives the transactions and statements, which are locals of the
// test bodies.
class StatementDb : public ::testing::Test
{
protected:
    StatementDb() : db(test::TempDatabase::Options{true, QString::fromUtf8(kTables)}) {}
    test::TempDatabase db;
};

// What the engine holds for this attachment: its statements and transactions,
// the monitoring query and its own transaction included.
struct Held
{
    qint64 statements = 0;
    qint64 transactions = 0;
    // Compares both counts, so a leftover statement or a leftover transaction is enough to make
    // two snapshots differ.
    bool operator==(const Held &) const = default;
};

// gtest finds this function through the namespace of Held and prints readable counts when a
// comparison fails.
void PrintTo(const Held &held, std::ostream *os)
{
    *os << held.statements << " statements, " << held.transactions << " transactions";
}

// The probe adds its own statement and transaction to each result. As it adds the same amount
// every time, two results can be compared directly, and both objects are gone when it returns.
Held held(Connection &connection)
{
    Transaction mon(connection);   // a fresh monitoring snapshot each time
    Statement st(mon, QStringLiteral(
        "select (select count(*) from MON$STATEMENTS where MON$ATTACHMENT_ID = current_connection),"
        " (select count(*) from MON$TRANSACTIONS where MON$ATTACHMENT_ID = current_connection)"
        " from RDB$DATABASE"));
    st.execute();
    // ASSERT_TRUE cannot be used here, since it needs a function returning void.
    EXPECT_TRUE(st.next());
    return {st.toInt(0), st.toInt(1)};
}

TEST_F(StatementDb, HandlesAreReleasedWhenAnExceptionLeavesTheirScope)
{
    {
        // Commits IDs 1 to 3 so that later inserts of 2 and 3 break the primary key. The inner
        // block ends before the baseline is taken; otherwise this statement and transaction would
        // be counted in it.
        Transaction tr(db.connection());
        Statement ins(tr, QStringLiteral("insert into FBT_VALUES (ID) values (:ID)"));
        for (int id = 1; id <= 3; ++id) {
            ins.setInt(QStringLiteral("ID"), id);
            ins.execute();
        }
        tr.commit();
    }
    const Held before = held(db.connection());

    // Each case must leave by an exception while its Statement is still alive. The first two throw
    // by themselves after proving that the probe notices the statement; the other two rely on the
    // engine refusing a duplicate ID.
    const std::pair<const char *, std::function<void(Transaction &)>> cases[] = {
        {"a prepared statement", [&](Transaction &tr) {
             Statement st(tr, QStringLiteral("update FBT_VALUES set ILE = 1 where ID = :ID"));
             st.setInt(QStringLiteral("ID"), 1);
             st.execute();
             EXPECT_GT(held(db.connection()).statements, before.statements);   // the probe sees it
             throw std::runtime_error("przerwano");
         }},
        {"an open cursor", [&](Transaction &tr) {
             Statement st(tr, QStringLiteral("select ID from FBT_VALUES order by ID"));
             st.execute();
             EXPECT_TRUE(st.next());
             EXPECT_GT(held(db.connection()).statements, before.statements);
             throw std::runtime_error("przerwano");
         }},
        {"a statement the engine refused", [](Transaction &tr) {
             Statement st(tr, QStringLiteral("insert into FBT_VALUES (ID) values (:ID)"));
             st.setInt(QStringLiteral("ID"), 2);   // taken
             st.execute();
         }},
        {"a text blob written before the refusal", [](Transaction &tr) {
             Statement st(tr, QStringLiteral("insert into FBT_VALUES (ID, TRESC) values (:ID, :TRESC)"));
             st.setInt(QStringLiteral("ID"), 3);   // taken
             st.setString(QStringLiteral("TRESC"), QString(40000, QLatin1Char('x')));
             st.execute();
         }},
    };
    for (const auto &[what, work] : cases) {
        try {
            Transaction tr(db.connection());
            // Started explicitly, so that the engine already has a transaction to show when the
            // probe looks, before the case has run any SQL.
            tr.start();
            EXPECT_GT(held(db.connection()).transactions, before.transactions) << what;   // the probe sees it
            work(tr);
            // Reached only if the case returned normally, which would mean that the release during
            // unwinding was never tested.
            ADD_FAILURE() << what << ": no exception";
        } catch (const std::exception &) {
        }
        // By now unwinding has destroyed the case's statement first and then its transaction, so
        // the counts must be back at the baseline.
        EXPECT_EQ(held(db.connection()), before) << what;
    }
    // The work of the transactions that went was not kept.
    Transaction tr(db.connection());
    // The first case set ILE to 1 in row 1. Had its transaction been committed instead of rolled
    // back, this count would be 1.
    Statement st(tr, QStringLiteral("select count(*) from FBT_VALUES where ILE is not null or TRESC is not null"));
    st.execute();
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.toInt(0), 0);
}

TEST_F(StatementDb, ValuesRoundTripThroughEveryColumnType)
{
    Transaction tr(db.connection());
    const QString polish = QStringLiteral("Zażółć gęślą jaźń ĄĘŁŃÓŚŹŻ");
    // The pattern runs through all 256 byte values, zero included, so treating the data as text or
    // stopping at a zero byte would show up in the comparison.
    QByteArray binary;
    for (int i = 0; i < 300000; ++i)
        binary.append(char(i * 7 % 256));   // bigger than one blob segment
    // In UTF-8 each 'ł' takes two bytes, so the text is 50000 characters but 100000 bytes long.
    const QString longText = QString(50000, QChar(0x0142));   // 'ł' repeated

    {
        Statement ins(tr, QStringLiteral(
            "insert into FBT_VALUES (ID, NAPIS, ZNAK, KWOTA, PROCENT, ILE, DUZA, DZIEN, TRESC, DANE) "
            "values (:ID, :Napis, :Znak, :Kwota, :Procent, :Ile, :Duza, :Dzien, :Tresc, :Dane)"));
        ins.setInt(QStringLiteral("ID"), 1);
        // Written in lower case although the SQL says :Napis; parameter names are matched without
        // regard to case.
        ins.setString(QStringLiteral("napis"), polish);
        ins.setString(QStringLiteral("Znak"), QStringLiteral("ż"));
        ins.setMoney(QStringLiteral("Kwota"), Money::fromUnits(-12345678901234));   // -1234567890.1234
        ins.setMoney(QStringLiteral("Procent"), Money::fromUnits(235000));          // 23.50
        ins.setInt(QStringLiteral("Ile"), -7);
        // Needs 64 bits: the value lies just below the largest signed one, 9223372036854775807.
        ins.setInt(QStringLiteral("Duza"), 9000000000000000000LL);
        ins.setDate(QStringLiteral("Dzien"), QDate(2024, 2, 29));
        ins.setString(QStringLiteral("Tresc"), longText);
        ins.setBlob(QStringLiteral("Dane"), binary);
        ins.execute();
        EXPECT_EQ(ins.rowsAffected(), 1);

        // The same statement again, now with nulls everywhere a null may go.
        ins.setInt(QStringLiteral("ID"), 2);
        for (const char *n : {"Napis", "Znak", "Kwota", "Procent", "Ile", "Duza", "Dzien", "Tresc", "Dane"})
            ins.setNull(QString::fromLatin1(n));
        ins.execute();
    }

    Statement sel(tr, QStringLiteral("select * from FBT_VALUES order by ID"));
    sel.execute();
    ASSERT_TRUE(sel.next());
    EXPECT_EQ(sel.toString(QStringLiteral("NAPIS")), polish);
    EXPECT_EQ(sel.toString(QStringLiteral("ZNAK")), QStringLiteral("ż"));   // padding trimmed
    EXPECT_EQ(sel.toMoney(QStringLiteral("KWOTA")).units(), -12345678901234);
    // The generic value() must hand back Money too, with the same units as toMoney().
    EXPECT_EQ(sel.value(QStringLiteral("KWOTA")).value<Money>().units(), -12345678901234);
    EXPECT_EQ(sel.toString(QStringLiteral("KWOTA")), QStringLiteral("-1234567890.1234"));
    // The column keeps two decimals while Money counts ten-thousandths, so 23.50 comes back as
    // 235000 units. As text it follows the scale of the column, not the four decimals of Money.
    EXPECT_EQ(sel.toMoney(QStringLiteral("PROCENT")).units(), 235000);
    EXPECT_EQ(sel.toString(QStringLiteral("PROCENT")), QStringLiteral("23.50"));
    EXPECT_EQ(sel.toInt(QStringLiteral("ILE")), -7);
    EXPECT_EQ(sel.toInt(QStringLiteral("DUZA")), 9000000000000000000LL);
    EXPECT_EQ(sel.toDate(QStringLiteral("DZIEN")), QDate(2024, 2, 29));
    EXPECT_EQ(sel.value(QStringLiteral("TRESC")).toString(), longText);
    EXPECT_EQ(sel.toBlob(QStringLiteral("DANE")), binary);
    EXPECT_EQ(sel.value(QStringLiteral("DANE")).toByteArray(), binary);

    ASSERT_TRUE(sel.next());
    for (const char *n : {"NAPIS", "ZNAK", "KWOTA", "PROCENT", "ILE", "DUZA", "DZIEN", "TRESC", "DANE"}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(sel.isNull(QString::fromLatin1(n)));
        // A null is an invalid QVariant, not a zero or an empty text.
        EXPECT_FALSE(sel.value(QString::fromLatin1(n)).isValid());
    }
    EXPECT_FALSE(sel.toDate(QStringLiteral("DZIEN")).isValid());
    EXPECT_FALSE(sel.next());
}

TEST_F(StatementDb, ColumnInfoDescribesTheSelect)
{
    Transaction tr(db.connection());
    // The statement is never executed: preparing it is enough to describe its columns.
    Statement sel(tr, QStringLiteral("select ID, NAPIS, ZNAK as Z, KWOTA, PROCENT, ILE, DUZA, DZIEN, TRESC, DANE, "
                                     "ID + 1 as NASTEPNY from FBT_VALUES"));
    struct Expect { const char *name; FieldType type; int size; int scale; bool required; };
    // Covers the ten plain columns; the computed eleventh is checked on its own below. Sizes are
    // in characters and stay 0 for types other than text. KWOTA and PROCENT differ only in scale,
    // and that decides between Money with 4 decimals and Numeric with 2.
    const Expect expected[] = {
        {"ID", FieldType::Integer, 0, 0, true},     {"NAPIS", FieldType::String, 40, 0, false},
        {"Z", FieldType::String, 3, 0, false},      {"KWOTA", FieldType::Money, 0, 4, false},
        {"PROCENT", FieldType::Numeric, 0, 2, false}, {"ILE", FieldType::SmallInt, 0, 0, false},
        {"DUZA", FieldType::BigInt, 0, 0, false},   {"DZIEN", FieldType::Date, 0, 0, false},
        {"TRESC", FieldType::Blob, 0, 0, false},    {"DANE", FieldType::Blob, 0, 0, false},
    };
    ASSERT_EQ(sel.columnCount(), 11);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(expected[i].name);
        const FieldInfo f = sel.columnInfo(i);
        EXPECT_EQ(f.name, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(f.type, expected[i].type);
        EXPECT_EQ(f.size, expected[i].size);
        EXPECT_EQ(f.scale, expected[i].scale);
        EXPECT_EQ(f.required, expected[i].required);
        EXPECT_EQ(sel.columnRelation(i), QStringLiteral("FBT_VALUES"));
    }
    EXPECT_EQ(sel.columnInfo(8).blobSubType, 1);
    EXPECT_EQ(sel.columnInfo(9).blobSubType, 0);
    // The column is named by its alias Z, while its origin is still the table's ZNAK.
    EXPECT_EQ(sel.columnOrigin(2), QStringLiteral("ZNAK"));
    // ID + 1 is an expression, so it belongs to no table.
    EXPECT_TRUE(sel.columnRelation(10).isEmpty());
    EXPECT_EQ(sel.columnIndex(QStringLiteral("napis")), 1);
    // Looking up an unknown name gives -1, but reading a value by that name throws.
    EXPECT_EQ(sel.columnIndex(QStringLiteral("BRAK")), -1);
    EXPECT_THROW(sel.value(QStringLiteral("BRAK")), Error);
}

TEST_F(StatementDb, NamedParametersRepeatAndSkipLiteralsAndComments)
{
    Transaction tr(db.connection());
    Statement ins(tr, QStringLiteral("insert into FBT_VALUES (ID, NAPIS) values (:Id, :Napis)"));
    for (int id = 1; id <= 5; ++id) {
        ins.setInt(QStringLiteral("Id"), id);
        ins.setString(QStringLiteral("Napis"), QStringLiteral("n%1").arg(id));
        ins.execute();
    }

    // ':' inside quotes and comments is text; :Od appears twice; names ignore case.
    Statement sel(tr, QStringLiteral(
        "select \":X\".ID, 'godz. 12:30 :Nie' as T from FBT_VALUES \":X\" -- :Komentarz\n"
        "where ID >= :Od /* :Blok */ and ID < :od + :Ile\n"
        "order by ID"));
    // A repeated name is listed once, in the spelling of its first use, and the order is that of
    // first appearance.
    EXPECT_EQ(sel.parameterNames(), (QStringList{QStringLiteral("Od"), QStringLiteral("Ile")}));
    EXPECT_TRUE(sel.hasParameter(QStringLiteral("ILE")));
    EXPECT_FALSE(sel.hasParameter(QStringLiteral("Nie")));
    EXPECT_FALSE(sel.hasParameter(QStringLiteral("Komentarz")));
    EXPECT_FALSE(sel.hasParameter(QStringLiteral("Blok")));
    // One call fills both places where the name stands. With 2 and 2 the condition reads ID >= 2
    // and ID < 4, which leaves 2 and 3 of the five rows.
    sel.setInt(QStringLiteral("OD"), 2);
    sel.setValue(QStringLiteral("Ile"), QVariant(2));
    sel.execute();
    QList<qint64> ids;
    while (sel.next()) {
        ids.append(sel.toInt(0));
        EXPECT_EQ(sel.toString(1), QStringLiteral("godz. 12:30 :Nie"));
    }
    EXPECT_EQ(ids, (QList<qint64>{2, 3}));

    EXPECT_THROW(sel.setInt(QStringLiteral("Nieznany"), 1), Error);
    // Parameters must have names; a bare ? is refused as soon as the statement is built.
    EXPECT_THROW(Statement(tr, QStringLiteral("select ID from FBT_VALUES where ID = ?")), Error);
}

TEST_F(StatementDb, SetValueAcceptsEveryTypedVariant)
{
    Transaction tr(db.connection());
    Statement ins(tr, QStringLiteral(
        "insert into FBT_VALUES (ID, NAPIS, KWOTA, DZIEN, DANE) values (:ID, :N, :K, :D, :B)"));
    ins.setValue(QStringLiteral("ID"), QVariant(qlonglong(10)));
    ins.setValue(QStringLiteral("N"), QVariant(QStringLiteral("")));      // empty text, not null
    ins.setValue(QStringLiteral("K"), QVariant::fromValue(Money::fromUnits(5)));
    // This is day zero of Firebird's date type, so it shows that a stored 0 is not taken for null.
    ins.setValue(QStringLiteral("D"), QVariant(QDate(1858, 11, 17)));
    // The length is given because the data begins with a zero byte, at which a plain C string
    // would end.
    ins.setValue(QStringLiteral("B"), QVariant(QByteArray("\0\1\2", 3)));
    ins.execute();
    ins.setValue(QStringLiteral("ID"), QVariant(11));
    ins.setValue(QStringLiteral("N"), QVariant());
    ins.setValue(QStringLiteral("K"), QVariant());
    // An invalid date inside a valid QVariant is stored as null as well.
    ins.setValue(QStringLiteral("D"), QVariant(QDate()));
    ins.setValue(QStringLiteral("B"), QVariant());
    ins.execute();
    EXPECT_THROW(ins.setValue(QStringLiteral("K"), QVariant(1.5)), Error);   // never a double

    Statement sel(tr, QStringLiteral("select NAPIS, KWOTA, DZIEN, DANE from FBT_VALUES where ID = :ID"));
    sel.setInt(QStringLiteral("ID"), 10);
    sel.execute();
    ASSERT_TRUE(sel.next());
    EXPECT_FALSE(sel.isNull(0));
    EXPECT_EQ(sel.toString(0), QString());
    EXPECT_EQ(sel.toMoney(1).units(), 5);
    EXPECT_EQ(sel.toString(1), QStringLiteral("0.0005"));
    EXPECT_EQ(sel.toDate(2), QDate(1858, 11, 17));
    EXPECT_EQ(sel.toBlob(3), QByteArray("\0\1\2", 3));
    sel.close();

    sel.setInt(QStringLiteral("ID"), 11);
    sel.execute();
    ASSERT_TRUE(sel.next());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(sel.isNull(i)) << i;
}

TEST_F(StatementDb, TooLongTextIsRefusedByTheDatabaseNotCut)
{
    Transaction tr(db.connection());
    Statement ins(tr, QStringLiteral("insert into FBT_VALUES (ID, NAPIS) values (1, :N)"));
    // In UTF-8 these 40 letters take 80 bytes, so a limit counted in bytes would refuse them.
    ins.setString(QStringLiteral("N"), QString(40, QChar(0x017C)));   // 40 × 'ż' fits: size counts characters
    ins.execute();
    Statement ins2(tr, QStringLiteral("insert into FBT_VALUES (ID, NAPIS) values (2, :N)"));
    // Setting the text is accepted even though it is one character too long; the error comes from
    // execute().
    ins2.setString(QStringLiteral("N"), QString(41, QLatin1Char('a')));
    EXPECT_THROW(ins2.execute(), Error);
}

TEST_F(StatementDb, ReturningRowAndNullTestParameter)
{
    Transaction tr(db.connection());
    Statement ins(tr, QStringLiteral(
        "insert into FBT_VALUES (ID, NAPIS) values (:ID, :N) returning ID, NAPIS"));
    ins.setInt(QStringLiteral("ID"), 7);
    ins.setString(QStringLiteral("N"), QStringLiteral("siedem"));
    ins.execute();
    // The statement is not a select, yet it has one result row. Its values can be read right after
    // execute(), and next() reports that row once and then the end.
    EXPECT_FALSE(ins.isSelect());
    EXPECT_EQ(ins.toInt(0), 7);
    EXPECT_EQ(ins.toString(1), QStringLiteral("siedem"));
    EXPECT_TRUE(ins.next());
    EXPECT_FALSE(ins.next());

    // The same name as an "is null" test and as a value.
    Statement sel(tr, QStringLiteral(
        "select count(*) from FBT_VALUES where (:N is null or NAPIS = :N)"));
    // The null goes to both places of :N. The first test is then true for every row, so the single
    // row is counted.
    sel.setNull(QStringLiteral("N"));
    sel.execute();
    ASSERT_TRUE(sel.next());
    EXPECT_EQ(sel.toInt(0), 1);
    // The statement runs again without close(), although the first result was not read to its end.
    sel.setString(QStringLiteral("N"), QStringLiteral("inne"));
    sel.execute();
    ASSERT_TRUE(sel.next());
    EXPECT_EQ(sel.toInt(0), 0);
}

TEST_F(StatementDb, StatementSurvivesReconnection)
{
    Transaction tr(db.connection());
    Statement sel(tr, QStringLiteral("select count(*) from FBT_VALUES where ID > :Od"));
    sel.setInt(QStringLiteral("Od"), 0);
    sel.execute();
    ASSERT_TRUE(sel.next());
    EXPECT_EQ(sel.toInt(0), 0);

    db.reopen();   // rolls back tr, detaches and attaches again
    db.connection().executeImmediate(QStringLiteral("insert into FBT_VALUES (ID) values (3)"));
    // The statement was prepared on the attachment that is now gone, yet it can be executed as it
    // is. It keeps :Od at 0 and, in a new transaction, sees the row with ID 3, so the count goes
    // from 0 to 1.
    sel.execute();
    ASSERT_TRUE(sel.next());
    EXPECT_EQ(sel.toInt(0), 1);
}

} // namespace
