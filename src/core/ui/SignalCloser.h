#pragma once

#include <QObject>
#include <QPointer>

class QSocketNotifier;
class QWidget;

namespace hv {

// SIGTERM and SIGINT close the window as if the user closed it, so its
// settings are saved; with quitAfterClose every event loop (open modal boxes
// included) is then told to end. The handlers only write to a pipe; the event
// loop reads it. One instance at a time; the previous handlers come back when
// it goes.
class SignalCloser : public QObject
{
    Q_OBJECT
public:
    explicit SignalCloser(QWidget *window, bool quitAfterClose = true, QObject *parent = nullptr);
    ~SignalCloser() override;

    bool isActive() const { return m_notifier != nullptr; }
    int lastSignal() const { return m_lastSignal; }

signals:
    void signalReceived(int signalNumber);

private:
    void onReadable();

    QPointer<QWidget> m_window;
    QSocketNotifier *m_notifier = nullptr;
    int m_lastSignal = 0;
    bool m_quitAfterClose = true;
};

} // namespace hv
