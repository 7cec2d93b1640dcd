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

    // The thousands and the millions are spelled by the same four cases; only
    // their forms and the reading of a lone "jeden" differ.
    const auto group = [&](int g0, int g1, int g2, const Words &forms, const QString &many, const QString &loneOne) {
        if (g1 <= 0) {
            if (g0 != 1)
                r = u' ' + w(kUnits, g0) + u' ' + w(forms, g0) + u' ' + r;
            else
                r = u' ' + loneOne + u' ' + r;
        } else if (g1 == 1) {
            r = u' ' + w(kTeens, g0) + u' ' + many + u' ' + r;
        } else if (g0 == 0) {
            r = u' ' + w(kTens, g1) + u' ' + many + u' ' + r;
        } else {
            r = u' ' + w(kTens, g1) + u' ' + w(kUnits, g0) + u' ' + w(forms, g0) + u' ' + r;
        }
        if (g2 >= 0)
            r = w(kHundreds, g2) + u' ' + r;
    };

    const int t0 = d(3), t1 = d(4), t2 = d(5);
    if (t0 >= 0 && (t0 > 0 || t1 > 0 || t2 > 0)) {
        // A thousands group of exactly one, also after millions, is "jeden tysiąc".
        const bool tysiac = n == 4 || (n >= 7 && t2 == 0);
        group(t0, t1, t2, kThousandForm, QStringLiteral("tysięcy"),
              tysiac ? QStringLiteral("jeden tysiąc") : QStringLiteral("jeden tysięcy"));
    }
    const int m0 = d(6), m1 = d(7), m2 = d(8);
    if (m0 >= 0)
        group(m0, m1, m2, kMillionForm, QStringLiteral("milionów"),
              n == 7 ? QStringLiteral("jeden milion") : QStringLiteral("jeden milionów"));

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
