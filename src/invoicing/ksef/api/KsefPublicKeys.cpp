#include "invoicing/ksef/api/KsefPublicKeys.h"

#include "invoicing/ksef/api/KsefCipher.h"
#include "invoicing/ksef/OpenSslHandles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace hv::invoicing::ksef::api {

QDateTime parseKsefDateTime(const QString &text)
{
    // Qt reads milliseconds; the further decimals are cut.
    static const QRegularExpression fraction(QStringLiteral("(\\.\\d{3})\\d+"));
    QString t = text.trimmed();
    t.replace(fraction, QStringLiteral("\\1"));
    QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
    return at.isValid() ? at.toUTC() : QDateTime();
}

std::optional<KsefPublicKey> pickPublicKey(const QByteArray &answer, const QString &usage, const QDateTime &now)
{
    std::optional<KsefPublicKey> best;
    for (const QJsonValue &v : QJsonDocument::fromJson(answer).array()) {
        const QJsonObject o = v.toObject();
        KsefPublicKey k;
        k.certificate = QByteArray::fromBase64(o.value(QLatin1String("certificate")).toString().toLatin1());
        k.publicKeyId = o.value(QLatin1String("publicKeyId")).toString();
        k.validFrom = parseKsefDateTime(o.value(QLatin1String("validFrom")).toString());
        k.validTo = parseKsefDateTime(o.value(QLatin1String("validTo")).toString());
        for (const QJsonValue &u : o.value(QLatin1String("usage")).toArray())
            k.usage << u.toString();
        if (!k.usage.contains(usage) || k.certificate.isEmpty())
            continue;
        if ((k.validFrom.isValid() && now < k.validFrom) || (k.validTo.isValid() && now > k.validTo))
            continue;
        SslPtr<EVP_PKEY> key = publicKeyFromBytes(k.certificate);
        if (!key)
            continue;
        if (k.publicKeyId.isEmpty())
            k.publicKeyId = sha256Base64(subjectPublicKeyInfoDer(key.get()));
        if (!best || k.validFrom > best->validFrom)
            best = k;
    }
    return best;
}

} // namespace hv::invoicing::ksef::api
