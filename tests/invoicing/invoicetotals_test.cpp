// The editor's footer and the printout read the totals by the gross method:
// each line's gross in whole grosze (stored at issuing, else BRUTTO rounded
// half up), each rate's VAT taken out of its gross sum once, the rows adding up.
#include "invoicing/InvoiceTotals.h"

#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing;

namespace {

TotalsLine line(const char *rate, const char *gross, std::optional<qint64> stored = std::nullopt)
{
    TotalsLine l;
    l.vatRate = QString::fromLatin1(rate);
    EXPECT_TRUE(Money::fromDecimalText(QString::fromLatin1(gross), l.gross)) << gross;
    l.storedGrosze = stored;
    return l;
}

TEST(InvoiceTotals, TheGrossMethodAddsUp)
{
    struct Case
    {
        const char *what;
        QList<TotalsLine> lines;
        qint64 gross, vat;
        QList<qint64> rateVat;
    };
    const QList<Case> cases = {
        {"two stays typed at 750,00", {line("8 %", "749.9998"), line("8 %", "750.0001")}, 150000, 11111, {11111}},
        {"half a grosz rounds up", {line("23 %", "100.005")}, 10001, 1870, {1870}},
        {"mixed 8 % and 23 %", {line("23 %", "123"), line("8 %", "216"), line("8 %", "54")}, 39300, 4300, {2300, 2000}},
        {"zw has no VAT", {line("zw", "150"), line("8 %", "432")}, 58200, 3200, {3200, 0}},
        {"the stored grosze of an issued line win", {line("8 %", "749.9949", 75000)}, 75000, 5556, {5556}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const InvoiceTotals t = totalsOf(c.lines);
        EXPECT_EQ(t.lines, c.lines.size());
        EXPECT_EQ(t.gross, fromGrosze(c.gross));
        EXPECT_EQ(t.vat(), fromGrosze(c.vat));
        ASSERT_EQ(t.rates.size(), c.rateVat.size());
        qint64 gross = 0, vat = 0, net = 0;
        for (int i = 0; i < t.rates.size(); ++i) {
            EXPECT_EQ(t.rates[i].vat, c.rateVat[i]) << i;
            gross += t.rates[i].gross;
            vat += t.rates[i].vat;
            net += t.rates[i].net();
        }
        // The rate rows add up to the totals.
        EXPECT_EQ(fromGrosze(gross), t.gross);
        EXPECT_EQ(fromGrosze(vat), t.vat());
        EXPECT_EQ(fromGrosze(net), t.net);
    }
    EXPECT_EQ(totalsOf({}), InvoiceTotals{});
}

} // namespace
