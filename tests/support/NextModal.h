#pragma once

#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace hv::test {

// Runs `handle` on the next modal window as soon as it is open (the window
// itself blocks in exec()) and active, as a user meets it. Gives up after
// about three seconds; seen() tells whether it came.
class NextModal
{
public:
    explicit NextModal(std::function<void(QWidget *)> handle)
        : m_handle(std::move(handle))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                m_timer.stop();
                // The window system tells of the activation later (much later
                // under load); focus and keys behave otherwise until it has.
                // Should it never come, the handler still runs and finds out.
                QPointer<QWidget> modal(w);
                (void)QTest::qWaitFor([&] {
                    return !modal || QApplication::activeWindow() == modal->window()
                           || QApplication::activeModalWidget() != modal;
                }, 5000);
                if (modal) {
                    m_seen = true;
                    m_handle(modal);
                }
            } else if (++m_ticks > 300) {
                m_timer.stop();
            }
        });
        m_timer.start();
    }
    bool seen() const { return m_seen; }

private:
    std::function<void(QWidget *)> m_handle;
    QTimer m_timer;
    int m_ticks = 0;
    bool m_seen = false;
};

} // namespace hv::test
