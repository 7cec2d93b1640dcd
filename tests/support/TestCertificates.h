#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace hv::test {

// KSeF-like test certificates made by the openssl command line in a folder of
// the test, with a chosen serial (hex digits without "0x").
enum class TestKeyKind { Rsa, Ec, Rsa1024 };

struct TestCertificate
{
    QString certificatePem;    // file paths
    QString keyPem;            // unencrypted PKCS#8
    QByteArray certificateDer;
    QByteArray privateKeyDer;  // unencrypted PKCS#8
    QString serialHex;
    QString error;             // what openssl said when it failed
    bool isValid() const { return !certificateDer.isEmpty() && !privateKeyDer.isEmpty(); }
};

// Self-signed, valid for days from now, with the subject given ("/CN=.../O=...").
TestCertificate makeSelfSignedCertificate(const QString &folder, const QString &name, TestKeyKind kind,
                                          const QString &subject, const QString &serialHex, int days);
// Self-signed company seal (organizationIdentifier "VATPL-<nip>").
TestCertificate makeSelfSignedCertificate(const QString &folder, const QString &name, TestKeyKind kind,
                                          const QString &nip, const QString &serialHex);
// A test certificate authority (RSA, CA:TRUE) and a certificate it signs.
TestCertificate makeTestAuthority(const QString &folder, const QString &name);
TestCertificate makeSignedCertificate(const QString &folder, const QString &name, TestKeyKind kind,
                                      const QString &subject, const QString &serialHex, int days,
                                      const TestCertificate &authority);
// Signed company seal (organizationIdentifier "VATPL-<nip>").
TestCertificate makeSignedCertificate(const QString &folder, const QString &name, TestKeyKind kind,
                                      const QString &nip, const QString &serialHex,
                                      const TestCertificate &authority);

// Self-signed certificates in a temporary folder of their own, with every form
// of them a certificate or key dialog may be handed.
class TestCertificates
{
public:
    using Key = TestKeyKind;
    struct Made
    {
        QString certificatePem;   // paths
        QString certificateDer;
        QString keyPem;           // unencrypted PKCS#8
        QString encryptedKeyPem;  // the same key under a password
        QString publicKeyPem;
        QString serial;           // as given, upper case
        bool ok = false;
        QString error;            // what openssl said when it failed
    };

    TestCertificates();
    bool isValid() const { return m_dir.isValid(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // name: a prefix for the files; serial: hex digits without "0x".
    Made make(const QString &name, Key key, const QString &serial,
              const QString &subject = QStringLiteral("/CN=Hotel Testowy/O=Hotel Testowy Sp. z o.o."),
              const QString &password = QStringLiteral("tajne-haslo"), int days = 365);

    static QByteArray readFile(const QString &path);

private:
    QTemporaryDir m_dir;
};

} // namespace hv::test
