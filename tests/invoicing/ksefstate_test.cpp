// Where a document stands with KSeF, and the day an issued file is to be sent
// by: the next working day after the issue date, by the program's holiday
// calendar (the files of the program folder).
#include "invoicing/KsefState.h"

#include <gtest/gtest.h>

using namespace hv::invoicing;

namespace {

TEST(KsefState, TheDayToSendByIsTheNextWorkingDay)
{
    const WorkingDays days(QStringLiteral(HV_PROGRAM_DIR));
    struct Case { QDate issued; QDate by; const char *why; };
    const Case cases[] = {
        {QDate(2026, 3, 9), QDate(2026, 3, 10), "Monday to Tuesday"},
        {QDate(2026, 3, 13), QDate(2026, 3, 16), "Friday over the weekend"},
        {QDate(2026, 3, 14), QDate(2026, 3, 16), "issued on a Saturday"},
        {QDate(2025, 4, 30), QDate(2025, 5, 2), "1 May"},
        {QDate(2026, 4, 3), QDate(2026, 4, 7), "Easter Monday, from the movable holidays"},
        {QDate(2026, 12, 23), QDate(2026, 12, 28), "Christmas Eve, Christmas, the weekend"},
        {QDate(2026, 12, 31), QDate(2027, 1, 4), "New Year in the next year's calendar"},
        {QDate(2027, 1, 5), QDate(2027, 1, 7), "Epiphany"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(days.nextAfter(c.issued), c.by) << c.why;
    EXPECT_FALSE(days.isWorkingDay(QDate(2026, 4, 6))) << "Easter Monday 2026";
    EXPECT_FALSE(days.isWorkingDay(QDate(2025, 4, 21))) << "Easter Monday 2025";
    EXPECT_TRUE(days.isWorkingDay(QDate(2025, 4, 22)));
}

TEST(KsefState, EveryStateHasItsText)
{
    const WorkingDays days(QStringLiteral(HV_PROGRAM_DIR));
    const QDate issued(2026, 3, 13);   // a Friday: to be sent by Monday 16 March
    struct Case { KsefFacts facts; QDate today; KsefStage stage; const char *text; };
    const Case cases[] = {
        {{'F', QString(), {}, {}, issued}, issued, KsefStage::Draft, "szkic"},
        {{'F', QStringLiteral("P"), {}, {}, issued}, issued, KsefStage::Outside, "poza KSeF"},
        {{'F', QStringLiteral("W"), {}, {}, issued}, QDate(2026, 3, 16), KsefStage::Waiting, "do wysłania do 16-03-2026"},
        {{'F', QStringLiteral("W"), {}, {}, issued}, QDate(2026, 3, 17), KsefStage::Late, "do wysłania do 16-03-2026"},
        {{'F', QStringLiteral("K"), QStringLiteral(" 7251801126-20260313-0100A0B1C2D3-4F "), {}, issued}, issued,
         KsefStage::Accepted, "w KSeF: 7251801126-20260313-0100A0B1C2D3-4F"},
        {{'F', QStringLiteral("O"), {}, QStringLiteral("Błędny NIP"), issued}, issued, KsefStage::Rejected,
         "odrzucona: Błędny NIP"},
        {{'P', QString(), {}, {}, issued}, issued, KsefStage::None, ""},
    };
    for (const Case &c : cases) {
        const KsefStatus s = ksefStatus(c.facts, days, c.today);
        EXPECT_EQ(s.stage, c.stage) << c.text;
        EXPECT_EQ(s.text, QString::fromUtf8(c.text));
        EXPECT_EQ(s.notInKsef(), c.stage == KsefStage::Waiting || c.stage == KsefStage::Late
                                     || c.stage == KsefStage::Rejected) << c.text;
    }
}

} // namespace
