#include "data/Money.h"

#include <limits>
#include <stdexcept>

namespace hv {

namespace {

using i128 = __int128;

std::int64_t toInt64Checked(i128 v)
{
    if (v > std::numeric_limits<std::int64_t>::max() || v < std::numeric_limits<std::int64_t>::min())
        throw std::overflow_error("Money: amount out of range");
    return static_cast<std::int64_t>(v);
}

// n / d rounded to the nearest integer, halves to the even neighbour (d > 0).
i128 divRoundHalfEven(i128 n, i128 d)
{
    i128 q = n / d;          // truncated towards zero
    i128 r = n % d;          // same sign as n
    if (r == 0)
        return q;
    const i128 absR2 = (r < 0 ? -r : r) * 2;
    const int sign = n < 0 ? -1 : 1;
    // Comparing twice the remainder with d keeps the test in integers. With d = 10000, n = 25000
    // is a tie at q = 2 and stays; n = 35000 is a tie at q = 3 and moves to 4; n = -35000 gives
    // -4.
    if (absR2 > d || (absR2 == d && (q % 2) != 0))
        q += sign;
    return q;
}

} // namespace

bool Money::fromDecimalText(const QString &text, Money &out)
{
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) {
        negative = t[i] == u'-';
        ++i;
    }
    i128 whole = 0;
    int wholeDigits = 0;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
        whole = whole * 10 + (t[i].unicode() - u'0');
        // Checked at every digit, since a long enough run would overflow even 128 bits before the
        // final range check.
        if (whole > i128(std::numeric_limits<std::int64_t>::max()))
            return false;
        ++wholeDigits;
        ++i;
    }
    // Up to four fraction digits are exact; the rest only decide the rounding.
    i128 frac = 0;
    int fracDigits = 0;
    int roundDigit = -1;          // the fifth fraction digit
    bool stickyBeyond = false;    // any non-zero digit after the fifth
    if (i < t.size() && (t[i] == u'.' || t[i] == u',')) {
        ++i;
        while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128) {
            const int digit = t[i].unicode() - u'0';
            if (fracDigits < 4)
                frac = frac * 10 + digit;
            else if (fracDigits == 4)
                roundDigit = digit;
            else if (digit != 0)
                stickyBeyond = true;
            ++fracDigits;
            ++i;
        }
    }
    // Leftover characters such as a letter or a second separator fail here. ".5" and "5." pass,
    // because a digit on one side is enough.
    if (i != t.size() || (wholeDigits == 0 && fracDigits == 0))
        return false;
    for (int k = fracDigits; k < 4; ++k)
        frac *= 10;

    i128 units = whole * kScale + frac;
    // A tie needs a fifth digit of 5 with only zeros after it: "0.00005" stays at 0 units,
    // "0.00015" goes from 1 to 2, and "0.000051" goes up to 1.
    if (roundDigit > 5 || (roundDigit == 5 && (stickyBeyond || units % 2 != 0)))
        ++units;
    if (negative)
        units = -units;
    if (units > std::numeric_limits<std::int64_t>::max() || units < std::numeric_limits<std::int64_t>::min())
        return false;
    out = fromUnits(static_cast<std::int64_t>(units));
    return true;
}

QString Money::toDecimalText() const
{
    const bool negative = m_units < 0;
    // Work in unsigned to survive the most negative value.
    const std::uint64_t mag = negative ? std::uint64_t(0) - std::uint64_t(m_units) : std::uint64_t(m_units);
    const std::uint64_t whole = mag / kScale;
    const std::uint64_t frac = mag % kScale;
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(whole)
        .arg(frac, 4, 10, QLatin1Char('0'));
}

Money Money::operator*(Money o) const
{
    const i128 product = i128(m_units) * i128(o.m_units);
    return fromUnits(toInt64Checked(divRoundHalfEven(product, kScale)));
}

// Scaling the dividend first keeps four decimals: 1 / 3 is 10000 * 10000 / 30000 = 3333 units, or
// 0.3333.
Money Money::operator/(Money o) const
{
    if (o.m_units == 0)
        throw std::domain_error("Money: division by zero");
    // C++ integer division truncates towards zero, which is the rule for quotients.
    return fromUnits(toInt64Checked(i128(m_units) * kScale / i128(o.m_units)));
}

Money Money::operator/(std::int64_t n) const
{
    if (n == 0)
        throw std::domain_error("Money: division by zero");
    // The divisor is a plain count, so nothing is scaled. The wider type lets the smallest amount
    // divided by -1 reach the range check instead of overflowing.
    return fromUnits(toInt64Checked(i128(m_units) / i128(n)));
}

Money Money::rounded(int decimals) const
{
    if (decimals >= 4)
        return *this;
    if (decimals < 0)
        decimals = 0;
    i128 step = 1;
    for (int i = decimals; i < 4; ++i)
        step *= 10;
    // For two decimals step is 100: 12.3450 is 123450 units, the tie at 1234.5 goes to the even
    // 1234, and the result is 12.3400.
    return fromUnits(toInt64Checked(divRoundHalfEven(m_units, step) * step));
}

Money Money::toGrosze() const
{
    constexpr i128 step = 100;
    const i128 u = m_units;
    const i128 mag = u < 0 ? -u : u;
    const i128 whole = (mag + step / 2) / step * step;
    return fromUnits(toInt64Checked(u < 0 ? -whole : whole));
}

} // namespace hv
