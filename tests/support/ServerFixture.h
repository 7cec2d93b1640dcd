#pragma once

#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "support/ServerDatabase.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>

namespace hv::test {

// A fresh database on the Firebird server on loopback, made from the schema
// and the test's rows, with m_db attached for checking what was committed and
// m_name the name workstations open it by. Skips without a server or account.
class ServerFixture : public ::testing::Test
{
protected:
    // The start of the database file's name, and the rows after the schema.
    virtual QString prefix() const = 0;
    virtual QString fixtureRows() const = 0;

    void SetUp() override
    {
        if (ServerDatabase::noAccount())
            GTEST_SKIP() << ServerDatabase::kNoAccount;
        try {
            fb::CreateOptions options;
            options.forcedWrites = false;
            m_name = ServerDatabase::name(m_server.create(m_db, prefix(), options));
        } catch (const fb::Error &e) {
            if (ServerDatabase::skips(e))
                GTEST_SKIP() << "no Firebird server on loopback: " << e.message().toStdString();
            FAIL() << "cannot create a database on the server: " << e.message().toStdString();
        }
        m_db.executeScript(TempDatabase::schemaScript());
        m_db.executeScript(fixtureRows());
    }

    void TearDown() override { m_db.close(); }

    // Whether SetUp made the database (a derived SetUp goes on only then).
    bool ready() const { return !IsSkipped() && !HasFatalFailure(); }

    ServerDatabase m_server;
    QString m_name;
    fb::Connection m_db;
};

// Two workstations, A and B, attached to the database as well.
class TwoWorkstations : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        if (!ready())
            return;
        m_a.open(m_name, ServerDatabase::account());
        m_b.open(m_name, ServerDatabase::account());
    }

    void TearDown() override
    {
        m_a.close();
        m_b.close();
        ServerFixture::TearDown();
    }

    fb::Connection m_a;   // workstation A
    fb::Connection m_b;   // workstation B
};

} // namespace hv::test
