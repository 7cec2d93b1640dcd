#pragma once

#include <QByteArray>
#include <QString>

namespace hv::test {

// Test certificates made by the openssl command line in a folder of the test:
// a company seal (organizationIdentifier "VATPL-<nip>") with its key.
struct TestCertificate
{
    QString certificatePem;   // file paths
    QString keyPem;
    QByteArray certificateDer;
    QByteArray privateKeyDer;  // unencrypted PKCS#8
    QString serialHex;
    bool isValid() const { return !certificateDer.isEmpty() && !privateKeyDer.isEmpty(); }
};

enum class TestKeyKind { Rsa, Ec };

// Self-signed, with the serial given as 16 hex digits.
TestCertificate makeSelfSignedCertificate(const QString &folder, const QString &name, TestKeyKind kind,
                                          const QString &nip, const QString &serialHex);
// A test certificate authority and a certificate it signs.
TestCertificate makeTestAuthority(const QString &folder, const QString &name);
TestCertificate makeSignedCertificate(const QString &folder, const QString &name, TestKeyKind kind,
                                      const QString &nip, const QString &serialHex,
                                      const TestCertificate &authority);

} // namespace hv::test
