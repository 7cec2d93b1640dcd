#include "invoicing/InvoiceTotals.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <QRegularExpression>

#include <algorithm>

namespace hv::invoicing {

namespace {

QList<ksef::GrossLine> grossLines(const QList<TotalsLine> &lines, bool before)
{
    QList<ksef::GrossLine> gross;
    for (const TotalsLine &l : lines) {
        if (l.before != before)
            continue;
        ksef::GrossLine g;
        if (const auto rate = ksef::ksefRate(l.vatRate)) {
            g.rate = *rate;
        } else {
            // A rate the structure has no field for (such an invoice cannot be
            // issued): its percent as written, for the footer.
            static const QRegularExpression digits(QStringLiteral("^\\s*(\\d+)"));
            g.rate.code = l.vatRate.trimmed();
            g.rate.percent = digits.match(l.vatRate).captured(1).toInt();
        }
        g.gross = l.storedGrosze.value_or(ksef::grossGrosze(l.gross));
        gross << g;
    }
    return gross;
}

} // namespace

InvoiceTotals totalsOf(const QList<TotalsLine> &lines)
{
    const QList<ksef::GrossLine> after = grossLines(lines, false);
    const QList<ksef::GrossLine> before = grossLines(lines, true);
    InvoiceTotals t;
    t.lines = int(lines.size());
    t.rates = ksef::rateTotals(after);
    // A correction: each rate after the change less before it.
    for (const ksef::RateTotal &b : ksef::rateTotals(before)) {
        auto it = std::find_if(t.rates.begin(), t.rates.end(), [&](const ksef::RateTotal &r) { return r.rate == b.rate; });
        if (it == t.rates.end())
            it = t.rates.insert(t.rates.end(), ksef::RateTotal{b.rate, 0, 0});
        it->gross -= b.gross;
        it->vat -= b.vat;
    }
    if (!before.isEmpty()) {
        QList<ksef::GrossLine> all = after + before;
        QList<ksef::RateTotal> ordered;
        for (const ksef::RateTotal &r : ksef::rateTotals(all))
            ordered << *std::find_if(t.rates.begin(), t.rates.end(), [&](const ksef::RateTotal &x) { return x.rate == r.rate; });
        t.rates = ordered;
    }
    qint64 vat = 0, sum = 0;
    for (const ksef::RateTotal &r : t.rates) {
        vat += r.vat;
        sum += r.gross;
    }
    t.gross = fromGrosze(sum);
    t.net = fromGrosze(sum - vat);
    return t;
}

InvoiceTotals readTotals(fb::Transaction &transaction, qint64 invoiceId)
{
    fb::Statement st(transaction, QStringLiteral(
        "select SVAT, BRUTTO, BRUTTOGR, STANPRZED\n"
        "from FAKTURYDETAL\n"
        "where FAKTURA_ID = :FakturaID\n"
        "order by ID"));
    st.setInt(QStringLiteral("FakturaID"), invoiceId);
    st.execute();
    QList<TotalsLine> lines;
    while (st.next()) {
        TotalsLine l;
        l.vatRate = st.toString(0);
        l.gross = st.toMoney(1);
        if (!st.isNull(2))
            l.storedGrosze = st.toInt(2);
        l.before = st.toString(3).trimmed() == u"T";
        lines << l;
    }
    return totalsOf(lines);
}

QString linesSql()
{
    return QStringLiteral(
        "select D.*, D.BRUTTO - D.NETTO as \"_KwotaVat\",\n"
        "  iif(D.STANPRZED = 'T', 'przed korektą', 'po korekcie') as \"_Stan\"\n"
        "from FAKTURYDETAL D\n"
        "where D.FAKTURA_ID = :FakturaID\n"
        "order by D.ID");
}

QString vatBreakdownSql()
{
    // VAT_PROC only orders the rows; in floating point so that no large sum
    // overflows the scaled division, and "+ 1" keeps a zero net sum defined.
    return QStringLiteral(
        "select\n"
        "  SVAT,\n"
        "  sum(NETTO) as SUMA_NETTO,\n"
        "  sum(BRUTTO) as SUMA_BRUTTO,\n"
        "  cast(sum(BRUTTO) - sum(NETTO) as double precision) * 100\n"
        "    / (cast(sum(NETTO) as double precision) + 1) as VAT_PROC,\n"
        "  sum(BRUTTO) - sum(NETTO) as \"_KwotaVat\"\n"
        "from FAKTURYDETAL\n"
        "where FAKTURA_ID = :FakturaID\n"
        "group by SVAT\n"
        "order by 4 desc, 1");
}

} // namespace hv::invoicing
