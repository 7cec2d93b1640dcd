#include "invoicing/AmountInWords.h"

#include <QStringList>
#include <array>
#include <cstdint>

namespace hv::invoicing {

namespace {

using Words = std::array<const char16_t *, 10>;

constexpr Words kUnits{u"", u"jeden", u"dwa", u"trzy", u"cztery", u"pięć", u"sześć", u"siedem", u"osiem", u"dziewięć"};
constexpr Words kTeens{u"dziesięć", u"jedenaście", u"dwanaście", u"trzynaście", u"czternaście",
                       u"piętnaście", u"szesnaście", u"siedemnaście", u"osiemnaście", u"dziewiętnaście"};
constexpr Words kTens{u"", u"dziesięć", u"dwadzieścia", u"trzydzieści", u"czterdzieści",
                      u"pięćdziesiąt", u"sześćdziesiąt", u"siedemdziesiąt", u"osiemdziesiąt", u"dziewięćdziesiąt"};
constexpr Words kHundreds{u"", u"sto", u"dwieście", u"trzysta", u"czterysta",
                          u"pięćset", u"sześćset", u"siedemset", u"osiemset", u"dziewięćset"};
constexpr Words kThousandForm{u"tysięcy", u"tysięcy", u"tysiące", u"tysiące", u"tysiące",
                              u"tysięcy", u"tysięcy", u"tysięcy", u"tysięcy", u"tysięcy"};
constexpr Words kMillionForm{u"milionów", u"milionów", u"miliony", u"miliony", u"miliony",
                             u"milionów", u"milionów", u"milionów", u"milionów", u"milionów"};

QString w(const Words &words, int digit)
{
    return QString::fromUtf16(words[digit]);
}

// Hundredths of the amount's magnitude, rounded as formatMoney rounds
// (halves away from zero), so the words describe the printed total.
std::uint64_t hundredths(Money amount)
{
    const std::int64_t u = amount.units();
    const std::uint64_t mag = u < 0 ? std::uint64_t(0) - std::uint64_t(u) : std::uint64_t(u);
    return (mag + 50) / 100;
}

QString spell(std::uint64_t cents)
{
    const QString whole = QString::number(cents / 100);
    const int n = int(whole.size());
    // Digit at a position counted from the right (0 = units); -1 when the
    // number has no such digit.
    auto d = [&](int pos) { return pos < n ? whole.at(n - 1 - pos).digitValue() : -1; };

    QString r = QStringLiteral("[%1/100]").arg(cents % 100, 2, 10, QLatin1Char('0'));

    const int u0 = d(0), u1 = d(1), u2 = d(2);
    if (u1 <= 0)
        r = w(kUnits, u0) + u' ' + r;
    else if (u1 == 1)
        r = w(kTeens, u0) + u' ' + r;
    else if (u0 == 0)
        r = w(kTens, u1) + u' ' + r;
    else
        r = w(kTens, u1) + u' ' + w(kUnits, u0) + u' ' + r;
    if (whole == QLatin1String("0"))
        r = QStringLiteral("zero ") + r;
    if (u2 >= 0)
        r = w(kHundreds, u2) + u' ' + r;

    const int t0 = d(3), t1 = d(4), t2 = d(5);
    if (t0 >= 0 && (t0 > 0 || t1 > 0 || t2 > 0)) {
        if (t1 <= 0) {
            if (t0 != 1)
                r = u' ' + w(kUnits, t0) + u' ' + w(kThousandForm, t0) + u' ' + r;
            else if (n == 4 || (n >= 7 && t2 == 0))
                // A thousands group of exactly one, also after millions.
                r = QStringLiteral(" jeden tysiąc ") + r;
            else
                r = QStringLiteral(" jeden tysięcy ") + r;
        } else if (t1 == 1) {
            r = u' ' + w(kTeens, t0) + QStringLiteral(" tysięcy ") + r;
        } else if (t0 == 0) {
            r = u' ' + w(kTens, t1) + QStringLiteral(" tysięcy ") + r;
        } else {
            r = u' ' + w(kTens, t1) + u' ' + w(kUnits, t0) + u' ' + w(kThousandForm, t0) + u' ' + r;
        }
        if (t2 >= 0)
            r = w(kHundreds, t2) + u' ' + r;
    }

    const int m0 = d(6), m1 = d(7), m2 = d(8);
    if (m0 >= 0) {
        if (m1 <= 0) {
            if (m0 != 1)
                r = u' ' + w(kUnits, m0) + u' ' + w(kMillionForm, m0) + u' ' + r;
            else if (n == 7)
                r = QStringLiteral(" jeden milion ") + r;
            else
                r = QStringLiteral(" jeden milionów ") + r;
        } else if (m1 == 1) {
            r = u' ' + w(kTeens, m0) + QStringLiteral(" milionów ") + r;
        } else if (m0 == 0) {
            r = u' ' + w(kTens, m1) + QStringLiteral(" milionów ") + r;
        } else {
            r = u' ' + w(kTens, m1) + u' ' + w(kUnits, m0) + u' ' + w(kMillionForm, m0) + u' ' + r;
        }
        if (m2 >= 0)
            r = w(kHundreds, m2) + u' ' + r;
    }

    while (r.contains(QLatin1String("  ")))
        r.replace(QLatin1String("  "), QLatin1String(" "));
    return r.trimmed();
}

} // namespace

QString amountInWords(const Money &amount)
{
    constexpr std::uint64_t kLargest = 99999999999;   // 999 999 999,99
    const std::uint64_t cents = hundredths(amount);
    if (cents > kLargest)
        return {};
    const QString words = spell(cents);
    // A correcting document's negative total; one that rounds to 0,00 prints without a sign.
    return amount.units() < 0 && cents > 0 ? QStringLiteral("minus ") + words : words;
}

} // namespace hv::invoicing
