#include "data/PolishFormat.h"

#include "support/QtPrinters.h"

#include <QLocale>

#include <limits>
#include <gtest/gtest.h>

using hv::Money;

namespace {

// Built from its code point so that it cannot be confused with an ordinary blank in the source.
const QString nbsp(QChar(0x00A0));

// Keeps four decimals; a case value with more would be rounded here, before the function under
// test sees it.
Money m(const char *text)
{
    Money out;
    EXPECT_TRUE(Money::fromDecimalText(QString::fromLatin1(text), out)) << text;
    return out;
}

// Writes a text with '_' standing for U+00A0.
QString withNbsp(const char *text)
{
    // Replaces every underscore, so an expected text cannot contain a real one.
    return QString::fromUtf8(text).replace(u'_', QChar(0x00A0));
}

struct MoneyTextCase { const char *value; const char *shown; const char *edited; };

TEST(PolishMoney, FormatsTwoDecimalsWithGroupingAndHalvesAwayFromZero)
{
    // 999.995 rounds up to 1000.00 and so gains a group, which means that rounding comes before
    // grouping. 0.025 is 2.5 hundredths and becomes 3, where rounding to even would give 2. The
    // sign is decided after rounding too, so -0.0001 is shown without a minus.
    const MoneyTextCase cases[] = {
        {"0", "0,00", "0,00"},
        {"1234.5", "1_234,50", "1234,50"},
        {"-1234.5", "-1_234,50", "-1234,50"},
        {"100", "100,00", "100,00"},
        {"1000", "1_000,00", "1000,00"},
        {"999.995", "1_000,00", "1000,00"},
        {"0.005", "0,01", "0,01"},
        {"0.015", "0,02", "0,02"},
        {"0.025", "0,03", "0,03"},       // away from zero, not to even
        {"-0.005", "-0,01", "-0,01"},
        {"0.0049", "0,00", "0,00"},
        {"-0.0001", "0,00", "0,00"},     // no "-0,00"
        {"1234567.891", "1_234_567,89", "1234567,89"},
        {"123456789012.34", "123_456_789_012,34", "123456789012,34"},
    };
    for (const MoneyTextCase &c : cases) {
        EXPECT_EQ(hv::formatMoney(m(c.value)), withNbsp(c.shown)) << c.value;
        EXPECT_EQ(hv::formatMoneyEdit(m(c.value)), QString::fromLatin1(c.edited)) << c.value;
    }
}

// The text is a QString because some rows are put together at run time, with nbsp or from
// formatMoney().
struct ParseCase { QString text; bool ok; const char *value; };

// What is shown is the amount in grosze: reading the edit text back gives
// Money::toGrosze, so a limit compared in grosze accepts its own text.
TEST(PolishMoney, TheAmountShownIsTheAmountInGrosze)
{
    for (const char *v : {"269.3250", "242.3250", "1582.1250", "499.9999", "0.0049", "0.0050", "-0.0050",
                          "-12.3450", "1234567.8951", "7"}) {
        EXPECT_EQ(hv::parseMoney(hv::formatMoneyEdit(m(v))), m(v).toGrosze()) << v;
        EXPECT_EQ(hv::formatMoney(m(v)), hv::formatMoney(m(v).toGrosze())) << v;
    }
}

TEST(PolishMoney, ParsesPolishTextAndGivesZeroForTheUnreadable)
{
    // Blanks are dropped wherever they group digits or follow the sign. A point may stand for the
    // comma, but not beside one, so "1.234,50" is refused rather than taken as a grouped amount.
    // In 1 234,56789 the excess digit gives 12345678.9 units, hence 1234.5679.
    const ParseCase cases[] = {
        {QStringLiteral("1 234,50"), true, "1234.50"},
        {QStringLiteral("1") + nbsp + QStringLiteral("234,50"), true, "1234.50"},
        {hv::formatMoney(m("-98765.43")), true, "-98765.43"},   // what we write we read
        {QStringLiteral("1234,5"), true, "1234.5"},
        {QStringLiteral("1234.5"), true, "1234.5"},
        {QStringLiteral(" - 12 "), true, "-12"},
        {QStringLiteral("0,00005"), true, "0"},
        {QStringLiteral("1 234,56789"), true, "1234.5679"},
        {QStringLiteral("abc"), false, "0"},
        {QStringLiteral("12 zł"), false, "0"},
        {QStringLiteral("1.234,50"), false, "0"},
        {QStringLiteral(""), false, "0"},
        {nbsp, false, "0"},
    };
    for (const ParseCase &c : cases) {
        Money out = m("77");
        EXPECT_EQ(hv::tryParseMoney(c.text, out), c.ok) << c.text.toStdString();
        // Unreadable text has to give zero here, so a caller who must tell it from a real zero
        // needs the verdict of tryParseMoney().
        EXPECT_EQ(hv::parseMoney(c.text), m(c.value)) << c.text.toStdString();
    }
}

TEST(PolishRates, VatRateTextHasNoTrailingZeros)
{
    // The exempt flag outranks the rate: 23 and 0 both give "zw" when it is set, while a rate of 0
    // without it stays "0 %".
    struct { const char *rate; bool exempt; const char *text; } cases[] = {
        {"23", false, "23 %"},
        {"8", false, "8 %"},
        {"5.5", false, "5,5 %"},
        {"12.25", false, "12,25 %"},
        {"0.5", false, "0,5 %"},
        {"0", false, "0 %"},
        {"23", true, "zw"},
        {"0", true, "zw"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hv::vatRateText(m(c.rate), c.exempt), QString::fromLatin1(c.text)) << c.rate;
    EXPECT_EQ(hv::formatDecimal(m("-0.25")), QStringLiteral("-0,25"));
    // Zeros are trimmed after the comma, not from the whole part: 100 must not shrink to 1.
    EXPECT_EQ(hv::formatDecimal(m("100")), QStringLiteral("100"));
}

TEST(PolishDates, FormatDateAndShortDate)
{
    EXPECT_EQ(hv::formatDate(QDate(2024, 3, 5)), QStringLiteral("05-03-2024"));
    // Year 99 is taken literally, not as 1999, and padded to four digits.
    EXPECT_EQ(hv::formatDate(QDate(99, 1, 2)), QStringLiteral("02-01-0099"));
    EXPECT_EQ(hv::formatDate(QDate()), QString());
    // The null date is a valid calendar date and is printed as such; the empty text belongs to an
    // invalid QDate.
    EXPECT_EQ(hv::formatDate(hv::polish::nullDate()), QStringLiteral("30-12-1899"));
    EXPECT_EQ(hv::formatShortDate(QDate(2025, 3, 14)), QStringLiteral("14.03.2025"));
    EXPECT_EQ(hv::formatShortDate(QDate(2025, 11, 1)), QStringLiteral("01.11.2025"));
    EXPECT_EQ(hv::formatShortDate(QDate()), QString());
}

TEST(PolishDates, ParseDateReadsFixedPositions)
{
    // Day, month and year are read from characters 0-1, 3-4 and 6-9. A part that is not a number
    // falls back to 1, 1 or 2000, so empty text gives 1 January 2000 and counts as success. In
    // "5-3-2024" the month characters are "-2", which is a number, so no fallback applies and the
    // date is refused.
    struct { const char *text; bool ok; QDate date; } cases[] = {
        {"05-03-2024", true, QDate(2024, 3, 5)},
        {"29-02-2024", true, QDate(2024, 2, 29)},
        {"05.03.2024", true, QDate(2024, 3, 5)},     // only the positions matter
        {"xx-03-2024", true, QDate(2024, 3, 1)},     // day not a number → 1
        {"05-yy-2024", true, QDate(2024, 1, 5)},     // month not a number → 1
        {"05-03-abcd", true, QDate(2000, 3, 5)},     // year not a number → 2000
        {"", true, QDate(2000, 1, 1)},
        {"31-02-2024", false, {}},
        {"29-02-2023", false, {}},
        {"5-3-2024", false, {}},                     // month reads "-2"
        {"00-01-2024", false, {}},
        {"05-13-2024", false, {}},
        {"05-03-0000", false, {}},
    };
    for (const auto &c : cases) {
        // Starts as the opposite of the expected verdict, so a call that never sets the flag fails
        // the check.
        bool ok = !c.ok;
        const QDate d = hv::parseDateFixed(QString::fromLatin1(c.text), &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        // A refused text yields the null date, not an invalid QDate.
        EXPECT_EQ(d, c.ok ? c.date : hv::polish::nullDate()) << c.text;
    }
    // The flag argument may be left out, and what formatDate() writes is read back unchanged.
    EXPECT_EQ(hv::parseDateFixed(hv::formatDate(QDate(2031, 12, 31))), QDate(2031, 12, 31));
}

TEST(PolishDates, WeekdayNamesAndMonthEnd)
{
    const char *names[] = {"Poniedziałek", "Wtorek", "Środa", "Czwartek", "Piątek", "Sobota", "Niedziela"};
    // 4 March 2024 is a Monday, so adding i days walks through the names in order.
    const QDate monday(2024, 3, 4);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(hv::weekdayName(monday.addDays(i)), QString::fromUtf8(names[i]));

    EXPECT_EQ(hv::monthEnd(QDate(2024, 2, 10)), QDate(2024, 2, 29));
    EXPECT_EQ(hv::monthEnd(QDate(2023, 2, 1)), QDate(2023, 2, 28));
    EXPECT_EQ(hv::monthEnd(QDate(2024, 4, 15)), QDate(2024, 4, 30));
    // The last day of the year must stay where it is and not run into January.
    EXPECT_EQ(hv::monthEnd(QDate(2024, 12, 31)), QDate(2024, 12, 31));
}

TEST(PolishCounts, NounFollowsTheCountsLastDigits)
{
    const struct { qint64 count; const char *text; } cases[] = {
        {0, "0 znaków"},   {1, "1 znak"},       {2, "2 znaki"},     {4, "4 znaki"},
        {5, "5 znaków"},   {11, "11 znaków"},   {12, "12 znaków"},  {14, "14 znaków"},
        {21, "21 znaków"}, {22, "22 znaki"},    {33, "33 znaki"},   {101, "101 znaków"},
        {104, "104 znaki"}, {111, "111 znaków"}, {112, "112 znaków"}, {1000, "1000 znaków"},
        {1002, "1002 znaki"}, {1012, "1012 znaków"}, {-1, "-1 znak"}, {-3, "-3 znaki"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hv::countText(c.count, hv::noun::znak), QString::fromUtf8(c.text)) << c.count;

    // The lowest 64-bit value has a magnitude too (…808: "many").
    EXPECT_EQ(hv::nounForm(std::numeric_limits<qint64>::min(), hv::noun::bajt), QString::fromUtf8("bajtów"));
    EXPECT_EQ(hv::nounForm(1234, hv::noun::bajt), QString::fromUtf8("bajty"));
    EXPECT_EQ(hv::nounForm(1, hv::noun::krok), QString::fromUtf8("krok"));
}

TEST(PolishFormats, IgnoreTheMachineLocale)
{
    // A default-constructed QLocale takes the current default, which makes this the value to
    // restore.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // US English would give "1,234.50" and an English day name. The results are gathered while
    // that locale is set and compared after the old one is back, so the change does not leak into
    // other tests.
    const QString money = hv::formatMoney(m("1234.5"));
    const QString day = hv::weekdayName(QDate(2024, 3, 6));
    const Money parsed = hv::parseMoney(QStringLiteral("1 234,50"));
    QLocale::setDefault(saved);
    EXPECT_EQ(money, withNbsp("1_234,50"));
    EXPECT_EQ(day, QString::fromUtf8("Środa"));
    EXPECT_EQ(parsed, m("1234.5"));
}

} // namespace
