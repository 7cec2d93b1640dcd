#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace hv::test {

// Keeps every core of the machine busy while it lives (as a loaded
// workstation or server is), so that timing faults in what runs meanwhile
// show.
class BusyMachine
{
public:
    BusyMachine()
    {
        const unsigned n = std::max(2u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < n; ++i)
            m_threads.emplace_back([this] {
                volatile unsigned long x = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    x = x * 6364136223846793005ul + 1442695040888963407ul;
            });
    }
    ~BusyMachine()
    {
        m_stop = true;
        for (std::thread &t : m_threads)
            t.join();
    }
    BusyMachine(const BusyMachine &) = delete;
    BusyMachine &operator=(const BusyMachine &) = delete;

private:
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

} // namespace hv::test
