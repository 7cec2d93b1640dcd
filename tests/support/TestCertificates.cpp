#include "support/TestCertificates.h"

#include <QFile>
#include <QProcess>

namespace hv::test {

TestCertificates::TestCertificates() = default;

int TestCertificates::openssl(const QStringList &arguments, QByteArray *out, QByteArray *err, const QByteArray &input)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), arguments);
    if (!p.waitForStarted(30000)) {
        if (err)
            *err = "openssl could not be started";
        return -1;
    }
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    p.waitForFinished(120000);
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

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
    m.certificatePem = filePath(name + QStringLiteral(".crt"));
    m.certificateDer = filePath(name + QStringLiteral(".der"));
    m.keyPem = filePath(name + QStringLiteral(".key"));
    m.encryptedKeyPem = filePath(name + QStringLiteral("-haslo.key"));
    m.publicKeyPem = filePath(name + QStringLiteral(".pub"));
    QStringList newKey;
    switch (key) {
    case Key::Rsa: newKey = {QStringLiteral("-newkey"), QStringLiteral("rsa:2048")}; break;
    case Key::Rsa1024: newKey = {QStringLiteral("-newkey"), QStringLiteral("rsa:1024")}; break;
    case Key::Ec:
        newKey = {QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                  QStringLiteral("ec_paramgen_curve:P-256")};
        break;
    }
    QByteArray err;
    auto run = [&](const QStringList &args) {
        if (openssl(args, nullptr, &err) == 0)
            return true;
        m.error = QString::fromUtf8(err);
        return false;
    };
    m.ok = run(QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + newKey
               + QStringList{QStringLiteral("-nodes"), QStringLiteral("-keyout"), m.keyPem, QStringLiteral("-out"),
                             m.certificatePem, QStringLiteral("-days"), QString::number(days),
                             QStringLiteral("-subj"), subject, QStringLiteral("-set_serial"),
                             QStringLiteral("0x") + serial})
           && run({QStringLiteral("x509"), QStringLiteral("-in"), m.certificatePem, QStringLiteral("-outform"),
                   QStringLiteral("DER"), QStringLiteral("-out"), m.certificateDer})
           && run({QStringLiteral("pkey"), QStringLiteral("-in"), m.keyPem, QStringLiteral("-pubout"),
                   QStringLiteral("-out"), m.publicKeyPem})
           && run({QStringLiteral("pkcs8"), QStringLiteral("-topk8"), QStringLiteral("-in"), m.keyPem,
                   QStringLiteral("-out"), m.encryptedKeyPem, QStringLiteral("-v2"), QStringLiteral("aes-256-cbc"),
                   QStringLiteral("-passout"), QStringLiteral("pass:") + password});
    return m;
}

} // namespace hv::test
