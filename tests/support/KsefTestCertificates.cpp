#include "support/KsefTestCertificates.h"

#include "support/ToolRun.h"

#include <QDir>

namespace hv::test {

namespace {

bool makeKey(const QString &keyPem, TestKeyKind kind)
{
    const QStringList args = kind == TestKeyKind::Rsa
                                 ? QStringList{"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048",
                                               "-out", keyPem}
                                 : QStringList{"genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256",
                                               "-out", keyPem};
    return runTool("openssl", args).ok();
}

QString sealSubject(const QString &name, const QString &nip)
{
    return QStringLiteral("/C=PL/O=%1/organizationIdentifier=VATPL-%2/CN=%1").arg(name, nip);
}

// Fills the DER forms of a certificate and key written as PEM.
TestCertificate finish(TestCertificate c)
{
    c.certificateDer = runTool("openssl", {"x509", "-in", c.certificatePem, "-outform", "DER"}).out;
    c.privateKeyDer = runTool("openssl", {"pkcs8", "-topk8", "-nocrypt", "-in", c.keyPem, "-outform", "DER"}).out;
    return c;
}

} // namespace

TestCertificate makeSelfSignedCertificate(const QString &folder, const QString &name, TestKeyKind kind,
                                          const QString &nip, const QString &serialHex)
{
    TestCertificate c;
    c.certificatePem = QDir(folder).filePath(name + ".pem");
    c.keyPem = QDir(folder).filePath(name + ".key");
    c.serialHex = serialHex;
    if (!makeKey(c.keyPem, kind)
        || !runTool("openssl", {"req", "-x509", "-new", "-key", c.keyPem, "-out", c.certificatePem, "-days", "30",
                                "-sha256", "-subj", sealSubject(name, nip), "-set_serial", "0x" + serialHex})
                .ok())
        return {};
    return finish(c);
}

TestCertificate makeTestAuthority(const QString &folder, const QString &name)
{
    TestCertificate c;
    c.certificatePem = QDir(folder).filePath(name + ".pem");
    c.keyPem = QDir(folder).filePath(name + ".key");
    c.serialHex = QStringLiteral("0A0B0C0D0E0F1011");
    if (!makeKey(c.keyPem, TestKeyKind::Rsa)
        || !runTool("openssl", {"req", "-x509", "-new", "-key", c.keyPem, "-out", c.certificatePem, "-days", "30",
                                "-sha256", "-subj", "/C=PL/O=Testowe CA/CN=" + name, "-set_serial",
                                "0x" + c.serialHex, "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                "keyUsage=critical,keyCertSign,cRLSign"})
                .ok())
        return {};
    return finish(c);
}

TestCertificate makeSignedCertificate(const QString &folder, const QString &name, TestKeyKind kind,
                                      const QString &nip, const QString &serialHex,
                                      const TestCertificate &authority)
{
    TestCertificate c;
    const QString csr = QDir(folder).filePath(name + ".csr");
    c.certificatePem = QDir(folder).filePath(name + ".pem");
    c.keyPem = QDir(folder).filePath(name + ".key");
    c.serialHex = serialHex;
    if (!makeKey(c.keyPem, kind)
        || !runTool("openssl", {"req", "-new", "-key", c.keyPem, "-out", csr, "-subj", sealSubject(name, nip)}).ok()
        || !runTool("openssl", {"x509", "-req", "-in", csr, "-CA", authority.certificatePem, "-CAkey",
                                authority.keyPem, "-set_serial", "0x" + serialHex, "-days", "30", "-sha256",
                                "-out", c.certificatePem})
                .ok())
        return {};
    return finish(c);
}

} // namespace hv::test
