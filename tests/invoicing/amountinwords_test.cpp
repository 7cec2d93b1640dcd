// The gross amount in Polish words, checked against a spelling of our own
// made group by group with the grammatical number rule, on every whole amount
// up to 2000, every pattern of the thousands and millions groups and random
// amounts with grosze, plus the fixed examples.
#include "invoicing/AmountInWords.h"

#include "data/Money.h"
#include "data/PolishFormat.h"

#include <QStringList>
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <random>

using namespace hv;
using hv::invoicing::amountInWords;

namespace {

// 1 → singular; 2–4 (not 12–14) at the end → "few"; anything else → "many".
QString numberForm(qint64 group, const char *one, const char *few, const char *many)
{
    // Only a group of exactly 1 is singular. 101 also ends in 1, but falls through to the last
    // return: "sto jeden tysięcy".
    if (group == 1)
        return QString::fromUtf8(one);
    // 22 has last 2 and lastTwo 22, so it takes the "few" form; 12 and 112 both have lastTwo 12
    // and take the "many" form.
    const qint64 last = group % 10, lastTwo = group % 100;
    if (last >= 2 && last <= 4 && !(lastTwo >= 12 && lastTwo <= 14))
        return QString::fromUtf8(few);
    return QString::fromUtf8(many);
}

// Spells one group of three digits, which must lie in 0 to 999 because its digits index the tables
// directly. A zero digit adds an empty string: 100 gives "sto" and "", and 0 gives only empty
// strings. The caller has to drop them before joining.
QStringList below1000(qint64 g)
{
    static const char *const small[] = {
        "", "jeden", "dwa", "trzy", "cztery", "pięć", "sześć", "siedem", "osiem", "dziewięć",
        "dziesięć", "jedenaście", "dwanaście", "trzynaście", "czternaście", "piętnaście", "szesnaście",
        "siedemnaście", "osiemnaście", "dziewiętnaście"};
    // The first two entries are never read, since a rest below 20 is taken whole from the table
    // above; they keep the index equal to the tens digit.
    static const char *const tens[] = {"", "", "dwadzieścia", "trzydzieści", "czterdzieści", "pięćdziesiąt",
                                       "sześćdziesiąt", "siedemdziesiąt", "osiemdziesiąt", "dziewięćdziesiąt"};
    static const char *const hundreds[] = {"", "sto", "dwieście", "trzysta", "czterysta",
                                           "pięćset", "sześćset", "siedemset", "osiemset", "dziewięćset"};
    QStringList words{QString::fromUtf8(hundreds[g / 100])};
    const qint64 rest = g % 100;
    if (rest < 20) {
        words << QString::fromUtf8(small[rest]);
    } else {
        words << QString::fromUtf8(tens[rest / 10]) << QString::fromUtf8(small[rest % 10]);
    }
    return words;
}

// The reference spelling for amounts from 0 to 999999999; a larger one would pass a millions group
// over 999 to below1000. The sign and the rounding are left to the callers.
QString expectedWords(qint64 whole, int grosze)
{
    QStringList words;
    if (whole == 0) {
        words << QStringLiteral("zero");
    } else {
        // 5001472 splits into 5 millions, 5001 % 1000 = 1 thousand and a rest of 472. A group of
        // zero gets neither number words nor a name, so 1000100 reads "jeden milion sto".
        const qint64 millions = whole / 1000000, thousands = whole / 1000 % 1000, rest = whole % 1000;
        if (millions)
            words << below1000(millions) << numberForm(millions, "milion", "miliony", "milionów");
        if (thousands)
            words << below1000(thousands) << numberForm(thousands, "tysiąc", "tysiące", "tysięcy");
        words << below1000(rest);
    }
    // Without this the empty strings from below1000 would leave doubled or trailing spaces after
    // the join.
    words.removeAll(QString());
    // Grosze are padded to two digits, so 7 is written as 07.
    return words.join(u' ') + QStringLiteral(" [%1/100]").arg(grosze, 2, 10, QLatin1Char('0'));
}

Money units(qint64 u)
{
    return Money::fromUnits(u);
}

// Uses EXPECT because the fatal ASSERT macros of GoogleTest work only in functions returning void;
// after a failed parse the test goes on, with the bad text named in the message.
Money text(const char *t)
{
    Money m;
    EXPECT_TRUE(Money::fromDecimalText(QString::fromLatin1(t), m)) << t;
    return m;
}

TEST(AmountInWords, FixedExamples)
{
    struct Case { const char *amount; const char *words; };
    // Empty words mean that the amount is too large to be spelled: 999999999.99 is still written
    // out, 1000000000 is not. 0.999 rounds up to a whole 1, so the carry has to reach the words as
    // well as the grosze.
    const Case cases[] = {
        {"1234.56", "jeden tysiąc dwieście trzydzieści cztery [56/100]"},
        {"2000", "dwa tysiące [00/100]"},
        {"5000", "pięć tysięcy [00/100]"},
        {"12000", "dwanaście tysięcy [00/100]"},
        {"101000", "sto jeden tysięcy [00/100]"},
        {"1000000", "jeden milion [00/100]"},
        {"0.07", "zero [07/100]"},
        {"100", "sto [00/100]"},
        {"1000", "jeden tysiąc [00/100]"},
        {"21000", "dwadzieścia jeden tysięcy [00/100]"},
        {"999999999.99", "dziewięćset dziewięćdziesiąt dziewięć milionów dziewięćset dziewięćdziesiąt dziewięć "
                         "tysięcy dziewięćset dziewięćdziesiąt dziewięć [99/100]"},
        {"1000000000", ""},
        {"0.999", "jeden [00/100]"},
        {"123.4567", "sto dwadzieścia trzy [46/100]"},
        {"0", "zero [00/100]"},
        {"10", "dziesięć [00/100]"},
        {"11", "jedenaście [00/100]"},
        {"20", "dwadzieścia [00/100]"},
        {"22", "dwadzieścia dwa [00/100]"},
        {"339", "trzysta trzydzieści dziewięć [00/100]"},
        // A thousands group of exactly one after millions reads as 1000 does.
        {"1001000", "jeden milion jeden tysiąc [00/100]"},
        {"5001472.41", "pięć milionów jeden tysiąc czterysta siedemdziesiąt dwa [41/100]"},
        {"120001000", "sto dwadzieścia milionów jeden tysiąc [00/100]"},
        // Not a lone one: the many-form stays.
        {"1101000", "jeden milion sto jeden tysięcy [00/100]"},
        {"201000", "dwieście jeden tysięcy [00/100]"},
        {"101000000", "sto jeden milionów [00/100]"},
        {"22000000", "dwadzieścia dwa miliony [00/100]"},
        {"12000000", "dwanaście milionów [00/100]"},
        {"100000", "sto tysięcy [00/100]"},
        {"1000100", "jeden milion sto [00/100]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(amountInWords(text(c.amount)), QString::fromUtf8(c.words)) << c.amount;
}

TEST(AmountInWords, RoundsAsThePrintedAmount)
{
    struct Case { const char *amount; const char *words; };
    // 2.125 and 2.135 belong together: rounding halves to the even neighbour would give 12 and 14,
    // rounding them down 12 and 13, and only rounding away from zero gives 13 and 14. At the upper
    // limit half a grosz decides between words and an empty string.
    const Case cases[] = {
        {"0.005", "zero [01/100]"},          // halves go away from zero, as on paper
        {"0.0049", "zero [00/100]"},
        {"2.125", "dwa [13/100]"},            // not to the even neighbour
        {"2.135", "dwa [14/100]"},
        {"999999999.994", "dziewięćset dziewięćdziesiąt dziewięć milionów dziewięćset dziewięćdziesiąt dziewięć "
                          "tysięcy dziewięćset dziewięćdziesiąt dziewięć [99/100]"},
        {"999999999.995", ""},                // prints as 1 000 000 000,00: beyond the words
    };
    for (const Case &c : cases)
        EXPECT_EQ(amountInWords(text(c.amount)), QString::fromUtf8(c.words)) << c.amount;
}

TEST(AmountInWords, NegativeAmountsReadMinus)
{
    EXPECT_EQ(amountInWords(text("-1234.56")), QStringLiteral("minus jeden tysiąc dwieście trzydzieści cztery [56/100]"));
    // The whole part is zero here, so the sign cannot be taken from it; it has to come from the
    // amount as rounded, which is still one grosz below zero.
    EXPECT_EQ(amountInWords(text("-0.01")), QStringLiteral("minus zero [01/100]"));
    EXPECT_EQ(amountInWords(text("-1001000")), QStringLiteral("minus jeden milion jeden tysiąc [00/100]"));
    // Rounds to nothing: printed "0,00", so no sign either.
    EXPECT_EQ(amountInWords(text("-0.004")), QStringLiteral("zero [00/100]"));
    EXPECT_EQ(amountInWords(text("-1000000000")), QString());
}

TEST(AmountInWords, EveryWholeAmountUpTo2000)
{
    for (qint64 n = 0; n <= 2000; ++n)
        ASSERT_EQ(amountInWords(Money::fromInt(n)), expectedWords(n, 0)) << n;
}

TEST(AmountInWords, EveryThousandsAndMillionsGroup)
{
    // Each group value is tried as thousands and as millions, with neighbours that are empty,
    // exactly one, teens or full. The last amount repeats it in all three groups: 22 gives
    // 22022022, and 999 gives 999999999, the largest whole amount that has words.
    for (qint64 g = 0; g <= 999; ++g) {
        const qint64 amounts[] = {
            g * 1000, g * 1000 + 1, g * 1000 + 999, g * 1000 + 15,
            g * 1000000, g * 1000000 + 1000, g * 1000000 + 1001, g * 1000000 + g * 1000,
            g * 1000000 + 2000 + g, g * 1000000 + 999999, g * 1000000 + 12000 + 12, g * 1001001,
        };
        for (qint64 n : amounts)
            ASSERT_EQ(amountInWords(Money::fromInt(n)), expectedWords(n, 0)) << n;
    }
}

TEST(AmountInWords, RandomAmountsWithGroszeMatchTheirPrintedText)
{
    // The seed is constant, so a failing amount turns up again on the next run with the same
    // standard library.
    std::mt19937_64 random(20251216);
    // Spread over every length: a random number of digits, then random digits.
    std::uniform_int_distribution<int> digits(1, 13);
    for (int i = 0; i < 5000; ++i) {
        const int count = digits(random);
        qint64 limit = 1;
        for (int k = 0; k < count; ++k)
            limit *= 10;
        // With count = 3 the value lies in 0 to 999. Drawing straight from the full range would
        // hardly ever give a short amount, so the length is drawn first.
        const qint64 u = std::uniform_int_distribution<qint64>(0, std::min<qint64>(limit, 9999999999999) - 1)(random);
        const Money m = units(u);
        // The words must describe exactly what formatMoney prints.
        const QString printed = formatMoneyEdit(m);   // "1234,56"
        // The expected words start from the printed text and not from u, so the rounding is that
        // of the printout: "1234,56" gives whole 1234 and grosze 56.
        const qint64 whole = printed.section(u',', 0, 0).toLongLong();
        const int grosze = printed.section(u',', 1, 1).toInt();
        const QString expected = whole > 999999999 ? QString() : expectedWords(whole, grosze);
        ASSERT_EQ(amountInWords(m), expected) << m.toDecimalText().toStdString();
        // The negative twin is compared only where a minus is due: an amount beyond the words
        // gives an empty string without a sign, and one that prints as zero reads without "minus".
        if (u > 0 && !expected.isEmpty() && printed != QLatin1String("0,00")) {
            ASSERT_EQ(amountInWords(-m), QStringLiteral("minus ") + expected) << m.toDecimalText().toStdString();
        }
    }
}

} // namespace
