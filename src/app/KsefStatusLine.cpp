#include "app/KsefStatusLine.h"

#include "data/DataServices.h"
#include "data/Session.h"
#include "data/base/AppPaths.h"
#include "invoicing/KsefState.h"
#include "invoicing/ksef/KsefQueueSummary.h"
#include "invoicing/ksef/KsefSender.h"
#include "invoicing/ksef/KsefSenderSetup.h"

namespace hv {

using namespace invoicing::ksef;

KsefStatusLine::KsefStatusLine(Session &session, QWidget *parent) : QLabel(parent), m_session(session)
{
    setObjectName(QStringLiteral("pnlKsef"));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setContentsMargins(4, 0, 4, 0);
    hide();
    // A deadline passes at midnight without anything being sent.
    m_tick.setInterval(60 * 1000);
    connect(&m_tick, &QTimer::timeout, this, &KsefStatusLine::refresh);
}

KsefStatusLine::~KsefStatusLine()
{
    stop();
}

void KsefStatusLine::reconfigure()
{
    if (m_sender) {
        m_sender->stop();
        if (KsefSender::instance() == m_sender.get())
            KsefSender::setInstance(nullptr);
        m_sender.reset();
    }
    m_notSending.clear();
    if (!m_session.isConnected() || !TDM::exists())
        return;
    const std::optional<KsefSender::Config> config =
        senderConfig(TDM::instance(), m_session.databaseName(), m_session.connectParams(), &m_notSending);
    if (config) {
        m_sender = std::make_unique<KsefSender>();
        connect(m_sender.get(), &KsefSender::runFinished, this, &KsefStatusLine::runFinished);
        KsefSender::setInstance(m_sender.get());
        m_sender->start(*config);
    }
    m_tick.start();
    refresh();
}

void KsefStatusLine::stop()
{
    m_tick.stop();
    if (m_sender) {
        m_sender->stop();
        if (KsefSender::instance() == m_sender.get())
            KsefSender::setInstance(nullptr);
        m_sender.reset();
    }
    clear();
    hide();
}

void KsefStatusLine::refresh()
{
    QString text;
    bool late = false;
    if (m_session.isConnected()) {
        try {
            fb::Transaction &tr = m_session.transaction();
            const invoicing::WorkingDays days(AppPaths::programFolder());
            const QDate today = QDate::currentDate();
            const KsefQueueSummary s = summarize(readWaitingInvoices(tr), days, readKsefOutage(tr), today);
            text = summaryText(s, today);
            late = s.late;
        } catch (const std::exception &) {
            // The connection's own keeper tells of a lost database.
        }
    }
    setText(text);
    // A permanent panel of the status bar is as wide as it asks to be.
    QFont f = font();
    f.setBold(late);
    setMinimumWidth(text.isEmpty() ? 0 : QFontMetrics(f).horizontalAdvance(text) + 16);
    setStyleSheet(late ? QStringLiteral("color: #c00000; font-weight: bold;") : QString());
    setToolTip(m_notSending.isEmpty() ? QString()
                                      : m_notSending + QStringLiteral(" Faktury wysyła inne stanowisko."));
    setVisible(!text.isEmpty());
}

void KsefStatusLine::runFinished(const KsefSendSummary &summary)
{
    if (TDM::exists() && (summary.accepted || summary.rejected || !summary.failure.isEmpty()))
        TDM::instance().log().write(QStringLiteral("KSeF:"), summary.text().replace(u'\n', u' '));
    refresh();
}

} // namespace hv
