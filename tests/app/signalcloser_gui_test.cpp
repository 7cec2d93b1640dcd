#include "app/SignalCloser.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <csignal>

namespace {

class CountingWindow : public QWidget
{
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++closes;
        event->accept();
    }
};

TEST(SignalCloser, TermIntAndHupCloseTheWindowThroughItsCloseEvent)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        CountingWindow w;
        w.show();
        hv::SignalCloser closer(&w, false);
        ASSERT_TRUE(closer.isActive());
        ASSERT_EQ(::raise(sig), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.closes == 1; })) << "w.closes == 1";
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(closer.lastSignal(), sig);
    }
}

// An editor with unsaved changes: asked to close, it would ask the user, who
// cancels.
class EditorWithChanges : public QDialog
{
public:
    using QDialog::QDialog;
    int asked = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        ++asked;
        event->ignore();
    }
};

TEST(SignalCloser, EndsEveryLoopWithAModalEditorOpenWithoutAskingIt)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        CountingWindow main;
        main.show();
        EditorWithChanges editor(&main);
        hv::SignalCloser closer(&main);
        bool editorReturned = false;
        QTimer::singleShot(0, &editor, [&] {
            QTimer::singleShot(0, [sig] { ::raise(sig); });
            editor.exec();
            editorReturned = true;
        });
        // Should the close get stuck, the loop still ends, with another code.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        guard.start(20000);
        const int rc = QCoreApplication::exec();
        EXPECT_EQ(rc, 0);
        EXPECT_TRUE(editorReturned);
        EXPECT_EQ(main.closes, 1);
        EXPECT_EQ(editor.asked, 0);
    }
}

volatile std::sig_atomic_t g_custom = 0;
extern "C" void customHandler(int) { g_custom = 1; }

TEST(SignalCloser, OnlyOneInstanceHoldsTheSignalsAndTheOldHandlersComeBack)
{
    struct sigaction mine = {};
    mine.sa_handler = customHandler;
    sigemptyset(&mine.sa_mask);
    struct sigaction before = {};
    ASSERT_EQ(::sigaction(SIGTERM, &mine, &before), 0);

    CountingWindow w;
    {
        hv::SignalCloser first(&w, false);
        hv::SignalCloser second(&w, false);
        EXPECT_TRUE(first.isActive());
        EXPECT_FALSE(second.isActive());
        struct sigaction now = {};
        ::sigaction(SIGTERM, nullptr, &now);
        EXPECT_NE(now.sa_handler, customHandler);
    }
    struct sigaction after = {};
    ::sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, customHandler);
    ::raise(SIGTERM);
    EXPECT_EQ(g_custom, 1);
    // The closer is gone by now, so the signal reaches customHandler and the window, though still
    // alive, gets no close event.
    EXPECT_EQ(w.closes, 0);
    ::sigaction(SIGTERM, &before, nullptr);
}

} // namespace
