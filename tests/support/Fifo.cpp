/*
 * Makes a named pipe and runs work that may block on it under a time limit. Work runs on its own
 * thread while the caller polls a shared flag; past the limit the caller opens and closes the pipe
 * until the work returns or the attempts run out.
 */
#include "support/Fifo.h"

#include <QFile>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace hv::test {

Fifo::Fifo(const QString &path)
    : m_path(path)
{
    m_valid = ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

Fifo::~Fifo()
{
    if (m_valid)
        ::unlink(QFile::encodeName(m_path).constData());
}

bool Fifo::stillAPipe() const
{
    struct stat st = {};
    // lstat does not follow links, so a symbolic link to a pipe does not count.
    return ::lstat(QFile::encodeName(m_path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

bool finishesWithin(const std::function<void()> &work, const Fifo &fifo, int limitMs)
{
    // Shared ownership keeps the flag alive for a detached worker that outlives this call.
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread worker([work, done] {
        work();
        *done = true;
    });
    const auto waitFor = [&](int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!*done && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return bool(*done);
    };
    if (waitFor(limitMs)) {
        worker.join();
        return true;
    }
    // A writer released this way must not end the test program.
    ::signal(SIGPIPE, SIG_IGN);
    const QByteArray name = QFile::encodeName(fifo.path());
    for (int i = 0; i < 100 && !*done; ++i) {
        // On Linux, opening a pipe for both directions does not wait and releases a blocked reader
        // or writer.
        const int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        waitFor(100);
    }
    if (*done)
        worker.join();
    else
        worker.detach();   // stuck for good; the failure is reported all the same
    return false;
}

} // namespace hv::test
