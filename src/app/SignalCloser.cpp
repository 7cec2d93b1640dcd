#include "app/SignalCloser.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace hv {

namespace {
int g_pipe[2] = {-1, -1};
bool g_read = false;   // an instance reads the pipe
struct sigaction g_oldTerm;
struct sigaction g_oldInt;
struct sigaction g_oldHup;
bool g_hupTaken = false;
bool g_closing = false;

extern "C" void onSignal(int sig)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(sig);
    if (g_pipe[1] >= 0) {
        ssize_t ignored = ::write(g_pipe[1], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

bool installHandlers()
{
    if (g_pipe[0] >= 0)
        return true;
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return false;
    }
    struct sigaction sa = {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, &g_oldTerm);
    ::sigaction(SIGINT, &sa, &g_oldInt);
    // Logging out or closing the terminal; a start under nohup (SIGHUP
    // ignored) asked to outlive the terminal, and keeps that.
    ::sigaction(SIGHUP, nullptr, &g_oldHup);
    g_hupTaken = g_oldHup.sa_handler != SIG_IGN;
    if (g_hupTaken)
        ::sigaction(SIGHUP, &sa, nullptr);
    return true;
}

void restoreHandlers()
{
    ::sigaction(SIGTERM, &g_oldTerm, nullptr);
    ::sigaction(SIGINT, &g_oldInt, nullptr);
    if (g_hupTaken)
        ::sigaction(SIGHUP, &g_oldHup, nullptr);
    g_hupTaken = false;
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}
} // namespace

bool SignalCloser::closingBySignal()
{
    return g_closing;
}

bool SignalCloser::catchSignals()
{
    return installHandlers();
}

SignalCloser::SignalCloser(QWidget *window, bool quitAfterClose, QObject *parent)
    : QObject(parent), m_window(window), m_quitAfterClose(quitAfterClose)
{
    if (g_read)
        return;   // another instance holds the signals
    if (g_pipe[0] < 0) {
        if (!installHandlers())
            return;
        m_installedHandlers = true;
    }
    g_read = true;
    // Bytes already in the pipe wake the notifier as soon as the loop runs.
    m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &SignalCloser::onReadable);
}

SignalCloser::~SignalCloser()
{
    if (!m_notifier)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    g_read = false;
    if (m_installedHandlers)
        restoreHandlers();
}

void SignalCloser::onReadable()
{
    unsigned char byte = 0;
    bool got = false;
    while (::read(g_pipe[0], &byte, 1) == 1) {
        got = true;
        m_lastSignal = byte;
    }
    if (!got)
        return;
    emit signalReceived(m_lastSignal);
    // Modal boxes run loops of their own; once the window has closed (and
    // saved its settings) every loop is told to end, so the program stops.
    // exit(), not quit(): quit() first asks every open window to close, and
    // an editor with changes would ask whether to save them.
    g_closing = true;
    if (m_window && m_window->close() && m_quitAfterClose)
        QCoreApplication::exit(0);
}

} // namespace hv
