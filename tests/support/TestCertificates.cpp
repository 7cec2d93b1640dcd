#include "support/TestCertificates.h"

#include "support/ToolRun.h"

#include <QDir>
#include <QFile>

namespace hv::test {

namespace {

// Runs openssl; false with what it said in c->error when it fails.
bool openssl(const QStringList &args, TestCertificate *c, QByteArray *out = nullptr)
{
    const ToolRun run = runTool(QStringLiteral("openssl"), args);
    if (out)
        *out = run.out;
    if (!run.ok())
        c->error = run.exitCode < 0 ? QStringLiteral("openssl could not be run") : QString::fromUtf8(run.err);
    return run.ok();
}

bool makeKey(TestCertificate *c, TestKeyKind kind)
{
    QStringList args{"genpkey", "-out", c->keyPem};
    switch (kind) {
    case TestKeyKind::Rsa: args += {"-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048"}; break;
    case TestKeyKind::Rsa1024: args += {"-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:1024"}; break;
    case TestKeyKind::Ec: args += {"-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256"}; break;
    }
    return openssl(args, c);
}

QString sealSubject(const QString &name, const QString &nip)
{
    return QStringLiteral("/C=PL/O=%1/organizationIdentifier=VATPL-%2/CN=%1").arg(name, nip);
}

TestCertificate started(const QString &folder, const QString &name, const QString &serialHex)
{
    TestCertificate c;
    c.certificatePem = QDir(folder).filePath(name + ".pem");
    c.keyPem = QDir(folder).filePath(name + ".key");
    c.serialHex = serialHex;
    return c;
}

// Fills the DER forms of a certificate and key written as PEM.
TestCertificate finished(TestCertificate c)
{
    if (!openssl({"x509", "-in", c.certificatePem, "-outform", "DER"}, &c, &c.certificateDer)
        || !openssl({"pkcs8", "-topk8", "-nocrypt", "-in", c.keyPem, "-outform", "DER"}, &c, &c.privateKeyDer)) {
        c.certificateDer.clear();
        c.privateKeyDer.clear();
    }
    return c;
}

TestCertificate selfSigned(const QString &folder, const QString &name, TestKeyKind kind, const QString &subject,
                           const QString &serialHex, int days, const QStringList &extensions = {})
{
    TestCertificate c = started(folder, name, serialHex);
    if (!makeKey(&c, kind)
        || !openssl(QStringList{"req", "-x509", "-new", "-key", c.keyPem, "-out", c.certificatePem, "-days",
                                QString::number(days), "-sha256", "-subj", subject, "-set_serial", "0x" + serialHex}
                        + extensions,
                    &c))
        return c;
    return finished(c);
}

} // namespace

TestCertificate makeSelfSignedCertificate(const QString &folder, const QString &name, TestKeyKind kind,
                                          const QString &subject, const QString &serialHex, int days)
{
    return selfSigned(folder, name, kind, subject, serialHex, days);
}

TestCertificate makeSelfSignedCertificate(const QString &folder, const QString &name, TestKeyKind kind,
                                          const QString &nip, const QString &serialHex)
{
    return selfSigned(folder, name, kind, sealSubject(name, nip), serialHex, 30);
}

TestCertificate makeTestAuthority(const QString &folder, const QString &name)
{
    return selfSigned(folder, name, TestKeyKind::Rsa, "/C=PL/O=Testowe CA/CN=" + name,
                      QStringLiteral("0A0B0C0D0E0F1011"), 30,
                      {"-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                       "keyUsage=critical,keyCertSign,cRLSign"});
}

TestCertificate makeSignedCertificate(const QString &folder, const QString &name, TestKeyKind kind,
                                      const QString &subject, const QString &serialHex, int days,
                                      const TestCertificate &authority)
{
    TestCertificate c = started(folder, name, serialHex);
    const QString csr = QDir(folder).filePath(name + ".csr");
    if (!makeKey(&c, kind) || !openssl({"req", "-new", "-key", c.keyPem, "-out", csr, "-subj", subject}, &c)
        || !openssl({"x509", "-req", "-in", csr, "-CA", authority.certificatePem, "-CAkey", authority.keyPem,
                     "-set_serial", "0x" + serialHex, "-days", QString::number(days), "-sha256", "-out",
                     c.certificatePem},
                    &c))
        return c;
    return finished(c);
}

TestCertificate makeSignedCertificate(const QString &folder, const QString &name, TestKeyKind kind,
                                      const QString &nip, const QString &serialHex,
                                      const TestCertificate &authority)
{
    return makeSignedCertificate(folder, name, kind, sealSubject(name, nip), serialHex, 30, authority);
}

TestCertificates::TestCertificates() = default;

QByteArray TestCertificates::readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TestCertificates::Made TestCertificates::make(const QString &name, Key key, const QString &serial,
                                              const QString &subject, const QString &password, int days)
{
    Made m;
    m.serial = serial.toUpper();
    TestCertificate c = selfSigned(m_dir.path(), name, key, subject, serial, days);
    m.certificatePem = c.certificatePem;
    m.keyPem = c.keyPem;
    m.certificateDer = filePath(name + QStringLiteral(".der"));
    m.encryptedKeyPem = filePath(name + QStringLiteral("-haslo.key"));
    m.publicKeyPem = filePath(name + QStringLiteral(".pub"));
    QFile der(m.certificateDer);
    m.ok = c.isValid() && der.open(QIODevice::WriteOnly) && der.write(c.certificateDer) == c.certificateDer.size();
    der.close();
    m.ok = m.ok && openssl({"pkey", "-in", m.keyPem, "-pubout", "-out", m.publicKeyPem}, &c)
           && openssl({"pkcs8", "-topk8", "-in", m.keyPem, "-out", m.encryptedKeyPem, "-v2", "aes-256-cbc",
                       "-passout", "pass:" + password},
                      &c);
    m.error = c.error;
    return m;
}

} // namespace hv::test
