#pragma once

#include "data/Container.h"
#include "data/SecretBox.h"
#include "data/base/AppPaths.h"
#include "support/TempDataDir.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hv::test {

// A data folder and a program folder of their own, an installation file with
// the stock password "stock-secret" and a fixed machine identity, so that
// params.cd can be written and read back.
class AccountFixture : public ::testing::Test
{
protected:
    static QString stock() { return QStringLiteral("stock-secret"); }

    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(program.isValid());
        AppPaths::setProgramFolderOverride(program.path());
        writeFile(program.filePath(QStringLiteral("Instalacja.ini")),
                  "[Instalacja]\nHasloAdministratora=" + stock().toUtf8() + "\n");
        const QString id = data.filePath(QStringLiteral("machine-id"));
        writeFile(id, "00112233445566778899aabbccddeeff\n");
        SecretBox::setMachineIdPathOverride(id);
    }
    void TearDown() override
    {
        AppPaths::setProgramFolderOverride(QString());
        SecretBox::setMachineIdPathOverride(QString());
    }

    // The same data folder seen from another computer (its own machine id),
    // as when the folder is copied over.
    void moveToAnotherComputer()
    {
        const QString id = data.filePath(QStringLiteral("other-machine-id"));
        writeFile(id, "ffeeddccbbaa99887766554433221100\n");
        SecretBox::setMachineIdPathOverride(id);
    }

    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The payload of params.cd as it lies in the file (no container key).
    static QByteArray paramsPayload()
    {
        QByteArray payload;
        EXPECT_EQ(containerDecodeWithKey(readFile(AppPaths::paramsFile()), QString(), &payload),
                  ContainerStatus::Ok);
        return payload;
    }
    static QStringList lines(const QString &user, const QString &password)
    {
        return {QStringLiteral("user_name=") + user, QStringLiteral("password=") + password,
                QStringLiteral("lc_ctype=UNICODE_FSS")};
    }

    TempDataDir data;
    QTemporaryDir program;
};

} // namespace hv::test
