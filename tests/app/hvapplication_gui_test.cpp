/*
 * Checks how HvApplication names the receiver of an event and what its guarded delivery does when
 * a handler throws. A test widget runs a supplied function on a User event, which is sent through
 * qApp->notify inside deliverGuarded. The outcome is read from the returned bool, the scripted
 * prompts and the log file that the fixture opens.
 */
#include "data/base/AppPaths.h"
#include "app/HvApplication.h"
#include "data/DataServices.h"
#include "data/Session.h"
#include "data/fb/FbError.h"

#include "support/QtPrinters.h"
#include "support/ScriptedPrompts.h"
#include "support/TempDataDir.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace hv;
using hv::test::ScriptedPrompts;

namespace {

// A widget whose handler throws, as a faulty slot or event handler would.
class Throwing : public QWidget
{
public:
    using QWidget::QWidget;
    // Set it before sending a User event: calling an empty std::function throws
    // std::bad_function_call.
    std::function<void()> thrower;

protected:
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            thrower();
        return QWidget::event(e);
    }
};

TEST(HvApplication, ChainNamesWidgetsFromTheOutermostAndClassesWhenUnnamed)
{
    QWidget top;
    top.setObjectName("TForm_Klienci");
    QWidget panel(&top);   // unnamed: its class stands in
    QWidget grid(&panel);
    grid.setObjectName("grdKlienci");
    EXPECT_EQ(HvApplication::receiverChain(&grid), "TForm_Klienci >> QWidget >> grdKlienci");
    EXPECT_EQ(HvApplication::receiverChain(&top), "TForm_Klienci");

    QTimer timer(&grid);
    timer.setObjectName("tmrStart");   // not a control: class name only, no parents
    EXPECT_EQ(HvApplication::receiverChain(&timer), "QTimer");
    EXPECT_EQ(HvApplication::receiverChain(nullptr), "");
}

class EscapedExceptions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data.isValid());
        dm = std::make_unique<TDM>(session);
        dm->openLog(AppPaths::logFile());
    }
    // dm was built on session, so it goes first.
    void TearDown() override { dm.reset(); }
    QString logText() const
    {
        QFile f(AppPaths::logFile());
        // A log that cannot be opened reads as empty text.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    test::TempDataDir data;
    Session session;
    std::unique_ptr<TDM> dm;
};

TEST_F(EscapedExceptions, AreReportedShownAndLoggedInsteadOfEndingTheProgram)
{
    QWidget top;
    top.setObjectName("TForm_1HV2");
    Throwing button(&top);
    button.setObjectName("btnDzisiaj");

    struct Case { std::function<void()> thrower; QString message; };
    // A standard exception, one of the program's own, and an int, which carries no text and so
    // gets the general message.
    const Case cases[] = {
        {[] { throw std::runtime_error("zły stan"); }, QString::fromUtf8("zły stan")},
        {[] { throw fb::Error(fb::ErrorKind::LockConflict, QStringLiteral("lock conflict on no wait transaction")); },
         "lock conflict on no wait transaction"},
        {[] { throw 42; }, QString::fromUtf8("Nieznany wyjątek.")},
    };
    for (const Case &c : cases) {
        // New prompts for each case, so the counts below start from zero.
        ScriptedPrompts prompts;
        const QString text = "TForm_1HV2 >> btnDzisiaj\n" + c.message;
        prompts.expectWarn(text, QStringLiteral("U1.AE1OE.000"));
        button.thrower = c.thrower;
        QEvent ev(QEvent::User);
        // Delivered through Qt's own dispatch, so the exception crosses Qt's frames.
        const bool result = HvApplication::deliverGuarded(
            &button, [&] { return qApp->notify(&button, &ev); });
        EXPECT_FALSE(result);
        EXPECT_EQ(prompts.count(ScriptedPrompts::Kind::Warn), 1);
        EXPECT_GE(prompts.beepCount(), 1);
    }
    const QString log = logText();
    // The log, unlike the prompts, runs through all three cases.
    EXPECT_EQ(log.count("[U1.AE1OE.000]"), 3);
    EXPECT_TRUE(log.contains(QString::fromUtf8("         TForm_1HV2 >> btnDzisiaj\n         zły stan\n"))) << log.toStdString();
}

TEST_F(EscapedExceptions, NormalDeliveryPassesTheResultThrough)
{
    ScriptedPrompts prompts;
    Throwing w;
    w.thrower = [] {};
    QEvent ev(QEvent::User);
    // QObject::event passes a User event to customEvent and returns true, so this true is the
    // handler's own result.
    EXPECT_TRUE(HvApplication::deliverGuarded(&w, [&] { return qApp->notify(&w, &ev); }));
    EXPECT_EQ(prompts.calls().size(), 0u);
    EXPECT_EQ(logText(), "");
}

} // namespace
