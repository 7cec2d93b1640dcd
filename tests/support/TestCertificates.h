#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace hv::test {

// KSeF-like certificates made by a real openssl process in a folder of their
// own: self-signed, with a chosen 16-hex-digit serial, RSA 2048 or EC P-256.
class TestCertificates
{
public:
    enum class Key { Rsa, Ec, Rsa1024 };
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

    // Runs openssl with arguments (stdin from input); the exit code, the
    // output in *out and the error output in *err.
    static int openssl(const QStringList &arguments, QByteArray *out = nullptr, QByteArray *err = nullptr,
                       const QByteArray &input = QByteArray());
    static QByteArray readFile(const QString &path);

private:
    QTemporaryDir m_dir;
};

} // namespace hv::test
