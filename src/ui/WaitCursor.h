#pragma once

#include <QCursor>
#include <QGuiApplication>

namespace hv {

// The wait cursor while it lives, taken back however the work ends.
class WaitCursor
{
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { release(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;

    // Takes the cursor back before the end of the scope (a message follows, or
    // work that shows its own progress); later calls do nothing.
    void release()
    {
        if (m_on)
            QGuiApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = true;
};

} // namespace hv
