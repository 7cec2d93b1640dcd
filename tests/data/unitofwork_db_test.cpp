// The unit of work over a real (temporary, embedded) database: what it keeps,
// what it undoes, nesting, and the shared helpers beside it.
#include "data/DbAccess.h"
#include "data/Session.h"
#include "data/UnitOfWork.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/TempDatabase.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <gtest/gtest.h>

using namespace hv;

namespace {

// Each test gets its own temporary database and a session connected to it. The tests compare two
// counts: visibleClients() reads through the session's shared transaction, committedClients()
// through a new transaction on the connection of `db`. Work that shows in the first count but not
// in the second is still pending.
class UnitOfWorkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = std::make_unique<hv::test::TempDatabase>();
        session.connect(db->path(), hv::test::TempDatabase::connectParams());
        // A unit made without arguments works on the session registered here; with none registered
        // its constructor throws fb::Error.
        Session::setInstance(&session);
    }
    // The global pointer is cleared before the `session` member is destroyed, so it does not
    // dangle between tests.
    void TearDown() override { Session::setInstance(nullptr); }

    // Runs in the shared transaction and leaves the commit to the unit around it. ID is the key,
    // so a second call with the same id throws fb::Error.
    void insertClient(qint64 id)
    {
        fb::Statement st(session.transaction(),
                         QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (%1, 'Nowak')").arg(id));
        st.execute();
    }
    // Clients committed, as another connection sees them.
    qint64 committedClients()
    {
        // A new transaction for each call, so it starts after the commits made so far and sees
        // them. It is also separate from a test's own transaction on this same connection.
        fb::Transaction tr(db->connection());
        fb::Statement st(tr, QStringLiteral("select count(*) from KLIENCI"));
        st.execute();
        EXPECT_TRUE(st.next());
        return st.toInt(0);
    }
    // Clients the shared transaction sees (its own uncommitted work included).
    qint64 visibleClients()
    {
        fb::Statement st(session.transaction(), QStringLiteral("select count(*) from KLIENCI"));
        st.execute();
        EXPECT_TRUE(st.next());
        const qint64 n = st.toInt(0);
        st.close();
        return n;
    }

    // Declared before `session`, so it is destroyed after it: the session lets go of the database
    // before the temporary file goes.
    std::unique_ptr<hv::test::TempDatabase> db;
    Session session;
};

TEST_F(UnitOfWorkTest, CommitKeepsTheWorkAndLeavingWithoutItUndoesIt)
{
    {
        UnitOfWork unit;
        insertClient(1);
        EXPECT_EQ(committedClients(), 0);
        unit.commit();
        EXPECT_FALSE(unit.isOpen());
    }
    EXPECT_EQ(committedClients(), 1);
    {
        UnitOfWork unit(session);
        insertClient(2);
    }
    // Client 2 is gone even from the shared transaction's view, so leaving the block rolled it
    // back rather than leaving it pending.
    EXPECT_EQ(visibleClients(), 1);
    EXPECT_EQ(committedClients(), 1);
    // Retaining: the shared transaction stays usable after both.
    EXPECT_TRUE(session.transaction().isActive());
}

TEST_F(UnitOfWorkTest, AnExceptionInsideUndoesTheWorkAndPassesThrough)
{
    // The second insert throws, so commit() is not reached and the unit is destroyed while the
    // exception unwinds. That undoes the first insert as well, although it succeeded.
    EXPECT_THROW(
        {
            UnitOfWork unit;
            insertClient(1);
            insertClient(1);   // duplicate key
            unit.commit();
        },
        fb::Error);
    EXPECT_EQ(visibleClients(), 0);
    // The same with an exception that has nothing to do with the database: what counts is that the
    // unit ends without commit().
    EXPECT_THROW(
        {
            UnitOfWork unit;
            insertClient(2);
            throw std::runtime_error("przerwano");
        },
        std::runtime_error);
    EXPECT_EQ(visibleClients(), 0);
}

TEST_F(UnitOfWorkTest, NestedUnitsCommitOnlyAtTheOutermost)
{
    {
        UnitOfWork outer;
        insertClient(1);
        {
            UnitOfWork inner;
            EXPECT_TRUE(inner.isNested());
            insertClient(2);
            // A nested commit only ends its own level. Both clients stay invisible to other
            // transactions until outer.commit().
            inner.commit();
        }
        EXPECT_EQ(committedClients(), 0);
        EXPECT_FALSE(outer.isNested());
        outer.commit();
    }
    EXPECT_EQ(committedClients(), 2);

    // The outer one going without commit undoes the committed inner work too.
    {
        // Locals are destroyed in reverse order, so `inner` ends first, committed, and then
        // `outer`, uncommitted. Client 3 goes and the two committed earlier remain.
        UnitOfWork outer;
        UnitOfWork inner;
        insertClient(3);
        inner.commit();
    }
    EXPECT_EQ(visibleClients(), 2);
}

TEST_F(UnitOfWorkTest, AFailedNestedUnitMakesTheOuterCommitRollBackAndThrow)
{
    UnitOfWork outer;
    insertClient(1);
    {
        // Leaving this unit without commit() only marks the outer one as failed; client 2 stays in
        // the transaction for now.
        UnitOfWork inner;
        insertClient(2);
    }
    // Nothing undone yet: the outer unit decides.
    EXPECT_EQ(visibleClients(), 2);
    {
        // A later sibling that commits does not clear the failure left by `inner`.
        UnitOfWork sibling;
        insertClient(3);
        sibling.commit();
    }
    // The commit turns into a rollback of clients 1, 2 and 3, and the throw keeps the caller from
    // taking the work as saved. The unit is closed afterwards.
    EXPECT_THROW(outer.commit(), fb::Error);
    EXPECT_FALSE(outer.isOpen());
    EXPECT_EQ(visibleClients(), 0);
    EXPECT_EQ(committedClients(), 0);
}

TEST_F(UnitOfWorkTest, AFailureTwoLevelsDownReachesTheOutermost)
{
    UnitOfWork outer;
    insertClient(1);
    {
        UnitOfWork middle;
        {
            UnitOfWork inner;
            insertClient(2);
        }
        // The middle unit learns of the inner failure at its own commit. Catching the error here
        // does not settle it: the failure is passed on and outer.commit() throws too.
        EXPECT_THROW(middle.commit(), fb::Error);
    }
    EXPECT_THROW(outer.commit(), fb::Error);
    EXPECT_EQ(committedClients(), 0);
}

TEST_F(UnitOfWorkTest, UnitsOfAnotherTransactionAreNotNested)
{
    // A second transaction on the session's own connection. Nesting goes by transaction, not by
    // connection, so a unit on it is an outermost one although `shared` is open.
    fb::Transaction own(session.connection());
    UnitOfWork shared;
    insertClient(1);
    {
        UnitOfWork other(own);
        EXPECT_FALSE(other.isNested());
        fb::Statement st(own, QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (2, 'Wiśniewska')"));
        st.execute();
        other.commit();
    }
    // The one committed client is number 2, from `own`; client 1 is still pending in the shared
    // transaction, and the rollback below takes only that one.
    EXPECT_EQ(committedClients(), 1);
    shared.rollback();
    EXPECT_EQ(committedClients(), 1);
}

TEST_F(UnitOfWorkTest, AUnitHeldOverSeveralStepsCommitsWhenToldAndRollsBackOtherwise)
{
    // The optional lets a unit outlive a single block, as a window needs that opens it in one step
    // and saves in another. Units opened meanwhile on the same transaction are nested in it.
    std::optional<UnitOfWork> pending;
    pending.emplace();
    insertClient(1);
    {
        // A step of the same window, done through a service with its own unit.
        UnitOfWork step;
        insertClient(2);
        step.commit();
    }
    EXPECT_EQ(committedClients(), 0);
    pending->commit();
    pending.reset();
    EXPECT_EQ(committedClients(), 2);

    pending.emplace();
    insertClient(3);
    pending.reset();   // the window went without saving
    EXPECT_EQ(visibleClients(), 2);
}

TEST_F(UnitOfWorkTest, ASavepointUnitUndoesOnlyItsOwnWork)
{
    // An editor's own transaction: earlier changes pending, not to be lost.
    fb::Transaction own(db->connection());
    // Runs a statement in `own`, so its effect belongs to whichever unit is open on that
    // transaction.
    const auto run = [&](const QString &sql) {
        fb::Statement st(own, sql);
        st.execute();
    };
    const auto ownClients = [&] {
        fb::Statement st(own, QStringLiteral("select count(*) from KLIENCI"));
        st.execute();
        EXPECT_TRUE(st.next());
        return st.toInt(0);
    };
    run(QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (1, 'Nowak')"));
    {
        // With ToSavepoint the undo goes back to the state at this unit's start instead of rolling
        // back the transaction, so client 2 goes and client 1 stays pending.
        UnitOfWork unit(own, UnitOfWork::Undo::ToSavepoint);
        run(QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (2, 'Kowalska')"));
    }
    EXPECT_TRUE(own.isActive());
    EXPECT_EQ(ownClients(), 1);            // the earlier change is still pending
    EXPECT_EQ(committedClients(), 0);

    // Client 1 is pending; 3 is added, then 4 is added and undone by `inner`, which leaves two.
    // The taken key throws, and the outer savepoint removes 3, which leaves one.
    EXPECT_THROW(
        {
            UnitOfWork unit(own, UnitOfWork::Undo::ToSavepoint);
            run(QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (3, 'Zając')"));
            {
                // A unit inside keeps the outer savepoint.
                UnitOfWork inner(own, UnitOfWork::Undo::ToSavepoint);
                run(QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (4, 'Wróbel')"));
            }
            EXPECT_EQ(ownClients(), 2);
            run(QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (1, 'Dubel')"));   // key taken
        },
        fb::Error);
    EXPECT_EQ(ownClients(), 1);

    {
        UnitOfWork unit(own, UnitOfWork::Undo::ToSavepoint);
        run(QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (5, 'Lis')"));
        // The savepoint limits only the undo. A commit covers the whole transaction, here clients
        // 1 and 5.
        unit.commit();
    }
    EXPECT_EQ(committedClients(), 2);     // the commit keeps the earlier change too
    EXPECT_TRUE(own.isActive());

    // A savepoint unit whose connection went away ends quietly.
    auto unit = std::make_unique<UnitOfWork>(own, UnitOfWork::Undo::ToSavepoint);
    run(QStringLiteral("insert into KLIENCI (ID, NAZWISKO) values (6, 'Sowa')"));
    // The unit is still open, so its destructor has to give up the undo without throwing. Client 6
    // was not committed and is lost with the connection.
    db->connection().close();
    EXPECT_NO_THROW(unit.reset());
    db->reopen();
    EXPECT_EQ(committedClients(), 2);
}

TEST_F(UnitOfWorkTest, RollbackNeverThrowsWhenTheConnectionIsGone)
{
    auto unit = std::make_unique<UnitOfWork>();
    insertClient(1);
    // Only the session's connection is closed. The one committedClients() uses is separate and
    // still works for the last check.
    session.connection().close();
    EXPECT_NO_THROW(unit->rollback());
    EXPECT_FALSE(unit->isOpen());

    // Left by an exception while the connection is gone: ends quietly.
    EXPECT_THROW(
        {
            UnitOfWork outer(session.transaction());
            UnitOfWork inner(session.transaction());
            insertClient(2);
        },
        fb::Error);
    EXPECT_EQ(committedClients(), 0);
}

TEST_F(UnitOfWorkTest, WithoutASessionThereIsNoUnit)
{
    Session::setInstance(nullptr);
    try {
        UnitOfWork unit;
        FAIL() << "a unit without a session";
    } catch (const fb::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Brak połączenia z bazą danych."));
    }
    EXPECT_THROW(requireSession(), fb::Error);
    // A session object that exists but was not connected has to fail with the same message as
    // noConnectionError().
    Session notConnected;
    for (const auto &work : {std::function<void()>([&] { notConnected.transaction(); }),
                             std::function<void()>([&] { notConnected.connection(); })}) {
        try {
            work();
            ADD_FAILURE() << "a session that never connected gave its connection or transaction";
        } catch (const fb::Error &e) {
            EXPECT_EQ(e.message(), fb::noConnectionError().message());
        }
    }
    Session::setInstance(&session);
    EXPECT_EQ(&requireSession(), &session);
}

TEST_F(UnitOfWorkTest, NextIdCountsUpAndTakesOnlyTheSchemasGenerators)
{
    // The generator's starting value is not assumed, only that the next call, made through the
    // transaction overload, gives one more.
    const qint64 first = nextId(session, u"GEN_KLIENCI_ID");
    EXPECT_EQ(nextId(session.transaction(), u"GEN_KLIENCI_ID"), first + 1);
    EXPECT_EQ(nextId(session, u"GEN_UNIA_ID"), 1);
    // A name must match a generator of the schema exactly. Refused here are an empty name, the
    // wrong case, an unknown generator, a valid name followed by more SQL, and an object that is
    // not a generator.
    for (const char16_t *bad : {u"", u"gen_klienci_id", u"GEN_NIEMA_ID", u"GEN_KLIENCI_ID, 1) from RDB$DATABASE --",
                                u"RDB$DATABASE"}) {
        EXPECT_THROW(nextId(session, QStringView(bad)), fb::Error) << QString::fromUtf16(bad).toStdString();
    }
}

TEST(ErrorMessageTest, FirebirdMessageOrUtf8Text)
{
    EXPECT_EQ(errorMessage(fb::Error(fb::ErrorKind::LockConflict, QStringLiteral("Rekord zajęty\nlinia 2"))),
              QStringLiteral("Rekord zajęty\nlinia 2"));
    // what() is read as UTF-8, so the Polish letters survive.
    EXPECT_EQ(errorMessage(std::runtime_error("Błąd zapisu pliku")), QStringLiteral("Błąd zapisu pliku"));
    // The text of std::bad_alloc depends on the standard library, so it is compared with what()
    // itself.
    EXPECT_EQ(errorMessage(std::bad_alloc()), QString::fromUtf8(std::bad_alloc().what()));
}

} // namespace
