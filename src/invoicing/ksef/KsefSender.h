#pragma once

#include "data/fb/Connection.h"
#include "invoicing/ksef/KsefEndpoint.h"
#include "invoicing/ksef/KsefPace.h"
#include "invoicing/ksef/api/KsefAuthentication.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QThread;

namespace hv::invoicing::ksef {

class KsefPort;
class KsefSenderWorker;

// What one run of the sender did, for the windows.
struct KsefSendSummary
{
    int accepted = 0;
    int rejected = 0;
    int deferred = 0;
    QStringList rejections;   // "FV/2027/3: <reason>"
    QString failure;          // what stopped the run early, in Polish; empty when nothing did

    // "Przyjęto w KSeF: 3. Odrzucono: 1. Czeka na ponowienie: 2." and the reasons.
    QString text() const;
};

// Sends the queue to KSeF in a thread of its own, never blocking a window:
// at start, every few minutes, after a failure again with growing pauses, and
// on demand. Each run opens its own attachment to the database, so the queue
// is shared with the other workstations and outlives the program.
class KsefSender : public QObject
{
    Q_OBJECT
public:
    struct Config
    {
        QString databaseName;
        fb::ConnectParams account;
        QString workstation;                  // the claims' name: unique per running program
        KsefEndpoint endpoint;
        api::KsefAuthCredential credential;   // "Uwierzytelnianie": a certificate with its key, or a token
        QString sellerNip;                    // the context
        KsefLimits limits;
        bool offlineCertificate = false;      // an Offline certificate: invoices not taken at issuing go offline
        int intervalSeconds = 300;            // between the runs when all went well
        int failurePauseUnitSeconds = 60;     // the first pause after a failure; it doubles
        int claimTimeoutSeconds = 600;
        // Builds the port in the sender's thread (tests); empty: the KSeF client.
        std::function<std::unique_ptr<KsefPort>()> portFactory;
    };

    explicit KsefSender(QObject *parent = nullptr);
    ~KsefSender() override;

    // The program's sender, when this workstation may send (null otherwise).
    static KsefSender *instance();
    static void setInstance(KsefSender *sender);

    // Starts the thread and its first run.
    void start(Config config);
    // Stops a run at its next step and ends the thread; claims held go back.
    void stop();
    bool isStarted() const { return m_thread != nullptr; }
    bool isBusy() const { return m_busy.load(); }

    // A run now (after the one under way); firstInvoice: an invoice just
    // issued, sent first whether due or not.
    void sendNow(qint64 firstInvoice = 0);

    // The pause before the next run after failures in a row: one unit (a
    // minute), doubling, at most half an hour.
    static int failurePauseSeconds(int failures, int unitSeconds = 60);

    // A name for this running program's claims: the computer and the process.
    static QString workstationName();

signals:
    void runStarted();
    void progress(int done, int total, const QString &number);
    void runFinished(const hv::invoicing::ksef::KsefSendSummary &summary);

private:
    friend class KsefSenderWorker;

    QThread *m_thread = nullptr;
    KsefSenderWorker *m_worker = nullptr;
    std::atomic_bool m_cancel{false};
    std::atomic_bool m_busy{false};
};

} // namespace hv::invoicing::ksef

Q_DECLARE_METATYPE(hv::invoicing::ksef::KsefSendSummary)
