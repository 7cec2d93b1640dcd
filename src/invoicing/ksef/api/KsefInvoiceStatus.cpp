#include "invoicing/ksef/api/KsefInvoiceStatus.h"

#include "invoicing/ksef/api/KsefCipher.h"
#include "invoicing/ksef/api/KsefHttp.h"
#include "invoicing/ksef/api/KsefPublicKeys.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace hv::invoicing::ksef::api {

namespace {

KsefInvoiceStatus statusOf(const QJsonObject &o)
{
    KsefInvoiceStatus s;
    s.referenceNumber = o.value(QLatin1String("referenceNumber")).toString();
    s.ordinalNumber = o.value(QLatin1String("ordinalNumber")).toInt();
    s.invoiceNumber = o.value(QLatin1String("invoiceNumber")).toString();
    s.ksefNumber = o.value(QLatin1String("ksefNumber")).toString();
    s.invoiceHash = o.value(QLatin1String("invoiceHash")).toString();
    s.acquisitionDate = parseKsefDateTime(o.value(QLatin1String("acquisitionDate")).toString());
    s.upoDownloadUrl = QUrl(o.value(QLatin1String("upoDownloadUrl")).toString());
    s.invoicingMode = o.value(QLatin1String("invoicingMode")).toString();
    const QJsonObject st = o.value(QLatin1String("status")).toObject();
    s.code = st.value(QLatin1String("code")).toInt();
    s.description = st.value(QLatin1String("description")).toString();
    for (const QJsonValue &d : st.value(QLatin1String("details")).toArray())
        s.details << d.toString();
    const QJsonObject ext = st.value(QLatin1String("extensions")).toObject();
    for (auto it = ext.begin(); it != ext.end(); ++it)
        s.extensions.insert(it.key(), it.value().toString());
    return s;
}

KsefError bad(const KsefReply &r, const QString &what)
{
    KsefError e;
    e.failure = KsefFailure::BadAnswer;
    e.httpStatus = r.status;
    e.endpoint = r.error.endpoint;
    e.description = what;
    return e;
}

KsefError receipt(const KsefReply &r, QByteArray &upo)
{
    if (r.error.isError())
        return r.error;
    const QByteArray announced = r.headers.value("x-ms-meta-hash");
    if (!announced.isEmpty() && sha256Base64(r.body).toLatin1() != announced.trimmed())
        return bad(r, QStringLiteral("UPO niezgodne ze swoim skrótem"));
    if (r.body.isEmpty())
        return bad(r, QStringLiteral("puste UPO"));
    upo = r.body;
    return {};
}

} // namespace

KsefInvoiceStatus readInvoiceStatusJson(const QByteArray &json)
{
    return statusOf(QJsonDocument::fromJson(json).object());
}

KsefError readInvoiceStatus(KsefHttp &http, const QByteArray &accessToken, const QString &sessionReference,
                            const QString &invoiceReference, KsefInvoiceStatus &status)
{
    const KsefReply r = http.get(QStringLiteral("/sessions/%1/invoices/%2").arg(sessionReference, invoiceReference),
                                 accessToken);
    if (r.error.isError())
        return r.error;
    status = readInvoiceStatusJson(r.body);
    if (status.code == 0)
        return bad(r, QStringLiteral("brak statusu faktury"));
    return {};
}

KsefError readSessionStatus(KsefHttp &http, const QByteArray &accessToken, const QString &sessionReference,
                            KsefSessionStatus &status)
{
    const KsefReply r = http.get(QStringLiteral("/sessions/%1").arg(sessionReference), accessToken);
    if (r.error.isError())
        return r.error;
    const QJsonObject o = QJsonDocument::fromJson(r.body).object();
    const QJsonObject st = o.value(QLatin1String("status")).toObject();
    status = {};
    status.code = st.value(QLatin1String("code")).toInt();
    status.description = st.value(QLatin1String("description")).toString();
    for (const QJsonValue &d : st.value(QLatin1String("details")).toArray())
        status.details << d.toString();
    status.invoiceCount = o.value(QLatin1String("invoiceCount")).toInt();
    status.successfulInvoiceCount = o.value(QLatin1String("successfulInvoiceCount")).toInt();
    status.failedInvoiceCount = o.value(QLatin1String("failedInvoiceCount")).toInt();
    status.validUntil = parseKsefDateTime(o.value(QLatin1String("validUntil")).toString());
    if (status.code == 0)
        return bad(r, QStringLiteral("brak statusu sesji"));
    return {};
}

KsefError listSessionInvoices(KsefHttp &http, const QByteArray &accessToken, const QString &sessionReference,
                              QList<KsefInvoiceStatus> &invoices)
{
    invoices.clear();
    QByteArray continuation;
    for (int page = 0; page < 1000; ++page) {
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!continuation.isEmpty())
            headers.append({"x-continuation-token", continuation});
        const KsefReply r = http.get(QStringLiteral("/sessions/%1/invoices?pageSize=1000").arg(sessionReference),
                                     accessToken, headers);
        if (r.error.isError())
            return r.error;
        const QJsonObject o = QJsonDocument::fromJson(r.body).object();
        if (!o.value(QLatin1String("invoices")).isArray())
            return bad(r, QStringLiteral("brak listy faktur sesji"));
        for (const QJsonValue &v : o.value(QLatin1String("invoices")).toArray())
            invoices << statusOf(v.toObject());
        continuation = o.value(QLatin1String("continuationToken")).toString().toUtf8();
        if (continuation.isEmpty())
            return {};
    }
    return {};
}

KsefError downloadInvoiceUpo(KsefHttp &http, const QByteArray &accessToken, const QString &sessionReference,
                             const KsefInvoiceStatus &status, QByteArray &upo)
{
    if (status.upoDownloadUrl.isValid() && !status.upoDownloadUrl.isEmpty()) {
        const QUrl address = status.upoDownloadUrl.isRelative()
                                 ? http.endpoint().baseAddress.resolved(status.upoDownloadUrl)
                                 : status.upoDownloadUrl;
        return receipt(http.getAddress(address), upo);
    }
    return receipt(http.get(QStringLiteral("/sessions/%1/invoices/%2/upo").arg(sessionReference, status.referenceNumber),
                            accessToken),
                   upo);
}

KsefError downloadUpoByKsefNumber(KsefHttp &http, const QByteArray &accessToken, const QString &sessionReference,
                                  const QString &ksefNumber, QByteArray &upo)
{
    return receipt(http.get(QStringLiteral("/sessions/%1/invoices/ksef/%2/upo").arg(sessionReference, ksefNumber),
                            accessToken),
                   upo);
}

} // namespace hv::invoicing::ksef::api
