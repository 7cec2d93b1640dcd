#pragma once

#include "data/DataServices.h"
#include "data/Session.h"
#include "data/fb/Connection.h"
#include "support/TempDataDir.h"
#include "support/TempDatabase.h"

#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <memory>

namespace hv::test {

// A temporary data folder and database opened as the program opens its own:
// the program's session on it (installed as Session::instance()) and the data
// services with their log. Test fixtures derive from it and name their rows
// in fixture(); a derived SetUp calls this one first.
class ServicesFixture : public ::testing::Test
{
protected:
    // Rows run after the schema (none by default).
    virtual QString fixture() const { return {}; }

    void SetUp() override;
    void TearDown() override;

    // The log written so far.
    QString logText() const;
    QString logPath() const { return dataDir.filePath(QStringLiteral("Halvora2.log")); }
    // Runs a statement on the shared transaction and commits it (retaining).
    void exec(const QString &sql);
    // Rows as the shared transaction sees them (committed or not), and as a
    // connection of its own sees them (committed only): one line per row,
    // the columns joined by "|", null as "null".
    QStringList seen(const QString &sql);
    QStringList committed(const QString &sql);
    // A second workstation on the same database.
    void openOther(fb::Connection &other) const;

    TempDataDir dataDir;
    std::unique_ptr<TempDatabase> db;
    Session session;
    std::unique_ptr<TDM> tdm;
};

} // namespace hv::test
