#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace hv::fb { class Connection; class Transaction; }

namespace hv {

// One statement of an upgrade step and how the system tables tell that its
// change is already in the database.
struct UpgradeChange
{
    enum class Kind {
        Metadata,   // committed on its own, skipped when the system tables show it
        Data        // run as written (the step's text makes it idempotent), after the metadata before it
    };
    enum class Object { None, Relation, Field, Index, Constraint, Generator, Trigger };

    Kind kind = Kind::Data;
    QString sql;
    Object object = Object::None;
    QString relation;           // Field: its table
    QString name;               // the object's name
    bool creates = true;        // false: a drop, skipped when the object is gone
    bool always = false;        // Metadata that may run again as it is (create or alter, statistics)

    // Whether the change is there already (Metadata only). Throws fb::Error.
    bool isDone(fb::Transaction &transaction) const;
};

// The statement as a change; a metadata statement of a form whose presence
// cannot be read from the system tables is refused (fb::Error Usage), so that
// no step can hold a change that would fail when run again.
UpgradeChange classifyUpgradeStatement(const QString &sql);

// A step from version `version - 1` to `version`: its statements in order,
// then its code where SQL alone cannot do it.
struct UpgradeStep
{
    using Log = std::function<void(const QString &)>;

    int version = 0;
    QString name;                   // "002-wplaty-data"
    std::vector<UpgradeChange> changes;
    // Runs after the statements, on the connection; must be idempotent and
    // commit its own work. Throws on failure.
    std::function<void(fb::Connection &, const Log &)> code;
};

// The steps of db/upgrades (installed as "upgrades" in the program folder):
// files "NNN-what.sql", NNN the version the step leads to, in order. Checks
// that they lead from version 1 to `target` without a gap. Throws fb::Error
// (Usage) with a Polish message naming the file.
std::vector<UpgradeStep> loadUpgradeSteps(const QString &folder, int target);

// The program's folder of the steps.
QString upgradeFolder();

} // namespace hv
