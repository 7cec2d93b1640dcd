#include "data/ConnectionAccount.h"

#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "data/Container.h"
#include "data/SecretBox.h"
#include "support/Fifo.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDataDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using hv::test::ScriptedPrompts;

namespace {

const QString kBadFormat = QStringLiteral("Błędny format pliku.");

class ConnectionAccountTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        ASSERT_TRUE(program.isValid());
        hv::AppPaths::setProgramFolderOverride(program.path());
        // This password is the one the cases below expect wherever the connection file gives none.
        writeInstallation("[Instalacja]\nHasloAdministratora=stock-secret\nAdresInstrukcji=\n");
        // A fixed machine id makes the protected password repeatable within a test; one case swaps
        // it to play another computer.
        const QString id = data.filePath(QStringLiteral("machine-id"));
        writeFile(id, "00112233445566778899aabbccddeeff\n");
        hv::SecretBox::setMachineIdPathOverride(id);
    }
    // The overrides are static and outlive the fixture object, so they are cleared here, while
    // both temporary folders still exist. Left set, they would lead the next test to deleted
    // paths.
    void TearDown() override
    {
        hv::AppPaths::setProgramFolderOverride(QString());
        hv::SecretBox::setMachineIdPathOverride(QString());
    }

    // Returns void because ASSERT_TRUE needs it. A failed open leaves only this helper, not the
    // test that called it. The file is flushed and closed when f goes out of scope.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void writeInstallation(const QByteArray &text) { writeFile(program.filePath(QStringLiteral("Instalacja.ini")), text); }
    // With the default empty key the container is unprotected, so reading it asks for no password.
    void writeParams(const QByteArray &payload, const QString &key = {})
    {
        writeFile(hv::AppPaths::paramsFile(), hv::containerEncode(payload, key));
    }
    // The full expected list. Order counts in the comparison, and lc_ctype is the same whatever
    // the file says.
    static QStringList lines(const char *user, const char *password)
    {
        return {QStringLiteral("user_name=") + QString::fromUtf8(user),
                QStringLiteral("password=") + QString::fromUtf8(password),
                QStringLiteral("lc_ctype=UNICODE_FSS")};
    }

    hv::test::TempDataDir data;
    QTemporaryDir program;
};

TEST_F(ConnectionAccountTest, DefaultsWithoutParamsFile)
{
    ScriptedPrompts prompts;
    ASSERT_FALSE(QFile::exists(hv::AppPaths::paramsFile()));
    EXPECT_EQ(hv::connectionParameters(), lines("SYSDBA", "stock-secret"));
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(ConnectionAccountTest, MissingInstallationFileGivesAnEmptyStockPassword)
{
    QFile::remove(program.filePath(QStringLiteral("Instalacja.ini")));
    EXPECT_EQ(hv::stockPassword(), QString());
    EXPECT_EQ(hv::connectionParameters(), lines("SYSDBA", ""));
}

TEST_F(ConnectionAccountTest, WrittenFileIsOwnerOnlyProtectedAndReadsBack)
{
    ScriptedPrompts prompts;
    // The password holds an equals sign, a semicolon and a non-ASCII letter, so reading must split
    // the line at the first "=" alone and keep the rest.
    ASSERT_TRUE(hv::writeConnectionFile(QStringLiteral("recepcja"), QString::fromUtf8("hasło=z;znakami")));
    const QString path = hv::AppPaths::paramsFile();
    ASSERT_TRUE(QFile::exists(path));
    // The mask keeps the owner, user, group and other digits, so any right for group or others, or
    // an execute bit, fails the comparison. The user bits tell what the current user may do, here
    // the owner.
    EXPECT_EQ(QFile::permissions(path) & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray payload;
    ASSERT_EQ(hv::containerDecodeWithKey(f.readAll(), QString(), &payload), hv::ContainerStatus::Ok);   // no container key
    const QStringList stored = QString::fromUtf8(payload).split(QStringLiteral("\r\n"));
    ASSERT_EQ(stored.size(), 4);   // three lines, each ended by CR LF
    EXPECT_EQ(stored[0], QStringLiteral("user_name=recepcja"));
    // The stored password carries a prefix that marks it as protected; a value without it is taken
    // as plain text, as the next test shows.
    EXPECT_TRUE(stored[1].startsWith(QStringLiteral("password=SBX1:")));
    EXPECT_FALSE(payload.contains("hasło"));
    EXPECT_EQ(stored[2], QStringLiteral("lc_ctype=UNICODE_FSS"));
    EXPECT_EQ(stored[3], QString());

    EXPECT_EQ(hv::connectionParameters(), lines("recepcja", "hasło=z;znakami"));
    EXPECT_TRUE(prompts.calls().empty());

    // Written again over the old one.
    ASSERT_TRUE(hv::writeConnectionFile(QStringLiteral("inny"), QStringLiteral("nowe")));
    EXPECT_EQ(hv::connectionParameters(), lines("inny", "nowe"));
}

TEST_F(ConnectionAccountTest, PlainPasswordOfAnEarlierInstallationIsAccepted)
{
    writeParams("user_name=ANNA\r\npassword=plain-text\r\nlc_ctype=NONE\r\n");
    ScriptedPrompts prompts;
    EXPECT_EQ(hv::connectionParameters(), lines("ANNA", "plain-text"));   // lc_ctype never from the file
    EXPECT_TRUE(prompts.calls().empty());
}

TEST_F(ConnectionAccountTest, EmptyOrMissingValuesKeepTheDefaults)
{
    // Each value falls back on its own: a file with just a password still gets the default user.
    // An empty value counts as missing, and of two user_name lines the first wins.
    const struct { const char *payload; QStringList expected; } cases[] = {
        {"user_name=\r\npassword=\r\nlc_ctype=UNICODE_FSS\r\n", lines("SYSDBA", "stock-secret")},
        {"password=only\r\n", lines("SYSDBA", "only")},
        {"user_name=only\n", lines("only", "stock-secret")},             // bare LF
        {"USER_NAME=Upper\r\nPassword=Pw\r\n", lines("Upper", "Pw")},   // names in any case
        {"user_name=first\r\nuser_name=second\r\n", lines("first", "stock-secret")},
        {"something else\r\n", lines("SYSDBA", "stock-secret")},
    };
    for (const auto &c : cases) {
        writeParams(c.payload);
        ScriptedPrompts prompts;
        EXPECT_EQ(hv::connectionParameters(), c.expected) << c.payload;
    }
}

TEST_F(ConnectionAccountTest, DamagedFileSaysSoAndUsesTheDefaults)
{
    writeFile(hv::AppPaths::paramsFile(), "not a container at all");
    ScriptedPrompts prompts;
    prompts.expectWarn(kBadFormat, hv::appTitle());
    EXPECT_EQ(hv::connectionParameters(), lines("SYSDBA", "stock-secret"));
    EXPECT_EQ(prompts.beepCount(), 1);
}

TEST_F(ConnectionAccountTest, PasswordFromAnotherComputerSaysSoAndUsesTheDefaults)
{
    ASSERT_TRUE(hv::writeConnectionFile(QStringLiteral("recepcja"), QStringLiteral("tajne")));
    const QString other = data.filePath(QStringLiteral("other-machine-id"));
    writeFile(other, "ffeeddccbbaa99887766554433221100\n");
    hv::SecretBox::setMachineIdPathOverride(other);

    ScriptedPrompts prompts;
    prompts.expectWarn(hv::otherComputerPasswordText(), hv::appTitle());
    EXPECT_EQ(hv::connectionParameters(), lines("SYSDBA", "stock-secret"));
    EXPECT_EQ(prompts.beepCount(), 1);
    EXPECT_TRUE(hv::otherComputerPasswordText().contains(QStringLiteral("innego komputera")));
    EXPECT_TRUE(hv::otherComputerPasswordText().contains(QStringLiteral("Wybór bazy danych")));
}

// A folder made on a computer without a machine id carries its key file;
// copied to one with a machine id, the key file opens nothing there.
TEST_F(ConnectionAccountTest, AKeyFileCopiedWithTheFolderDoesNotGiveThePasswordBack)
{
    const QString none = data.filePath(QStringLiteral("no-machine-id"));
    hv::SecretBox::setMachineIdPathOverride(none);
    ASSERT_TRUE(hv::writeConnectionFile(QStringLiteral("recepcja"), QStringLiteral("tajne")));
    ASSERT_TRUE(QFile::exists(hv::AppPaths::dataFolder() + QStringLiteral("secret.key")));
    {
        ScriptedPrompts prompts;
        EXPECT_EQ(hv::connectionParameters(), lines("recepcja", "tajne"));
    }
    hv::SecretBox::setMachineIdPathOverride(data.filePath(QStringLiteral("machine-id")));
    ScriptedPrompts prompts;
    prompts.expectWarn(hv::otherComputerPasswordText(), hv::appTitle());
    EXPECT_EQ(hv::connectionParameters(), lines("SYSDBA", "stock-secret"));
}

// Not a sealed value at all: that is damage, not another computer.
TEST_F(ConnectionAccountTest, AMangledPasswordCountsAsDamaged)
{
    writeParams("user_name=recepcja\r\npassword=SBX1:***\r\n");
    ScriptedPrompts prompts;
    prompts.expectWarn(kBadFormat, hv::appTitle());
    EXPECT_EQ(hv::connectionParameters(), lines("SYSDBA", "stock-secret"));
}

TEST_F(ConnectionAccountTest, ProtectedFileWithCancelledPasswordUsesTheDefaultsSilently)
{
    writeParams("user_name=ANNA\r\npassword=x\r\n", hv::containerKeyFromPassword(QStringLiteral("klucz")));
    {
        ScriptedPrompts prompts;
        // No value stands for a cancelled dialog. No warning is scripted, so one would fail the
        // test. The second block reads the same file again and is asked again.
        prompts.expectPassword(std::nullopt, QStringLiteral("Hasło"));
        EXPECT_EQ(hv::connectionParameters(), lines("SYSDBA", "stock-secret"));
    }
    {
        ScriptedPrompts prompts;
        prompts.expectPassword(QStringLiteral("klucz"));
        EXPECT_EQ(hv::connectionParameters(), lines("ANNA", "x"));
    }
}

TEST_F(ConnectionAccountTest, UserNameWithAControlCharacterCountsAsDamaged)
{
    // The database client would read "SYSDBA\0x" as SYSDBA: another account.
    const QByteArray names[] = {
        QByteArray("SYSDBA\0recepcja", 15), QByteArray("\0", 1), "recep\tcja", "recepcja\r", "a\x1b[2Jb",
        "del\x7f", "c1\xc2\x85x",   // U+0085, a control character of Latin-1
    };
    // The names with a zero byte are built with an explicit length, since a plain literal would
    // end at that byte. "recepcja\r" gives CR CR LF, so the spare CR must be noticed and not
    // trimmed away. Failures print hex because the characters themselves would not be visible.
    for (const QByteArray &name : names) {
        writeParams("user_name=" + name + "\r\npassword=plain\r\n");
        ScriptedPrompts prompts;
        prompts.expectWarn(kBadFormat, hv::appTitle());
        EXPECT_EQ(hv::connectionParameters(), lines("SYSDBA", "stock-secret")) << name.toHex().constData();
        EXPECT_EQ(prompts.beepCount(), 1);
    }
    // Letters of any script are not control characters.
    writeParams("user_name=Zażółć Ǆ 用户\r\n");
    ScriptedPrompts prompts;
    EXPECT_EQ(hv::connectionParameters(), lines("Zażółć Ǆ 用户", "stock-secret"));
}

TEST_F(ConnectionAccountTest, UserNameWithAControlCharacterIsNotWritten)
{
    // Written as it stands, the first name would put a password line of its own ahead of the real
    // one.
    const QString names[] = {QStringLiteral("a\r\npassword=injected"), QStringLiteral("a\nb"),
                             QString::fromUtf8("SYSDBA\0x", 8), QStringLiteral("tab\there"), QStringLiteral("esc\x1b")};
    for (const QString &name : names)
        EXPECT_FALSE(hv::writeConnectionFile(name, QStringLiteral("x"))) << name.toUtf8().toHex().constData();
    EXPECT_FALSE(QFile::exists(hv::AppPaths::paramsFile()));
}

TEST_F(ConnectionAccountTest, NamedPipeInPlaceOfTheFileCountsAsDamaged)
{
    // Opening a pipe normally waits for the other end, so both calls run through finishesWithin,
    // where a hang becomes a failed assertion.
    const hv::test::Fifo pipe(hv::AppPaths::paramsFile());
    ASSERT_TRUE(pipe.isValid());
    ScriptedPrompts prompts;
    prompts.expectWarn(kBadFormat, hv::appTitle());
    QStringList parameters;
    ASSERT_TRUE(hv::test::finishesWithin([&] { parameters = hv::connectionParameters(); }, pipe));
    EXPECT_EQ(parameters, lines("SYSDBA", "stock-secret"));

    // Starts as true so that the false below can only come from the call.
    bool written = true;
    ASSERT_TRUE(hv::test::finishesWithin([&] { written = hv::writeConnectionFile(QStringLiteral("u"), QStringLiteral("p")); }, pipe));
    EXPECT_FALSE(written);
    // Refusing must also leave the pipe in place, not replace it with a regular file.
    EXPECT_TRUE(pipe.stillAPipe());
}

TEST_F(ConnectionAccountTest, DataFolderIsCreatedWhenMissing)
{
    // The override from SetUp still names the machine id file, which is deleted here with the
    // folder.
    QDir(data.path()).removeRecursively();
    ASSERT_FALSE(QDir(data.path()).exists());
    // The machine id file went with the folder; the key file takes over.
    EXPECT_TRUE(hv::writeConnectionFile(QStringLiteral("u"), QStringLiteral("p")));
    EXPECT_EQ(hv::connectionParameters(), lines("u", "p"));
}

TEST(InstallationFile, ShippedFileHoldsTheInstallationKeys)
{
    // Reads the file in the source tree, so no fixture is needed. The password must have a value,
    // while the other keys need only be present and may be empty.
    const hv::IniFile ini(QStringLiteral(HV_SOURCE_DIR "/resources/Instalacja.ini"));
    EXPECT_FALSE(ini.readString(QStringLiteral("Instalacja"), QStringLiteral("HasloAdministratora")).isEmpty());
    for (const char *key : {"AdresInstrukcji", "AdresProducenta", "PolecenieEmail"})
        EXPECT_TRUE(ini.hasKey(QStringLiteral("Instalacja"), QString::fromLatin1(key))) << key;
}

} // namespace
