#include "data/Money.h"

#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>

using hv::Money;

namespace {

// A text that cannot be read marks the test as failed but does not stop it. Operands pass through
// the same rounding as other text, so more than four decimals are lost before the arithmetic
// starts.
Money m(const char *text)
{
    Money out;
    EXPECT_TRUE(Money::fromDecimalText(QString::fromLatin1(text), out)) << text;
    return out;
}

// In refused cases units is a filler and is not compared.
struct TextCase { const char *text; bool ok; std::int64_t units; };

TEST(MoneyText, ReadsDecimalTextWithHalfEvenBeyondFourDecimals)
{
    // Traced in units: 0.00015 is 1.5 and goes to the even 2, 0.00025 is 2.5 and also goes to 2,
    // while 0.000250001 is 2.50001 and goes to 3, so digits beyond the fifth decimal count too.
    // Point and comma both separate decimals, but just one separator may occur. The negative limit
    // reaches one unit further than the positive one.
    const TextCase cases[] = {
        {"12.5", true, 125000},
        {"-12,5", true, -125000},
        {"+7", true, 70000},
        {"3,0001", true, 30001},
        {".5", true, 5000},
        {"5.", true, 50000},
        {"  42  ", true, 420000},
        {"0.00005", true, 0},          // half, 0 is even
        {"0.00015", true, 2},          // half, 1 is odd
        {"0.00025", true, 2},
        {"0.000250001", true, 3},      // above half
        {"0.00014999", true, 1},
        {"-0.00015", true, -2},
        {"922337203685477.5807", true, std::numeric_limits<std::int64_t>::max()},
        {"-922337203685477.5808", true, std::numeric_limits<std::int64_t>::min()},
        {"922337203685477.5808", false, 0},
        {"99999999999999999999", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {",", false, 0},
        {"1,2,3", false, 0},
        {"1.234,50", false, 0},
        {"1 000", false, 0},
        {"abc", false, 0},
        {"12a", false, 0},
        {"1e3", false, 0},
    };
    for (const TextCase &c : cases) {
        // Starts from -1 and not from zero, so a call that reports success without storing a
        // result is noticed even where 0 is expected.
        Money out = Money::fromUnits(-1);
        const bool ok = Money::fromDecimalText(QString::fromLatin1(c.text), out);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out.units(), c.units) << c.text;
        }
    }
}

TEST(MoneyText, WritesFourDecimalsWithPoint)
{
    EXPECT_EQ(Money::fromUnits(-125000).toDecimalText(), QStringLiteral("-12.5000"));
    EXPECT_EQ(Money().toDecimalText(), QStringLiteral("0.0000"));
    EXPECT_EQ(Money::fromUnits(1).toDecimalText(), QStringLiteral("0.0001"));
    // The whole part is 0 here, so the sign has to come from the full value and not from the whole
    // part.
    EXPECT_EQ(Money::fromUnits(-1).toDecimalText(), QStringLiteral("-0.0001"));
    // The smallest value has no positive counterpart in 64 bits, so writing it by plain negation
    // would overflow.
    EXPECT_EQ(Money::fromUnits(std::numeric_limits<std::int64_t>::min()).toDecimalText(),
              QStringLiteral("-922337203685477.5808"));
}

// All three texts go through m(), so "8.23" and "8.2300" are equal as expected values.
struct BinaryCase { const char *a; const char *b; const char *expected; };

TEST(MoneyArithmetic, ProductsRoundHalfToEven)
{
    // 1.2345 * 0.5 is 12345 * 5000 = 61725000, which divided by 10000 gives 6172.5 and so 6172. In
    // the first large case the raw product is 9e20, above the 64-bit limit of about 9.22e18,
    // although the result of 9e16 units fits.
    const BinaryCase cases[] = {
        {"1.2345", "0.5", "0.6172"},     // 0.61725 → even 2
        {"1.2335", "0.5", "0.6168"},     // 0.61675 → even 8
        {"-1.2345", "0.5", "-0.6172"},
        {"-1.2335", "0.5", "-0.6168"},
        {"1.2335", "-0.5", "-0.6168"},
        {"0.0001", "0.5", "0"},          // 0.00005 → 0
        {"0.0003", "0.5", "0.0002"},     // 0.00015 → 0.0002
        {"1.2347", "0.5", "0.6174"},     // 0.61735 → even 4
        {"0.3333", "3", "0.9999"},
        {"123.45", "0.23", "28.3935"},
        {"100", "0.0823", "8.23"},
        {"2.0001", "2.0001", "4.0004"},  // 4.00040001 → below half
        {"1.00005", "1", "1"},           // text itself rounds to 1.0000
        // Beyond 64 bits in the intermediate product.
        {"900000000000", "10", "9000000000000"},
        {"123456789012.3456", "1.5", "185185183518.5184"},
        {"-123456789012.3456", "1.5", "-185185183518.5184"},
    };
    for (const BinaryCase &c : cases)
        EXPECT_EQ((m(c.a) * m(c.b)).units(), m(c.expected).units()) << c.a << " * " << c.b;
}

TEST(MoneyArithmetic, QuotientsAreCutTowardsZero)
{
    // 2 / 3 is 20000 * 10000 / 30000 = 6666.67 units, cut to 6666. For 900000000000 / 0.5 the
    // scaled dividend is 9e19 and needs more than 64 bits, while the quotient fits.
    const BinaryCase cases[] = {
        {"10", "3", "3.3333"},
        {"-10", "3", "-3.3333"},        // not -3.3334
        {"10", "-3", "-3.3333"},
        {"2", "3", "0.6666"},           // not 0.6667
        {"1", "8", "0.125"},
        {"100", "0.0003", "333333.3333"},
        {"0.0001", "3", "0"},
        // Beyond 64 bits in the scaled dividend.
        {"900000000000", "0.5", "1800000000000"},
        {"900000000000", "7", "128571428571.4285"},
    };
    for (const BinaryCase &c : cases)
        EXPECT_EQ((m(c.a) / m(c.b)).units(), m(c.expected).units()) << c.a << " / " << c.b;

    // A plain integer divisor is not scaled: 100000 units / 3 gives 33333.
    EXPECT_EQ((m("10") / std::int64_t(3)).units(), m("3.3333").units());
    // -5 units / 2 is -2.5, cut to -2.
    EXPECT_EQ((m("-0.0005") / std::int64_t(2)).units(), -2);
}

TEST(MoneyArithmetic, FaultsAreRefusedNotWrapped)
{
    EXPECT_THROW(m("1") / Money(), std::domain_error);
    EXPECT_THROW(m("1") / std::int64_t(0), std::domain_error);
    // Doubling the largest value, whether by * 2 or by / 0.5, gives a result that cannot be
    // stored, so wider intermediates do not help.
    const Money big = Money::fromUnits(std::numeric_limits<std::int64_t>::max());
    EXPECT_THROW(big * m("2"), std::overflow_error);
    EXPECT_THROW(big / m("0.5"), std::overflow_error);
}

TEST(MoneyArithmetic, SumsAndComparisons)
{
    Money sum;
    sum += m("0.1");
    sum += m("0.2");
    // 1000 + 2000 units are exactly 3000, so plain equality is right here.
    EXPECT_EQ(sum, m("0.3"));            // no binary fraction drift
    sum -= m("0.3");
    EXPECT_TRUE(sum.isZero());
    EXPECT_LT(m("149.99"), m("150"));
    EXPECT_EQ(-m("5"), m("-5"));
    EXPECT_EQ(m("2.5") * std::int64_t(4), m("10"));
}

struct RoundCase { const char *value; int decimals; const char *expected; };

TEST(MoneyArithmetic, RoundedHalvesToEven)
{
    // 2.345 at two decimals is 234.5 hundredths and goes to the even 234; 2.3451 lies above the
    // half and goes to 235. The sign does not change the choice, as -2.5 gives -2 and -3.5 gives
    // -4.
    const RoundCase cases[] = {
        {"2.345", 2, "2.34"},
        {"2.355", 2, "2.36"},
        {"-2.345", 2, "-2.34"},
        {"-2.355", 2, "-2.36"},
        {"2.3451", 2, "2.35"},
        {"2.3449", 2, "2.34"},
        {"0.5", 0, "0"},
        {"1.5", 0, "2"},
        {"2.5", 0, "2"},
        {"-2.5", 0, "-2"},
        {"-3.5", 0, "-4"},
        {"0.25", 1, "0.2"},
        {"0.35", 1, "0.4"},
        {"12.3456", 4, "12.3456"},
        {"12.3455", 3, "12.346"},
        {"1234.5", -1, "1234"},          // below 0 decimals counts as 0
    };
    for (const RoundCase &c : cases)
        EXPECT_EQ(m(c.value).rounded(c.decimals).units(), m(c.expected).units())
            << c.value << " to " << c.decimals;
}

// Grosze are what is shown and paid: halves go away from zero, as on screen.
TEST(MoneyArithmetic, ToGroszeRoundsAsAmountsAreShown)
{
    const struct { const char *value, *expected; } cases[] = {
        {"269.3250", "269.33"},     // a half goes up, not to the even neighbour
        {"269.3350", "269.34"},
        {"499.9999", "500.00"},
        {"1582.1250", "1582.13"},
        {"242.3249", "242.32"},
        {"0.0049", "0.00"},
        {"0.0050", "0.01"},
        {"-0.0050", "-0.01"},
        {"-269.3250", "-269.33"},
        {"12.34", "12.34"},
        {"0", "0"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(m(c.value).toGrosze().units(), m(c.expected).units()) << c.value;
    // The extremes round within range.
    EXPECT_EQ(Money::fromUnits(std::numeric_limits<std::int64_t>::max()).toGrosze().units(), 9223372036854775800);
    EXPECT_EQ(Money::fromUnits(std::numeric_limits<std::int64_t>::min()).toGrosze().units(), -9223372036854775800);
}

} // namespace
