// The printed invoice's figures: by the gross method every rate row adds up
// and the rows add up to the totals; an invoice issued outside KSeF prints
// the sums of its lines' own amounts.
#include "invoicing/InvoiceFigures.h"

#include <QHash>
#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing;

namespace {

Money money(const char *text)
{
    Money m;
    EXPECT_TRUE(Money::fromDecimalText(QString::fromLatin1(text), m)) << text;
    return m;
}

PrintedLine line(const char *svat, const char *brutto, std::optional<qint64> grosze = std::nullopt,
                 const char *netto = "0")
{
    return PrintedLine{QStringLiteral("Pobyt"), {}, {}, QString::fromLatin1(svat), money(netto), money(brutto), grosze};
}

TEST(InvoiceFigures, TwoStaysAt750ComeTo1500AndTheVatIsTakenOutOfTheRatesGross)
{
    // Stays priced night by night may store 749,9999: each line's gross is
    // rounded once, the VAT once per rate (1500 × 8 / 108 = 111,111...).
    const InvoiceFigures f = invoiceFigures({line("8 %", "749.9999"), line("8 %", "749.9999")}, true);
    ASSERT_EQ(f.rates.size(), 1);
    EXPECT_EQ(f.rates[0], (PrintedRate{QStringLiteral("8 %"), money("1388.89"), money("111.11"), money("1500")}));
    EXPECT_EQ(f.gross, money("1500"));
    EXPECT_EQ(f.vat, money("111.11"));
    EXPECT_EQ(f.net, money("1388.89"));
    EXPECT_EQ(f.lineGross(f.lines[0]), money("750"));
    EXPECT_FALSE(f.exempt);
}

TEST(InvoiceFigures, StoredGroszeDecideAndHalvesRoundUp)
{
    // The grosze fixed at issuing are what prints, whatever BRUTTO says now.
    InvoiceFigures f = invoiceFigures({line("23 %", "999", 12300)}, true);
    EXPECT_EQ(f.gross, money("123"));
    EXPECT_EQ(f.vat, money("23"));
    // Half a grosz of BRUTTO rounds up; 100,05 × 23 / 123 = 18,7085 -> 18,71.
    f = invoiceFigures({line("23 %", "100.045")}, true);
    EXPECT_EQ(f.gross, money("100.05"));
    EXPECT_EQ(f.vat, money("18.71"));
    EXPECT_EQ(f.net, money("81.34"));
    // 8 % of 0,27: 0,02 exactly half up (0,27 × 8 / 108 = 0,02).
    f = invoiceFigures({line("8 %", "0.27")}, true);
    EXPECT_EQ(f.vat, money("0.02"));
}

TEST(InvoiceFigures, MixedRatesAndExemptLinesInTheStructuresOrder)
{
    const InvoiceFigures f = invoiceFigures({line("8 %", "216"), line("zw", "100"), line("23 %", "123"),
                                             line("8 %", "54")},
                                            true);
    ASSERT_EQ(f.rates.size(), 3);
    EXPECT_EQ(f.rates[0], (PrintedRate{QStringLiteral("23 %"), money("100"), money("23"), money("123")}));
    EXPECT_EQ(f.rates[1], (PrintedRate{QStringLiteral("8 %"), money("250"), money("20"), money("270")}));
    EXPECT_EQ(f.rates[2], (PrintedRate{QStringLiteral("zw"), money("100"), money("0"), money("100")}));
    EXPECT_TRUE(f.exempt);
    EXPECT_EQ(f.gross, money("493"));
    EXPECT_EQ(f.vat, money("43"));
}

// Many invoices of lines with odd amounts: the table always adds up, across
// and down, and each rate's VAT is its gross sum × r / (100 + r) half up.
TEST(InvoiceFigures, EveryRowAndTheTotalsAddUp)
{
    QRandomGenerator random(26);
    const struct { const char *svat; int percent; } rates[] = {{"23 %", 23}, {"8 %", 8}, {"5 %", 5}, {"zw", 0}};
    for (int n = 0; n < 300; ++n) {
        QList<PrintedLine> lines;
        QHash<int, qint64> gross;   // percent -> grosze
        const int count = 1 + int(random.bounded(6));
        for (int i = 0; i < count; ++i) {
            const auto &r = rates[random.bounded(4)];
            const qint64 units = random.bounded(1, 5'000'000) * 7 + random.bounded(10000);   // four decimals
            const Money brutto = Money::fromUnits(units);
            lines << PrintedLine{QStringLiteral("Pobyt"), {}, {}, QString::fromLatin1(r.svat), {}, brutto, std::nullopt};
            // Half up to a grosz, as a receptionist would round it.
            gross[r.percent] += (units + 50) / 100;
        }
        const InvoiceFigures f = invoiceFigures(lines, true);
        Money net, vat, total;
        for (const PrintedRate &row : f.rates) {
            EXPECT_EQ(row.net + row.vat, row.gross) << row.vatRate.toStdString();
            const int percent = row.vatRate == u"zw" ? 0 : row.vatRate.section(u' ', 0, 0).toInt();
            const qint64 g = gross.value(percent);
            EXPECT_EQ(row.gross, Money::fromUnits(g * 100)) << row.vatRate.toStdString();
            const qint64 expectedVat = percent == 0 ? 0 : (2 * g * percent + (100 + percent)) / (2 * (100 + percent));
            EXPECT_EQ(row.vat, Money::fromUnits(expectedVat * 100)) << row.vatRate.toStdString() << " of " << g;
            net += row.net;
            vat += row.vat;
            total += row.gross;
        }
        EXPECT_EQ(f.net, net);
        EXPECT_EQ(f.vat, vat);
        EXPECT_EQ(f.gross, total);
        EXPECT_EQ(f.net + f.vat, f.gross);
        Money lineSum;
        for (const PrintedLine &l : f.lines)
            lineSum += f.lineGross(l);
        EXPECT_EQ(lineSum, f.gross) << "the lines add up to the total";
    }
}

// The editor's footer and the printout by the gross method: each line's gross
// in whole grosze (stored at issuing, else BRUTTO rounded half up), each
// rate's VAT taken out of its gross sum once, the rows adding up.
TEST(InvoiceFigures, TheGrossMethodAddsUp)
{
    struct Case
    {
        const char *what;
        QList<PrintedLine> lines;
        const char *gross, *vat;
        QList<const char *> rateVat;
    };
    const QList<Case> cases = {
        {"two stays typed at 750,00", {line("8 %", "749.9998"), line("8 %", "750.0001")}, "1500", "111.11", {"111.11"}},
        {"half a grosz rounds up", {line("23 %", "100.005")}, "100.01", "18.70", {"18.70"}},
        {"mixed 8 % and 23 %", {line("23 %", "123"), line("8 %", "216"), line("8 %", "54")}, "393", "43", {"23", "20"}},
        {"zw has no VAT", {line("zw", "150"), line("8 %", "432")}, "582", "32", {"32", "0"}},
        {"the stored grosze of an issued line win", {line("8 %", "749.9949", 75000)}, "750", "55.56", {"55.56"}},
        {"no lines", {}, "0", "0", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const InvoiceFigures f = invoiceFigures(c.lines, true);
        EXPECT_EQ(f.lines.size(), c.lines.size());
        EXPECT_EQ(f.gross, money(c.gross));
        EXPECT_EQ(f.vat, money(c.vat));
        EXPECT_EQ(f.net + f.vat, f.gross);
        ASSERT_EQ(f.rates.size(), c.rateVat.size());
        Money gross, vat, net;
        for (int i = 0; i < f.rates.size(); ++i) {
            EXPECT_EQ(f.rates[i].vat, money(c.rateVat[i])) << i;
            gross += f.rates[i].gross;
            vat += f.rates[i].vat;
            net += f.rates[i].net;
        }
        // The rate rows add up to the totals.
        EXPECT_EQ(gross, f.gross);
        EXPECT_EQ(vat, f.vat);
        EXPECT_EQ(net, f.net);
    }
    EXPECT_EQ(invoiceFigures({}, true), InvoiceFigures{});
}

TEST(InvoiceFigures, OutsideKsefTheLinesOwnSumsPrint)
{
    const InvoiceFigures f = invoiceFigures({line("8 %", "108.0050", std::nullopt, "100.0046"),
                                             line("23 %", "123", std::nullopt, "100"),
                                             line("8 %", "54", std::nullopt, "50")},
                                            false);
    ASSERT_EQ(f.rates.size(), 2);
    EXPECT_EQ(f.rates[0], (PrintedRate{QStringLiteral("23 %"), money("100"), money("23"), money("123")}));
    EXPECT_EQ(f.rates[1], (PrintedRate{QStringLiteral("8 %"), money("150.0046"), money("12.0004"), money("162.005")}));
    EXPECT_EQ(f.lineGross(f.lines[0]), money("108.005"));
    EXPECT_EQ(f.gross, money("285.005"));
}

} // namespace
