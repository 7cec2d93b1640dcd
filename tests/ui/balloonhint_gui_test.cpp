/*
 * Checks the one shared balloon from outside: ShowBalloon puts a text next to a cell rectangle,
 * and the tests then read BalloonHint::instance() for its text, tip point, geometry and timer.
 * Beeps land in the fixture's ScriptedPrompts, which records the calls. State carries over from
 * one call to the next, since a text already showing stays silent and a new show restarts the
 * closing time.
 */
#include "ui/BalloonHint.h"

#include "support/ScriptedPrompts.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

using hv::BalloonHint;
using hv::test::ScriptedPrompts;

namespace {

// The balloon's timer is a coarse one, which Qt may fire up to 5 % early.
constexpr qint64 kEarliestClose = 3000 * 95 / 100;

class BalloonTest : public ::testing::Test
{
protected:
    // The balloon outlives each test, so one left open would silence the next test's beep if the
    // text were the same.
    void TearDown() override { BalloonHint::instance().hide(); }

    int warningBeeps() const
    {
        int n = 0;
        for (const auto &call : prompts.callsOf(ScriptedPrompts::Kind::Beep))
            n += call.beep == hv::Prompts::Beep::Warning ? 1 : 0;
        return n;
    }

    ScriptedPrompts prompts;
};

TEST_F(BalloonTest, BeepsOnlyWhenAskedAndNotForTheTextAlreadyShown)
{
    const QRect cell(100, 100, 80, 20);
    // beepsAfter is the running total, not the beeps of the one step, so a silent step repeats the
    // number before it.
    struct Step { const char *text; bool beep; int beepsAfter; };
    const Step steps[] = {
        {"Cena poniżej minimum", true, 1},
        {"Cena poniżej minimum", true, 1},    // already showing: silent
        {"Pokój zajęty", true, 2},
        {"Inny tekst", false, 2},
        {"Pokój zajęty", false, 2},
    };
    for (const Step &s : steps) {
        hv::ShowBalloon(QString::fromUtf8(s.text), cell, s.beep);
        EXPECT_TRUE(BalloonHint::instance().isShowing()) << s.text;
        EXPECT_EQ(BalloonHint::instance().text(), QString::fromUtf8(s.text));
        EXPECT_EQ(warningBeeps(), s.beepsAfter) << s.text;
    }
    EXPECT_EQ(prompts.beepCount(), warningBeeps());   // no other kind of beep

    // Once it has closed, the same text beeps again.
    BalloonHint::instance().hide();
    hv::ShowBalloon(QStringLiteral("Pokój zajęty"), cell, true);
    EXPECT_EQ(warningBeeps(), 3);
}

TEST_F(BalloonTest, PointsAtTheGrownRectangle)
{
    const QRect cell(100, 100, 80, 20);
    hv::ShowBalloon(QStringLiteral("Za duży rabat"), cell, false);
    BalloonHint &b = BalloonHint::instance();
    // The cell spans x 100 to 179 and y 100 to 119; grown by 4 px it ends at x 183 and y 123, the
    // row the tip must touch.
    const QRect grown = cell.adjusted(-4, -4, 4, 4);
    EXPECT_EQ(b.tipPoint().y(), grown.bottom());
    EXPECT_GE(b.tipPoint().x(), grown.left());
    EXPECT_LE(b.tipPoint().x(), grown.right());
    EXPECT_EQ(b.geometry().top(), grown.bottom());   // the tail touches it from below
    if (const QByteArray dir = qgetenv("HV_SNAPSHOT_DIR"); !dir.isEmpty())
        b.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/balloon.png"));

    // No room below: above the rectangle, pointing down at it.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Grown, this cell ends 2 px above the screen's lower edge (-25 + 19 + 4 = -2), too little
    // room for a balloon.
    const QRect low(screen.left() + 50, screen.bottom() - 25, 80, 20);
    hv::ShowBalloon(QStringLiteral("Za duży rabat"), low, false);
    const QRect lowGrown = low.adjusted(-4, -4, 4, 4);
    EXPECT_EQ(b.tipPoint().y(), lowGrown.top());
    EXPECT_EQ(b.geometry().bottom(), lowGrown.top() - 1);
    EXPECT_LE(b.geometry().bottom(), screen.bottom());
}

TEST_F(BalloonTest, ClosesAfterThreeSeconds)
{
    QElapsedTimer clock;
    clock.start();
    hv::ShowBalloon(QStringLiteral("Uwaga"), QRect(10, 10, 50, 18), false);
    const BalloonHint &b = BalloonHint::instance();
    EXPECT_TRUE(b.timer().isActive());
    EXPECT_TRUE(b.timer().isSingleShot());
    EXPECT_EQ(b.timer().interval(), 3000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !b.isShowing(); }, 5000));
    EXPECT_GE(clock.elapsed(), kEarliestClose);
    EXPECT_FALSE(b.timer().isActive());
}

TEST_F(BalloonTest, ShowingAgainRestartsTheTimer)
{
    hv::ShowBalloon(QStringLiteral("Pierwszy"), QRect(10, 10, 50, 18), false);
    // Without a restart the first timer would close the balloon about 1000 ms after the second
    // show, far short of kEarliestClose, 2850 ms.
    QTest::qWait(2000);
    QElapsedTimer clock;
    clock.start();
    hv::ShowBalloon(QStringLiteral("Drugi"), QRect(10, 10, 50, 18), false);
    const BalloonHint &b = BalloonHint::instance();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !b.isShowing(); }, 5000));
    EXPECT_GE(clock.elapsed(), kEarliestClose);
}

} // namespace
