#include "invoicing/ui/KsefSendControl.h"

#include "data/DataServices.h"
#include "data/Prompts.h"
#include "data/Session.h"
#include "invoicing/ksef/KsefSender.h"
#include "invoicing/ksef/KsefSenderSetup.h"
#include "invoicing/ui/TForm_AwariaKSeF.h"
#include "ui/lists/MasterListKit.h"

#include <QAction>
#include <QProgressBar>
#include <QToolBar>
#include <QWidget>

namespace hv {

using invoicing::ksef::KsefSender;
using invoicing::ksef::KsefSendSummary;

namespace {
const QString kCaption = QStringLiteral("Wyślij do KSeF");
} // namespace

KsefSendControl::KsefSendControl(QWidget *window, std::function<void()> afterRun)
    : QObject(window), m_window(window), m_afterRun(std::move(afterRun))
{
    m_action = new QAction(kCaption, window);
    m_action->setObjectName(QStringLiteral("aWyslijKSeF"));
    m_action->setIcon(masterlist::themed(window, "mail-send", QStyle::SP_ArrowUp));
    m_action->setToolTip(QStringLiteral("Wyślij do KSeF faktury, które czekają (Ctrl+K)"));
    m_action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_K));
    m_action->setShortcutContext(Qt::WindowShortcut);
    connect(m_action, &QAction::triggered, this, &KsefSendControl::trigger);

    m_outage = new QAction(QStringLiteral("Awaria KSeF..."), window);
    m_outage->setObjectName(QStringLiteral("aAwariaKSeF"));
    m_outage->setToolTip(QStringLiteral("Zapisz ogłoszoną awarię KSeF: terminy wysyłki się wydłużają"));
    connect(m_outage, &QAction::triggered, this, [this] {
        TForm_AwariaKSeF form(m_window);
        if (form.execute() && m_afterRun)
            m_afterRun();
    });

    m_bar = new QProgressBar(window);
    m_bar->setObjectName(QStringLiteral("pbKSeF"));
    m_bar->setMaximumWidth(260);
    m_bar->setTextVisible(true);
    m_bar->hide();
}

void KsefSendControl::placeIn(QToolBar *toolBar)
{
    // A toolbar shows and hides its widgets through their actions.
    m_barAction = toolBar->addWidget(m_bar);
    m_barAction->setVisible(false);
}

void KsefSendControl::showBar(bool visible)
{
    if (m_barAction)
        m_barAction->setVisible(visible);
    else
        m_bar->setVisible(visible);
}

bool KsefSendControl::isShowingProgress() const
{
    return m_barAction ? m_barAction->isVisible() : m_bar->isVisible();
}

void KsefSendControl::attach()
{
    KsefSender *sender = KsefSender::instance();
    if (sender == m_attached)
        return;
    if (m_attached)
        disconnect(m_attached, nullptr, this, nullptr);
    m_attached = sender;
    if (!sender)
        return;
    connect(sender, &KsefSender::progress, this, &KsefSendControl::progress);
    connect(sender, &KsefSender::runFinished, this, &KsefSendControl::finished);
    connect(sender, &QObject::destroyed, this, [this] {
        m_attached = nullptr;
        showBar(false);
    });
}

void KsefSendControl::trigger()
{
    attach();
    KsefSender *sender = KsefSender::instance();
    if (!sender) {
        QString why;
        if (TDM::exists() && Session::instance() && Session::instance()->isConnected())
            invoicing::ksef::senderConfig(TDM::instance(), Session::instance()->databaseName(),
                                          Session::instance()->connectParams(), &why);
        Prompts::instance().warn(kCaption, QStringLiteral("To stanowisko nie wysyła faktur do KSeF. %1\n\n"
                                                          "Administrator wskazuje certyfikat lub token KSeF "
                                                          "w parametrach (strona KSeF).")
                                               .arg(why));
        return;
    }
    // A run under way is not the one asked for: the next one is.
    m_skipRuns = sender->isBusy() ? 1 : 0;
    m_asked = true;
    // The count comes with the run's first step.
    m_bar->setRange(0, 1);
    m_bar->setValue(0);
    m_bar->setFormat(QStringLiteral("KSeF: wysyłanie..."));
    showBar(true);
    sender->sendNow();
}

void KsefSendControl::progress(int done, int total, const QString &number)
{
    m_bar->setRange(0, qMax(total, 1));
    m_bar->setValue(qMin(done, qMax(total, 1)));
    m_bar->setFormat(number.isEmpty() ? QStringLiteral("KSeF: %v z %m")
                                      : QStringLiteral("KSeF: %v z %m (%1)").arg(number));
    showBar(true);
}

void KsefSendControl::finished(const KsefSendSummary &summary)
{
    showBar(false);
    if (m_afterRun && m_window->isVisible())
        m_afterRun();
    if (!m_asked)
        return;
    if (m_skipRuns > 0) {
        --m_skipRuns;
        showBar(true);
        return;
    }
    m_asked = false;
    if (summary.failure.isEmpty() && summary.rejected == 0)
        Prompts::instance().inform(kCaption, summary.text());
    else
        Prompts::instance().warn(kCaption, summary.text());
}

} // namespace hv
