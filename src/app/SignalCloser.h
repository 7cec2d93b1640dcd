#pragma once

#include <QObject>
#include <QPointer>

class QSocketNotifier;
class QWidget;

namespace hv {

// SIGTERM, SIGINT and SIGHUP (logout, a closed terminal; not when started
// under nohup) close the window as if the user closed it, so its
// settings are saved; with quitAfterClose every event loop (open modal boxes
// included) is then ended at once, without asking any window whether it may
// close. The handlers only write to a pipe; the event loop reads it. One
// instance at a time; the previous handlers come back when it goes, unless
// catchSignals() took them for the whole process.
class SignalCloser : public QObject
{
    Q_OBJECT
public:
    explicit SignalCloser(QWidget *window, bool quitAfterClose = true, QObject *parent = nullptr);
    ~SignalCloser() override;

    // Takes SIGTERM, SIGINT and SIGHUP for the rest of the process before any window
    // exists: a signal that comes before an instance is made waits in the
    // pipe and closes the window once the event loop runs.
    static bool catchSignals();

    // A signal is closing the program: nobody is there to answer a box.
    static bool closingBySignal();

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
    bool m_installedHandlers = false;
};

} // namespace hv
