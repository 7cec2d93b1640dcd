#pragma once

#include <QObject>

#include <functional>

class QAction;
class QProgressBar;
class QToolBar;
class QWidget;

namespace hv {

namespace invoicing::ksef { struct KsefSendSummary; }

// "Wyślij do KSeF" of the invoice list: asks the background sender for a run
// now, shows its progress in a bar beside the toolbar without holding the
// window, and tells the result of the run it asked for.
class KsefSendControl : public QObject
{
    Q_OBJECT
public:
    // afterRun: the list reads its rows again (states changed).
    KsefSendControl(QWidget *window, std::function<void()> afterRun);

    QAction *action() const { return m_action; }
    // "Awaria KSeF...": the failure the administrator records.
    QAction *outageAction() const { return m_outage; }
    QProgressBar *progressBar() const { return m_bar; }
    // Whether the progress is on (its tool bar shows it at the next layout pass).
    bool isShowingProgress() const;
    // The bar goes at the end of the window's toolbar.
    void placeIn(QToolBar *toolBar);

    // Follows the sender the program has now (there may be none).
    void attach();

private:
    void trigger();
    void showBar(bool visible);
    void progress(int done, int total, const QString &number);
    void finished(const invoicing::ksef::KsefSendSummary &summary);

    QWidget *m_window;
    std::function<void()> m_afterRun;
    QAction *m_action = nullptr;
    QAction *m_outage = nullptr;
    QProgressBar *m_bar = nullptr;
    QAction *m_barAction = nullptr;
    QObject *m_attached = nullptr;
    bool m_asked = false;
    int m_skipRuns = 0;
};

} // namespace hv
