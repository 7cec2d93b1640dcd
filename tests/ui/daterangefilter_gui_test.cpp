// The date range of the list windows' filter bars: the tick box rule, the
// month panel and the one reload after fast changes.
#include "ui/DateRangeFilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using hv::DateRangeFilter;

namespace {

// One filter as the tests start with it: all of March 2025 chosen and the box unticked. The
// callback reads required when the filter asks, so a test can switch the rule on and off by
// setting the flag.
struct Filter
{
    Filter()
    {
        f.setRequiredWhen([this] { return required; });
        f.setRange(QDate(2025, 3, 1), QDate(2025, 3, 31));
        f.setOn(false);
    }
    DateRangeFilter f;
    bool required = false;
};

TEST(DateRangeFilterTest, ToDateFollowsTheTickBoxAndProgramChangesAreSilent)
{
    Filter t;
    QSignalSpy reloads(&t.f, &DateRangeFilter::reloadRequested);
    EXPECT_FALSE(t.f.toEdit()->isEnabled());
    EXPECT_FALSE(t.f.timer().isActive()) << "setting the range from the program schedules nothing";

    t.f.check()->setChecked(true);
    EXPECT_TRUE(t.f.toEdit()->isEnabled());
    EXPECT_TRUE(t.f.timer().isActive());
    t.f.check()->setChecked(false);
    EXPECT_FALSE(t.f.toEdit()->isEnabled());
    EXPECT_FALSE(t.f.isOn());

    // setOn from the program has to carry the end date's state along, just as a tick by hand does.
    t.f.setOn(true);
    EXPECT_TRUE(t.f.toEdit()->isEnabled());
}

TEST(DateRangeFilterTest, FastChangesEndInOneReload)
{
    Filter t;
    QSignalSpy reloads(&t.f, &DateRangeFilter::reloadRequested);
    EXPECT_EQ(t.f.timer().interval(), 200);
    // The three changes follow each other without the event loop running, so the timer can't fire
    // between them and the spy still counts 0.
    t.f.fromEdit()->setDate(QDate(2025, 3, 2));
    t.f.fromEdit()->setDate(QDate(2025, 3, 3));
    t.f.toEdit()->setDate(QDate(2025, 3, 20));
    EXPECT_EQ(reloads.count(), 0);
    ASSERT_TRUE(reloads.wait(2000));
    // 300 ms covers one more interval of 200 ms, so a second reload left over from the burst would
    // show up in the count.
    QTest::qWait(300);
    EXPECT_EQ(reloads.count(), 1);

    // A reload made meanwhile by the owner takes the scheduled one's place.
    t.f.fromEdit()->setDate(QDate(2025, 3, 4));
    t.f.cancelReload();
    QTest::qWait(300);
    EXPECT_EQ(reloads.count(), 1);
}

TEST(DateRangeFilterTest, WhileRequiredTheBoxStaysTickedAndADateTicksIt)
{
    Filter t;
    t.required = true;
    t.f.fromEdit()->setDate(QDate(2025, 2, 1));
    EXPECT_TRUE(t.f.isOn()) << "a date changed without another filter turns the dates on";
    EXPECT_TRUE(t.f.toEdit()->isEnabled());
    // The attempt to untick is taken back while required is true, so isOn must still be true right
    // after the call.
    t.f.check()->setChecked(false);
    EXPECT_TRUE(t.f.isOn());

    t.required = false;
    t.f.check()->setChecked(false);
    EXPECT_FALSE(t.f.isOn());
    t.f.fromEdit()->setDate(QDate(2025, 1, 1));
    EXPECT_FALSE(t.f.isOn()) << "with another filter a date leaves the box alone";
}

TEST(DateRangeFilterTest, MonthPanel)
{
    Filter t;
    EXPECT_EQ(t.f.monthButton()->toolTip(), QStringLiteral("Ustaw daty dla wybranego miesiąca"));
    EXPECT_EQ(t.f.monthCombo()->count(), 12);
    EXPECT_EQ(t.f.monthCombo()->itemText(0), QStringLiteral("styczeń"));
    EXPECT_EQ(t.f.monthCombo()->itemText(9), QStringLiteral("październik"));
    EXPECT_EQ(t.f.monthCombo()->itemText(11), QStringLiteral("grudzień"));
    EXPECT_EQ(t.f.yearSpin()->minimum(), 2000);
    EXPECT_EQ(t.f.yearSpin()->maximum(), 2999);

    // Sets the chooser alone: index 1 is February, counted from 0, and the range stays in March
    // 2025 until something is chosen.
    t.f.resetMonthChooser(QDate(2024, 2, 10));
    EXPECT_EQ(t.f.monthCombo()->currentIndex(), 1);
    EXPECT_EQ(t.f.yearSpin()->value(), 2024);
    EXPECT_TRUE(t.f.monthPanel()->isHidden());

    // By default pressing only opens the panel; a choice in it sets the month and ticks the box.
    t.f.monthButton()->setChecked(true);
    EXPECT_FALSE(t.f.monthPanel()->isHidden());
    EXPECT_EQ(t.f.from(), QDate(2025, 3, 1));
    // A combo box emits activated for a user's choice, not for setCurrentIndex, so the signal is
    // sent by hand. Index 1 with the year 2024 gives 1 to 29 February, a leap year.
    emit t.f.monthCombo()->activated(1);
    EXPECT_EQ(t.f.from(), QDate(2024, 2, 1));
    EXPECT_EQ(t.f.to(), QDate(2024, 2, 29));
    EXPECT_TRUE(t.f.isOn());
    EXPECT_TRUE(t.f.timer().isActive());
    // The new year is applied at once to the month still in the combo: February 2025, ending on
    // the 28th.
    t.f.yearSpin()->setValue(2025);
    EXPECT_EQ(t.f.to(), QDate(2025, 2, 28));
    t.f.closeMonthPanel();
    EXPECT_FALSE(t.f.monthButton()->isChecked());
    EXPECT_TRUE(t.f.monthPanel()->isHidden());

    struct Case
    {
        int month, year;
        QDate from, to;
    };
    // December must not run into the next year, and 2100 has no 29 February: it divides by 100 but
    // not by 400.
    for (const Case &c : {Case{12, 2025, {2025, 12, 1}, {2025, 12, 31}}, Case{4, 2026, {2026, 4, 1}, {2026, 4, 30}},
                          Case{2, 2100, {2100, 2, 1}, {2100, 2, 28}}}) {
        t.f.chooseMonth(c.month, c.year);
        EXPECT_EQ(t.f.from(), c.from);
        EXPECT_EQ(t.f.to(), c.to);
    }
    // A month out of range changes nothing, so the last case of the loop still stands.
    t.f.chooseMonth(13, 2025);
    EXPECT_EQ(t.f.from(), QDate(2100, 2, 1)) << "no month 13";
}

TEST(DateRangeFilterTest, MonthOnPressKeepingTheTickBox)
{
    Filter t;
    t.f.setMonthOnPress(true);
    t.f.setMonthTicksFilter(false);
    t.f.resetMonthChooser(QDate(2026, 4, 10));
    ASSERT_FALSE(t.f.toEdit()->isEnabled());
    t.f.monthButton()->setChecked(true);
    EXPECT_EQ(t.f.from(), QDate(2026, 4, 1)) << "pressing sets the month the panel shows";
    EXPECT_EQ(t.f.to(), QDate(2026, 4, 30));
    EXPECT_FALSE(t.f.isOn()) << "the box is left as it was";
    EXPECT_TRUE(t.f.toEdit()->isEnabled()) << "the month's end can be changed";
    EXPECT_TRUE(t.f.timer().isActive());
    // Releasing the button changes no date.
    t.f.monthButton()->setChecked(false);
    EXPECT_EQ(t.f.from(), QDate(2026, 4, 1));

    // Without another filter the dates are always on.
    t.required = true;
    t.f.chooseMonth(5, 2026);
    EXPECT_TRUE(t.f.isOn());
}

TEST(DateRangeFilterTest, EscOrEnterInADateAsksToLeave)
{
    Filter t;
    t.f.setOn(true);
    t.f.show();
    QSignalSpy leave(&t.f, &DateRangeFilter::leaveRequested);
    QTest::keyClick(t.f.fromEdit(), Qt::Key_Return);
    QTest::keyClick(t.f.toEdit(), Qt::Key_Escape);
    QTest::keyClick(t.f.toEdit(), Qt::Key_Enter);
    EXPECT_EQ(leave.count(), 3);
    // Up belongs to editing the date, so the count stays at 3.
    QTest::keyClick(t.f.toEdit(), Qt::Key_Up);
    EXPECT_EQ(leave.count(), 3);
}

} // namespace
