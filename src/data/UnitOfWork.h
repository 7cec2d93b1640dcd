#pragma once

#include <QString>

namespace hv {

class Session;
namespace fb { class Transaction; }

// One piece of database work over a transaction (by default the session's shared
// one). commit() makes it permanent with commit-retaining; leaving the scope
// without commit() undoes it with rollback-retaining, which never throws, so
// other windows keep their lists open either way.
//
// A unit opened while another one is open on the same transaction is nested:
// its commit() only ends it, the outermost unit commits. A nested unit left
// without commit() dooms the outer one: the outer commit() then rolls back and
// throws fb::Error, so the caller reports the failure instead of keeping half
// of the work.
//
// A modal window whose work stays pending over several steps may hold a unit
// (e.g. in a std::optional member): it commits when the window is accepted and
// rolls back when the window goes without.
//
// Over a transaction that holds earlier work not yet committed which a failed
// unit must not take with it (an editor's own transaction), the unit is opened
// with Undo::ToSavepoint: it sets a savepoint when it begins, and leaving it
// without commit() rolls back to that savepoint only (never throwing). Its work
// undone exactly, it does not doom an outer unit. commit() is the same.
class UnitOfWork
{
public:
    enum class Undo { Retaining, ToSavepoint };

    // Over the shared transaction; throws fb::Error when there is no connection.
    UnitOfWork();
    explicit UnitOfWork(Session &session);
    // Undo::ToSavepoint starts the transaction and sets the savepoint, which
    // throws fb::Error when the database refuses.
    explicit UnitOfWork(fb::Transaction &transaction, Undo undo = Undo::Retaining);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork &) = delete;
    UnitOfWork &operator=(const UnitOfWork &) = delete;

    // Throws fb::Error when the commit fails (the unit stays open and rolls back
    // when it goes) or when a nested unit failed (then it has rolled back).
    void commit();
    // Ends the unit now without keeping its work. Never throws.
    void rollback() noexcept;

    bool isOpen() const { return m_open; }
    bool isNested() const;
    fb::Transaction &transaction() const { return m_transaction; }

private:
    UnitOfWork *outer() const;
    void close() noexcept;

    fb::Transaction &m_transaction;
    QString m_savepoint;     // Undo::ToSavepoint: its name; empty otherwise
    bool m_open = true;
    bool m_doomed = false;   // a nested unit ended without commit
};

} // namespace hv
