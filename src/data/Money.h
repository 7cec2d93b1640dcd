#pragma once

#include <QMetaType>
#include <QString>
#include <compare>
#include <cstdint>

namespace hv {

// Fixed-point amount: a count of 1/10000. Never a double.
// Products round half to even at four decimals (128-bit intermediate);
// quotients are cut towards zero at four decimals.
class Money
{
public:
    static constexpr std::int64_t kScale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(std::int64_t units) { Money m; m.m_units = units; return m; }
    static constexpr Money fromInt(std::int64_t whole) { return fromUnits(whole * kScale); }
    // Exact decimal text with '.' or ',' as the separator, no grouping ("-12.5", "3,0001").
    // More than four decimals round half to even. Returns false when not a number.
    static bool fromDecimalText(const QString &text, Money &out);

    constexpr std::int64_t units() const { return m_units; }
    // Plain text with '.' and four decimals ("-12.5000"), for storage and debugging.
    QString toDecimalText() const;

    constexpr Money operator-() const { return fromUnits(-m_units); }
    constexpr Money operator+(Money o) const { return fromUnits(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return fromUnits(m_units - o.m_units); }
    Money &operator+=(Money o) { m_units += o.m_units; return *this; }
    Money &operator-=(Money o) { m_units -= o.m_units; return *this; }

    // Product of two fixed-point values, rounded half to even.
    Money operator*(Money o) const;
    Money operator*(std::int64_t n) const { return fromUnits(m_units * n); }
    // Quotient cut towards zero; division by zero throws std::domain_error.
    Money operator/(Money o) const;
    Money operator/(std::int64_t n) const;

    // Round to a number of decimals (0..4), halves to even.
    Money rounded(int decimals) const;
    // The amount in whole grosze, as it is shown and paid: two decimals, halves
    // away from zero (269,3250 -> 269,33), the rounding of formatMoney. Amounts
    // owed and paid are compared this way, so that paying what is shown settles it.
    Money toGrosze() const;

    constexpr bool isZero() const { return m_units == 0; }
    constexpr auto operator<=>(const Money &) const = default;

private:
    std::int64_t m_units = 0;
};

} // namespace hv

Q_DECLARE_METATYPE(hv::Money)
