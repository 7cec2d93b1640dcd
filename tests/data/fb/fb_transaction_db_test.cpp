/*
 * Exercises transactions, statements and connections against a temporary Firebird database, and
 * checks both the stored rows and the kind of error raised. The fixture seeds two parent rows and
 * one child row, so the row counts in the tests start from 2. A test usually writes through run()
 * in its own transaction, then compares count(), which looks from inside that transaction, with
 * committedCount(), which looks from a new one. The gap between the two tells pending work from
 * committed work. Expected failures are reduced to an ErrorKind by kindOf(), or caught in place
 * where the message matters too.
 */
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/TempDatabase.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::fb;

namespace {

// Parent 1 has a child and parent 2 has none, so deleting parent 1 breaks the foreign key. Tests
// insert parents with IDs from 10 upwards to keep clear of the seeded keys; changing the number of
// seeded parents shifts the expected counts below.
const char *kTables = R"(
create table FBT_RODZIC (ID integer not null primary key, NAZWA varchar(20));
create table FBT_DZIECKO (
  ID integer not null primary key,
  RODZIC_ID integer not null references FBT_RODZIC (ID)
);
insert into FBT_RODZIC (ID, NAZWA) values (1, 'jeden');
insert into FBT_RODZIC (ID, NAZWA) values (2, 'dwa');
insert into FBT_DZIECKO (ID, RODZIC_ID) values (1, 1);
)";

class TransactionDb : public ::testing::Test
{
protected:
    TransactionDb() : db(test::TempDatabase::Options{true, QString::fromUtf8(kTables)}) {}

    // The Statement is destroyed on return, so no statement of this helper is left open when the
    // caller commits, rolls back or reopens. Errors are passed on to the caller.
    static void run(Transaction &tr, const QString &sql)
    {
        Statement st(tr, sql);
        st.execute();
    }

    // The where text is appended as it stands, so it must bring its own keyword. The result of
    // next() needs no check, because count(*) without grouping yields exactly one row.
    qint64 count(Transaction &tr, const QString &where = QString())
    {
        Statement st(tr, QStringLiteral("select count(*) from FBT_RODZIC ") + where);
        st.execute();
        st.next();
        return st.toInt(0);
    }

    // Reads in a transaction that begins now, so it sees what others have committed and none of
    // their pending rows. It ends with the function and leaves nothing open between two checks.
    qint64 committedCount()
    {
        Transaction fresh(db.connection());
        return count(fresh);
    }

    // Catches Error and nothing else; another exception type passes through and fails the test in
    // googletest.
    static ErrorKind kindOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const Error &e) {
            return e.kind();
        }
        return ErrorKind::Other;   // "no error" shows up as a mismatch below
    }

    // A fixture member outlives the locals of a test body, so a Transaction declared in a test is
    // gone before the database is torn down.
    test::TempDatabase db;
};

TEST_F(TransactionDb, RetainingCommitAndRollbackKeepTheTransaction)
{
    Transaction tr(db.connection());
    run(tr, QStringLiteral("insert into FBT_RODZIC (ID) values (10)"));
    tr.commitRetaining();
    EXPECT_TRUE(tr.isActive());
    // The two seeded rows plus row 10.
    EXPECT_EQ(committedCount(), 3);

    run(tr, QStringLiteral("insert into FBT_RODZIC (ID) values (11)"));
    EXPECT_EQ(count(tr), 4);          // its own work is visible to itself
    EXPECT_EQ(committedCount(), 3);   // but not to others
    tr.rollbackRetaining();
    EXPECT_TRUE(tr.isActive());
    EXPECT_EQ(count(tr), 3);          // only the work since the last commit is undone

    run(tr, QStringLiteral("insert into FBT_RODZIC (ID) values (12)"));
    tr.commit();
    EXPECT_FALSE(tr.isActive());
    // Rows 10 and 12 were kept and row 11 was undone, so 2 + 2 = 4.
    EXPECT_EQ(committedCount(), 4);

    run(tr, QStringLiteral("insert into FBT_RODZIC (ID) values (13)"));   // starts again on demand
    EXPECT_TRUE(tr.isActive());
    tr.rollback();
    EXPECT_FALSE(tr.isActive());
    EXPECT_EQ(committedCount(), 4);
    tr.commit();   // nothing active: nothing happens
    tr.rollback();
}

TEST_F(TransactionDb, UncommittedWorkIsRolledBackByDestructionAndDisconnection)
{
    {
        // The inner scope makes the destructor run while row 20 is still pending; the count of 2
        // afterwards shows that it was rolled back and not committed.
        Transaction tr(db.connection());
        run(tr, QStringLiteral("insert into FBT_RODZIC (ID) values (20)"));
    }
    EXPECT_EQ(committedCount(), 2);

    // Unlike the block above, this object stays alive across the reconnection, so the same
    // Transaction is seen active, then ended from outside, then started again.
    Transaction shared(db.connection());
    run(shared, QStringLiteral("insert into FBT_RODZIC (ID) values (21)"));
    db.reopen();   // the connection rolls back what is still open before detaching
    EXPECT_FALSE(shared.isActive());
    EXPECT_EQ(committedCount(), 2);
    run(shared, QStringLiteral("insert into FBT_RODZIC (ID) values (22)"));   // usable on the new attachment
    shared.commit();
    // Row 22 is added to the two seeded rows; row 21 does not come back with the new attachment.
    EXPECT_EQ(committedCount(), 3);
}

TEST_F(TransactionDb, TransactionOutlivingItsConnectionRefusesWork)
{
    // Held by pointer so that the test can destroy the connection before the transaction, the
    // reverse of the usual order of locals.
    auto conn = std::make_unique<Connection>();
    conn->open(db.path(), test::TempDatabase::connectParams());   // a second attachment in this process
    Transaction tr(*conn);
    run(tr, QStringLiteral("insert into FBT_RODZIC (ID) values (30)"));
    conn.reset();
    EXPECT_FALSE(tr.isActive());
    EXPECT_EQ(kindOf([&] { tr.start(); }), ErrorKind::Usage);
    // Counts through the fixture's own attachment, which is still open after the second one has
    // gone. Row 30 was pending at that moment and must not appear.
    EXPECT_EQ(committedCount(), 2);
}

TEST_F(TransactionDb, WorkWithoutAConnectionIsRefusedWithOneMessage)
{
    // Never opened. Building a Transaction and an empty Statement on it must not throw; the
    // refusal is due when work is asked for.
    Connection closed;
    Transaction idle(closed);
    Statement unprepared(idle);
    // The lambdas hold references to the three locals above, which therefore have to be declared
    // before the table and outlive the loop.
    const std::pair<const char *, std::function<void()>> cases[] = {
        {"executeImmediate", [&] { closed.executeImmediate(QStringLiteral("commit")); }},
        {"executeScript", [&] { closed.executeScript(QStringLiteral("commit;")); }},
        {"Transaction::start", [&] { idle.start(); }},
        {"Statement::prepare", [&] { unprepared.prepare(QStringLiteral("select 1 from RDB$DATABASE")); }},
    };
    for (const auto &[what, work] : cases) {
        try {
            work();
            // Records the failure without leaving the test, so the remaining entry points are
            // still tried.
            ADD_FAILURE() << what << " worked without a connection";
        } catch (const Error &e) {
            EXPECT_EQ(e.kind(), ErrorKind::Usage) << what;
            EXPECT_EQ(e.message(), noConnectionError().message()) << what;
        }
    }
    // The loop compares messages with each other's source; this pins the wording itself.
    EXPECT_EQ(noConnectionError().message(), QStringLiteral("Brak połączenia z bazą danych."));
}

// Both transactions run on one thread, so a second update that waited for the first would hang the
// test. It has to fail at once instead.
TEST_F(TransactionDb, NowaitLockConflictIsReportedAsSuch)
{
    Transaction first(db.connection());
    Transaction second(db.connection());
    run(first, QStringLiteral("update FBT_RODZIC set NAZWA = 'A' where ID = 1"));
    try {
        run(second, QStringLiteral("update FBT_RODZIC set NAZWA = 'B' where ID = 1"));
        FAIL() << "second transaction updated a row held by the first";
    } catch (const Error &e) {
        EXPECT_EQ(e.kind(), ErrorKind::LockConflict) << e.message().toStdString();
        EXPECT_TRUE(e.isLockConflict());
        // The server's own error code has to survive the translation into an ErrorKind.
        EXPECT_NE(e.gdsCode(), 0);
        EXPECT_FALSE(e.message().isEmpty());
    }
    // Another row is free; after the first commits, the row is free as well.
    run(second, QStringLiteral("update FBT_RODZIC set NAZWA = 'B' where ID = 2"));
    // The refusal did not end the second transaction: it updates row 2, and after this commit row
    // 1 as well. It may overwrite a change committed after it began because it uses the default
    // options; the next test shows the snapshot case.
    first.commit();
    run(second, QStringLiteral("update FBT_RODZIC set NAZWA = 'B' where ID = 1"));
    second.commit();
}

TEST_F(TransactionDb, SnapshotUpdateOfARowChangedSinceIsAConflictToo)
{
    Transaction::Options snapshot;
    snapshot.readCommitted = false;
    Transaction old(db.connection(), snapshot);
    EXPECT_EQ(count(old), 2);   // the snapshot starts here
    Transaction other(db.connection());
    run(other, QStringLiteral("update FBT_RODZIC set NAZWA = 'X' where ID = 2"));
    // The commit releases the row, so the refusal below cannot come from a held lock. It comes
    // from a row version newer than the snapshot, and has to be classed as a lock conflict all the
    // same.
    other.commit();
    try {
        run(old, QStringLiteral("update FBT_RODZIC set NAZWA = 'Y' where ID = 2"));
        FAIL() << "a snapshot overwrote a change committed after it began";
    } catch (const Error &e) {
        EXPECT_TRUE(e.isLockConflict()) << e.message().toStdString();
    }
}

TEST_F(TransactionDb, ForeignKeyRefusalsAreTold)
{
    Transaction tr(db.connection());
    // Both directions are covered: removing parent 1 while child 1 refers to it, and adding a
    // child whose parent 99 does not exist. The transaction stays usable after each refused
    // statement.
    EXPECT_EQ(kindOf([&] { run(tr, QStringLiteral("delete from FBT_RODZIC where ID = 1")); }), ErrorKind::ForeignKey);
    EXPECT_EQ(kindOf([&] { run(tr, QStringLiteral("insert into FBT_DZIECKO (ID, RODZIC_ID) values (5, 99)")); }),
              ErrorKind::ForeignKey);
    // Other refusals are not mistaken for it.
    EXPECT_EQ(kindOf([&] { run(tr, QStringLiteral("insert into FBT_RODZIC (ID) values (1)")); }), ErrorKind::Other);
    EXPECT_EQ(kindOf([&] { run(tr, QStringLiteral("select * from NIE_MA_TAKIEJ")); }), ErrorKind::Other);
}

TEST_F(TransactionDb, CreateRefusesAnExistingFileAndOpenReportsAMissingOne)
{
    const QString existing = db.folder() + QStringLiteral("/istnieje.fdb");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("nie baza");
    }
    Connection c;
    EXPECT_EQ(kindOf([&] { c.create(existing, test::TempDatabase::connectParams()); }), ErrorKind::Usage);
    // Reads the bytes back, since a refusal alone would not show that the file had been left as it
    // was.
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("nie baza"));   // untouched
    EXPECT_FALSE(c.isOpen());

    // A missing file and, below, a file that is no database both count as Unavailable, so callers
    // cannot tell the two apart by kind.
    EXPECT_EQ(kindOf([&] { c.open(db.folder() + QStringLiteral("/brak.fdb"), test::TempDatabase::connectParams()); }),
              ErrorKind::Unavailable);
    EXPECT_EQ(kindOf([&] { c.open(existing, test::TempDatabase::connectParams()); }), ErrorKind::Unavailable);
    EXPECT_FALSE(c.isOpen());
    EXPECT_EQ(kindOf([&] { c.executeImmediate(QStringLiteral("commit")); }), ErrorKind::Usage);
}

TEST_F(TransactionDb, CreatedDatabaseUsesUtf8AndKeepsPolishText)
{
    // The blank and the Polish letters in the name also test how the path is passed to Firebird.
    const QString path = db.folder() + QStringLiteral("/nowa żółta.fdb");
    Connection c;
    c.create(path, test::TempDatabase::connectParams());
    EXPECT_TRUE(c.isOpen());
    EXPECT_TRUE(QFile::exists(path));
    Transaction tr(c);
    // System name columns are padded with blanks, hence the trim before the comparison.
    Statement cs(tr, QStringLiteral("select trim(RDB$CHARACTER_SET_NAME) from RDB$DATABASE"));
    cs.execute();
    ASSERT_TRUE(cs.next());
    EXPECT_EQ(cs.toString(0), QStringLiteral("UTF8"));
    tr.commit();

    // Five letters of two bytes each: 10 bytes in UTF-8, yet they fit varchar(5), because the
    // length counts characters.
    c.executeScript(QStringLiteral("create table T (N varchar(5)); insert into T values ('ąęłńś');"));
    c.close();
    c.open(path, test::TempDatabase::connectParams());
    Transaction tr2(c);
    Statement sel(tr2, QStringLiteral("select N from T"));
    sel.execute();
    ASSERT_TRUE(sel.next());
    EXPECT_EQ(sel.toString(0), QStringLiteral("ąęłńś"));
}

TEST_F(TransactionDb, ScriptRunsTriggersCommitsAndStopsAtAFailingStatement)
{
    // The script sets traps for a splitter that merely cuts at semicolons: they occur in comments,
    // in a string and in the trigger body, which is why the terminator is changed around it. One
    // string also holds "--", which must not start a comment.
    db.runScript(QStringLiteral(R"(
-- a generator and a trigger that uses it; ';' inside the body
create generator GEN_FBT_LOG_ID;
create table FBT_LOG (ID integer not null, TXT varchar(40)); /* comment; with ; */
SET TERM ^ ;
create trigger FBT_LOG_BI for FBT_LOG before insert as
begin
  if (new.ID is null) then new.ID = gen_id(GEN_FBT_LOG_ID, 1);
  new.TXT = coalesce(new.TXT, 'brak;tekstu');
end^
SET TERM ; ^
set sql dialect 3;
insert into FBT_LOG (TXT) values ('a -- nie komentarz');
insert into FBT_LOG (TXT) values (null);
commit;
)"));
    Transaction tr(db.connection());
    Statement st(tr, QStringLiteral("select ID, TXT from FBT_LOG order by ID"));
    st.execute();
    ASSERT_TRUE(st.next());
    // The insert gave no ID, so the 1 proves that the trigger was created whole and drew from the
    // generator.
    EXPECT_EQ(st.toInt(0), 1);
    EXPECT_EQ(st.toString(1), QStringLiteral("a -- nie komentarz"));
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.toString(1), QStringLiteral("brak;tekstu"));
    tr.commit();

    try {
        // The first insert succeeds before the second one fails on the unknown table, so there is
        // pending work to undo.
        db.runScript(QStringLiteral("insert into FBT_LOG (TXT) values ('x');\ninsert into NIE_MA values (1);\n"));
        FAIL() << "a failing script reported success";
    } catch (const Error &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("NIE_MA"))) << e.message().toStdString();
    }
    // Nothing of the failed script's uncommitted work stays.
    Statement count(tr, QStringLiteral("select count(*) from FBT_LOG"));
    // Starts tr again after its commit above. The 2 expected below are the rows of the first
    // script; 3 would mean that 'x' had stayed.
    count.execute();
    ASSERT_TRUE(count.next());
    EXPECT_EQ(count.toInt(0), 2);
    EXPECT_THROW(db.runScript(QStringLiteral("create database '/tmp/x.fdb';")), Error);
}

} // namespace
