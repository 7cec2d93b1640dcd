/*
 * Exercises Dataset, a list of rows loaded by a query and edited in memory, against a temporary
 * Firebird database. A record goes from Browse to Edit or Insert, takes values through setValue()
 * and reaches the database in post(), or is given up by cancel(). post() works inside the shared
 * transaction tr, so a test commits tr before it checks stored values through committed(), which
 * reads in a transaction of its own. Other users are played by short extra transactions on the
 * same connection. Expected IDs and orders rest on the rows and the generator value set in
 * kTables.
 */
#include "data/Money.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "data/fb/Generator.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

using namespace hv;
using namespace hv::fb;

namespace {

// The tests count on these values. KOLEJ 3, 1, 2 makes the order by KOLEJ give rooms 11, 12, 10,
// which differs from the order by ID. The generator stands at 100, so the first number drawn is
// 101. Changing a row here shifts expectations in many tests below.
const char *kTables = R"(
create table FBT_STANDARD (
  ID integer not null primary key,
  NAZWA varchar(32) not null
);
create table FBT_POKOJ (
  ID integer not null primary key,
  STANDARD_ID integer not null references FBT_STANDARD (ID),
  KOLEJ smallint,
  NUMER varchar(16),
  CENA numeric(18,4),
  AKTYWNY char(1) default 'T',
  OD date,
  OPIS blob sub_type 1
);
create generator GEN_FBT_POKOJ_ID;
create generator GEN_FBT_STANDARD_ID;
insert into FBT_STANDARD (ID, NAZWA) values (1, 'Standard');
insert into FBT_STANDARD (ID, NAZWA) values (2, 'Apartament');
insert into FBT_STANDARD (ID, NAZWA) values (3, 'Łóżko polowe');
insert into FBT_POKOJ (ID, STANDARD_ID, KOLEJ, NUMER, CENA) values (10, 1, 3, '101', 120.5);
insert into FBT_POKOJ (ID, STANDARD_ID, KOLEJ, NUMER, CENA) values (11, 2, 1, '102', 300);
insert into FBT_POKOJ (ID, STANDARD_ID, KOLEJ, NUMER, CENA) values (12, 1, 2, 'Żółty', 99.9999);
set generator GEN_FBT_POKOJ_ID to 100;
)";

class DatasetDb : public ::testing::Test
{
protected:
    DatasetDb()
        : db(test::TempDatabase::Options{true, QString::fromUtf8(kTables)})
        , tr(db.connection())
        , rooms(tr)
    {
        // One clause a line: the order by test expects its clause at index 3. With OdKolej at 0
        // all three rooms pass, and the null branch also admits rooms appended without a KOLEJ.
        rooms.setSql(QStringList{
            QStringLiteral("select P.*, S.NAZWA as STANDARD_NAZWA"),
            QStringLiteral("from FBT_POKOJ P join FBT_STANDARD S on S.ID = P.STANDARD_ID"),
            QStringLiteral("where P.KOLEJ >= :OdKolej or P.KOLEJ is null"),
            QStringLiteral("order by P.KOLEJ"),
        });
        rooms.setParam(QStringLiteral("OdKolej"), 0);
    }

    // Keys in row order, so one comparison checks both which rows are loaded and how they are
    // sorted.
    QList<qint64> ids(Dataset &ds)
    {
        QList<qint64> out;
        for (int r = 0; r < ds.rowCount(); ++r)
            out.append(ds.value(r, ds.idField()).toLongLong());
        return out;
    }

    // Reads a column of one row through a transaction of its own (committed data only).
    QVariant committed(const QString &column, qint64 id)
    {
        // Begun afresh on each call, so it sees what is committed by then; work still pending in
        // tr stays invisible until tr.commitRetaining(). The column goes into the SQL text as it
        // is, so an expression such as count(*) works too. A missing row gives the text "<no
        // row>", which can't be mistaken for a null column.
        Transaction other(db.connection());
        Statement st(other, QStringLiteral("select %1 from FBT_POKOJ where ID = :ID").arg(column));
        st.setInt(QStringLiteral("ID"), id);
        st.execute();
        if (!st.next())
            return QStringLiteral("<no row>");
        return st.value(0);
    }

    // The order of these three matters: tr needs the connection of db, and rooms needs tr. They
    // are built in this order and destroyed in reverse, so the dataset goes before its transaction
    // and the transaction before the database.
    test::TempDatabase db;
    Transaction tr;
    Dataset rooms;
};

TEST_F(DatasetDb, OpenReadsRowsFieldsAndNavigates)
{
    rooms.open();
    EXPECT_EQ(rooms.state(), Dataset::State::Browse);
    EXPECT_EQ(ids(rooms), (QList<qint64>{11, 12, 10}));
    EXPECT_EQ(rooms.recNo(), 0);

    // Asked for in lower case: field names are matched without regard to case.
    const DatasetField &numer = rooms.field(QStringLiteral("numer"));
    EXPECT_EQ(numer.info.type, FieldType::String);
    EXPECT_EQ(numer.info.size, 16);
    EXPECT_FALSE(numer.info.required);
    EXPECT_TRUE(numer.writable);
    EXPECT_TRUE(rooms.field(QStringLiteral("STANDARD_ID")).info.required);
    EXPECT_EQ(rooms.field(QStringLiteral("CENA")).info.type, FieldType::Money);
    EXPECT_EQ(rooms.field(QStringLiteral("KOLEJ")).info.type, FieldType::SmallInt);
    EXPECT_FALSE(rooms.field(QStringLiteral("STANDARD_NAZWA")).writable);   // joined column
    EXPECT_EQ(rooms.updateTable(), QStringLiteral("FBT_POKOJ"));
    EXPECT_EQ(rooms.generatorName(), QStringLiteral("GEN_FBT_POKOJ_ID"));

    EXPECT_EQ(rooms.value(QStringLiteral("NUMER")).toString(), QStringLiteral("102"));
    EXPECT_TRUE(rooms.next());
    EXPECT_EQ(rooms.value(QStringLiteral("NUMER")).toString(), QStringLiteral("Żółty"));
    // Money counts in ten-thousandths, so 99.9999 is 999999 units, with no rounding on the way
    // from numeric(18,4).
    EXPECT_EQ(rooms.value(QStringLiteral("CENA")).value<Money>().units(), 999999);
    EXPECT_TRUE(rooms.next());
    EXPECT_FALSE(rooms.next());
    EXPECT_EQ(rooms.recNo(), 2);
    EXPECT_TRUE(rooms.prev());
    EXPECT_TRUE(rooms.first());
    EXPECT_FALSE(rooms.prev());
    EXPECT_TRUE(rooms.last());
    EXPECT_EQ(rooms.currentId(), 10);
    // moveBy() returns the distance really covered, with its sign. From row 2 one step back gives
    // -1; from row 1 five steps forward stop at row 2 and give 1; nine back from there stop at row
    // 0 and give -2.
    EXPECT_EQ(rooms.moveBy(-1), -1);
    EXPECT_EQ(rooms.currentId(), 12);
    EXPECT_EQ(rooms.moveBy(5), 1);    // stops at the last row
    EXPECT_EQ(rooms.moveBy(-9), -2);  // and at the first
    EXPECT_EQ(rooms.recNo(), 0);
    EXPECT_EQ(rooms.moveBy(0), 0);

    EXPECT_TRUE(rooms.locate(12));
    EXPECT_EQ(rooms.recNo(), 1);
    EXPECT_FALSE(rooms.locate(999));
    EXPECT_EQ(rooms.recNo(), 1);   // a failed locate does not move
    EXPECT_TRUE(rooms.locate(QStringLiteral("NUMER"), QStringLiteral("101")));
    EXPECT_EQ(rooms.currentId(), 10);
    EXPECT_TRUE(rooms.locate(QStringLiteral("CENA"), QVariant::fromValue(Money::fromInt(300))));
    EXPECT_EQ(rooms.currentId(), 11);
    EXPECT_TRUE(rooms.locate(QStringLiteral("KOLEJ"), QStringLiteral("2")));   // text is converted
    EXPECT_EQ(rooms.currentId(), 12);

    // Parameters select rows; an empty result is empty, not an error.
    rooms.close();
    EXPECT_EQ(rooms.recNo(), -1);
    // Parameter names ignore case as well: this sets :OdKolej. No room has a KOLEJ of 50 or more
    // and none is null, so the query finds nothing, recNo() stays -1 and value() gives an invalid
    // QVariant instead of throwing.
    rooms.setParam(QStringLiteral("odkolej"), 50);
    rooms.open();
    EXPECT_TRUE(rooms.isEmpty());
    EXPECT_EQ(rooms.recNo(), -1);
    EXPECT_FALSE(rooms.value(QStringLiteral("NUMER")).isValid());
}

TEST_F(DatasetDb, MissingParameterAndUnknownFieldAreRefused)
{
    Dataset ds(tr);
    ds.setSql(QStringLiteral("select * from FBT_POKOJ where ID = :Id"));
    // A value for a name the query does not use is accepted here; it is open() that fails, because
    // :Id has none.
    ds.setParam(QStringLiteral("Inny"), 1);
    try {
        ds.open();
        FAIL() << "opened without a value for :Id";
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), ErrorKind::Usage);
    }
    EXPECT_FALSE(ds.isOpen());
    // The refused open() leaves the dataset usable: once the value is given, the same object
    // opens.
    ds.setParam(QStringLiteral("ID"), 10);
    ds.open();
    EXPECT_EQ(ds.rowCount(), 1);
    EXPECT_THROW(ds.value(QStringLiteral("NIE_MA")), Error);
}

TEST_F(DatasetDb, AppendPostDrawsIdFromGeneratorAndWritesOwnColumnsOnly)
{
    rooms.open();
    rooms.append();
    EXPECT_EQ(rooms.state(), Dataset::State::Insert);
    EXPECT_EQ(rooms.rowCount(), 4);
    EXPECT_EQ(rooms.recNo(), 3);
    rooms.setValue(QStringLiteral("STANDARD_ID"), 3);
    rooms.setValue(QStringLiteral("NUMER"), QStringLiteral("Łazienka 7"));
    // Text with a decimal comma. The smallest negative amount, -1 unit, shows that the sign
    // survives even when the whole part is zero.
    rooms.setValue(QStringLiteral("CENA"), QStringLiteral("-0,0001"));
    rooms.setValue(QStringLiteral("OD"), QStringLiteral("29-02-2024"));
    rooms.setValue(QStringLiteral("OPIS"), QStringLiteral("Widok na morze\r\nBalkon"));
    rooms.setValue(QStringLiteral("STANDARD_NAZWA"), QStringLiteral("nie do zapisu"));   // joined: display only
    EXPECT_TRUE(rooms.isModified());
    // With ID still empty, post() draws one from the generator, inserts the row and takes the
    // stored values back. That is how AKTYWNY, never set here, comes to show the column's default.
    rooms.post();

    EXPECT_EQ(rooms.state(), Dataset::State::Browse);
    EXPECT_EQ(rooms.currentId(), 101);                                  // gen_id(GEN_FBT_POKOJ_ID, 1)
    EXPECT_EQ(rooms.value(QStringLiteral("AKTYWNY")).toString(), QStringLiteral("T"));   // database default came back
    EXPECT_EQ(rooms.value(QStringLiteral("CENA")).value<Money>().units(), -1);
    tr.commitRetaining();

    EXPECT_EQ(committed(QStringLiteral("NUMER"), 101).toString(), QStringLiteral("Łazienka 7"));
    EXPECT_EQ(committed(QStringLiteral("AKTYWNY"), 101).toString(), QStringLiteral("T"));
    EXPECT_EQ(committed(QStringLiteral("OD"), 101).toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(committed(QStringLiteral("OPIS"), 101).toString(), QStringLiteral("Widok na morze\r\nBalkon"));
    EXPECT_EQ(committed(QStringLiteral("CENA"), 101).value<Money>().units(), -1);

    // A preset ID is kept and the generator is left alone.
    rooms.append();
    rooms.setValue(QStringLiteral("ID"), 500);
    rooms.setValue(QStringLiteral("STANDARD_ID"), 1);
    rooms.post();
    EXPECT_EQ(rooms.currentId(), 500);
    // The record with ID 500 drew nothing, so this one gets 102, the number right after 101.
    rooms.append();
    rooms.setValue(QStringLiteral("STANDARD_ID"), 1);
    rooms.post();
    EXPECT_EQ(rooms.currentId(), 102);
}

TEST_F(DatasetDb, GeneratorValuesAreDrawnOnlyThroughPlainNames)
{
    EXPECT_EQ(nextGeneratorValue(tr, QStringLiteral("GEN_FBT_POKOJ_ID")), 101);
    rooms.open();
    rooms.append();
    rooms.setValue(QStringLiteral("STANDARD_ID"), 1);
    rooms.post();
    EXPECT_EQ(rooms.currentId(), 102);   // the same sequence as the direct call

    // Refused with ErrorKind::Usage: an empty name, lower case, a leading digit, and names with
    // quotes, commas or spaces. The missing generator further down has a well-formed name and
    // fails with ErrorKind::Other instead, so the kind tells which of the two stages said no.
    for (const char *bad : {"", "gen_fbt_pokoj_id", "1GEN", "GEN_FBT_POKOJ_ID\", 1) from RDB$DATABASE --",
                            "GEN_FBT_POKOJ_ID, 1) from RDB$DATABASE --"}) {
        try {
            nextGeneratorValue(tr, QString::fromUtf8(bad));
            // ADD_FAILURE() and not FAIL(), which would return from the test and leave the
            // remaining names untried.
            ADD_FAILURE() << "took the name " << bad;
        } catch (const Error &e) {
            EXPECT_EQ(e.kind(), ErrorKind::Usage) << bad;
        }
    }
    // A plain name the database does not know is the engine's refusal.
    try {
        nextGeneratorValue(tr, QStringLiteral("GEN_NIE_MA"));
        ADD_FAILURE() << "a missing generator gave a value";
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), ErrorKind::Other) << e.message().toStdString();
    }
    // A failed draw leaves the new record in place for another try.
    rooms.setGeneratorName(QStringLiteral("GEN_NIE_MA"));
    rooms.append();
    rooms.setValue(QStringLiteral("STANDARD_ID"), 2);
    EXPECT_THROW(rooms.post(), Error);
    EXPECT_EQ(rooms.state(), Dataset::State::Insert);
    // The name can be changed while the new record is being edited. The second post() then draws
    // 103, as 101 and 102 went to the direct call and the first record.
    rooms.setGeneratorName(QStringLiteral("GEN_FBT_POKOJ_ID"));
    rooms.post();
    EXPECT_EQ(rooms.currentId(), 103);
}

TEST_F(DatasetDb, EditPostWritesOnlyChangedColumns)
{
    rooms.open();
    ASSERT_TRUE(rooms.locate(10));
    rooms.edit();
    EXPECT_EQ(rooms.state(), Dataset::State::Edit);

    // Meanwhile another transaction changes a column this edit does not touch.
    {
        // edit() holds no lock in the database, so this update goes through while the row is being
        // edited. It has to commit before post(), or the update made by tr would run into a row
        // still held by another transaction.
        Transaction other(db.connection());
        Statement st(other, QStringLiteral("update FBT_POKOJ set CENA = 1 where ID = 10"));
        st.execute();
        other.commit();
    }
    rooms.setValue(QStringLiteral("NUMER"), QStringLiteral("101A"));
    rooms.setValue(QStringLiteral("KOLEJ"), rooms.value(QStringLiteral("KOLEJ")));   // same value: no change
    EXPECT_TRUE(rooms.isFieldModified(rooms.fieldIndex(QStringLiteral("NUMER"))));
    EXPECT_FALSE(rooms.isFieldModified(rooms.fieldIndex(QStringLiteral("KOLEJ"))));
    rooms.post();
    tr.commitRetaining();

    EXPECT_EQ(committed(QStringLiteral("NUMER"), 10).toString(), QStringLiteral("101A"));
    EXPECT_EQ(committed(QStringLiteral("CENA"), 10).value<Money>(), Money::fromInt(1));   // not overwritten
    EXPECT_EQ(rooms.value(QStringLiteral("CENA")).value<Money>(), Money::fromInt(1));      // the row shows what is stored
}

// The delete is committed before edit(), which still succeeds because it works on the loaded copy
// of the row. The loss comes out in post(), whose update finds no row 12; that must be an error
// and not a silent success, and the typed value stays in Edit.
TEST_F(DatasetDb, EditOfARowDeletedMeanwhileFails)
{
    rooms.open();
    ASSERT_TRUE(rooms.locate(12));
    {
        Transaction other(db.connection());
        Statement st(other, QStringLiteral("delete from FBT_POKOJ where ID = 12"));
        st.execute();
        other.commit();
    }
    rooms.edit();
    rooms.setValue(QStringLiteral("NUMER"), QStringLiteral("x"));
    EXPECT_THROW(rooms.post(), Error);
    EXPECT_EQ(rooms.state(), Dataset::State::Edit);
}

TEST_F(DatasetDb, CancelRestoresTheRowOrDropsTheNewOne)
{
    rooms.open();
    ASSERT_TRUE(rooms.locate(12));
    rooms.edit();
    rooms.setValue(QStringLiteral("NUMER"), QStringLiteral("zmiana"));
    // An invalid QVariant sets the field to null. cancel() has to bring back the old amount from
    // before the edit, not just the text.
    rooms.setValue(QStringLiteral("CENA"), QVariant());
    rooms.cancel();
    EXPECT_EQ(rooms.state(), Dataset::State::Browse);
    EXPECT_EQ(rooms.value(QStringLiteral("NUMER")).toString(), QStringLiteral("Żółty"));
    EXPECT_EQ(rooms.value(QStringLiteral("CENA")).value<Money>().units(), 999999);

    rooms.append();
    rooms.setValue(QStringLiteral("NUMER"), QStringLiteral("nowy"));
    // Dropping the new row takes the list from four rows back to three and returns to room 12,
    // which was current before append(), rather than staying at the end.
    rooms.cancel();
    EXPECT_EQ(rooms.rowCount(), 3);
    EXPECT_EQ(rooms.currentId(), 12);   // back where it was
    EXPECT_EQ(committed(QStringLiteral("count(*)"), 12).toInt(), 1);

    EXPECT_THROW(rooms.setValue(QStringLiteral("NUMER"), QStringLiteral("x")), Error);   // not editing
}

TEST_F(DatasetDb, FailedPostKeepsTheRecordForAnotherTry)
{
    rooms.open();
    rooms.append();
    rooms.setValue(QStringLiteral("STANDARD_ID"), 77);   // no such standard
    rooms.setValue(QStringLiteral("NUMER"), QStringLiteral("303"));
    try {
        rooms.post();
        FAIL() << "posted a room of a missing standard";
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), ErrorKind::ForeignKey);
    }
    // Ends the failed work in the database but keeps tr active for the second post(). The record
    // in memory is not touched by it, and Firebird generators stand outside transactions, so the
    // 101 already drawn remains valid.
    tr.rollbackRetaining();
    EXPECT_EQ(rooms.state(), Dataset::State::Insert);
    EXPECT_EQ(rooms.value(QStringLiteral("NUMER")).toString(), QStringLiteral("303"));
    const qint64 drawn = rooms.value(QStringLiteral("ID")).toLongLong();
    EXPECT_EQ(drawn, 101);

    rooms.setValue(QStringLiteral("STANDARD_ID"), 2);
    rooms.post();
    EXPECT_EQ(rooms.currentId(), drawn);   // the number drawn before is used, not a second one
    tr.commitRetaining();
    EXPECT_EQ(committed(QStringLiteral("NUMER"), drawn).toString(), QStringLiteral("303"));
}

TEST_F(DatasetDb, BeforePostHandlerCanRefuse)
{
    // The handler runs before the generator is asked and before anything is written. So a refusal
    // costs no number: ID is still null after the first post(), and the second one gets 101.
    rooms.setBeforePostHandler([](Dataset &ds) {
        if (ds.value(QStringLiteral("NUMER")).toString().isEmpty())
            throw Error(ErrorKind::Other, QStringLiteral("Brak numeru"));
    });
    rooms.open();
    rooms.append();
    rooms.setValue(QStringLiteral("STANDARD_ID"), 1);
    EXPECT_THROW(rooms.post(), Error);
    EXPECT_EQ(rooms.state(), Dataset::State::Insert);
    EXPECT_TRUE(rooms.value(QStringLiteral("ID")).isNull());   // nothing drawn, nothing written
    rooms.setValue(QStringLiteral("NUMER"), QStringLiteral("1"));
    rooms.post();
    EXPECT_EQ(rooms.currentId(), 101);
}

TEST_F(DatasetDb, NewRecordHandlerGivesDefaults)
{
    // Runs inside append(), so the defaults are in place when it returns. AKTYWNY is then a value
    // set by the program and goes into the insert, where it wins over the column's own default
    // 'T'.
    rooms.setNewRecordHandler([](Dataset &ds) {
        ds.setValue(QStringLiteral("STANDARD_ID"), 2);
        ds.setValue(QStringLiteral("AKTYWNY"), QStringLiteral("N"));
    });
    rooms.open();
    rooms.append();
    EXPECT_EQ(rooms.value(QStringLiteral("STANDARD_ID")).toInt(), 2);
    rooms.post();
    EXPECT_EQ(rooms.value(QStringLiteral("AKTYWNY")).toString(), QStringLiteral("N"));
}

TEST_F(DatasetDb, MovingOffAnEditedRowPostsIt)
{
    rooms.open();
    rooms.edit();
    rooms.setValue(QStringLiteral("NUMER"), QStringLiteral("auto"));
    // Taken before the move, since afterwards currentId() belongs to the next room.
    const qint64 id = rooms.currentId();
    // No post() is called here: next() posts the pending edit itself and then moves, which is why
    // the state is back to Browse.
    EXPECT_TRUE(rooms.next());
    EXPECT_EQ(rooms.state(), Dataset::State::Browse);
    tr.commitRetaining();
    EXPECT_EQ(committed(QStringLiteral("NUMER"), id).toString(), QStringLiteral("auto"));
}

TEST_F(DatasetDb, SetValueConvertsTextAndRefusesNonsense)
{
    rooms.open();
    rooms.edit();
    struct Case { const char *field; QVariant input; QVariant stored; bool ok; };
    // The cases run in order on one row that is never posted, so a refused input meets what an
    // earlier case left. CENA, for instance, holds 5 when 2.5 is refused. Where ok is true, an
    // invalid stored value means null, as for the empty text. "12,34" becomes 123400 units; dates
    // are taken year first or day first, but 31 February is refused.
    const Case cases[] = {
        {"KOLEJ", QStringLiteral(" 7 "), QVariant(7), true},
        {"KOLEJ", QStringLiteral(""), QVariant(), true},
        {"KOLEJ", QStringLiteral("7a"), QVariant(), false},
        {"KOLEJ", QVariant(70000), QVariant(), false},          // beyond smallint
        {"CENA", QStringLiteral("12,34"), QVariant::fromValue(Money::fromUnits(123400)), true},
        {"CENA", QVariant(5), QVariant::fromValue(Money::fromInt(5)), true},
        {"CENA", QVariant(2.5), QVariant(), false},             // never a double
        {"CENA", QStringLiteral("dużo"), QVariant(), false},
        {"OD", QStringLiteral("2024-03-05"), QVariant(QDate(2024, 3, 5)), true},
        {"OD", QStringLiteral("05.03.2024"), QVariant(QDate(2024, 3, 5)), true},
        {"OD", QStringLiteral("31-02-2024"), QVariant(), false},
        {"NUMER", QVariant(42), QVariant(QStringLiteral("42")), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.input.toString().toStdString());
        const QString field = QString::fromLatin1(c.field);
        if (c.ok) {
            rooms.setValue(field, c.input);
            const QVariant v = rooms.value(field);
            if (!c.stored.isValid())
                EXPECT_FALSE(v.isValid());
            else if (c.stored.metaType() == QMetaType::fromType<Money>())
                EXPECT_EQ(v.value<Money>(), c.stored.value<Money>());
            else
                EXPECT_EQ(v, c.stored);
        } else {
            // A refused value must not clear the field: one that held something still does, and an
            // empty one stays empty.
            const QVariant before = rooms.value(field);
            EXPECT_THROW(rooms.setValue(field, c.input), Error);
            EXPECT_EQ(rooms.value(field).isValid(), before.isValid());
        }
    }
}

TEST_F(DatasetDb, DeleteRemovesRowAndForeignKeyRefusalKeepsIt)
{
    rooms.open();
    ASSERT_TRUE(rooms.locate(12));
    EXPECT_EQ(rooms.recNo(), 1);
    // Row 1 leaves the list and room 10, formerly row 2, moves up into its position and becomes
    // current.
    rooms.deleteCurrent();
    EXPECT_EQ(ids(rooms), (QList<qint64>{11, 10}));
    EXPECT_EQ(rooms.currentId(), 10);   // the next row takes its place
    tr.commitRetaining();
    EXPECT_EQ(committed(QStringLiteral("ID"), 12).toString(), QStringLiteral("<no row>"));

    Dataset standards(tr);
    standards.setSql(QStringLiteral("select * from FBT_STANDARD order by ID"));
    standards.open();
    ASSERT_TRUE(standards.locate(1));   // rooms 10 uses it
    try {
        standards.deleteCurrent();
        FAIL() << "deleted a standard still in use";
    } catch (const Error &e) {
        EXPECT_TRUE(e.isForeignKey());
    }
    tr.rollbackRetaining();
    // The row leaves the list only if the database accepts the delete. Here the foreign key
    // refuses it, so the three standards remain and number 1 is still current.
    EXPECT_EQ(standards.rowCount(), 3);
    EXPECT_EQ(standards.currentId(), 1);
}

TEST_F(DatasetDb, OrderByLineIsReplacedAndChecked)
{
    rooms.open();
    EXPECT_EQ(rooms.orderBy(), QStringLiteral("P.KOLEJ"));
    EXPECT_EQ(rooms.replaceOrderBy(QStringLiteral("NUMER desc")), 1);
    EXPECT_EQ(rooms.sqlLines().at(3), QStringLiteral("order by NUMER desc"));
    EXPECT_EQ(ids(rooms), (QList<qint64>{11, 12, 10}));   // the open dataset keeps its rows
    // A new order takes effect when the query runs again; until then the loaded rows keep the old
    // one.
    rooms.reopen();
    EXPECT_EQ(ids(rooms), (QList<qint64>{12, 11, 10}));   // "Żółty" > "102" > "101"
    // Several columns are allowed, each with its own direction. By price the rooms come as
    // 99.9999, 120.5 and 300, that is 12, 10, 11.
    rooms.replaceOrderBy(QStringLiteral("P.CENA, P.ID desc"));
    rooms.reopen();
    EXPECT_EQ(ids(rooms), (QList<qint64>{12, 10, 11}));

    // A refused clause must leave the query as it was. Refused are a second statement, a comment,
    // a subquery, an empty text and a list ending in a comma.
    const QStringList before = rooms.sqlLines();
    for (const char *bad : {"ID; delete from FBT_POKOJ", "ID desc --", "(select 1)", "", "ID, "}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(rooms.replaceOrderBy(QString::fromLatin1(bad)), Error);
    }
    EXPECT_EQ(rooms.sqlLines(), before);
}

TEST_F(DatasetDb, LookupAndCalculatedFieldsFollowTheirSources)
{
    // The lookup below keeps a pointer to this dataset. Declaring it first makes it outlive ds.
    Dataset standards(tr);
    standards.setSql(QStringLiteral("select ID, NAZWA from FBT_STANDARD order by ID"));
    standards.open();

    Dataset ds(tr);
    ds.setSql(QStringLiteral("select * from FBT_POKOJ order by ID"));
    ds.addLookupField(QStringLiteral("_StandardNazwa"),
                      LookupDef{QStringLiteral("STANDARD_ID"), &standards, QStringLiteral("ID"),
                                QStringLiteral("NAZWA")});
    ds.addCalculatedField(QStringLiteral("_Numer"));
    // Counted just to show that the handler ran; how often it runs is not fixed by this test.
    int calls = 0;
    // The handler reads the lookup field, so lookups have to be worked out before calculated
    // fields for the same row.
    ds.setCalcHandler([&](Dataset::CalcRow &row) {
        ++calls;
        row.setValue(QStringLiteral("_Numer"), QStringLiteral("%1 (%2)").arg(row.value(QStringLiteral("NUMER")).toString(),
                                                          row.value(QStringLiteral("_StandardNazwa")).toString()));
    });
    ds.open();
    EXPECT_EQ(ds.field(QStringLiteral("_Numer")).kind, FieldKind::Calculated);
    EXPECT_FALSE(ds.field(QStringLiteral("_Numer")).writable);
    // Fields added by the program come after the columns of the query, in the order they were
    // added.
    EXPECT_EQ(ds.fieldNames().mid(ds.fieldCount() - 2),
              (QStringList{QStringLiteral("_StandardNazwa"), QStringLiteral("_Numer")}));

    ASSERT_TRUE(ds.locate(12));
    EXPECT_EQ(ds.value(QStringLiteral("_StandardNazwa")).toString(), QStringLiteral("Standard"));
    EXPECT_EQ(ds.value(QStringLiteral("_Numer")).toString(), QStringLiteral("Żółty (Standard)"));

    // Changing the key recomputes both for the row.
    ds.edit();
    ds.setValue(QStringLiteral("STANDARD_ID"), 3);
    EXPECT_EQ(ds.value(QStringLiteral("_Numer")).toString(), QStringLiteral("Żółty (Łóżko polowe)"));
    // Setting the lookup by its text sets the key.
    ds.setValue(QStringLiteral("_StandardNazwa"), QStringLiteral("Apartament"));
    EXPECT_EQ(ds.value(QStringLiteral("STANDARD_ID")).toInt(), 2);
    EXPECT_THROW(ds.setValue(QStringLiteral("_StandardNazwa"), QStringLiteral("Brak")), Error);
    EXPECT_THROW(ds.setValue(QStringLiteral("_Numer"), QStringLiteral("x")), Error);
    ds.post();
    EXPECT_EQ(ds.value(QStringLiteral("_Numer")).toString(), QStringLiteral("Żółty (Apartament)"));

    // Renaming a standard in its own list shows at once in the rooms.
    ASSERT_TRUE(standards.locate(2));
    standards.edit();
    standards.setValue(QStringLiteral("NAZWA"), QStringLiteral("Apartament de luxe"));
    standards.post();
    // Nothing was done to ds in between: its row still holds key 2, and the new name comes from
    // the rows of standards.
    EXPECT_EQ(ds.value(QStringLiteral("_StandardNazwa")).toString(), QStringLiteral("Apartament de luxe"));
    EXPECT_EQ(ds.value(QStringLiteral("_Numer")).toString(), QStringLiteral("Żółty (Apartament de luxe)"));

    // A list that is closed shows nothing.
    standards.close();
    EXPECT_FALSE(ds.value(QStringLiteral("_StandardNazwa")).isValid());
    EXPECT_GT(calls, 0);
}

TEST_F(DatasetDb, AfterScrollCanBeSuspendedWhileViewsStillFollow)
{
    int scrolls = 0;
    int moves = 0;
    QObject::connect(&rooms, &Dataset::afterScroll, [&] { ++scrolls; });
    QObject::connect(&rooms, &Dataset::currentRowChanged, [&](int, int) { ++moves; });
    // Opening lands on the first row and counts as one scroll. The two moves that follow bring it
    // to 3, and the next() at the last row adds nothing.
    rooms.open();
    EXPECT_EQ(scrolls, 1);
    rooms.next();
    EXPECT_EQ(scrolls, 2);
    rooms.next();
    EXPECT_EQ(scrolls, 3);
    EXPECT_FALSE(rooms.next());
    EXPECT_EQ(scrolls, 3);   // no move, no signal

    {
        // Blockers nest. When inner ends, outer still holds afterScroll back, so locate(), close()
        // and open() stay silent as well. Nothing is made up for later: the count is still 3 after
        // both are gone. currentRowChanged is not held back, so views keep in step.
        Dataset::AfterScrollBlocker outer(rooms);
        {
            Dataset::AfterScrollBlocker inner(rooms);
            rooms.first();
        }
        rooms.locate(12);
        rooms.close();
        rooms.open();
        EXPECT_TRUE(rooms.isAfterScrollSuspended());
    }
    EXPECT_FALSE(rooms.isAfterScrollSuspended());
    EXPECT_EQ(scrolls, 3);
    EXPECT_GT(moves, 3);

    // refresh(): back on the same record, one afterScroll at the end.
    rooms.locate(10);
    // Reset after locate(), whose own move would otherwise be counted with the refresh.
    scrolls = 0;
    {
        Transaction other(db.connection());
        Statement st(other, QStringLiteral("update FBT_POKOJ set KOLEJ = 0 where ID = 10"));
        st.execute();
        other.commit();
    }
    // The record is found again by its ID, not its position. With KOLEJ 0 room 10 still passes the
    // filter, as OdKolej is 0, and now sorts before 1 and 2, so it goes from row 2 to row 0.
    rooms.refresh();
    EXPECT_EQ(rooms.currentId(), 10);
    EXPECT_EQ(rooms.recNo(), 0);   // moved to the front by its new KOLEJ
    EXPECT_EQ(scrolls, 1);
}

TEST_F(DatasetDb, SignalsDescribeEachChange)
{
    // Opened before the signals are connected, so the log holds nothing from loading.
    rooms.open();
    QStringList log;
    // Row ranges are zero-based and include both ends: "ins 3-3" is the one row added after rows 0
    // to 2. States are logged by number, where 1 is Browse, 2 Insert and 3 Edit.
    QObject::connect(&rooms, &Dataset::rowsInserted, [&](int a, int b) { log << QStringLiteral("ins %1-%2").arg(a).arg(b); });
    QObject::connect(&rooms, &Dataset::rowsRemoved, [&](int a, int b) { log << QStringLiteral("rem %1-%2").arg(a).arg(b); });
    QObject::connect(&rooms, &Dataset::rowsChanged, [&](int a, int b) { log << QStringLiteral("chg %1-%2").arg(a).arg(b); });
    QObject::connect(&rooms, &Dataset::stateChanged, [&](Dataset::State s) { log << QStringLiteral("state %1").arg(int(s)); });
    QObject::connect(&rooms, &Dataset::resetDone, [&] { log << QStringLiteral("reset"); });

    rooms.append();
    EXPECT_TRUE(log.contains(QStringLiteral("ins 3-3")));
    EXPECT_TRUE(log.contains(QStringLiteral("state 2")));
    log.clear();
    rooms.cancel();
    // Compared as a whole, so the order counts: the row is gone before the state returns to
    // Browse.
    EXPECT_EQ(log, (QStringList{QStringLiteral("rem 3-3"), QStringLiteral("state 1")}));
    log.clear();
    rooms.edit();
    rooms.setValue(QStringLiteral("NUMER"), QStringLiteral("z"));
    EXPECT_EQ(log, (QStringList{QStringLiteral("state 3"), QStringLiteral("chg 0-0")}));
    log.clear();
    // Unlike a move to another row, reopen() does not post the pending edit; the old number "102"
    // is read back from the database.
    rooms.reopen();   // leaves the edit unsaved
    EXPECT_TRUE(log.contains(QStringLiteral("reset")));
    EXPECT_EQ(rooms.value(QStringLiteral("NUMER")).toString(), QStringLiteral("102"));
}

TEST_F(DatasetDb, WorksOnTheRealSchemaWithItsGenerators)
{
    if (!QString(test::TempDatabase::schemaScript()).contains(QStringLiteral("KLIENCI"), Qt::CaseInsensitive))
        GTEST_SKIP() << "db/schema.sql has no KLIENCI table yet";
    Dataset clients(tr);
    clients.setSql(QStringList{QStringLiteral("select * from KLIENCI"), QStringLiteral("order by NAZWISKO")});
    clients.open();
    // Compared against later, so the test holds whatever number of clients the schema script
    // brings.
    const int before = clients.rowCount();
    clients.append();
    clients.setValue(QStringLiteral("NAZWISKO"), QStringLiteral("Świętosław Żółkiewski"));
    clients.setValue(QStringLiteral("RABAT"), QStringLiteral("12,5"));
    clients.post();
    const qint64 id = clients.currentId();
    EXPECT_GT(id, 0);
    tr.commitRetaining();
    // The new client may land anywhere in the order by NAZWISKO; refresh() has to come back to it
    // by ID. Its RABAT of "12,5" reads back as 125000 units.
    clients.refresh();
    EXPECT_EQ(clients.rowCount(), before + 1);
    EXPECT_EQ(clients.currentId(), id);
    EXPECT_EQ(clients.value(QStringLiteral("RABAT")).value<Money>(), Money::fromUnits(125000));
}

} // namespace
