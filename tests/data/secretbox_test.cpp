#include "data/SecretBox.h"

#include "data/base/AppPaths.h"
#include "support/QtPrinters.h"
#include "support/TempDataDir.h"

#include <QFile>
#include <gtest/gtest.h>

using hv::SecretBox;

namespace {

class SecretBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        useMachineId("0123456789abcdef0123456789abcdef");
    }
    // The override is static and outlives the fixture, while the file it names goes with the
    // temporary folder, so it is reset after each test.
    void TearDown() override { SecretBox::setMachineIdPathOverride(QString()); }

    // Stands in for /etc/machine-id; an empty id means no machine id at all.
    void useMachineId(const QByteArray &id)
    {
        // A new number for each call gives a path not used before; for an empty id it therefore
        // names a file that does not exist.
        const QString path = data.filePath(QStringLiteral("machine-id-") + QString::number(++files));
        if (!id.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(id + '\n');
        }
        SecretBox::setMachineIdPathOverride(path);
    }
    QString keyFile() const { return data.filePath(QStringLiteral("secret.key")); }

    hv::test::TempDataDir data;
    int files = 0;
};

TEST_F(SecretBoxTest, RoundTripCarriesTheMarkerAndHidesTheText)
{
    for (const QString &plain : {QStringLiteral("masterkey"), QString::fromUtf8("Zażółć gęślą jaźń"), QString()}) {
        const auto stored = SecretBox::protect(plain);
        ASSERT_TRUE(stored.has_value());
        EXPECT_TRUE(stored->startsWith(QLatin1String("SBX1:")));
        EXPECT_TRUE(SecretBox::isProtected(*stored));
        // Every string contains the empty one, so the check would fail for it without saying
        // anything about secrecy.
        if (!plain.isEmpty()) {
            EXPECT_FALSE(stored->contains(plain));
        }
        EXPECT_EQ(SecretBox::unprotect(*stored), std::optional<QString>(plain));
    }
    // A fresh nonce each time.
    EXPECT_NE(SecretBox::protect(QStringLiteral("a")), SecretBox::protect(QStringLiteral("a")));
    EXPECT_FALSE(QFile::exists(keyFile()));   // the machine id served, no key file made
}

TEST_F(SecretBoxTest, PlainValuesAreTakenAsTheyAre)
{
    EXPECT_FALSE(SecretBox::isProtected(QStringLiteral("masterkey")));
    // Without the marker the value is handed back unchanged, so settings stored as plain text stay
    // readable.
    EXPECT_EQ(SecretBox::unprotect(QStringLiteral("masterkey")), std::optional<QString>(QStringLiteral("masterkey")));
    EXPECT_EQ(SecretBox::unprotect(QString()), std::optional<QString>(QString()));
}

TEST_F(SecretBoxTest, BoundToThisComputer)
{
    const auto stored = SecretBox::protect(QStringLiteral("tajne"));
    ASSERT_TRUE(stored.has_value());
    useMachineId("fedcba9876543210fedcba9876543210");   // another computer
    EXPECT_EQ(SecretBox::unprotect(*stored), std::nullopt);
}

TEST_F(SecretBoxTest, DamagedValuesAreRefused)
{
    const QString stored = *SecretBox::protect(QStringLiteral("tajne"));
    QString flipped = stored;
    const qsizetype last = flipped.size() - 3;
    // The replacement is chosen to differ from the character that is there, so the text is certain
    // to change.
    flipped[last] = flipped[last] == u'A' ? u'B' : u'A';
    EXPECT_EQ(SecretBox::unprotect(flipped), std::nullopt);
    EXPECT_EQ(SecretBox::unprotect(QStringLiteral("SBX1:")), std::nullopt);
    EXPECT_EQ(SecretBox::unprotect(QStringLiteral("SBX1:***")), std::nullopt);
    // Keeps the five characters of the marker and 15 of the payload: recognisable, but cut short.
    EXPECT_EQ(SecretBox::unprotect(stored.left(20)), std::nullopt);
}

TEST_F(SecretBoxTest, WithoutMachineIdAnOwnerOnlyKeyFileServes)
{
    useMachineId(QByteArray());
    const auto stored = SecretBox::protect(QStringLiteral("tajne"));
    ASSERT_TRUE(stored.has_value());
    ASSERT_TRUE(QFile::exists(keyFile()));
    EXPECT_EQ(QFile::permissions(keyFile()) & 0x7777,
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_EQ(QFile(keyFile()).size(), 32);
    EXPECT_EQ(SecretBox::unprotect(*stored), std::optional<QString>(QStringLiteral("tajne")));

    // The key file is reused, not replaced.
    const auto second = SecretBox::protect(QStringLiteral("drugie"));
    EXPECT_EQ(SecretBox::unprotect(*stored), std::optional<QString>(QStringLiteral("tajne")));
    EXPECT_EQ(SecretBox::unprotect(*second), std::optional<QString>(QStringLiteral("drugie")));

}

// Where there is a machine id, a key file in the data folder (copied there
// with the folder, or left from a time without one) is never used: what it
// sealed counts as sealed on another computer, and new values use the id.
TEST_F(SecretBoxTest, WithAMachineIdTheKeyFileIsNeverUsed)
{
    useMachineId(QByteArray());
    const QString stored = *SecretBox::protect(QStringLiteral("tajne"));
    ASSERT_TRUE(QFile::exists(keyFile()));

    useMachineId("0123456789abcdef0123456789abcdef");
    EXPECT_EQ(SecretBox::unprotect(stored), std::nullopt);
    EXPECT_EQ(SecretBox::open(stored).status, SecretBox::Opened::OtherComputer);
    const QString fresh = *SecretBox::protect(QStringLiteral("nowe"));
    EXPECT_EQ(SecretBox::open(fresh).status, SecretBox::Opened::Opened);
    // Sealed with the id, not the key file: without the id it does not open.
    useMachineId(QByteArray());
    EXPECT_EQ(SecretBox::open(fresh).status, SecretBox::Opened::OtherComputer);
    EXPECT_EQ(SecretBox::unprotect(stored), std::optional<QString>(QStringLiteral("tajne")));
}

TEST_F(SecretBoxTest, OpenTellsPlainOpenedOtherComputerAndDamagedApart)
{
    const QString stored = *SecretBox::protect(QStringLiteral("tajne"));
    const SecretBox::Result here = SecretBox::open(stored);
    EXPECT_EQ(here.status, SecretBox::Opened::Opened);
    EXPECT_EQ(here.plain, QStringLiteral("tajne"));
    const SecretBox::Result plain = SecretBox::open(QStringLiteral("masterkey"));
    EXPECT_EQ(plain.status, SecretBox::Opened::Plain);
    EXPECT_EQ(plain.plain, QStringLiteral("masterkey"));
    for (const QString &damaged : {QStringLiteral("SBX1:"), QStringLiteral("SBX1:***"), stored.left(20)})
        EXPECT_EQ(SecretBox::open(damaged).status, SecretBox::Opened::Damaged) << damaged.toStdString();
    useMachineId("fedcba9876543210fedcba9876543210");
    EXPECT_EQ(SecretBox::open(stored).status, SecretBox::Opened::OtherComputer);
}

TEST_F(SecretBoxTest, ADamagedKeyFileIsNotReplacedSilently)
{
    useMachineId(QByteArray());
    QFile f(keyFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("short");
    // Closing flushes the five bytes to disk before SecretBox looks at the file.
    f.close();
    // Refusing is the point: a new key written over the file would make everything protected with
    // the old one unreadable for good.
    EXPECT_EQ(SecretBox::protect(QStringLiteral("tajne")), std::nullopt);
    EXPECT_EQ(QFile(keyFile()).size(), 5);
}

} // namespace
