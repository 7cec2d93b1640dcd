#pragma once

// Internal to data/fb: status handling shared by the implementation files.

#include "data/fb/FbError.h"

#include <firebird/Interface.h>
#include <QString>
#include <vector>

namespace hv::fb { class Connection; }

namespace hv::fb::detail {

void noteFailure(Connection &connection, const Error &error);

Firebird::IMaster *master();
Firebird::IUtil *util();

// One status object per call chain; calls through it throw Firebird::FbException.
class Status
{
public:
    Status();
    ~Status();
    Status(const Status &) = delete;
    Status &operator=(const Status &) = delete;

    Firebird::ThrowStatusWrapper *operator->() { return &m_wrapper; }
    Firebird::ThrowStatusWrapper *get() { return &m_wrapper; }

private:
    Firebird::IStatus *m_status;
    Firebird::ThrowStatusWrapper m_wrapper;
};

// Status for cleanup paths whose failures are deliberately ignored.
class QuietStatus
{
public:
    QuietStatus();
    ~QuietStatus();
    QuietStatus(const QuietStatus &) = delete;
    QuietStatus &operator=(const QuietStatus &) = delete;

    Firebird::CheckStatusWrapper *get() { return &m_wrapper; }
    bool failed() const;

private:
    Firebird::IStatus *m_status;
    Firebird::CheckStatusWrapper m_wrapper;
};

std::vector<long> gdsCodes(const Firebird::IStatus *status);
ErrorKind classify(const std::vector<long> &codes);
// Codes that say the attachment itself is gone (as opposed to a statement failing on it).
bool meansConnectionLost(const std::vector<long> &codes);
Error toError(const Firebird::IStatus *status, const QString &context = QString());

// Runs f; a Firebird failure leaves as hv::fb::Error.
template <typename F>
auto guarded(F &&f, const QString &context = QString()) -> decltype(f())
{
    try {
        return f();
    } catch (const Firebird::FbException &e) {
        throw toError(e.getStatus(), context);
    }
}

// As guarded(), and a failure that means the attachment is gone is first
// told to the connection (Connection::noteFailure).
template <typename F>
auto guardedOn(Connection &connection, F &&f, const QString &context = QString()) -> decltype(f())
{
    try {
        return guarded(std::forward<F>(f), context);
    } catch (const Error &e) {
        noteFailure(connection, e);
        throw;
    }
}

} // namespace hv::fb::detail
