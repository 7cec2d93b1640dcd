#include "invoicing/ksef/api/AuthTokenRequest.h"

#include <QXmlStreamWriter>

namespace hv::invoicing::ksef::api {

QByteArray authTokenRequestXml(const QString &challenge, const QString &contextNip)
{
    const QString ns = QStringLiteral("http://ksef.mf.gov.pl/auth/token/2.0");
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeDefaultNamespace(ns);
    w.writeStartElement(ns, QStringLiteral("AuthTokenRequest"));
    w.writeTextElement(ns, QStringLiteral("Challenge"), challenge);
    w.writeStartElement(ns, QStringLiteral("ContextIdentifier"));
    w.writeTextElement(ns, QStringLiteral("Nip"), contextNip);
    w.writeEndElement();
    w.writeTextElement(ns, QStringLiteral("SubjectIdentifierType"), QStringLiteral("certificateSubject"));
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

QByteArray ksefTokenPlainText(const QString &token, qint64 challengeTimestampMs)
{
    return token.toUtf8() + '|' + QByteArray::number(challengeTimestampMs);
}

} // namespace hv::invoicing::ksef::api
