#pragma once

#include "invoicing/ksef/KsefPace.h"
#include "invoicing/ksef/api/KsefError.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace hv::invoicing::ksef {

class KsefPort;
class KsefQueue;
struct KsefClaim;
struct KsefInvoiceState;
struct KsefSendFile;

struct KsefRunOptions
{
    int batch = 10;                // invoices claimed at a time
    int statusPollMs = 1000;       // between status reads of files being processed
    int statusLimitMs = 60000;     // a file still processing after this waits in the queue
    int processingPauseSeconds = 60;
    KsefLimits sendLimits;
    // An invoice just issued that KSeF does not take now goes offline (an
    // Offline certificate signs its KOD II).
    bool offlineWhenNotTaken = false;
};

// What one run did.
struct KsefRunReport
{
    int accepted = 0;
    int rejected = 0;
    int deferred = 0;              // back in the queue for a later try
    QStringList rejections;        // "FV/2027/3: <reason>"
    api::KsefError failure;        // what stopped the run early (KSeF unreachable, refused the session...)
    bool cancelled = false;

    bool stoppedEarly() const { return failure.isError(); }
};

// Sends what the queue holds, claim by claim, until nothing due is left:
// the synchronous work of the background sender, free of threads and windows.
class KsefQueueRun
{
public:
    struct Hooks
    {
        // done of total, the invoice being worked on
        std::function<void(int done, int total, const QString &number)> progress;
        // sleeps ms; false when the run is to stop
        std::function<bool(int ms)> wait;
        std::function<qint64()> clockMs;   // a steady clock for the limits
    };

    KsefQueueRun(KsefPort &port, KsefQueue &queue, KsefRunOptions options, Hooks hooks);

    // firstInvoice: an invoice just issued, sent first whether due or not.
    KsefRunReport run(std::optional<qint64> firstInvoice = std::nullopt);

private:
    struct Sent;
    bool batch(QList<KsefClaim> claims, KsefRunReport &report);
    bool send(const KsefClaim &claim, QList<Sent> &sent, KsefRunReport &report);
    // An answer about an invoice written to the queue; false while it is still processing.
    bool settle(const KsefClaim &claim, const KsefInvoiceState &state, KsefRunReport &report);
    void rejected(const KsefClaim &claim, int code, const QString &text, KsefRunReport &report);
    void deferred(const KsefClaim &claim, const QString &why, int pauseSeconds, bool forgetSend,
                  KsefRunReport &report);
    void closeSession();
    static KsefSendFile fileOf(const KsefClaim &claim);
    void tick(const QString &number);
    bool wait(int ms);
    qint64 now() const;

    KsefPort &m_port;
    KsefQueue &m_queue;
    KsefRunOptions m_options;
    Hooks m_hooks;
    KsefPace m_pace;
    QString m_session;
    int m_done = 0;
    int m_total = 0;
    QList<qint64> m_taken;   // taken for processing in this run
    bool m_cancelled = false;
};

} // namespace hv::invoicing::ksef
