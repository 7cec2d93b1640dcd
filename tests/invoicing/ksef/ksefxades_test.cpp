// The XAdES signature of the authentication request, checked by Debian's
// xmlsec1 (an independent verifier) rather than by our own code.
#include "invoicing/ksef/api/AuthTokenRequest.h"
#include "invoicing/ksef/api/XadesSignature.h"
#include "support/KsefSchema.h"
#include "support/KsefTestCertificates.h"
#include "support/ToolRun.h"

#include <QXmlStreamReader>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hv::invoicing::ksef::api;
using namespace hv::test;

namespace {

const QString kNip = QStringLiteral("5265877635");
const QString kChallenge = QStringLiteral("20250625-CR-20F5EE4000-DA48AE4124-46");

struct Signed
{
    QTemporaryDir dir;
    TestCertificate cert;
    QByteArray xml;
};

QString write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
}

// xmlsec1 checks both references and SignedInfo's signature against the
// certificate's key; SignedProperties is found by its Id.
ToolRun verify(const QTemporaryDir &dir, const QString &certificatePem, const QByteArray &xml)
{
    return runTool("xmlsec1", {"--verify", "--pubkey-cert-pem", certificatePem, "--id-attr:Id",
                               "http://uri.etsi.org/01903/v1.3.2#:SignedProperties",
                               write(dir, "signed.xml", xml)});
}

QString elementText(const QByteArray &xml, const QString &ns, const QString &name)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.namespaceUri() == ns && r.name() == name)
            return r.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
    }
    return {};
}

const QString kDs = QStringLiteral("http://www.w3.org/2000/09/xmldsig#");
const QString kXades = QStringLiteral("http://uri.etsi.org/01903/v1.3.2#");

struct KeyCase
{
    TestKeyKind kind;
    const char *method;
    int signatureBytes;   // 0: the key's size
};

// A stable name in the test list (not the bytes of the case).
void PrintTo(const KeyCase &c, std::ostream *os)
{
    *os << (c.kind == TestKeyKind::Rsa ? "RSA" : "EC P-256");
}

class XadesSignatureTest : public ::testing::TestWithParam<KeyCase>
{
};

} // namespace

TEST_P(XadesSignatureTest, VerifiesWithXmlsecAndNamesTheCertificate)
{
    HV_REQUIRE_TOOL("openssl", "openssl");
    HV_REQUIRE_TOOL("xmlsec1", "xmlsec1");
    QTemporaryDir dir;
    // A serial with its top bit set: it must come out as an unsigned decimal.
    const QString serial = QStringLiteral("C1D2E3F405060708");
    const TestCertificate cert = makeSelfSignedCertificate(dir.path(), "hotel", GetParam().kind, kNip, serial);
    ASSERT_TRUE(cert.isValid());
    QString error;
    const auto xml = signXadesEnveloped(authTokenRequestXml(kChallenge, kNip), cert.certificateDer,
                                        cert.privateKeyDer, QDateTime::currentDateTimeUtc(), &error);
    ASSERT_TRUE(xml.has_value()) << qPrintable(error);

    const ToolRun run = verify(dir, cert.certificatePem, *xml);
    EXPECT_TRUE(run.ok()) << run.err.constData() << xml->constData();

    EXPECT_EQ(elementText(*xml, kDs, "X509SerialNumber"), QStringLiteral("13966476031625135880"));
    const ToolRun issuer = runTool("openssl", {"x509", "-in", cert.certificatePem, "-noout", "-issuer", "-nameopt",
                                               "RFC2253"});
    EXPECT_EQ(QStringLiteral("issuer=") + elementText(*xml, kDs, "X509IssuerName"),
              QString::fromUtf8(issuer.out).trimmed());
    const ToolRun digest = runTool("openssl", {"dgst", "-sha256", "-binary"}, cert.certificateDer);
    EXPECT_EQ(elementText(*xml, kXades, "CertDigest"), QString::fromLatin1(digest.out.toBase64()));
    EXPECT_FALSE(elementText(*xml, kXades, "SigningTime").isEmpty());
    EXPECT_TRUE(xml->contains("Type=\"http://uri.etsi.org/01903#SignedProperties\""));
    EXPECT_TRUE(xml->contains(GetParam().method));
    if (GetParam().signatureBytes > 0) {
        EXPECT_EQ(QByteArray::fromBase64(elementText(*xml, kDs, "SignatureValue").toLatin1()).size(),
                  GetParam().signatureBytes);
    }
}

TEST_P(XadesSignatureTest, ChangedDocumentOrPropertiesFailVerification)
{
    HV_REQUIRE_TOOL("openssl", "openssl");
    HV_REQUIRE_TOOL("xmlsec1", "xmlsec1");
    QTemporaryDir dir;
    const TestCertificate cert = makeSelfSignedCertificate(dir.path(), "hotel", GetParam().kind, kNip,
                                                           "0102030405060708");
    ASSERT_TRUE(cert.isValid());
    const auto xml = signXadesEnveloped(authTokenRequestXml(kChallenge, kNip), cert.certificateDer,
                                        cert.privateKeyDer, QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(xml.has_value());
    ASSERT_TRUE(verify(dir, cert.certificatePem, *xml).ok());

    QByteArray otherNip = *xml;
    otherNip.replace("<Nip>5265877635</Nip>", "<Nip>5265877636</Nip>");
    EXPECT_FALSE(verify(dir, cert.certificatePem, otherNip).ok());

    const QString time = elementText(*xml, kXades, "SigningTime");
    QByteArray otherTime = *xml;
    otherTime.replace(time.toLatin1(), "2001-01-01T00:00:00Z");
    ASSERT_NE(otherTime, *xml);
    EXPECT_FALSE(verify(dir, cert.certificatePem, otherTime).ok());

    // The right signature under another key is no signature of this one.
    const TestCertificate stranger = makeSelfSignedCertificate(dir.path(), "stranger", GetParam().kind, kNip,
                                                               "0102030405060709");
    EXPECT_FALSE(verify(dir, stranger.certificatePem, *xml).ok());
}

INSTANTIATE_TEST_SUITE_P(Keys, XadesSignatureTest,
                         ::testing::Values(KeyCase{TestKeyKind::Rsa, "xmldsig-more#rsa-sha256", 256},
                                           KeyCase{TestKeyKind::Ec, "xmldsig-more#ecdsa-sha256", 64}),
                         [](const auto &info) { return info.param.kind == TestKeyKind::Rsa ? "Rsa" : "Ec"; });

TEST(XadesSignature, RefusesAKeyOfAnotherCertificate)
{
    HV_REQUIRE_TOOL("openssl", "openssl");
    HV_REQUIRE_TOOL("xmlsec1", "xmlsec1");
    QTemporaryDir dir;
    const TestCertificate a = makeSelfSignedCertificate(dir.path(), "a", TestKeyKind::Rsa, kNip, "0102030405060701");
    const TestCertificate b = makeSelfSignedCertificate(dir.path(), "b", TestKeyKind::Rsa, kNip, "0102030405060702");
    QString error;
    EXPECT_FALSE(signXadesEnveloped(authTokenRequestXml(kChallenge, kNip), a.certificateDer, b.privateKeyDer,
                                    QDateTime::currentDateTimeUtc(), &error));
    EXPECT_EQ(error, QStringLiteral("Klucz prywatny nie należy do certyfikatu."));
}
