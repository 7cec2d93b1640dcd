#pragma once

#include "connection/SchemaVersion.h"
#include "connection/UpgradeSteps.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <stdexcept>
#include <vector>

namespace hv::fb { class Connection; }

namespace hv {

// A failed upgrade: the message, and the version the database stays at.
class UpgradeError : public std::runtime_error
{
public:
    UpgradeError(const QString &message, int version);
    const QString &message() const { return m_message; }
    int version() const { return m_version; }

private:
    QString m_message;
    int m_version;
};

// Runs the upgrade steps on an attached database, from its version to the
// program's. Each change commits on its own (a column added in a transaction
// is unknown to an update in the same one), a change already in the system
// tables is skipped, and the version is recorded after a step's last commit,
// so a step that fails leaves the database at the version before it, and
// running again finishes the work.
//
// The version row is held by a no-wait update for the whole run, so that of
// two workstations only one upgrades.
class SchemaUpgrade
{
public:
    using Log = std::function<void(const QString &)>;

    SchemaUpgrade(fb::Connection &connection, std::vector<UpgradeStep> steps, int target = kSchemaVersion);

    int target() const { return m_target; }

    // The attachments other than this one (system ones aside), one
    // "user, address (program), since HH:MM" text each. Throws fb::Error.
    QStringList otherAttachments();
    // Whether this account may alter the database (SYSDBA, the owner or the
    // RDB$ADMIN role); otherwise *why says who may. Throws fb::Error.
    bool mayAlter(QString *why) { return mayAlter(m_connection, why); }
    static bool mayAlter(fb::Connection &connection, QString *why);

    // A metadata change that meets "object ... is in use" (another attachment
    // uses the table) is tried again this often, waiting between the tries.
    void setInUseRetries(int retries, int waitMs);

    // Runs the steps above the database's version, one line per step to the
    // log. Throws UpgradeError (the database stays at its version) when a
    // step fails, another workstation holds the version row or the database
    // changed meanwhile.
    void run(const Log &log);

private:
    void runStep(const UpgradeStep &step, const Log &log);
    void runMetadata(const UpgradeChange &change);

    fb::Connection &m_connection;
    std::vector<UpgradeStep> m_steps;
    int m_target;
    int m_inUseRetries = 5;
    int m_inUseWaitMs = 2000;
};

} // namespace hv
