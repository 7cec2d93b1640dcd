#include "invoicing/ksef/KsefPace.h"

namespace hv::invoicing::ksef {

KsefLimits sendLimits(bool testEnvironment)
{
    KsefLimits l;
    if (testEnvironment) {
        l.perSecond *= 10;
        l.perMinute *= 10;
        l.perHour *= 10;
    }
    return l;
}

qint64 KsefPace::waitBefore(qint64 nowMs) const
{
    qint64 until = m_blockedUntil;
    const auto window = [&](qint64 spanMs, int limit) {
        if (limit <= 0)
            return;
        // The calls inside the window ending now; the oldest that must leave
        // it for one more to fit.
        int inside = 0;
        for (auto it = m_calls.crbegin(); it != m_calls.crend() && *it > nowMs - spanMs; ++it)
            ++inside;
        if (inside < limit)
            return;
        const qint64 leaving = m_calls[m_calls.size() - size_t(limit)];
        until = qMax(until, leaving + spanMs + 1);
    };
    window(1000, m_limits.perSecond);
    window(60 * 1000, m_limits.perMinute);
    window(3600 * 1000, m_limits.perHour);
    return qMax<qint64>(0, until - nowMs);
}

void KsefPace::record(qint64 nowMs)
{
    m_calls.push_back(nowMs);
    while (!m_calls.empty() && m_calls.front() <= nowMs - 3600 * 1000)
        m_calls.pop_front();
}

void KsefPace::blockFor(qint64 nowMs, int seconds)
{
    m_blockedUntil = qMax(m_blockedUntil, nowMs + qint64(qMax(1, seconds)) * 1000);
}

} // namespace hv::invoicing::ksef
