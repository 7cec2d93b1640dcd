#pragma once

#include <QByteArray>
#include <QString>

namespace hv::invoicing::ksef::api {

// The unsigned AuthTokenRequest for a challenge in the context of a NIP; the
// subject is named by the signing certificate (certificateSubject).
QByteArray authTokenRequestXml(const QString &challenge, const QString &contextNip);

// "token|timestampMs", the plain text of the encrypted KSeF token.
QByteArray ksefTokenPlainText(const QString &token, qint64 challengeTimestampMs);

} // namespace hv::invoicing::ksef::api
