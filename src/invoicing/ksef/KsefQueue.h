#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace hv::fb { class Statement; class Transaction; }

namespace hv::invoicing::ksef {

// An issued invoice waiting for KSeF (KSEF = 'W') that this workstation holds.
struct KsefClaim
{
    qint64 id = 0;
    QString number;
    QByteArray xml;                  // KSEFPLIK
    QByteArray sha256;               // of xml, 32 bytes
    QByteArray correctedXml;         // KSEFPLIKKOR: a technical correction goes instead
    QByteArray correctedSha256;
    bool offline = false;
    int attempts = 0;                // KSEFPROBY
    QString sessionReference;        // of an earlier send (this or a workstation that died)
    QString invoiceReference;
    QString previousHolder;          // a claim taken over: whose it was

    bool sentBefore() const { return !sessionReference.isEmpty() && !invoiceReference.isEmpty(); }
};

struct KsefQueueOptions
{
    // A claim not renewed for this long belongs to a workstation that died.
    int claimTimeoutSeconds = 600;
};

// The queue of invoices to send, kept in FAKTURY so that it outlives the
// program and is shared by every workstation. Each invoice is claimed by one
// workstation at a time with a conditional update committed on its own; every
// later write holds only while the claim is still this workstation's. All
// times are the database server's, the clock the workstations share.
// Throws fb::Error.
class KsefQueue
{
public:
    KsefQueue(fb::Transaction &transaction, QString workstation, KsefQueueOptions options = {});

    const QString &workstation() const { return m_workstation; }
    fb::Transaction &transaction() const { return m_transaction; }

    // Claims up to limit invoices that are due (oldest first): unclaimed ones,
    // this workstation's own and those whose claim timed out. A row another
    // workstation claims meanwhile is skipped.
    QList<KsefClaim> claim(int limit);
    // Claims one invoice, due or not (sending right after issuing).
    bool claimOne(qint64 invoiceId, KsefClaim *claimed = nullptr);

    // KSeF took the file: its references; renews the claim.
    bool markSent(qint64 id, const QString &sessionReference, const QString &invoiceReference);
    bool markAccepted(qint64 id, const QString &ksefNumber, const QByteArray &upo);
    // rejection: the Polish text of the list; code: KSeF's status code.
    bool markRejected(qint64 id, int code, const QString &rejection);
    // A passing failure: back in the queue, the next try after pauseSeconds.
    bool markRetry(qint64 id, const QString &why, int pauseSeconds, bool forgetSend = false);
    // Still being processed: back in the queue with its references.
    bool release(qint64 id, int pauseSeconds);
    // Renews the claims still held (a long run keeps them from timing out).
    void renew(const QList<qint64> &ids);

    // The pause before try number attempts + 1: one minute, doubling, at most an hour.
    static int retryPauseSeconds(int attempts);

private:
    bool read(qint64 id, KsefClaim &out);
    // One statement of the claim holder in a unit of work; whether it changed the row.
    bool write(const QString &sql, qint64 id, const std::function<void(fb::Statement &)> &bind);

    fb::Transaction &m_transaction;
    QString m_workstation;
    KsefQueueOptions m_options;
};

// An invoice KSeF did not take for processing when it was issued goes in
// offline mode (offline24) from then on, when this workstation can sign its
// KOD II (an Offline certificate). Only while it was never taken. Its own
// unit of work; whether it changed. Throws fb::Error.
bool markIssuedOffline(fb::Transaction &transaction, qint64 invoiceId);

} // namespace hv::invoicing::ksef
