#pragma once

#include <deque>
#include <QtGlobal>

namespace hv::invoicing::ksef {

// The request limits of one endpoint (requests per second, minute, hour),
// all of which hold at once over sliding windows.
struct KsefLimits
{
    int perSecond = 10;
    int perMinute = 30;
    int perHour = 180;
};

// Sending invoices in an online session: KSeF's production limits; the test
// environment allows ten times as many.
KsefLimits sendLimits(bool testEnvironment);

// Keeps calls within limits: how long to wait before the next one.
class KsefPace
{
public:
    explicit KsefPace(KsefLimits limits) : m_limits(limits) {}

    // Milliseconds until a call made at nowMs would stay within every limit.
    qint64 waitBefore(qint64 nowMs) const;
    void record(qint64 nowMs);
    // KSeF said 429: nothing before nowMs + seconds.
    void blockFor(qint64 nowMs, int seconds);

private:
    KsefLimits m_limits;
    std::deque<qint64> m_calls;   // the last hour's calls, oldest first
    qint64 m_blockedUntil = 0;
};

} // namespace hv::invoicing::ksef
