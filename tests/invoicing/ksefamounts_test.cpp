// The gross method of the structured invoice: line gross fixed in grosze half
// up, each rate's VAT taken out of its gross sum, P_15 the sum of the lines.
#include "invoicing/ksef/GrossAmounts.h"
#include "invoicing/ksef/PaymentForms.h"

#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing::ksef;

namespace {

Money money(const char *t)
{
    Money m;
    EXPECT_TRUE(Money::fromDecimalText(QString::fromLatin1(t), m)) << t;
    return m;
}

GrossLine line(const char *rate, const char *brutto)
{
    const auto r = ksefRate(QString::fromLatin1(rate));
    EXPECT_TRUE(r.has_value()) << rate;
    return GrossLine{r.value_or(KsefRate{}), grossGrosze(money(brutto))};
}

TEST(KsefAmounts, LineGrossRoundsHalfUpOnce)
{
    struct Case { const char *brutto; qint64 grosze; };
    const Case cases[] = {
        {"750.00", 75000}, {"749.9998", 75000}, {"749.995", 75000}, {"749.9949", 74999},
        {"0.005", 1}, {"0.0049", 0}, {"269.325", 26933}, {"-0.005", -1}, {"-12.344", -1234},
    };
    for (const Case &c : cases)
        EXPECT_EQ(grossGrosze(money(c.brutto)), c.grosze) << c.brutto;
}

TEST(KsefAmounts, VatOutOfGrossHalfUp)
{
    struct Case { qint64 gross; int percent; qint64 vat; };
    const Case cases[] = {
        {12300, 23, 2300}, {10800, 8, 800}, {150000, 8, 11111},   // 1500 × 8/108 = 111.111
        {54, 8, 4},        // 0.54 × 8/108 = 0.04
        {27, 8, 2},        // 0.27 × 8/108 = 0.02 exactly
        {2025, 8, 150},    // 20.25 × 8/108 = 1.50
        {6750, 8, 500},    // 67.50 × 8/108 = 5.00
        {1107, 23, 207},   // 11.07 × 23/123 = 2.07
        {1353, 23, 253},   // 13.53 × 23/123 = 2.53
        {5, 23, 1},        // 0.05 × 23/123 = 0.00935 -> 0.01
        {27, 0, 0}, {-10800, 8, -800},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vatInGross(c.gross, c.percent), c.vat) << c.gross << " @ " << c.percent;
    // A VAT of exactly half a grosz rounds up, not to even: at 4 % a gross of
    // 0,13 holds 0,005 and 0,65 holds 0,025.
    EXPECT_EQ(vatInGross(13, 4), 1);
    EXPECT_EQ(vatInGross(65, 4), 3);
    EXPECT_EQ(vatInGross(-65, 4), -3);
}

TEST(KsefAmounts, TwoStaysAt750GiveExactly1500)
{
    // Two stays priced to 749,9998 each (a gross split into net and VAT and back).
    const QList<GrossLine> lines{line("8", "749.9998"), line("8", "749.9998")};
    EXPECT_EQ(invoiceGross(lines), 150000);
    const QList<RateTotal> totals = rateTotals(lines);
    ASSERT_EQ(totals.size(), 1);
    EXPECT_EQ(totals[0].gross, 150000);
    EXPECT_EQ(totals[0].vat, 11111);
    EXPECT_EQ(totals[0].net(), 138889);
    EXPECT_EQ(totals[0].net() + totals[0].vat, invoiceGross(lines));
    // Line by line it would read 55,56 + 55,56 = 111,12; the rate's sum gives 111,11.
    EXPECT_EQ(2 * vatInGross(75000, 8), 11112);
}

TEST(KsefAmounts, HalfAGroszOnTheLine)
{
    const QList<GrossLine> lines{line("23", "100.005"), line("23", "100.004")};
    EXPECT_EQ(lines[0].gross, 10001);
    EXPECT_EQ(lines[1].gross, 10000);
    EXPECT_EQ(invoiceGross(lines), 20001);
    const QList<RateTotal> totals = rateTotals(lines);
    ASSERT_EQ(totals.size(), 1);
    EXPECT_EQ(totals[0].vat, 3740);   // 200.01 × 23/123 = 37.4002
    EXPECT_EQ(totals[0].net(), 16261);
}

TEST(KsefAmounts, MixedRatesAndExemptInFieldOrder)
{
    const QList<GrossLine> lines{line("zw", "50.00"), line("8 %", "216.00"), line("23", "123.00"),
                                 line("8%", "108.00"), line("0", "10.00")};
    const QList<RateTotal> totals = rateTotals(lines);
    ASSERT_EQ(totals.size(), 4);
    EXPECT_EQ(totals[0].rate.netField, QStringLiteral("P_13_1"));
    EXPECT_EQ(totals[0].rate.vatField, QStringLiteral("P_14_1"));
    EXPECT_EQ(totals[0].gross, 12300);
    EXPECT_EQ(totals[0].vat, 2300);
    EXPECT_EQ(totals[1].rate.netField, QStringLiteral("P_13_2"));
    EXPECT_EQ(totals[1].gross, 32400);
    EXPECT_EQ(totals[1].vat, 2400);
    EXPECT_EQ(totals[1].net(), 30000);
    EXPECT_EQ(totals[2].rate.code, QStringLiteral("0 KR"));
    EXPECT_EQ(totals[2].rate.netField, QStringLiteral("P_13_6_1"));
    EXPECT_EQ(totals[2].vat, 0);
    EXPECT_EQ(totals[3].rate.code, QStringLiteral("zw"));
    EXPECT_TRUE(totals[3].rate.exempt);
    EXPECT_EQ(totals[3].rate.netField, QStringLiteral("P_13_7"));
    EXPECT_TRUE(totals[3].rate.vatField.isEmpty());
    EXPECT_EQ(totals[3].vat, 0);
    EXPECT_EQ(totals[3].net(), 5000);
    qint64 sum = 0;
    for (const RateTotal &t : totals)
        sum += t.net() + t.vat;
    EXPECT_EQ(sum, invoiceGross(lines));
    EXPECT_EQ(invoiceGross(lines), 50700);
}

TEST(KsefAmounts, RatesTheStructureKnows)
{
    struct Case { const char *svat; const char *code; const char *field; };
    const Case known[] = {
        {"23", "23", "P_13_1"}, {"22.00", "22", "P_13_1"}, {"8", "8", "P_13_2"}, {" 7 % ", "7", "P_13_2"},
        {"5", "5", "P_13_3"}, {"4", "4", "P_13_4"}, {"3", "3", "P_13_4"}, {"0", "0 KR", "P_13_6_1"},
        {"ZW", "zw", "P_13_7"},
    };
    for (const Case &c : known) {
        const auto r = ksefRate(QString::fromLatin1(c.svat));
        ASSERT_TRUE(r.has_value()) << c.svat;
        EXPECT_EQ(r->code, QString::fromLatin1(c.code)) << c.svat;
        EXPECT_EQ(r->netField, QString::fromLatin1(c.field)) << c.svat;
    }
    for (const char *unknown : {"", "9", "23.5", "np", "oo", "abc"})
        EXPECT_FALSE(ksefRate(QString::fromLatin1(unknown)).has_value()) << unknown;
}

TEST(KsefAmounts, AmountText)
{
    EXPECT_EQ(groszeText(150000), QStringLiteral("1500.00"));
    EXPECT_EQ(groszeText(5), QStringLiteral("0.05"));
    EXPECT_EQ(groszeText(0), QStringLiteral("0.00"));
    EXPECT_EQ(groszeText(-1234), QStringLiteral("-12.34"));
}

TEST(KsefPaymentForms, MappingThenUsualNames)
{
    EXPECT_EQ(paymentFormCode(QStringLiteral("gotówka")), 1);
    EXPECT_EQ(paymentFormCode(QStringLiteral("Przelew 14 dni")), 6);
    EXPECT_EQ(paymentFormCode(QStringLiteral("karta")), 2);
    EXPECT_EQ(paymentFormCode(QStringLiteral("BLIK")), 7);
    EXPECT_EQ(paymentFormCode(QStringLiteral("barter")), 0);
    EXPECT_EQ(paymentFormCode(QString()), 0);
    const QString mapping = QStringLiteral("barter=5¦Karta=7\r\nzła=9\nbez kodu");
    EXPECT_EQ(paymentFormCode(QStringLiteral("barter"), mapping), 5);
    EXPECT_EQ(paymentFormCode(QStringLiteral("karta"), mapping), 7);      // the mapping wins
    EXPECT_EQ(paymentFormCode(QStringLiteral("zła"), mapping), 0);        // 9 is no code
    EXPECT_EQ(paymentFormCode(QStringLiteral("przelew"), mapping), 6);
}

} // namespace
