// The ciphers of the KSeF client, decrypted again by the openssl command line.
#include "invoicing/ksef/api/KsefCipher.h"
#include "support/KsefSchema.h"
#include "support/TestCertificates.h"
#include "support/ToolRun.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hv::invoicing::ksef::api;
using namespace hv::test;

TEST(KsefCipher, AesCbcWithPkcs7DecryptsWithOpenssl)
{
    HV_REQUIRE_TOOL("openssl", "openssl");
    const QByteArray key = randomBytes(32);
    const QByteArray iv = randomBytes(16);
    ASSERT_EQ(key.size(), 32);
    // Padding always adds 1..16 bytes: a whole block on a multiple of 16.
    for (const int size : {1, 15, 16, 17, 6480}) {
        QByteArray plain = randomBytes(size);
        const auto cipher = aes256CbcEncrypt(plain, key, iv);
        ASSERT_TRUE(cipher.has_value());
        EXPECT_EQ(cipher->size(), (size / 16 + 1) * 16) << size;
        const ToolRun run = runTool("openssl", {"enc", "-d", "-aes-256-cbc", "-K", QString::fromLatin1(key.toHex()),
                                                "-iv", QString::fromLatin1(iv.toHex())},
                                    *cipher);
        ASSERT_TRUE(run.ok()) << run.err.constData();
        EXPECT_EQ(run.out, plain) << size;
    }
    EXPECT_FALSE(aes256CbcEncrypt("x", key.left(16), iv));
    EXPECT_FALSE(aes256CbcEncrypt("x", key, iv.left(8)));
}

TEST(KsefCipher, RsaOaepUsesSha256ForHashAndMgf1)
{
    HV_REQUIRE_TOOL("openssl", "openssl");
    QTemporaryDir dir;
    const TestCertificate cert = makeSelfSignedCertificate(dir.path(), "mf", TestKeyKind::Rsa, "5265877635",
                                                           "0102030405060708");
    ASSERT_TRUE(cert.isValid());
    const QByteArray spki = runTool("openssl", {"pkey", "-in", cert.keyPem, "-pubout", "-outform", "DER"}).out;
    const QByteArray secret = "KSeF-token-1234|1752236636015";
    // The key as a certificate (what KSeF publishes) and as a bare public key.
    for (const QByteArray &publicKey : {cert.certificateDer, spki}) {
        const auto cipher = rsaOaepSha256Encrypt(secret, publicKey);
        ASSERT_TRUE(cipher.has_value());
        EXPECT_EQ(cipher->size(), 256);
        const ToolRun sha256 = runTool("openssl", {"pkeyutl", "-decrypt", "-inkey", cert.keyPem, "-pkeyopt",
                                                   "rsa_padding_mode:oaep", "-pkeyopt", "rsa_oaep_md:sha256",
                                                   "-pkeyopt", "rsa_mgf1_md:sha256"},
                                       *cipher);
        ASSERT_TRUE(sha256.ok()) << sha256.err.constData();
        EXPECT_EQ(sha256.out, secret);
        // OpenSSL's default OAEP (SHA-1) must not open it.
        const ToolRun sha1 = runTool("openssl", {"pkeyutl", "-decrypt", "-inkey", cert.keyPem, "-pkeyopt",
                                                 "rsa_padding_mode:oaep"},
                                     *cipher);
        EXPECT_FALSE(sha1.ok() && sha1.out == secret);
        // MGF1 with SHA-1 and the hash SHA-256 (a common mix-up) neither.
        const ToolRun mixed = runTool("openssl", {"pkeyutl", "-decrypt", "-inkey", cert.keyPem, "-pkeyopt",
                                                  "rsa_padding_mode:oaep", "-pkeyopt", "rsa_oaep_md:sha256",
                                                  "-pkeyopt", "rsa_mgf1_md:sha1"},
                                      *cipher);
        EXPECT_FALSE(mixed.ok() && mixed.out == secret);
    }
    // Two encryptions differ (OAEP is randomised).
    EXPECT_NE(*rsaOaepSha256Encrypt(secret, spki), *rsaOaepSha256Encrypt(secret, spki));
}

TEST(KsefCipher, RsaOaepRefusesWhatIsNoRsaKey)
{
    HV_REQUIRE_TOOL("openssl", "openssl");
    QTemporaryDir dir;
    const TestCertificate ec = makeSelfSignedCertificate(dir.path(), "ec", TestKeyKind::Ec, "5265877635",
                                                         "0102030405060708");
    EXPECT_FALSE(rsaOaepSha256Encrypt("x", ec.certificateDer));
    EXPECT_FALSE(rsaOaepSha256Encrypt("x", "not a key"));
}

TEST(KsefCipher, Sha256Base64)
{
    EXPECT_EQ(sha256Base64("abc"), QStringLiteral("ungWv48Bz+pBQUDeXa4iI7ADYaOWF3qctBD/YfIAFa0="));
}
