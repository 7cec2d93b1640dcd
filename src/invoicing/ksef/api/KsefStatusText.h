#pragma once

#include <QString>
#include <QStringList>

namespace hv::invoicing::ksef::api {

// The Polish texts the user sees for KSeF's codes. Each names what happened
// in words of its own, then KSeF's details when it gave any.

// A refused request (an "exceptionCode" of a 400 answer).
QString ksefExceptionText(int code, const QString &description, const QStringList &details);
// An invoice's processing status (GET /sessions/{ref}/invoices/{ref}).
QString invoiceStatusText(int code, const QString &description, const QStringList &details);
// An authentication's status (GET /auth/{ref}).
QString authStatusText(int code, const QString &description, const QStringList &details);

// What a rejected invoice needs before it can go again.
enum class RejectionRemedy {
    SendAgain,             // KSeF's or the session's fault: the same file again
    TechnicalCorrection,   // the file must be rebuilt from the same data
    OtherContent,          // the data itself (or a permission) must change
};
// A semantic rejection (450) whose details name a NIP needs other content.
RejectionRemedy rejectionRemedy(int invoiceStatusCode, const QStringList &details = {});

} // namespace hv::invoicing::ksef::api
