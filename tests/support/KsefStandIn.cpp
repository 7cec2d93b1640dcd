#include "support/KsefStandIn.h"

#include "support/KsefSchema.h"
#include "support/ToolRun.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

namespace hv::test {

namespace {

constexpr const char *kPython = "/usr/bin/python3";
constexpr int kStartMs = 60000;   // the first start makes four RSA keys

} // namespace

QByteArray KsefStandIn::Reply::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    return {};
}

QJsonObject KsefStandIn::Reply::json() const
{
    return QJsonDocument::fromJson(body).object();
}

QString KsefStandIn::scriptPath()
{
    return QStringLiteral(HV_SOURCE_DIR "/tests/ksef_standin/ksef_standin.py");
}

QString KsefStandIn::missing()
{
    if (!QFileInfo::exists(QString::fromLatin1(kPython)))
        return QStringLiteral("/usr/bin/python3 is not installed (Debian package python3; ./test installs it)");
    if (!runTool(QString::fromLatin1(kPython), {QStringLiteral("-c"), QStringLiteral("import cryptography, lxml")}).ok())
        return QStringLiteral("the stand-in KSeF needs python3-cryptography and python3-lxml (./test installs them)");
    return toolMissing(QStringLiteral("openssl"), QStringLiteral("openssl"));
}

KsefStandIn::KsefStandIn(const QStringList &extraArgs)
    : m_dir(std::make_unique<QTemporaryDir>()), m_extraArgs(extraArgs)
{
    if (!m_dir->isValid()) {
        m_error = QStringLiteral("cannot make a temporary folder");
        return;
    }
    const QString why = missing();
    if (!why.isEmpty()) {
        m_error = why;
        return;
    }
    start(0);
}

KsefStandIn::~KsefStandIn()
{
    stop();
}

bool KsefStandIn::start(quint16 port)
{
    m_error.clear();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    QStringList args{QStringLiteral("-B"), scriptPath(), QStringLiteral("--port"), QString::number(port), QStringLiteral("--state-dir"),
                     stateDir(), QStringLiteral("--schema-dir"), ksefSchemaDir()};
    args += m_extraArgs;
    m_process->start(QString::fromLatin1(kPython), args);
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("the stand-in did not start: %1").arg(m_process->errorString());
        return false;
    }
    QByteArray out;
    QDeadlineTimer deadline(kStartMs);
    while (!out.contains('\n') && !deadline.hasExpired() && m_process->state() == QProcess::Running) {
        m_process->waitForReadyRead(200);
        out += m_process->readAllStandardOutput();
    }
    const QList<QByteArray> words = out.trimmed().split(' ');
    if (words.size() != 3 || words[0] != "READY") {
        m_error = QStringLiteral("the stand-in gave no READY line: %1 %2")
                      .arg(QString::fromUtf8(out), QString::fromUtf8(m_process->readAllStandardError()));
        stop();
        return false;
    }
    m_url = QString::fromUtf8(words[1]);
    m_ca = QString::fromUtf8(words[2]);
    m_port = static_cast<quint16>(QUrl(m_url).port());
    return true;
}

void KsefStandIn::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

bool KsefStandIn::restart()
{
    const quint16 port = m_port;
    stop();
    // The port comes back free once the old listener is gone.
    for (int i = 0; i < 50; ++i) {
        if (start(port))
            return true;
        QThread::msleep(100);
    }
    return false;
}

QString KsefStandIn::url() const { return m_url; }
QString KsefStandIn::origin() const { return m_url.left(m_url.size() - 3); }
QString KsefStandIn::caCertificatePath() const { return m_ca; }
QString KsefStandIn::stateDir() const { return m_dir->path(); }

KsefStandIn::Reply KsefStandIn::call(const QByteArray &method, const QString &path, const QByteArray &body,
                                     const QList<QPair<QByteArray, QByteArray>> &headers, int timeoutMs) const
{
    Reply r;
    QNetworkAccessManager nam;
    QNetworkRequest req(QUrl(origin() + path));
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setCaCertificates(QSslCertificate::fromPath(m_ca));
    req.setSslConfiguration(tls);
    req.setTransferTimeout(timeoutMs);
    for (const auto &h : headers)
        req.setRawHeader(h.first, h.second);
    if (!body.isEmpty() && !req.hasRawHeader("Content-Type"))
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = nam.sendCustomRequest(req, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs + 1000, &loop, &QEventLoop::quit);
    loop.exec();
    if (!reply->isFinished()) {
        reply->abort();
        r.error = QStringLiteral("timed out");
    }
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        r.body = reply->readAll();
    for (const auto &h : reply->rawHeaderPairs())
        r.headers.append(h);
    // A connection refused, broken off or timed out is no answer, even after a status line.
    if (reply->error() != QNetworkReply::NoError && (r.status == 0 || reply->error() < 100)) {
        r.error = reply->errorString();
        r.status = 0;
    }
    delete reply;
    return r;
}

bool KsefStandIn::control(const QJsonObject &order, QString *why)
{
    const Reply r = call("POST", QStringLiteral("/control"), QJsonDocument(order).toJson(QJsonDocument::Compact));
    if (r.status == 200)
        return true;
    if (why)
        *why = r.error.isEmpty() ? QString::fromUtf8(r.body) : r.error;
    return false;
}

QJsonArray KsefStandIn::invoices()
{
    return call("GET", QStringLiteral("/control/invoices")).json().value(QStringLiteral("invoices")).toArray();
}

bool KsefStandIn::trustAuthority(const QString &caPemPath)
{
    const QString dir = stateDir() + QStringLiteral("/trusted-auth-ca");
    QDir().mkpath(dir);
    const QString target = dir + QLatin1Char('/') + QFileInfo(caPemPath).completeBaseName() + QStringLiteral(".pem");
    QFile::remove(target);
    return QFile::copy(caPemPath, target);
}

bool KsefStandIn::addToken(const QString &token, const QString &nip)
{
    QFile f(stateDir() + QStringLiteral("/tokens.json"));
    QJsonObject all;
    if (f.open(QIODevice::ReadOnly))
        all = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    all.insert(token, QJsonObject{{QStringLiteral("nip"), nip}});
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(QJsonDocument(all).toJson()) > 0;
}

} // namespace hv::test
