#include "invoicing/InvoiceFigures.h"

#include "core/schema/Schema.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "invoicing/ksef/GrossAmounts.h"

#include <algorithm>

namespace hv::invoicing {

namespace {

namespace col = schema::col;

Money fromGrosze(qint64 grosze)
{
    return Money::fromUnits(grosze * (Money::kScale / 100));
}

qint64 groszeOf(const PrintedLine &line)
{
    return line.grosze ? *line.grosze : ksef::grossGrosze(line.gross);
}

// The rate as the gross method groups it; a rate the structure has no field
// for (only on pro-formas) is grouped by its own text and percent.
ksef::KsefRate rateOf(const QString &svat)
{
    if (std::optional<ksef::KsefRate> r = ksef::ksefRate(svat))
        return *r;
    QString t = svat.trimmed();
    if (t.endsWith(u'%'))
        t = t.chopped(1).trimmed();
    Money m;
    const int percent = Money::fromDecimalText(t, m) ? int(m.units() / Money::kScale) : 0;
    return ksef::KsefRate{svat.trimmed(), percent, false, {}, {}};
}

int percentOf(const QString &svat)
{
    return rateOf(svat).percent;
}

} // namespace

Money InvoiceFigures::lineGross(const PrintedLine &line) const
{
    return grossMethod ? fromGrosze(groszeOf(line)) : line.gross;
}

QList<PrintedLine> readPrintedLines(fb::Transaction &transaction, qint64 invoiceId)
{
    fb::Statement st(transaction, QStringLiteral(
        "select NAZWA1, NAZWA2, PKWIU, SVAT, NETTO, BRUTTO, BRUTTOGR, STANPRZED\n"
        "from FAKTURYDETAL\n"
        "where FAKTURA_ID = :FakturaID\n"
        "order by ID"));
    st.setInt(QStringLiteral("FakturaID"), invoiceId);
    st.execute();
    QList<PrintedLine> lines;
    while (st.next()) {
        PrintedLine line{st.toString(0), st.toString(1), st.toString(2), st.toString(3), st.toMoney(4), st.toMoney(5),
                         std::nullopt};
        if (!st.isNull(6))
            line.grosze = st.toInt(6);
        line.before = st.toString(7).trimmed() == u"T";
        lines << line;
    }
    return lines;
}

InvoiceFigures invoiceFigures(QList<PrintedLine> lines, bool grossMethod)
{
    InvoiceFigures f;
    f.grossMethod = grossMethod;
    f.lines = std::move(lines);
    for (const PrintedLine &line : f.lines) {
        if (rateOf(line.vatRate).exempt)
            f.exempt = true;
    }
    if (grossMethod) {
        // A correction shows each rate after the change less before it.
        QList<ksef::GrossLine> gross, after, before;
        QList<QPair<ksef::KsefRate, QString>> names;
        for (const PrintedLine &line : f.lines) {
            const ksef::KsefRate rate = rateOf(line.vatRate);
            gross << ksef::GrossLine{rate, groszeOf(line)};
            (line.before ? before : after) << ksef::GrossLine{rate, groszeOf(line)};
            if (std::none_of(names.begin(), names.end(), [&](const auto &n) { return n.first == rate; }))
                names << qMakePair(rate, line.vatRate.trimmed());
        }
        const auto totalOf = [](const QList<ksef::GrossLine> &lines, const ksef::KsefRate &rate) {
            for (const ksef::RateTotal &t : ksef::rateTotals(lines))
                if (t.rate == rate)
                    return t;
            return ksef::RateTotal{rate, 0, 0};
        };
        for (const ksef::RateTotal &t : ksef::rateTotals(gross)) {
            const auto name = std::find_if(names.begin(), names.end(), [&](const auto &n) { return n.first == t.rate; });
            const ksef::RateTotal a = totalOf(after, t.rate);
            const ksef::RateTotal b = totalOf(before, t.rate);
            f.rates << PrintedRate{name->second, fromGrosze(a.net() - b.net()), fromGrosze(a.vat - b.vat),
                                   fromGrosze(a.gross - b.gross)};
        }
    } else {
        for (const PrintedLine &line : f.lines) {
            const QString svat = line.vatRate.trimmed();
            auto it = std::find_if(f.rates.begin(), f.rates.end(), [&](const PrintedRate &r) { return r.vatRate == svat; });
            if (it == f.rates.end())
                it = f.rates.insert(f.rates.end(), PrintedRate{svat, {}, {}, {}});
            it->net += line.before ? -line.net : line.net;
            it->gross += line.before ? -line.gross : line.gross;
        }
        for (PrintedRate &r : f.rates)
            r.vat = r.gross - r.net;
        std::stable_sort(f.rates.begin(), f.rates.end(), [](const PrintedRate &a, const PrintedRate &b) {
            if (percentOf(a.vatRate) != percentOf(b.vatRate))
                return percentOf(a.vatRate) > percentOf(b.vatRate);
            return a.vatRate < b.vatRate;
        });
    }
    for (const PrintedRate &r : f.rates) {
        f.net += r.net;
        f.vat += r.vat;
        f.gross += r.gross;
    }
    return f;
}

} // namespace hv::invoicing
