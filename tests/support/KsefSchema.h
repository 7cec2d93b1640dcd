#pragma once

// The official FA(3) schema for the structured invoice tests: where it is
// (HV_KSEF_SCHEMA_DIR, by default ../shared/ksef beside the source tree), a
// check of a file against it, and the file read back as paths and values.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

namespace hv::test {

QString ksefSchemaDir();
// Empty when the schema and xmllint are there, else what is missing.
QString ksefSchemaMissing();
// Whether a missing tool or schema fails the test instead of skipping it: under CI.
bool underCi();

struct SchemaCheck
{
    bool valid = false;
    QString output;   // xmllint's words
};
// Runs the schema folder's validate on the bytes (written to a temporary file).
SchemaCheck validateFa3(const QByteArray &xml);

// Every element's text by its path from the root ("Faktura/Fa/P_15"), in file
// order; attributes under "path@name".
QMap<QString, QStringList> fa3Fields(const QByteArray &xml);

// Empty when the program is on PATH, else a sentence naming its Debian package.
QString toolMissing(const QString &program, const QString &package);

} // namespace hv::test

// A test needing what `why` (an expression giving an empty QString when all is
// there) names skips with those words; under CI (the environment variable CI
// set) it fails.
#define HV_REQUIRE_NOTHING_MISSING(why)                                         \
    do {                                                                        \
        const QString hvMissing = (why);                                        \
        if (!hvMissing.isEmpty()) {                                             \
            if (::hv::test::underCi())                                          \
                FAIL() << hvMissing.toStdString();                              \
            GTEST_SKIP() << hvMissing.toStdString();                            \
        }                                                                       \
    } while (false)

// Without the schema a test skips, saying where the ministry publishes it.
#define HV_REQUIRE_KSEF_SCHEMA() HV_REQUIRE_NOTHING_MISSING(::hv::test::ksefSchemaMissing())
#define HV_REQUIRE_TOOL(program, package) HV_REQUIRE_NOTHING_MISSING(::hv::test::toolMissing(program, package))
