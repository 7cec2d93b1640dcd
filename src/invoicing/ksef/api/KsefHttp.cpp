#include "invoicing/ksef/api/KsefHttp.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QTimer>

namespace hv::invoicing::ksef::api {

namespace {

QStringList stringList(const QJsonValue &v)
{
    QStringList out;
    for (const QJsonValue &item : v.toArray())
        out << item.toString();
    return out;
}

// Seconds from a Retry-After value: a number, or an HTTP date.
int retryAfterSeconds(const QByteArray &value)
{
    bool ok = false;
    const int seconds = value.trimmed().toInt(&ok);
    if (ok)
        return qMax(0, seconds);
    const QDateTime at = QDateTime::fromString(QString::fromLatin1(value).trimmed(), Qt::RFC2822Date);
    if (at.isValid())
        return int(qMax<qint64>(0, QDateTime::currentDateTimeUtc().secsTo(at)));
    return 1;
}

KsefFailure failureOfStatus(int status)
{
    if (status == 429)
        return KsefFailure::RateLimited;
    if (status == 401 || status == 403)
        return KsefFailure::Unauthorized;
    if (status >= 500)
        return KsefFailure::ServerError;
    return KsefFailure::Refused;
}

// A request body that can be read once only. Qt would quietly send a request
// again on a connection that closed before the answer; for a POST to KSeF that
// could be a second invoice, so the caller is told instead (and reads the status).
class OneShotBody : public QIODevice
{
public:
    explicit OneShotBody(QByteArray bytes) : m_bytes(std::move(bytes)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_at + QIODevice::bytesAvailable(); }
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, qint64(m_bytes.size()) - m_at);
        if (n <= 0)
            return m_at >= m_bytes.size() ? -1 : 0;
        memcpy(data, m_bytes.constData() + m_at, size_t(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

} // namespace

void readErrorBody(const QByteArray &body, KsefError &error)
{
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    // ExceptionResponse: {"exception": {"exceptionDetailList": [...]}}
    const QJsonArray list = o.value(QLatin1String("exception")).toObject().value(QLatin1String("exceptionDetailList")).toArray();
    if (!list.isEmpty()) {
        const QJsonObject first = list.first().toObject();
        error.code = first.value(QLatin1String("exceptionCode")).toInt();
        error.description = first.value(QLatin1String("exceptionDescription")).toString();
        error.details = stringList(first.value(QLatin1String("details")));
        return;
    }
    // Problem details: {"title", "status", "detail", "errors": [{"code", "description", "details"}]}
    const QJsonArray errors = o.value(QLatin1String("errors")).toArray();
    if (!errors.isEmpty()) {
        const QJsonObject first = errors.first().toObject();
        error.code = first.value(QLatin1String("code")).toInt();
        error.description = first.value(QLatin1String("description")).toString();
        error.details = stringList(first.value(QLatin1String("details")));
        return;
    }
    if (o.contains(QLatin1String("detail"))) {
        error.description = o.value(QLatin1String("detail")).toString();
        return;
    }
    // The 429 body: {"status": {"code", "description", "details"}}
    const QJsonObject status = o.value(QLatin1String("status")).toObject();
    if (!status.isEmpty()) {
        error.description = status.value(QLatin1String("description")).toString();
        error.details = stringList(status.value(QLatin1String("details")));
    }
}

KsefHttp::KsefHttp(KsefEndpoint endpoint, KsefHttpOptions options)
    : m_endpoint(std::move(endpoint)), m_options(std::move(options)),
      m_network(std::make_unique<QNetworkAccessManager>()), m_tls(QSslConfiguration::defaultConfiguration())
{
    // KSeF does not redirect; following one could carry the bearer token to another host.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    if (!m_endpoint.extraCaFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(m_endpoint.extraCaFile, QSsl::Pem);
        if (extra.isEmpty())
            m_tlsProblem = QStringLiteral("Nie można odczytać pliku urzędu certyfikacji %1.").arg(m_endpoint.extraCaFile);
        else
            m_tls.addCaCertificates(extra);
    }
}

KsefHttp::~KsefHttp() = default;

QUrl KsefHttp::urlOf(const QString &path) const
{
    QUrl url = m_endpoint.baseAddress;
    const int query = path.indexOf(QLatin1Char('?'));
    url.setPath(url.path() + (query < 0 ? path : path.left(query)));
    if (query >= 0)
        url.setQuery(path.mid(query + 1));
    return url;
}

KsefReply KsefHttp::get(const QString &path, const QByteArray &bearer,
                        const QList<QPair<QByteArray, QByteArray>> &headers)
{
    return call("GET", urlOf(path), {}, {}, bearer, headers);
}

KsefReply KsefHttp::post(const QString &path, const QByteArray &body, const QByteArray &contentType,
                         const QByteArray &bearer)
{
    return call("POST", urlOf(path), body, contentType, bearer, {});
}

KsefReply KsefHttp::getAddress(const QUrl &address)
{
    if (address.scheme() != QLatin1String("https")) {
        KsefReply r;
        r.error.failure = KsefFailure::BadAnswer;
        r.error.description = QStringLiteral("adres pobrania nie jest adresem https");
        return r;
    }
    return call("GET", address, {}, {}, {}, {});
}

bool KsefHttp::wait(int milliseconds)
{
    QEventLoop loop;
    QTimer done;
    done.setSingleShot(true);
    QObject::connect(&done, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (cancelled())
            loop.quit();
    });
    done.start(milliseconds);
    poll.start(100);
    if (!cancelled())
        loop.exec();
    return !cancelled();
}

KsefReply KsefHttp::call(const QByteArray &method, const QUrl &url, const QByteArray &body,
                         const QByteArray &contentType, const QByteArray &bearer,
                         const QList<QPair<QByteArray, QByteArray>> &headers)
{
    for (int attempt = 0;; ++attempt) {
        KsefReply r = once(method, url, body, contentType, bearer, headers);
        if (r.error.failure != KsefFailure::RateLimited || attempt >= m_options.rateLimitRetries
            || r.error.retryAfterSeconds > m_options.maxRetryAfterWaitSeconds)
            return r;
        // A 429 was not processed: the same call again once the wait is over.
        if (!wait(qMax(1, r.error.retryAfterSeconds) * 1000)) {
            r.error.failure = KsefFailure::Cancelled;
            return r;
        }
    }
}

KsefReply KsefHttp::once(const QByteArray &method, const QUrl &url, const QByteArray &body,
                         const QByteArray &contentType, const QByteArray &bearer,
                         const QList<QPair<QByteArray, QByteArray>> &headers)
{
    KsefReply r;
    r.error.endpoint = QString::fromLatin1(method) + QLatin1Char(' ') + url.path();
    const auto log = [&](const QString &outcome) {
        if (m_options.log)
            m_options.log(QStringLiteral("KSeF %1 %2").arg(r.error.endpoint, outcome));
    };
    if (!m_tlsProblem.isEmpty()) {
        r.error.failure = KsefFailure::Local;
        r.error.description = m_tlsProblem;
        log(QStringLiteral("nie wysłano"));
        return r;
    }
    if (cancelled()) {
        r.error.failure = KsefFailure::Cancelled;
        return r;
    }
    QNetworkRequest request(url);
    request.setSslConfiguration(m_tls);
    request.setTransferTimeout(m_options.transferTimeoutMs);
    request.setRawHeader("Accept", "application/json, application/xml;q=0.9, */*;q=0.8");
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (!bearer.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + bearer);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);

    QNetworkReply *reply = nullptr;
    if (method == "GET") {
        reply = m_network->get(request);
    } else {
        request.setHeader(QNetworkRequest::ContentLengthHeader, qint64(body.size()));
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *upload = new OneShotBody(body);
        reply = m_network->sendCustomRequest(request, method, upload);
        upload->setParent(reply);
    }
    bool stopped = false;
    {
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (cancelled()) {
                stopped = true;
                reply->abort();
            }
        });
        poll.start(100);
        if (!reply->isFinished())
            loop.exec();
    }
    // Finished and no longer in a signal of its own: deleted here (with its upload body).
    std::unique_ptr<QNetworkReply> guard(reply);

    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.error.httpStatus = r.status;
    r.body = reply->readAll();
    for (const auto &[name, value] : reply->rawHeaderPairs())
        r.headers.insert(name.toLower(), value);

    if (stopped) {
        r.error.failure = KsefFailure::Cancelled;
        log(QStringLiteral("przerwano"));
        return r;
    }
    // A transport failure counts even after a status line: an answer that broke
    // off (a body shorter than announced) is no answer.
    const QNetworkReply::NetworkError transport = reply->error();
    if (r.status == 0 || (transport > QNetworkReply::NoError && transport < QNetworkReply::ContentAccessDenied)
        || transport == QNetworkReply::ProtocolFailure) {
        switch (transport) {
        case QNetworkReply::SslHandshakeFailedError:
            r.error.failure = KsefFailure::Tls;
            break;
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::UnknownNetworkError:
            r.error.failure = KsefFailure::Unreachable;
            break;
        default:
            // Closed or timed out after the request went: KSeF may have acted on it.
            r.error.failure = KsefFailure::NoAnswer;
            break;
        }
        // Qt's own text names the address, whose query may carry a download signature.
        r.error.description = QString::fromLatin1(
            QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(int(reply->error())));
        log(QStringLiteral("bez odpowiedzi (%1)").arg(r.error.description));
        return r;
    }
    log(QString::number(r.status));
    if (r.status >= 200 && r.status < 300)
        return r;
    // After a refusal the next call starts on a fresh connection: a server that
    // refused before reading the whole request leaves its rest on the old one.
    m_network->clearConnectionCache();
    r.error.failure = failureOfStatus(r.status);
    readErrorBody(r.body, r.error);
    if (r.status == 429)
        r.error.retryAfterSeconds = retryAfterSeconds(r.headers.value("retry-after", "1"));
    return r;
}

} // namespace hv::invoicing::ksef::api
