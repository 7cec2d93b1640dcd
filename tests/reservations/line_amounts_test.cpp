// Line amounts, their reverse derivations, booking totals and the prepayment.
#include "reservations/LineAmounts.h"

#include <gtest/gtest.h>

using namespace hv;

namespace {

Money m(const char *text)
{
    Money v;
    EXPECT_TRUE(Money::fromDecimalText(QString::fromLatin1(text), v)) << text;
    return v;
}

VatRate rate(const char *r, bool exempt = false) { return VatRate{m(r), exempt}; }

std::string t(Money v) { return v.toDecimalText().toStdString(); }

} // namespace

TEST(LineAmounts, FromPriceAndDiscount)
{
    struct Case { const char *wylicz, *rabat, *rate; bool exempt; const char *netto, *vat, *brutto; const char *svat; };
    const Case cases[] = {
        {"1000", "10", "8", false, "900", "72", "972", "8 %"},
        {"1000", "0", "23", false, "1000", "230", "1230", "23 %"},
        {"100", "0", "5,5", false, "100", "5,5", "105,5", "5,5 %"},
        {"1000", "10", "0", true, "900", "0", "900", "zw"},
        // the exemption changes only the text
        {"1000", "10", "8", true, "900", "72", "972", "zw"},
        // 333,33 x 33,33 = 11 109,8889; / 100 cut to 111,0988; VAT 5 111,3176 / 100 cut to 51,1131
        {"333,33", "33,33", "23", false, "222,2312", "51,1131", "273,3443", "23 %"},
        // the VAT quotient is cut, not rounded: 0,995 / 100 -> 0,0099
        {"0,0199", "0", "50", false, "0,0199", "0,0099", "0,0298", "50 %"},
        {"0", "0", "23", false, "0", "0", "0", "23 %"},
        {"250", "100", "8", false, "0", "0", "0", "8 %"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.wylicz) + " / " + c.rabat + " / " + c.rate);
        const LineAmounts a = lineAmounts(m(c.wylicz), m(c.rabat), rate(c.rate, c.exempt));
        EXPECT_EQ(a.wylicz, m(c.wylicz));
        EXPECT_EQ(a.rabat, m(c.rabat));
        EXPECT_EQ(a.netto, m(c.netto)) << t(a.netto);
        EXPECT_EQ(a.vat, m(c.vat)) << t(a.vat);
        EXPECT_EQ(a.brutto, m(c.brutto)) << t(a.brutto);
        EXPECT_EQ(a.svat, QString::fromUtf8(c.svat));
        EXPECT_EQ(netFromDiscount(m(c.wylicz), m(c.rabat)), a.netto);
        EXPECT_EQ(vatAmount(a.netto, m(c.rate)), a.vat);
    }
}

TEST(LineAmounts, DiscountDerivedFromTypedNet)
{
    struct Case { const char *wylicz, *netto, *rate; const char *rabat, *vat, *brutto; };
    const Case cases[] = {
        {"1000", "900", "8", "10", "72", "972"},
        // computed price 0: the discount is 0 and the typed amount stays
        {"0", "500", "8", "0", "40", "540"},
        // 100 - 66,6666 = 33,3334 stored as 33,33; the typed 200 is kept
        {"300", "200", "23", "33,33", "46", "246"},
        // two decimals with halves to even: 0,005 -> 0,00 and 0,015 -> 0,02
        {"1000", "999,95", "0", "0", "0", "999,95"},
        {"1000", "999,85", "0", "0,02", "0", "999,85"},
        // a net amount above the price gives a negative discount, as computed
        {"1000", "1200", "0", "-20", "0", "1200"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.wylicz) + " -> " + c.netto);
        const LineAmounts a = lineFromNet(m(c.wylicz), m(c.netto), rate(c.rate));
        EXPECT_EQ(a.netto, m(c.netto)) << t(a.netto);
        EXPECT_EQ(a.rabat, m(c.rabat)) << t(a.rabat);
        EXPECT_EQ(a.vat, m(c.vat)) << t(a.vat);
        EXPECT_EQ(a.brutto, m(c.brutto)) << t(a.brutto);
        EXPECT_EQ(a.wylicz, m(c.wylicz));
        EXPECT_EQ(discountFromNet(m(c.wylicz), m(c.netto)), a.rabat);
    }
}

TEST(LineAmounts, NetAndDiscountDerivedFromTypedGross)
{
    struct Case { const char *wylicz, *brutto, *rate; const char *netto, *rabat, *vat, *recomputed; };
    const Case cases[] = {
        // typing the gross amount back gives the net amount and the discount again
        {"1000", "972", "8", "900", "10", "72", "972"},
        // 100 / 1,055 cut to 94,7867; the recomputed gross differs in the last decimal
        {"100", "100", "5,5", "94,7867", "5,21", "5,2132", "99,9999"},
        {"0", "123", "23", "100", "0", "23", "123"},
        {"500", "500", "0", "500", "0", "0", "500"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.wylicz) + " -> " + c.brutto);
        EXPECT_EQ(netFromGross(m(c.brutto), m(c.rate)), m(c.netto));
        const LineAmounts a = lineFromGross(m(c.wylicz), m(c.brutto), rate(c.rate));
        EXPECT_EQ(a.netto, m(c.netto)) << t(a.netto);
        EXPECT_EQ(a.rabat, m(c.rabat)) << t(a.rabat);
        EXPECT_EQ(a.vat, m(c.vat)) << t(a.vat);
        EXPECT_EQ(a.brutto, m(c.recomputed)) << t(a.brutto);
    }
}

TEST(LineAmounts, BookingTotalsSumTheLines)
{
    const VatRate eight = rate("8");
    const QList<LineAmounts> lines = {lineAmounts(m("1000"), m("10"), eight),
                                      lineAmounts(m("333,33"), m("33,33"), rate("23")),
                                      lineFromNet(m("0"), m("0,0001"), eight)};
    const BookingTotals totals = bookingTotals(lines);
    EXPECT_EQ(totals.netto, m("1122,2313"));
    EXPECT_EQ(totals.brutto, m("1245,3444"));
    const BookingTotals none = bookingTotals({});
    EXPECT_TRUE(none.netto.isZero());
    EXPECT_TRUE(none.brutto.isZero());
}

TEST(LineAmounts, PrepaymentRounding)
{
    struct Case { const char *gross; int percent; int digits; const char *expected; };
    const Case cases[] = {
        {"1234,56", 10, 2, "123"},      // 12 345,6 hundredths -> 12 345 -> 12 300
        {"1235", 10, 2, "124"},         // 12 350: a tie, to the even hundred 12 400
        {"1245", 10, 2, "124"},         // 12 450: a tie, to the even hundred 12 400
        {"1245,09", 10, 2, "124"},      // 12 450,9 is cut to 12 450 before rounding: a tie -> 12 400
        {"1234,56", 10, 0, "123,45"},   // no rounding beyond one hundredth
        {"1234,56", 10, 1, "123,4"},    // 12 345 -> 12 340 (a tie, to even)
        {"1234,56", 10, 3, "120"},      // tens
        {"1234,56", 10, -1, "123,45"},  // a negative position leaves h
        {"1234,56", 0, 2, "0"},
        {"0", 10, 2, "0"},
        {"1234,5699", 10, 0, "123,45"}, // 12 345,699 cut, not rounded
        {"999,99", 100, 2, "1000"},
        {"4,99", 10, 2, "0"},           // 49,9 hundredths -> 49 -> 0
        {"5", 10, 2, "0"},              // 50: a tie, to the even 0
        {"15", 10, 2, "2"},             // 150: a tie, to the even 200
        {"1234,56", 10, 40, "0"},       // a huge position rounds everything away
    };
    for (const Case &c : cases) {
        const Money p = prepayment(m(c.gross), c.percent, c.digits);
        EXPECT_EQ(p, m(c.expected)) << c.gross << " p=" << c.percent << " z=" << c.digits << " -> " << t(p);
    }
}

TEST(LineAmounts, SpreadingATypedTotal)
{
    struct Case { QList<const char *> old; const char *total; QList<const char *> expected; };
    const QList<Case> cases = {
        // shares 0,1666 and 0,3333: 166,6 -> 167, 333,3 -> 333, the last takes 500
        {{"100", "200", "300"}, "1000", {"167", "333", "500"}},
        // old total 0: equal shares 0,3333 each; the last takes the rest
        {{"0", "0", "0"}, "1000", {"333", "333", "334"}},
        // 5 x 0,5 = 2,5 rounds to the even 2
        {{"1", "1"}, "5", {"2", "3"}},
        {{"250"}, "999,99", {"999,99"}},
        {{"100", "100"}, "0", {"0", "0"}},
    };
    for (const Case &c : cases) {
        QList<Money> old;
        for (const char *o : c.old)
            old.append(m(o));
        const QList<Money> result = spreadTotal(old, m(c.total));
        ASSERT_EQ(result.size(), c.expected.size()) << c.total;
        Money sum;
        for (int i = 0; i < result.size(); ++i) {
            EXPECT_EQ(result[i], m(c.expected[i])) << c.total << " line " << i << " " << t(result[i]);
            sum += result[i];
        }
        EXPECT_EQ(sum, m(c.total));
    }
    EXPECT_TRUE(spreadTotal({}, m("100")).isEmpty());
}
