#pragma once

#include "invoicing/ksef/api/KsefError.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace hv::invoicing::ksef::api {

class KsefHttp;

// An invoice of a session as KSeF reports it.
struct KsefInvoiceStatus
{
    QString referenceNumber;
    int ordinalNumber = 0;
    QString invoiceNumber;
    QString ksefNumber;
    QString invoiceHash;
    QDateTime acquisitionDate;
    QUrl upoDownloadUrl;
    QString invoicingMode;            // "Online", "Offline"
    int code = 0;                     // 100 and 150 in progress, 200 accepted, else rejected
    QString description;
    QStringList details;
    QMap<QString, QString> extensions;   // 440: originalSessionReferenceNumber, originalKsefNumber

    bool inProgress() const { return code == 100 || code == 150; }
};

// A session as KSeF reports it (GET /sessions/{ref}): 100 open, 170 closed,
// 200 processed, 415/440/445 failed.
struct KsefSessionStatus
{
    int code = 0;
    QString description;
    QStringList details;
    int invoiceCount = 0;
    int successfulInvoiceCount = 0;
    int failedInvoiceCount = 0;
    QDateTime validUntil;
};

KsefError readSessionStatus(KsefHttp &http, const QByteArray &accessToken, const QString &sessionReference,
                            KsefSessionStatus &status);

// One invoice object of KSeF's answer.
KsefInvoiceStatus readInvoiceStatusJson(const QByteArray &json);

// GET /sessions/{ref}/invoices/{invoiceRef}.
KsefError readInvoiceStatus(KsefHttp &http, const QByteArray &accessToken, const QString &sessionReference,
                            const QString &invoiceReference, KsefInvoiceStatus &status);

// GET /sessions/{ref}/invoices, every page: what a session holds, to find an
// invoice whose send answer was lost.
KsefError listSessionInvoices(KsefHttp &http, const QByteArray &accessToken, const QString &sessionReference,
                              QList<KsefInvoiceStatus> &invoices);

// A receipt as received, byte for byte: from the status' download link (no
// token sent), else from GET /sessions/{ref}/invoices/{invoiceRef}/upo. A
// received x-ms-meta-hash must match the bytes.
KsefError downloadInvoiceUpo(KsefHttp &http, const QByteArray &accessToken, const QString &sessionReference,
                             const KsefInvoiceStatus &status, QByteArray &upo);
// GET /sessions/{ref}/invoices/ksef/{ksefNumber}/upo (the original of a duplicate).
KsefError downloadUpoByKsefNumber(KsefHttp &http, const QByteArray &accessToken, const QString &sessionReference,
                                  const QString &ksefNumber, QByteArray &upo);

} // namespace hv::invoicing::ksef::api
