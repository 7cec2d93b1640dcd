// The holiday calendar: fixed list, the script for each year of the range, and
// the look-up by month and day; the supplied script checked against an
// independent Easter computation.
#include "calendar/TSwieta.h"

#include "support/Fifo.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using hv::TSwieta;

namespace {

class TSwietaTest : public ::testing::Test
{
protected:
    // A failed assertion here leaves only this helper, not the test that called it. The file is
    // closed when f goes out of scope, so the bytes are written out before a calendar reads the
    // folder.
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void writeConst(const QString &text) { write(TSwieta::kConstFileName, text.toUtf8()); }
    void writeMove(const QString &text) { write(TSwieta::kMoveFileName, text.toUtf8()); }

    QTemporaryDir dir;
};

// Gives two entries for each year. The first carries the year in its text, so a test can see which
// year's run a look-up found; the second reads the same for each year.
const QString kScript = QStringLiteral(
    "// Rok <year>\n"
    "d=date(<year>, 12, 25)\n"
    "return=formatdate(d, 'mm.dd', '', '=Ruchome <year>')\n"
    "w=date(<year>, 1, 1)\n"
    "return=formatdate(w, 'mm.dd', '', '=Ruchomy Nowy Rok')\n");

TEST_F(TSwietaTest, ListsFixedLinesThenTheScriptOfEachYear)
{
    writeConst("01.01=Nowy Rok\r\n// lista stała\r\n05.03=Konstytucja\r\n");
    writeMove(kScript);
    const TSwieta calendar(dir.path(), 2024, 2025);
    EXPECT_TRUE(calendar.constLoaded());
    EXPECT_TRUE(calendar.moveLoaded());
    // The comment line stays in the list as an entry. Having no equals sign, it does not get in
    // the way of the look-ups. The script's entries follow year by year, not sorted by date.
    EXPECT_EQ(calendar.entries(), QStringList({"01.01=Nowy Rok", "// lista stała", "05.03=Konstytucja",
                                               "12.25=Ruchome 2024", "01.01=Ruchomy Nowy Rok",
                                               "12.25=Ruchome 2025", "01.01=Ruchomy Nowy Rok"}));
    // The year plays no part: the first year's entry is found for any year,
    // and a fixed holiday wins over a movable one on the same day.
    EXPECT_EQ(calendar.holiday(QDate(2025, 12, 25)), "Ruchome 2024");
    EXPECT_EQ(calendar.holiday(QDate(1999, 12, 25)), "Ruchome 2024");
    EXPECT_EQ(calendar.holiday(QDate(2025, 1, 1)), "Nowy Rok");
    EXPECT_EQ(calendar.holiday(QDate(2025, 5, 3)), "Konstytucja");
    EXPECT_EQ(calendar.holiday(QDate(2025, 5, 4)), "");
    EXPECT_EQ(calendar.holiday(QDate()), "");
}

TEST_F(TSwietaTest, ChartRangeOverNewYearTakesBothYearsScripts)
{
    // 20 December to 10 January: a movable holiday of either year shows on
    // its month and day in both.
    writeMove("x=<year> % 2\n"
              "d=date(<year>, 12, 28)\n"
              "e=incday(d, x)\n"
              "return=formatdate(e, 'mm.dd', '', '=Ruchome <year>')\n");
    // The remainder moves the date: 2024 % 2 = 0 leaves it on 28 December, and 2025 % 2 = 1 shifts
    // it to the 29th. The two years therefore have different keys, and neither hides the other in
    // the look-ups.
    const TSwieta calendar(dir.path(), 2024, 2025);
    EXPECT_FALSE(calendar.constLoaded());
    EXPECT_EQ(calendar.entries(), QStringList({"12.28=Ruchome 2024", "12.29=Ruchome 2025"}));
    EXPECT_EQ(calendar.holiday(QDate(2025, 12, 28)), "Ruchome 2024");
    EXPECT_EQ(calendar.holiday(QDate(2024, 12, 29)), "Ruchome 2025");
}

TEST_F(TSwietaTest, LookUpTakesKeysAsTheyStandAndSkipsLinesWithoutEquals)
{
    writeConst("Wielkanoc\nAB.CD=litery\n 06.01=spacja\n06.01 =spacja\n07.04=A=B\n");
    writeMove("return=abc\nreturn=date(2025, 2, 30)\n");
    const TSwieta calendar(dir.path(), 2025, 2025);
    // Five fixed lines and two script values, so indexes 5 and 6 are the script's. Failed values
    // are kept as entries and not dropped.
    ASSERT_EQ(calendar.entries().size(), 7);
    EXPECT_EQ(calendar.entries().at(5), "Error");
    EXPECT_TRUE(calendar.entries().at(6).startsWith("Error: "));
    // Both lines for 6 January have a space in the key, one before and one after the date. Keys
    // are compared untrimmed, so neither matches.
    EXPECT_EQ(calendar.holiday(QDate(2025, 1, 6)), "");
    // The key ends at the first equals sign, and the rest, with its own equals sign, is the name.
    EXPECT_EQ(calendar.holiday(QDate(2025, 7, 4)), "A=B");
    EXPECT_EQ(calendar.entries().at(0), "Wielkanoc");
}

TEST_F(TSwietaTest, MissingFilesContributeNothing)
{
    {
        const TSwieta calendar(dir.path(), 2025, 2025);
        EXPECT_FALSE(calendar.constLoaded());
        EXPECT_FALSE(calendar.moveLoaded());
        EXPECT_TRUE(calendar.entries().isEmpty());
        EXPECT_EQ(calendar.holiday(QDate(2025, 1, 1)), "");
    }
    writeConst("01.01=Nowy Rok\n");
    {
        const TSwieta calendar(dir.path(), 2025, 2026);
        // The range covers two years, yet the fixed list appears once: only the script is repeated
        // for each year.
        EXPECT_EQ(calendar.entries(), QStringList({"01.01=Nowy Rok"}));
    }
    QFile::remove(dir.filePath(TSwieta::kConstFileName));
    writeMove(kScript);
    {
        const TSwieta calendar(dir.path(), 2025, 2025);
        EXPECT_EQ(calendar.entries(), QStringList({"12.25=Ruchome 2025", "01.01=Ruchomy Nowy Rok"}));
        // 2030 lies outside the calendar's range and is still found, because the look-up uses only
        // month and day.
        EXPECT_EQ(calendar.holiday(QDate(2030, 1, 1)), "Ruchomy Nowy Rok");
    }
    {
        // An empty range runs no script.
        const TSwieta calendar(dir.path(), 2026, 2025);
        EXPECT_TRUE(calendar.entries().isEmpty());
    }
}

TEST_F(TSwietaTest, NamedPipesCountAsMissingFiles)
{
    // Each row puts a pipe in place of one file and leaves the other readable, to show that a
    // refused file does not keep the other from being used.
    const struct { const QString &pipeName; const QString &fileName; QString fileText; QStringList entries; } cases[] = {
        {TSwieta::kConstFileName, TSwieta::kMoveFileName, kScript, {"12.25=Ruchome 2025", "01.01=Ruchomy Nowy Rok"}},
        {TSwieta::kMoveFileName, TSwieta::kConstFileName, QStringLiteral("01.01=Nowy Rok\n"), {"01.01=Nowy Rok"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pipeName.toStdString());
        // The regular file written in the first round has the name that the second round needs for
        // its pipe, so both names are freed before the pipe is made.
        QFile::remove(dir.filePath(TSwieta::kConstFileName));
        QFile::remove(dir.filePath(TSwieta::kMoveFileName));
        const hv::test::Fifo pipe(dir.filePath(c.pipeName));
        ASSERT_TRUE(pipe.isValid());
        write(c.fileName, c.fileText.toUtf8());
        // The calendar is built inside the lambda but examined after it, hence the pointer. It is
        // set only if the constructor returned, which the assertion below makes sure of first.
        std::unique_ptr<TSwieta> calendar;
        ASSERT_TRUE(hv::test::finishesWithin([&] { calendar = std::make_unique<TSwieta>(dir.path(), 2025, 2025); },
                                             pipe));
        EXPECT_EQ(calendar->constLoaded(), c.pipeName != TSwieta::kConstFileName);
        EXPECT_EQ(calendar->moveLoaded(), c.pipeName != TSwieta::kMoveFileName);
        EXPECT_EQ(calendar->entries(), c.entries);
    }
}

TEST_F(TSwietaTest, ReadsUtf16ScriptsWithCrLineEnds)
{
    // The little-endian mark; the loop below must therefore append the low byte of each character
    // first. Swapping the two would make the text unreadable under this mark.
    QByteArray bytes("\xFF\xFE");
    const QString text = QString(kScript).replace(u'\n', u'\r');
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    write(TSwieta::kMoveFileName, bytes);
    const TSwieta calendar(dir.path(), 2030, 2030);
    EXPECT_EQ(calendar.entries(), QStringList({"12.25=Ruchome 2030", "01.01=Ruchomy Nowy Rok"}));
}

// Easter Sunday by the epact method of the Gregorian reform as Knuth gives it
// (The Art of Computer Programming, 1.3.2, exercise 14): a computation that
// shares nothing with the supplied script's.
QDate easterByEpact(int year)
{
    // For 2025 golden is 12, century 21, skippedLeapYears 3, moonCorrection 1 and sunday 2518. The
    // epact is (132 + 20 + 1 - 3) % 30 = 0, so fullMoon is 44. As (2518 + 44) % 7 = 0, day is 44 +
    // 7 = 51, which is 20 April.
    const int golden = year % 19 + 1;
    const int century = year / 100 + 1;
    const int skippedLeapYears = 3 * century / 4 - 12;
    const int moonCorrection = (8 * century + 5) / 25 - 5;
    const int sunday = 5 * year / 4 - skippedLeapYears - 10;
    int epact = (11 * golden + 20 + moonCorrection - skippedLeapYears) % 30;
    // The C++ remainder takes the sign of the left side, so a negative value has to be brought
    // back into 0 to 29 before the comparisons below.
    if (epact < 0)
        epact += 30;
    // Without this step an epact of 24 would give 44 - 24 = 20, then 50, which is 19 April. Raised
    // to 25 it gives 49, 18 April, the latest date the calendar's full moon may have.
    if ((epact == 25 && golden > 11) || epact == 24)
        ++epact;
    // Counted in days of March, so 32 means 1 April. A full moon before 21 March is too early for
    // Easter, and the next one, 30 days later, is taken.
    int fullMoon = 44 - epact;
    if (fullMoon < 21)
        fullMoon += 30;
    // Moves on by one to seven days, so a full moon that falls on a Sunday gives the Sunday after
    // it.
    const int day = fullMoon + 7 - (sunday + fullMoon) % 7;
    return day > 31 ? QDate(year, 4, day - 31) : QDate(year, 3, day);
}

QString key(const QDate &d)
{
    // In Qt formats "MM" is the month and "mm" the minutes, whereas the scripts write the month as
    // 'mm'.
    return d.toString(QStringLiteral("MM.dd"));
}

TEST(SuppliedHolidays, EpactMethodAgreesWithKnownEasterDates)
{
    // The next test trusts this function as its reference, so it is first tied to dates known from
    // elsewhere. They include 25 April, the latest Easter possible, and one as early as 23 March.
    EXPECT_EQ(easterByEpact(1943), QDate(1943, 4, 25));
    EXPECT_EQ(easterByEpact(2000), QDate(2000, 4, 23));
    EXPECT_EQ(easterByEpact(2008), QDate(2008, 3, 23));
    EXPECT_EQ(easterByEpact(2024), QDate(2024, 3, 31));
    EXPECT_EQ(easterByEpact(2025), QDate(2025, 4, 20));
    EXPECT_EQ(easterByEpact(2038), QDate(2038, 4, 25));
}

TEST(SuppliedHolidays, ScriptGivesTheMovableHolidaysOfEveryYearFrom1900To2099)
{
    const QString folder = QStringLiteral(HV_SOURCE_DIR "/resources");
    for (int year = 1900; year <= 2099; ++year) {
        const TSwieta calendar(folder, year, year);
        ASSERT_TRUE(calendar.moveLoaded());
        const QDate easter = easterByEpact(year);
        // Everything hangs on Easter: for 20 April 2025, 49 days later is 8 June and 60 days later
        // is 19 June. The order is that of the script's return lines, so reordering the script
        // breaks the comparison.
        const QStringList expected = {
            key(easter) + QStringLiteral("=Wielkanoc"),
            key(easter.addDays(1)) + QStringLiteral("=Poniedziałek Wielkanocny"),
            key(easter.addDays(49)) + QStringLiteral("=Zielone Świątki"),
            key(easter.addDays(60)) + QStringLiteral("=Boże Ciało"),
        };
        const QStringList entries = calendar.entries();
        ASSERT_GE(entries.size(), 4) << year;
        // The fixed holidays come first in the list, so the last four entries are the script's,
        // however long the fixed list grows.
        EXPECT_EQ(entries.mid(entries.size() - 4), expected) << year;
        // Checks on the reference itself: Qt counts weekdays from Monday as 1, so Easter must be
        // 7, a Sunday, and the last holiday 4, a Thursday.
        EXPECT_EQ(easter.dayOfWeek(), 7) << year;
        EXPECT_EQ(easter.addDays(60).dayOfWeek(), 4) << year;
    }
}

TEST(SuppliedHolidays, FixedListHoldsPolandsPublicHolidays)
{
    const TSwieta calendar(QStringLiteral(HV_SOURCE_DIR "/resources"), 2025, 2025);
    ASSERT_TRUE(calendar.constLoaded());
    const struct { int month, day; const char *name; } fixed[] = {
        {1, 1, "Nowy Rok"}, {1, 6, "Trzech Króli"}, {5, 1, "Święto Pracy"},
        {5, 3, "Święto Konstytucji 3 Maja"}, {8, 15, "Wniebowzięcie NMP"}, {11, 1, "Wszystkich Świętych"},
        {11, 11, "Święto Niepodległości"}, {12, 24, "Wigilia Bożego Narodzenia"}, {12, 25, "Boże Narodzenie"},
        {12, 26, "Drugi dzień Bożego Narodzenia"},
    };
    for (const auto &h : fixed)
        EXPECT_EQ(calendar.holiday(QDate(2025, h.month, h.day)), QString::fromUtf8(h.name)) << h.name;
    EXPECT_EQ(calendar.holiday(QDate(2025, 4, 20)), "Wielkanoc");
    EXPECT_EQ(calendar.holiday(QDate(2025, 6, 19)), "Boże Ciało");
    // The day before Easter must be empty, which would catch a movable date that is off by one.
    EXPECT_EQ(calendar.holiday(QDate(2025, 4, 19)), "");
}

} // namespace
