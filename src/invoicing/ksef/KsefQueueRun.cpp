#include "invoicing/ksef/KsefQueueRun.h"

#include "invoicing/ksef/KsefPort.h"
#include "invoicing/ksef/KsefQueue.h"
#include "invoicing/ksef/KsefQueueSummary.h"
#include "invoicing/ksef/api/KsefStatusText.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QThread>

namespace hv::invoicing::ksef {

using api::KsefError;
using api::KsefFailure;

namespace {

// Failures after which nothing else can go in this run either.
bool stopsTheRun(const KsefError &e)
{
    switch (e.failure) {
    case KsefFailure::Unreachable:
    case KsefFailure::Tls:
    case KsefFailure::Unauthorized:
    case KsefFailure::Cancelled:
    case KsefFailure::Local:
        return true;
    default:
        return false;
    }
}

// A rejection KSeF blames on itself is sent again, a few times.
constexpr int kSendAgainTries = 5;

} // namespace

struct KsefQueueRun::Sent
{
    KsefClaim claim;
    QString session;
    QString reference;
};

KsefQueueRun::KsefQueueRun(KsefPort &port, KsefQueue &queue, KsefRunOptions options, Hooks hooks)
    : m_port(port), m_queue(queue), m_options(options), m_hooks(std::move(hooks)), m_pace(options.sendLimits)
{
}

qint64 KsefQueueRun::now() const
{
    if (m_hooks.clockMs)
        return m_hooks.clockMs();
    static QElapsedTimer clock = [] { QElapsedTimer t; t.start(); return t; }();
    return clock.elapsed();
}

bool KsefQueueRun::wait(int ms)
{
    if (m_cancelled)
        return false;
    if (m_hooks.wait) {
        if (!m_hooks.wait(ms))
            m_cancelled = true;
    } else if (ms > 0) {
        QThread::msleep(ulong(ms));
    }
    return !m_cancelled;
}

void KsefQueueRun::tick(const QString &number)
{
    if (m_hooks.progress)
        m_hooks.progress(m_done, qMax(m_total, m_done), number);
}

KsefRunReport KsefQueueRun::run(std::optional<qint64> firstInvoice)
{
    KsefRunReport report;
    int total = 0;
    for (const IssuedCount &c : readWaitingInvoices(m_queue.transaction()))
        total += c.count;
    m_total = total;
    tick({});
    QList<KsefClaim> first;
    if (firstInvoice) {
        KsefClaim c;
        if (m_queue.claimOne(*firstInvoice, &c))
            first << c;
    }
    bool go = true;
    while (go && !m_cancelled) {
        QList<KsefClaim> claims = first;
        first.clear();
        // The invoice claimed first is this workstation's and due: the queue gives it again.
        for (const KsefClaim &c : m_queue.claim(qMax(1, m_options.batch - int(claims.size())))) {
            if (std::none_of(claims.cbegin(), claims.cend(), [&](const KsefClaim &k) { return k.id == c.id; }))
                claims << c;
        }
        if (claims.isEmpty())
            break;
        go = batch(claims, report);
    }
    closeSession();
    if (firstInvoice && m_options.offlineWhenNotTaken && !m_taken.contains(*firstInvoice))
        markIssuedOffline(m_queue.transaction(), *firstInvoice);
    report.cancelled = m_cancelled;
    return report;
}

void KsefQueueRun::closeSession()
{
    if (m_session.isEmpty())
        return;
    m_port.closeSession(m_session);   // the invoices' statuses do not depend on it
    m_session.clear();
}

void KsefQueueRun::rejected(const KsefClaim &claim, int code, const QString &text, KsefRunReport &report)
{
    if (m_queue.markRejected(claim.id, code, text)) {
        ++report.rejected;
        report.rejections << claim.number + QStringLiteral(": ") + text;
    }
    ++m_done;
    tick(claim.number);
}

void KsefQueueRun::deferred(const KsefClaim &claim, const QString &why, int pauseSeconds, bool forgetSend,
                            KsefRunReport &report)
{
    if (m_queue.markRetry(claim.id, why, pauseSeconds, forgetSend))
        ++report.deferred;
    ++m_done;
    tick(claim.number);
}

bool KsefQueueRun::settle(const KsefClaim &claim, const KsefInvoiceState &state, KsefRunReport &report)
{
    switch (state.stage) {
    case KsefInvoiceState::Stage::Processing:
        return false;
    case KsefInvoiceState::Stage::Accepted:
        if (m_queue.markAccepted(claim.id, state.ksefNumber, state.upo))
            ++report.accepted;
        ++m_done;
        tick(claim.number);
        return true;
    case KsefInvoiceState::Stage::Unknown:
        // The session holds no such file: it never arrived.
        deferred(claim, QStringLiteral("KSeF nie zna tej wysyłki; faktura zostanie wysłana ponownie."),
                 KsefQueue::retryPauseSeconds(1) / 4, true, report);
        return true;
    case KsefInvoiceState::Stage::Rejected:
        break;
    }
    if (state.remedy == api::RejectionRemedy::SendAgain && claim.attempts + 1 < kSendAgainTries) {
        deferred(claim, state.text, KsefQueue::retryPauseSeconds(claim.attempts + 1), true, report);
        return true;
    }
    rejected(claim, state.code, state.text, report);
    return true;
}

KsefSendFile KsefQueueRun::fileOf(const KsefClaim &claim)
{
    KsefSendFile file;
    file.invoiceId = claim.id;
    file.number = claim.number;
    file.offline = claim.offline;
    if (claim.correctedXml.isEmpty()) {
        file.xml = claim.xml;
        file.sha256 = claim.sha256;
    } else {
        file.xml = claim.correctedXml;
        file.sha256 = claim.correctedSha256;
        // An online invoice that was rejected goes again as it is now; an
        // offline one names the file its codes were printed with.
        if (claim.offline)
            file.hashOfCorrected = claim.sha256;
    }
    return file;
}

bool KsefQueueRun::send(const KsefClaim &claim, QList<Sent> &sent, KsefRunReport &report)
{
    if (m_session.isEmpty()) {
        const KsefError e = m_port.openSession(m_session);
        if (e.isError()) {
            m_session.clear();
            report.failure = e;
            if (e.failure == KsefFailure::RateLimited)
                m_pace.blockFor(now(), e.retryAfterSeconds);
            deferred(claim, e.userText(), qMax(e.retryAfterSeconds, KsefQueue::retryPauseSeconds(claim.attempts + 1)),
                     false, report);
            return false;
        }
    }
    for (;;) {
        const qint64 pause = m_pace.waitBefore(now());
        if (pause <= 0)
            break;
        if (!wait(int(qMin<qint64>(pause, 1000)))) {
            m_queue.release(claim.id, 0);
            return false;
        }
        m_queue.renew({claim.id});
    }
    const KsefSendFile file = fileOf(claim);
    QString reference;
    m_pace.record(now());
    const KsefError e = m_port.sendInvoice(m_session, file, reference);
    if (!e.isError()) {
        m_queue.markSent(claim.id, m_session, reference);
        m_taken << claim.id;
        sent << Sent{claim, m_session, reference};
        return true;
    }
    if (e.failure == KsefFailure::NoAnswer || e.failure == KsefFailure::BadAnswer) {
        // An answer lost or broken off: the file may have arrived all the
        // same, and the session says.
        bool found = false;
        if (!m_port.findSent(m_session, file, reference, found).isError() && found) {
            m_queue.markSent(claim.id, m_session, reference);
            m_taken << claim.id;
            sent << Sent{claim, m_session, reference};
            return true;
        }
    }
    if (e.failure == KsefFailure::RateLimited) {
        m_pace.blockFor(now(), e.retryAfterSeconds);
        deferred(claim, e.userText(), qMax(1, e.retryAfterSeconds), false, report);
        return true;
    }
    if (e.failure == KsefFailure::Refused) {
        // The session may have expired or been closed: a new one next time.
        m_session.clear();
        if (claim.attempts + 1 < kSendAgainTries) {
            deferred(claim, e.userText(), KsefQueue::retryPauseSeconds(claim.attempts + 1), true, report);
            return true;
        }
        rejected(claim, e.code, e.userText(), report);
        return true;
    }
    deferred(claim, e.userText(), KsefQueue::retryPauseSeconds(claim.attempts + 1), false, report);
    if (stopsTheRun(e)) {
        report.failure = e;
        m_session.clear();
        return false;
    }
    return true;
}

bool KsefQueueRun::batch(QList<KsefClaim> claims, KsefRunReport &report)
{
    QList<Sent> sent;
    QList<KsefClaim> toSend;
    // A file sent before (by a workstation that died, or a run that ended
    // before its answer) is asked after first: it may be in KSeF already.
    for (const KsefClaim &c : claims) {
        if (!c.sentBefore()) {
            toSend << c;
            continue;
        }
        KsefInvoiceState state;
        const KsefError e = m_port.invoiceStatus(c.sessionReference, c.invoiceReference, fileOf(c), state);
        if (e.isError()) {
            deferred(c, e.userText(), KsefQueue::retryPauseSeconds(c.attempts + 1), false, report);
            if (stopsTheRun(e)) {
                report.failure = e;
                for (const KsefClaim &rest : claims)
                    if (rest.id != c.id)
                        m_queue.release(rest.id, KsefQueue::retryPauseSeconds(1));
                return false;
            }
            continue;
        }
        if (!settle(c, state, report))
            sent << Sent{c, c.sessionReference, c.invoiceReference};
    }
    bool go = true;
    for (int i = 0; i < toSend.size(); ++i) {
        if (!go || m_cancelled) {
            m_queue.release(toSend[i].id, 0);
            continue;
        }
        tick(toSend[i].number);
        go = send(toSend[i], sent, report);
    }
    // The answers: each file settles, or after the limit waits in the queue
    // with its references for the next run to ask after.
    QElapsedTimer polling;
    polling.start();
    while (!sent.isEmpty()) {
        QList<Sent> still;
        for (const Sent &s : std::as_const(sent)) {
            KsefInvoiceState state;
            const KsefError e = m_port.invoiceStatus(s.session, s.reference, fileOf(s.claim), state);
            if (e.isError() || !settle(s.claim, state, report))
                still << s;
        }
        sent = still;
        if (sent.isEmpty() || polling.elapsed() > m_options.statusLimitMs || !wait(m_options.statusPollMs))
            break;
        QList<qint64> ids;
        for (const Sent &s : std::as_const(sent))
            ids << s.claim.id;
        m_queue.renew(ids);
    }
    for (const Sent &s : std::as_const(sent)) {
        if (m_queue.release(s.claim.id, m_cancelled ? 0 : m_options.processingPauseSeconds))
            ++report.deferred;
    }
    return go && !m_cancelled;
}

} // namespace hv::invoicing::ksef
