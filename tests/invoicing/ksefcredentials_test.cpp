// The workstation's KSeF credentials: certificates and keys read from the
// administrator's files, kept sealed for this computer only.
#include "invoicing/ksef/KsefCertificate.h"
#include "invoicing/ksef/KsefCredentials.h"
#include "invoicing/ksef/OfflineCode.h"

#include "support/AccountFixture.h"
#include "support/QtPrinters.h"
#include "support/TestCertificates.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing::ksef;
using hv::test::TestCertificates;

namespace {

class KsefCredentialsTest : public hv::test::AccountFixture
{
protected:
    void SetUp() override
    {
        AccountFixture::SetUp();
        ASSERT_TRUE(certs.isValid());
        rsa = certs.make(QStringLiteral("rsa"), TestCertificates::Key::Rsa, QStringLiteral("01F20A5D352AE590"));
        ASSERT_TRUE(rsa.ok) << rsa.error.toStdString();
    }

    KsefCredential credentialOf(const TestCertificates::Made &made)
    {
        KsefCredential c;
        const auto info = readCertificate(TestCertificates::readFile(made.certificatePem));
        EXPECT_TRUE(info.has_value());
        const auto key = readPrivateKey(TestCertificates::readFile(made.keyPem), QString());
        EXPECT_TRUE(key.has_value());
        if (info && key) {
            c.certificateDer = info->der;
            c.privateKey = *key;
            c.serialHex = info->serialHex;
        }
        return c;
    }

    TestCertificates certs;
    TestCertificates::Made rsa;
};

TEST_F(KsefCredentialsTest, CertificatesReadFromPemAndDerAlike)
{
    QString error;
    const auto pem = readCertificate(TestCertificates::readFile(rsa.certificatePem), &error);
    ASSERT_TRUE(pem.has_value()) << error.toStdString();
    const auto der = readCertificate(TestCertificates::readFile(rsa.certificateDer), &error);
    ASSERT_TRUE(der.has_value()) << error.toStdString();
    EXPECT_EQ(pem->der, der->der);
    EXPECT_EQ(pem->der, TestCertificates::readFile(rsa.certificateDer));
    // The serial's bytes as they are, the leading zero of its first one too.
    EXPECT_EQ(pem->serialHex, QStringLiteral("01F20A5D352AE590"));
    EXPECT_TRUE(pem->hasKsefSerial());
    EXPECT_TRUE(pem->subject.contains(QStringLiteral("CN=Hotel Testowy"))) << pem->subject.toStdString();
    EXPECT_TRUE(pem->subject.contains(QStringLiteral("O=Hotel Testowy Sp. z o.o."))) << pem->subject.toStdString();
    EXPECT_EQ(pem->keyType, QStringLiteral("RSA 2048"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_LE(pem->validFrom, now.addSecs(60));
    EXPECT_GT(pem->validTo, now.addDays(360));
    EXPECT_TRUE(pem->isValidAt(now.addSecs(60)));
    EXPECT_FALSE(pem->isValidAt(now.addDays(400)));

    EXPECT_FALSE(readCertificate(TestCertificates::readFile(rsa.keyPem), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(readCertificate(QByteArray("nie certyfikat")).has_value());
}

TEST_F(KsefCredentialsTest, ProtectedKeysNeedTheirPassword)
{
    const QByteArray encrypted = TestCertificates::readFile(rsa.encryptedKeyPem);
    const QByteArray plainKey = TestCertificates::readFile(rsa.keyPem);
    EXPECT_TRUE(privateKeyNeedsPassword(encrypted));
    EXPECT_FALSE(privateKeyNeedsPassword(plainKey));

    QString error;
    EXPECT_FALSE(readPrivateKey(encrypted, QStringLiteral("złe"), &error).has_value());
    EXPECT_EQ(error, QStringLiteral("Nieprawidłowe hasło klucza prywatnego."));
    EXPECT_FALSE(readPrivateKey(encrypted, QString(), &error).has_value());
    const auto opened = readPrivateKey(encrypted, QStringLiteral("tajne-haslo"), &error);
    ASSERT_TRUE(opened.has_value()) << error.toStdString();
    // The same key either way, as unencrypted PKCS#8.
    EXPECT_EQ(*opened, readPrivateKey(plainKey, QString()).value_or(QByteArray()));
    EXPECT_TRUE(keyFitsCertificate(TestCertificates::readFile(rsa.certificateDer), *opened, &error))
        << error.toStdString();
}

TEST_F(KsefCredentialsTest, KeysOfAnotherCertificateOrTooWeakAreRefused)
{
    const auto ec = certs.make(QStringLiteral("ec"), TestCertificates::Key::Ec, QStringLiteral("1122334455667788"));
    const auto weak = certs.make(QStringLiteral("slaby"), TestCertificates::Key::Rsa1024, QStringLiteral("A1B2C3D4E5F60718"));
    ASSERT_TRUE(ec.ok && weak.ok) << ec.error.toStdString() << weak.error.toStdString();
    QString error;
    const QByteArray ecKey = readPrivateKey(TestCertificates::readFile(ec.keyPem), QString()).value_or(QByteArray());
    EXPECT_TRUE(keyFitsCertificate(TestCertificates::readFile(ec.certificateDer), ecKey, &error)) << error.toStdString();
    EXPECT_FALSE(keyFitsCertificate(TestCertificates::readFile(rsa.certificateDer), ecKey, &error));
    EXPECT_EQ(error, QStringLiteral("Klucz prywatny nie należy do wybranego certyfikatu."));
    const QByteArray weakKey = readPrivateKey(TestCertificates::readFile(weak.keyPem), QString()).value_or(QByteArray());
    EXPECT_FALSE(keyFitsCertificate(TestCertificates::readFile(weak.certificateDer), weakKey, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("2048"))) << error.toStdString();
}

TEST_F(KsefCredentialsTest, KeptByUseAndReadBack)
{
    EXPECT_EQ(KsefCredentials::read(credentialUse::Offline).status, KsefCredentials::Status::Missing);
    EXPECT_EQ(offlineCertificateState(), OfflineCertificateState::Missing);
    EXPECT_FALSE(hasOfflineCertificate());

    const KsefCredential offline = credentialOf(rsa);
    KsefCredential token;
    token.kind = KsefCredential::Kind::Token;
    token.token = QStringLiteral("20260105-EC-0123456789-ABCDEF0123-FF|nip-1111111111|0123456789abcdef");
    QString error;
    ASSERT_TRUE(KsefCredentials::write(credentialUse::Offline, offline, &error)) << error.toStdString();
    ASSERT_TRUE(KsefCredentials::write(credentialUse::Authentication, token, &error)) << error.toStdString();
    EXPECT_EQ(KsefCredentials::uses(), (QStringList{credentialUse::Offline, credentialUse::Authentication}));

    const auto readOffline = KsefCredentials::read(credentialUse::Offline);
    ASSERT_EQ(readOffline.status, KsefCredentials::Status::Ok);
    EXPECT_EQ(*readOffline.credential, offline);
    const auto readToken = KsefCredentials::read(credentialUse::Authentication);
    ASSERT_EQ(readToken.status, KsefCredentials::Status::Ok);
    EXPECT_EQ(*readToken.credential, token);
    EXPECT_EQ(offlineCertificateState(), OfflineCertificateState::Ready);
    EXPECT_TRUE(hasOfflineCertificate());
    EXPECT_EQ(offlineCertificateState(QDateTime::currentDateTimeUtc().addDays(400)), OfflineCertificateState::NotValid);

    // A new certificate for one use leaves the others as they were.
    const auto ec = certs.make(QStringLiteral("ec"), TestCertificates::Key::Ec, QStringLiteral("0A000000000000AB"));
    ASSERT_TRUE(ec.ok) << ec.error.toStdString();
    const KsefCredential second = credentialOf(ec);
    EXPECT_EQ(second.serialHex, QStringLiteral("0A000000000000AB"));
    ASSERT_TRUE(KsefCredentials::write(credentialUse::Offline, second, &error)) << error.toStdString();
    EXPECT_EQ(*KsefCredentials::read(credentialUse::Offline).credential, second);
    EXPECT_EQ(*KsefCredentials::read(credentialUse::Authentication).credential, token);

    ASSERT_TRUE(KsefCredentials::remove(credentialUse::Offline, &error)) << error.toStdString();
    EXPECT_EQ(KsefCredentials::read(credentialUse::Offline).status, KsefCredentials::Status::Missing);
    EXPECT_EQ(KsefCredentials::read(credentialUse::Authentication).status, KsefCredentials::Status::Ok);
    EXPECT_EQ(KsefCredentials::uses(), QStringList{credentialUse::Authentication});
    EXPECT_FALSE(hasOfflineCertificate());
    // The last one gone, the file goes too.
    ASSERT_TRUE(KsefCredentials::remove(credentialUse::Authentication, &error)) << error.toStdString();
    EXPECT_FALSE(QFile::exists(KsefCredentials::filePath()));
    EXPECT_EQ(KsefCredentials::read(credentialUse::Authentication).status, KsefCredentials::Status::Missing);
}

TEST_F(KsefCredentialsTest, TheFileHoldsNothingInClear)
{
    const KsefCredential offline = credentialOf(rsa);
    KsefCredential token;
    token.kind = KsefCredential::Kind::Token;
    token.token = QStringLiteral("TOKEN-KSEF-0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(KsefCredentials::write(credentialUse::Offline, offline));
    ASSERT_TRUE(KsefCredentials::write(credentialUse::Authentication, token));

    const QString path = KsefCredentials::filePath();
    EXPECT_EQ(path, AppPaths::dataFolder() + QStringLiteral("ksef.cd"));
    const QByteArray stored = readFile(path);
    ASSERT_FALSE(stored.isEmpty());
    // Owner-only, as the connection file.
    EXPECT_EQ(QFile::permissions(path) & 0x0077, QFileDevice::Permissions());

    // Neither as the bytes, nor in any text form they could take, nor in the
    // container's plain payload.
    QByteArray payload;
    ASSERT_EQ(containerDecodeWithKey(stored, QString(), &payload), ContainerStatus::Ok);
    const QByteArray keyPemBody = TestCertificates::readFile(rsa.keyPem).split('\n').value(1);
    const QByteArray certPemBody = TestCertificates::readFile(rsa.certificatePem).split('\n').value(1);
    ASSERT_GT(keyPemBody.size(), 40);
    const QList<QByteArray> secrets{
        offline.privateKey.mid(40, 64),         offline.privateKey.toBase64().mid(40, 64),
        offline.certificateDer.mid(40, 64),     offline.certificateDer.toBase64().mid(40, 64),
        offline.privateKey.toHex().mid(80, 64), keyPemBody, certPemBody,
        token.token.toUtf8(),                   QByteArray("01F20A5D352AE590")};
    for (const QByteArray &secret : secrets) {
        ASSERT_GE(secret.size(), 16);
        EXPECT_FALSE(stored.contains(secret)) << secret.toStdString();
        EXPECT_FALSE(payload.contains(secret)) << secret.toStdString();
    }
    // The payload names the uses, each with a sealed value only.
    for (const QByteArray &line : payload.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        EXPECT_TRUE(line.contains("=SBX1:")) << line.toStdString();
    }
}

TEST_F(KsefCredentialsTest, ACopyOnAnotherComputerDoesNotOpen)
{
    const QByteArray hash(32, '\x5a');
    QString error;
    EXPECT_TRUE(offlineVerificationLink(KsefEnvironment::Demo, QStringLiteral("1111111111"), hash, &error).isEmpty());
    EXPECT_EQ(error, QStringLiteral("Na tym stanowisku nie wybrano certyfikatu KSeF typu Offline."));
    ASSERT_TRUE(KsefCredentials::write(credentialUse::Offline, credentialOf(rsa)));
    // Kept here, it signs the printout's link.
    EXPECT_TRUE(offlineVerificationLink(KsefEnvironment::Demo, QStringLiteral("1111111111"), hash, &error)
                    .startsWith(QStringLiteral("https://qr-demo.ksef.mf.gov.pl/certificate/Nip/1111111111/1111111111/"
                                               "01F20A5D352AE590/")))
        << error.toStdString();
    moveToAnotherComputer();
    EXPECT_TRUE(offlineVerificationLink(KsefEnvironment::Demo, QStringLiteral("1111111111"), hash, &error).isEmpty());
    EXPECT_TRUE(error.contains(QStringLiteral("innego komputera"))) << error.toStdString();
    const auto there = KsefCredentials::read(credentialUse::Offline);
    EXPECT_EQ(there.status, KsefCredentials::Status::OtherComputer);
    EXPECT_FALSE(there.credential.has_value());
    EXPECT_EQ(offlineCertificateState(), OfflineCertificateState::NotHere);
    EXPECT_FALSE(hasOfflineCertificate());
    EXPECT_TRUE(KsefCredentials::statusText(there.status).contains(QStringLiteral("innego komputera")));

    // Chosen again there, it serves there.
    ASSERT_TRUE(KsefCredentials::write(credentialUse::Offline, credentialOf(rsa)));
    EXPECT_EQ(KsefCredentials::read(credentialUse::Offline).status, KsefCredentials::Status::Ok);
}

TEST_F(KsefCredentialsTest, DamagedOrClearEntriesAreRefused)
{
    const QString path = KsefCredentials::filePath();
    ASSERT_TRUE(AppPaths::ensureDataFolder());
    writeFile(path, "zupełnie nie to");
    EXPECT_EQ(KsefCredentials::read(credentialUse::Offline).status, KsefCredentials::Status::Damaged);
    EXPECT_EQ(offlineCertificateState(), OfflineCertificateState::NotHere);
    // An entry in clear is never taken, even a well-formed one.
    writeFile(path, containerEncode("Offline={\"rodzaj\":\"token\",\"token\":\"jawny\"}\r\n", QString()));
    EXPECT_EQ(KsefCredentials::read(credentialUse::Offline).status, KsefCredentials::Status::Damaged);
    // Writing anew replaces what cannot be read.
    ASSERT_TRUE(KsefCredentials::write(credentialUse::Offline, credentialOf(rsa)));
    EXPECT_EQ(KsefCredentials::read(credentialUse::Offline).status, KsefCredentials::Status::Ok);
    EXPECT_FALSE(KsefCredentials::write(QStringLiteral("zła=nazwa"), credentialOf(rsa)));
}

} // namespace
