#pragma once

#include <QString>
#include <functional>

namespace hv::test {

// A named pipe made with mkfifo at path (removed again with the object).
// Whoever opens it for reading or writing waits for the other end.
class Fifo
{
public:
    explicit Fifo(const QString &path);
    ~Fifo();
    Fifo(const Fifo &) = delete;
    Fifo &operator=(const Fifo &) = delete;

    bool isValid() const { return m_valid; }
    const QString &path() const { return m_path; }
    // Whether the path still is a named pipe (nobody put a file in its place).
    bool stillAPipe() const;

private:
    QString m_path;
    bool m_valid = false;
};

// Runs work on a thread of its own. False when it has not finished within
// limitMs: the pipe's other end is then opened and closed again, so that a
// reader gets an empty file and a writer a broken pipe, and work returns
// instead of hanging the test. (With nothing else waiting, a limit is never
// reached; it only turns a hang into a failure.)
bool finishesWithin(const std::function<void()> &work, const Fifo &fifo, int limitMs = 10000);

} // namespace hv::test
