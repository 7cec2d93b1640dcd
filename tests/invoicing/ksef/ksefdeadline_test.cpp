// When a waiting invoice must be in KSeF, and how the main window says how
// many wait: the next working day by the program's calendar, moved by a
// recorded KSeF failure; Polish plural forms of the count.
#include "invoicing/ksef/KsefDeadline.h"
#include "invoicing/ksef/KsefPace.h"
#include "invoicing/ksef/KsefQueueSummary.h"

#include "invoicing/KsefState.h"

#include <gtest/gtest.h>

using namespace hv::invoicing;
using namespace hv::invoicing::ksef;

namespace {

QDate d(const char *iso) { return QDate::fromString(QString::fromLatin1(iso), Qt::ISODate); }

const WorkingDays &days()
{
    static const WorkingDays w(QStringLiteral(HV_PROGRAM_DIR));
    return w;
}

struct DeadlineCase
{
    const char *what;
    const char *issued;
    const char *outageFrom;   // "" none
    const char *outageUntil;
    const char *deadline;
};

TEST(KsefDeadline, NextWorkingDayMovedByARecordedFailure)
{
    const DeadlineCase cases[] = {
        {"Monday → Tuesday", "2027-01-04", "", "", "2027-01-05"},
        {"over Epiphany (Wed 6 January)", "2027-01-05", "", "", "2027-01-07"},
        {"Friday → Monday", "2027-01-08", "", "", "2027-01-11"},
        {"Saturday → Monday", "2027-01-09", "", "", "2027-01-11"},
        {"over Christmas and a weekend", "2026-12-24", "", "", "2026-12-28"},
        {"over Easter Monday", "2027-03-26", "", "", "2027-03-30"},
        {"failure within the time to send: 7 working days after it ended", "2027-01-05", "2027-01-07", "2027-01-09",
         "2027-01-19"},
        {"issued while KSeF was down", "2027-01-08", "2027-01-07", "2027-01-09", "2027-01-19"},
        {"deadline passed before the failure began", "2027-01-04", "2027-01-07", "2027-01-09", "2027-01-05"},
        {"issued after the failure", "2027-01-11", "2027-01-07", "2027-01-09", "2027-01-12"},
        {"a failure of one day, no first day recorded", "2027-01-05", "", "2027-01-07", "2027-01-18"},
        {"the documents' example (failure ends on a Saturday)", "2025-07-08", "2025-07-09", "2025-07-12",
         "2025-07-22"},
    };
    for (const DeadlineCase &c : cases) {
        const KsefOutage outage{d(c.outageFrom), d(c.outageUntil)};
        EXPECT_EQ(sendingDeadline(d(c.issued), days(), outage), d(c.deadline)) << c.what;
    }
}

TEST(KsefQueueSummaryText, CountsInPolishAndTheNearestDeadline)
{
    const QDate today = d("2027-01-05");   // Tuesday; Wednesday is a holiday
    struct Case
    {
        QList<IssuedCount> waiting;
        KsefOutage outage;
        const char *text;
        bool late;
    };
    const Case cases[] = {
        {{}, {}, "", false},
        {{{d("2027-01-04"), 1}}, {}, "1 faktura czeka na wysłanie do KSeF; termin: dziś", false},
        {{{d("2027-01-05"), 2}, {d("2027-01-04"), 1}}, {}, "3 faktury czekają na wysłanie do KSeF; termin: dziś", false},
        {{{d("2027-01-05"), 5}}, {}, "5 faktur czeka na wysłanie do KSeF; termin: 07-01-2027", false},
        {{{d("2027-01-05"), 12}}, {}, "12 faktur czeka na wysłanie do KSeF; termin: 07-01-2027", false},
        {{{d("2027-01-05"), 22}}, {}, "22 faktury czekają na wysłanie do KSeF; termin: 07-01-2027", false},
        {{{d("2027-01-01"), 1}, {d("2027-01-05"), 1}}, {}, "2 faktury czekają na wysłanie do KSeF; termin minął 04-01-2027",
         true},
        {{{d("2027-01-01"), 1}}, {d("2027-01-04"), d("2027-01-04")},
         "1 faktura czeka na wysłanie do KSeF; termin: 14-01-2027", false},
    };
    for (const Case &c : cases) {
        const KsefQueueSummary s = summarize(c.waiting, days(), c.outage, today);
        EXPECT_EQ(summaryText(s, today).toStdString(), std::string(c.text));
        EXPECT_EQ(s.late, c.late) << c.text;
    }
    const KsefQueueSummary tomorrow = summarize({{d("2027-01-07"), 4}}, days(), {}, d("2027-01-07"));
    EXPECT_EQ(summaryText(tomorrow, d("2027-01-07")), QString::fromUtf8("4 faktury czekają na wysłanie do KSeF; termin: jutro"));
}

TEST(KsefPace, SendsStayWithinEveryWindow)
{
    KsefPace pace({10, 30, 180});
    qint64 t = 0;
    int sent = 0;
    // A minute's worth at full speed: ten at once, then the minute's limit.
    while (t < 60000) {
        const qint64 w = pace.waitBefore(t);
        if (w > 0) {
            t += w;
            continue;
        }
        pace.record(t);
        ++sent;
    }
    EXPECT_EQ(sent, 30);
    EXPECT_GT(pace.waitBefore(1500), 0) << "the per-second limit after ten at once";
    pace.blockFor(t, 30);
    EXPECT_GE(pace.waitBefore(t), 30000) << "Retry-After is honoured";
}

} // namespace
