// KOD II: the certificate link of an invoice issued offline, its signature
// checked by a real openssl process with the certificate's public key.
#include "invoicing/ksef/KsefCertificate.h"
#include "invoicing/ksef/OfflineCode.h"

#include "support/QtPrinters.h"
#include "support/TestCertificates.h"
#include "support/ToolRun.h"

#include <QCryptographicHash>
#include <QFile>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing::ksef;
using hv::test::TestCertificates;

namespace {

const QString kNip = QStringLiteral("1111111111");

QByteArray fileHash()
{
    return QCryptographicHash::hash("<Faktura>przyklad</Faktura>", QCryptographicHash::Sha256);
}

class OfflineCodeTest : public ::testing::Test
{
protected:
    KsefCredential make(TestCertificates::Key key, const QString &serial, TestCertificates::Made *made)
    {
        *made = certs.make(serial, key, serial);
        EXPECT_TRUE(made->ok) << made->error.toStdString();
        KsefCredential c;
        const auto info = readCertificate(TestCertificates::readFile(made->certificatePem));
        const auto privateKey = readPrivateKey(TestCertificates::readFile(made->encryptedKeyPem),
                                               QStringLiteral("tajne-haslo"));
        EXPECT_TRUE(info && privateKey);
        if (info && privateKey) {
            c.certificateDer = info->der;
            c.privateKey = *privateKey;
            c.serialHex = info->serialHex;
        }
        return c;
    }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(certs.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // openssl dgst's verdict on signature over data with the public key.
    QString verify(TestCertificates::Key key, const QString &publicKey, const QByteArray &data, QByteArray signature)
    {
        if (key == TestCertificates::Key::Ec) {
            // The link carries r || s; openssl reads DER, which it builds itself here.
            if (signature.size() != 64)
                return QStringLiteral("<EC signature of %1 bytes>").arg(signature.size());
            write(QStringLiteral("sig.conf"), "asn1=SEQUENCE:sig\n[sig]\nr=INTEGER:0x" + signature.left(32).toHex()
                                                  + "\ns=INTEGER:0x" + signature.mid(32).toHex() + "\n");
            const hv::test::ToolRun parsed = hv::test::runTool(
                QStringLiteral("openssl"), {QStringLiteral("asn1parse"), QStringLiteral("-genconf"),
                                            certs.filePath(QStringLiteral("sig.conf")), QStringLiteral("-out"),
                                            certs.filePath(QStringLiteral("sig.der")), QStringLiteral("-noout")});
            if (!parsed.ok())
                return QStringLiteral("<asn1parse: %1>").arg(QString::fromUtf8(parsed.err));
            signature = TestCertificates::readFile(certs.filePath(QStringLiteral("sig.der")));
        }
        write(QStringLiteral("data.txt"), data);
        write(QStringLiteral("sig.bin"), signature);
        QStringList args{QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-verify"), publicKey};
        if (key == TestCertificates::Key::Rsa)
            args << QStringLiteral("-sigopt") << QStringLiteral("rsa_padding_mode:pss") << QStringLiteral("-sigopt")
                 << QStringLiteral("rsa_pss_saltlen:32") << QStringLiteral("-sigopt")
                 << QStringLiteral("rsa_mgf1_md:sha256");
        args << QStringLiteral("-signature") << certs.filePath(QStringLiteral("sig.bin"))
             << certs.filePath(QStringLiteral("data.txt"));
        const hv::test::ToolRun run = hv::test::runTool(QStringLiteral("openssl"), args);
        return QString::fromUtf8(run.out + run.err).trimmed();
    }

    TestCertificates certs;
};

TEST(OfflineCodeLink, SignedPartAsTheMinistryShowsIt)
{
    const QByteArray hash = QByteArray::fromBase64("UtQp9Gpc51y-u3xApZjIjgkpZ01js-J8KflSPW8WzIE",
                                                   QByteArray::Base64UrlEncoding);
    EXPECT_EQ(certificateLinkSignedPart(KsefEnvironment::Test, kNip, QStringLiteral("01F20A5D352AE590"), hash),
              QStringLiteral("qr-test.ksef.mf.gov.pl/certificate/Nip/1111111111/1111111111/01F20A5D352AE590/"
                             "UtQp9Gpc51y-u3xApZjIjgkpZ01js-J8KflSPW8WzIE"));
    EXPECT_TRUE(certificateLinkSignedPart(KsefEnvironment::Demo, kNip, QStringLiteral("01F20A5D352AE590"), hash)
                    .startsWith(QStringLiteral("qr-demo.ksef.mf.gov.pl/certificate/")));
    EXPECT_TRUE(certificateLinkSignedPart(KsefEnvironment::Production, kNip, QStringLiteral("01F20A5D352AE590"), hash)
                    .startsWith(QStringLiteral("qr.ksef.mf.gov.pl/certificate/")));
}

TEST_F(OfflineCodeTest, SignatureVerifiesWithTheCertificatesPublicKey)
{
    ASSERT_TRUE(certs.isValid());
    struct Case
    {
        TestCertificates::Key key;
        QString serial;
        KsefEnvironment environment;
        QString address;
    };
    const Case cases[] = {
        {TestCertificates::Key::Rsa, QStringLiteral("01F20A5D352AE590"), KsefEnvironment::Test,
         QStringLiteral("https://qr-test.ksef.mf.gov.pl/certificate/")},
        {TestCertificates::Key::Ec, QStringLiteral("7A3C00FF12345678"), KsefEnvironment::Production,
         QStringLiteral("https://qr.ksef.mf.gov.pl/certificate/")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.serial.toStdString());
        TestCertificates::Made made;
        const KsefCredential credential = make(c.key, c.serial, &made);
        QString error;
        const QString link = certificateVerificationLink(c.environment, kNip, c.serial, fileHash(), credential, &error);
        ASSERT_FALSE(link.isEmpty()) << error.toStdString();
        ASSERT_TRUE(link.startsWith(c.address)) << link.toStdString();

        // Every part where the document puts it, the signature last.
        const QStringList parts = link.mid(c.address.size()).split(u'/');
        ASSERT_EQ(parts.size(), 6) << link.toStdString();
        EXPECT_EQ(parts.at(0), QStringLiteral("Nip"));
        EXPECT_EQ(parts.at(1), kNip);
        EXPECT_EQ(parts.at(2), kNip);
        EXPECT_EQ(parts.at(3), c.serial);
        EXPECT_EQ(QByteArray::fromBase64(parts.at(4).toLatin1(), QByteArray::Base64UrlEncoding), fileHash());
        for (const QString &part : parts)
            EXPECT_FALSE(part.contains(u'=') || part.contains(u'+')) << part.toStdString();

        const QString signedText = link.mid(QStringLiteral("https://").size(),
                                            link.lastIndexOf(u'/') - QStringLiteral("https://").size());
        EXPECT_EQ(signedText, certificateLinkSignedPart(c.environment, kNip, c.serial, fileHash()));
        const auto decoded = QByteArray::fromBase64Encoding(parts.at(5).toLatin1(), QByteArray::Base64UrlEncoding
                                                                                        | QByteArray::AbortOnBase64DecodingErrors);
        ASSERT_TRUE(decoded);
        const QByteArray signature = decoded.decoded;
        if (c.key == TestCertificates::Key::Rsa)
            EXPECT_EQ(signature.size(), 256);
        else
            EXPECT_EQ(signature.size(), 64);

        EXPECT_EQ(verify(c.key, made.publicKeyPem, signedText.toUtf8(), signature), QStringLiteral("Verified OK"));
        // The same check fails for any other text: it does check.
        QByteArray other = signedText.toUtf8();
        other[other.size() - 1] = other.at(other.size() - 1) == 'A' ? 'B' : 'A';
        EXPECT_NE(verify(c.key, made.publicKeyPem, other, signature), QStringLiteral("Verified OK"));
    }
}

TEST_F(OfflineCodeTest, RefusedWithoutWhatTheLinkNeeds)
{
    TestCertificates::Made made;
    const KsefCredential credential = make(TestCertificates::Key::Rsa, QStringLiteral("0123456789ABCDEF"), &made);
    KsefCredential token;
    token.kind = KsefCredential::Kind::Token;
    token.token = QStringLiteral("abc");
    KsefCredential noKey = credential;
    noKey.privateKey.clear();
    const QString serial = QStringLiteral("0123456789ABCDEF");
    struct Case
    {
        const char *what;
        QString nip;
        QString serial;
        QByteArray hash;
        KsefCredential credential;
        QString error;
    };
    const Case cases[] = {
        {"NIP with dashes", QStringLiteral("111-111-11-11"), serial, fileHash(), credential, QStringLiteral("NIP sprzedawcy")},
        {"no hash", kNip, serial, QByteArray(), credential, QStringLiteral("SHA-256")},
        {"short serial", kNip, QStringLiteral("0123ABCD"), fileHash(), credential, QStringLiteral("16 cyfr")},
        {"another certificate's serial", kNip, QStringLiteral("FEDCBA9876543210"), fileHash(), credential,
         QStringLiteral("nie jest numerem certyfikatu Offline")},
        {"a token", kNip, serial, fileHash(), token, QStringLiteral("Offline")},
        {"no key", kNip, serial, fileHash(), noKey, QStringLiteral("Offline")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_TRUE(certificateVerificationLink(KsefEnvironment::Test, c.nip, c.serial, c.hash, c.credential, &error)
                        .isEmpty());
        EXPECT_TRUE(error.contains(c.error)) << error.toStdString();
    }
    // Lower-case digits name the same certificate; the link carries them as KSeF does.
    QString error;
    const QString link = certificateVerificationLink(KsefEnvironment::Test, kNip, serial.toLower(), fileHash(),
                                                     credential, &error);
    EXPECT_TRUE(link.contains(QStringLiteral("/") + serial + QStringLiteral("/"))) << error.toStdString();
}

} // namespace
