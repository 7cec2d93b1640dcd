#include "data/UnitOfWork.h"

#include "data/DbAccess.h"
#include "data/Session.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QString>
#include <algorithm>
#include <vector>

namespace hv {

namespace {
// Open units, oldest first. The program works on the GUI thread only; each
// thread keeps its own list so that tests may drive two workstations at once.
std::vector<UnitOfWork *> &openUnits()
{
    thread_local std::vector<UnitOfWork *> units;
    return units;
}
} // namespace

UnitOfWork::UnitOfWork() : UnitOfWork(requireSession()) {}

UnitOfWork::UnitOfWork(Session &session) : UnitOfWork(session.transaction()) {}

UnitOfWork::UnitOfWork(fb::Transaction &transaction, Undo undo) : m_transaction(transaction)
{
    if (undo == Undo::ToSavepoint) {
        // Named by depth, so a unit inside another one keeps the outer savepoint.
        const auto &units = openUnits();
        const auto depth = std::count_if(units.begin(), units.end(),
                                         [&](const UnitOfWork *u) { return &u->m_transaction == &transaction; });
        m_savepoint = QStringLiteral("HV_UNIT_%1").arg(depth + 1);
        fb::Statement st(transaction, QStringLiteral("SAVEPOINT ") + m_savepoint);
        st.execute();
    }
    openUnits().push_back(this);
}

UnitOfWork::~UnitOfWork()
{
    rollback();
}

UnitOfWork *UnitOfWork::outer() const
{
    const auto &units = openUnits();
    auto self = std::find(units.rbegin(), units.rend(), this);
    for (auto it = self == units.rend() ? self : std::next(self); it != units.rend(); ++it) {
        if (&(*it)->m_transaction == &m_transaction)
            return *it;
    }
    return nullptr;
}

bool UnitOfWork::isNested() const
{
    return m_open && outer() != nullptr;
}

void UnitOfWork::close() noexcept
{
    auto &units = openUnits();
    units.erase(std::remove(units.begin(), units.end(), this), units.end());
    m_open = false;
}

void UnitOfWork::commit()
{
    if (!m_open)
        return;
    if (m_doomed) {
        rollback();
        throw fb::Error(fb::ErrorKind::Other,
                        QStringLiteral("Zmiany wycofano, ponieważ część operacji nie powiodła się."));
    }
    if (outer()) {
        close();
        return;
    }
    m_transaction.commitRetaining();
    close();
}

void UnitOfWork::rollback() noexcept
{
    if (!m_open)
        return;
    if (!m_savepoint.isEmpty()) {
        try {
            fb::Statement st(m_transaction, QStringLiteral("ROLLBACK TO SAVEPOINT ") + m_savepoint);
            st.execute();
        } catch (...) {
            // The transaction went with the failure; whoever owns it rolls back the rest.
        }
    } else if (UnitOfWork *o = outer()) {
        o->m_doomed = true;
    } else {
        try {
            m_transaction.rollbackRetaining();
        } catch (...) {
            // A lost connection cannot roll back; detaching ends the work anyway,
            // and the error that brought us here is the one worth reporting.
        }
    }
    close();
}

} // namespace hv
