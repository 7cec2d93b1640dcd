#include "invoicing/ksef/KsefSender.h"

#include "data/fb/Transaction.h"
#include "invoicing/ksef/KsefClientPort.h"
#include "invoicing/ksef/KsefQueue.h"
#include "invoicing/ksef/KsefQueueRun.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

namespace hv::invoicing::ksef {

namespace {
KsefSender *g_instance = nullptr;
} // namespace

QString KsefSendSummary::text() const
{
    QStringList parts;
    parts << QStringLiteral("Przyjęto w KSeF: %1.").arg(accepted);
    if (rejected > 0)
        parts << QStringLiteral("Odrzucono: %1.").arg(rejected);
    if (deferred > 0)
        parts << QStringLiteral("Czeka na ponowienie: %1.").arg(deferred);
    QString out = parts.join(u' ');
    if (!failure.isEmpty())
        out += QStringLiteral("\n\nWysyłka przerwana: ") + failure;
    if (!rejections.isEmpty())
        out += QStringLiteral("\n\nOdrzucone faktury:\n") + rejections.join(u'\n');
    return out;
}

// Lives in the sender's thread: the timer, the runs.
class KsefSenderWorker : public QObject
{
public:
    KsefSenderWorker(KsefSender &owner, KsefSender::Config config) : m_owner(owner), m_config(std::move(config))
    {
    }

    void begin()
    {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, [this] { runNow(0); });
        runNow(0);
    }

    void request(qint64 first)
    {
        if (first > 0)
            m_firsts << first;
        // Requests that came during a run are one run after it.
        if (!m_pending) {
            m_pending = true;
            QMetaObject::invokeMethod(this, [this] { m_pending = false; runNow(0); }, Qt::QueuedConnection);
        }
    }

    void runNow(qint64 first)
    {
        if (m_owner.m_cancel.load())
            return;
        if (first > 0)
            m_firsts << first;
        m_timer->stop();
        m_owner.m_busy = true;
        emit m_owner.runStarted();
        KsefSendSummary summary;
        try {
            summary = runOnce();
        } catch (const std::exception &e) {
            summary.failure = QString::fromUtf8(e.what());
        }
        m_owner.m_busy = false;
        m_failures = summary.failure.isEmpty() ? 0 : m_failures + 1;
        emit m_owner.runFinished(summary);
        if (!m_owner.m_cancel.load())
            m_timer->start(1000 * (m_failures > 0 ? KsefSender::failurePauseSeconds(m_failures, m_config.failurePauseUnitSeconds)
                                                  : m_config.intervalSeconds));
    }

private:
    KsefSendSummary runOnce()
    {
        fb::Connection connection;
        fb::ConnectParams account = m_config.account;
        connection.open(m_config.databaseName, account);
        fb::Transaction tr(connection);
        KsefQueueOptions qo;
        qo.claimTimeoutSeconds = m_config.claimTimeoutSeconds;
        KsefQueue queue(tr, m_config.workstation, qo);
        std::unique_ptr<KsefPort> port;
        if (m_config.portFactory) {
            port = m_config.portFactory();
        } else {
            api::KsefHttpOptions http;
            http.cancel = &m_owner.m_cancel;
            port = std::make_unique<KsefClientPort>(m_config.endpoint, m_config.credential, m_config.sellerNip, http);
        }
        KsefRunOptions options;
        options.sendLimits = m_config.limits;
        KsefQueueRun::Hooks hooks;
        hooks.progress = [this](int done, int total, const QString &number) {
            emit m_owner.progress(done, total, number);
        };
        hooks.wait = [this](int ms) {
            for (int slept = 0; slept < ms; slept += 50) {
                if (m_owner.m_cancel.load())
                    return false;
                QThread::msleep(ulong(qMin(50, ms - slept)));
            }
            return !m_owner.m_cancel.load();
        };
        KsefSendSummary summary;
        // Invoices just issued go first, one run each, then the queue.
        QList<qint64> firsts = m_firsts;
        m_firsts.clear();
        if (firsts.isEmpty())
            firsts << 0;
        for (qint64 first : firsts) {
            options.offlineWhenNotTaken = first > 0 && m_config.offlineCertificate;
            KsefQueueRun run(*port, queue, options, hooks);
            const KsefRunReport r = run.run(first > 0 ? std::optional<qint64>(first) : std::nullopt);
            summary.accepted += r.accepted;
            summary.rejected += r.rejected;
            summary.deferred += r.deferred;
            summary.rejections += r.rejections;
            if (r.stoppedEarly()) {
                summary.failure = r.failure.userText();
                break;
            }
            if (r.cancelled)
                break;
        }
        tr.commit();
        return summary;
    }

    KsefSender &m_owner;
    KsefSender::Config m_config;
    QTimer *m_timer = nullptr;
    QList<qint64> m_firsts;
    int m_failures = 0;
    bool m_pending = false;
};

KsefSender::KsefSender(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<KsefSendSummary>();
}

KsefSender::~KsefSender()
{
    stop();
    if (g_instance == this)
        g_instance = nullptr;
}

KsefSender *KsefSender::instance() { return g_instance; }

void KsefSender::setInstance(KsefSender *sender) { g_instance = sender; }

int KsefSender::failurePauseSeconds(int failures, int unitSeconds)
{
    int pause = qMax(1, unitSeconds);
    for (int i = 1; i < failures && pause < 1800; ++i)
        pause *= 2;
    return qMin(pause, 1800);
}

QString KsefSender::workstationName()
{
    QString host = QSysInfo::machineHostName();
    if (host.isEmpty())
        host = QStringLiteral("stanowisko");
    return (host + u'/' + QString::number(QCoreApplication::applicationPid())).left(64);
}

void KsefSender::start(Config config)
{
    stop();
    m_cancel = false;
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("KSeF"));
    m_worker = new KsefSenderWorker(*this, std::move(config));
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread->start();
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->begin(); }, Qt::QueuedConnection);
}

void KsefSender::stop()
{
    if (!m_thread)
        return;
    m_cancel = true;
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_worker = nullptr;   // deleted with the thread's end
}

void KsefSender::sendNow(qint64 firstInvoice)
{
    if (!m_worker)
        return;
    QMetaObject::invokeMethod(m_worker, [w = m_worker, firstInvoice] { w->request(firstInvoice); },
                              Qt::QueuedConnection);
}

} // namespace hv::invoicing::ksef
