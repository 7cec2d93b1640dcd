#include "invoicing/InvoiceTotals.h"

#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

namespace hv::invoicing {

InvoiceTotals readTotals(fb::Transaction &transaction, qint64 invoiceId)
{
    fb::Statement st(transaction, QStringLiteral(
        // A correction's lines before the change count against those after it.
        "select count(*), sum(iif(STANPRZED = 'T', -NETTO, NETTO)), sum(iif(STANPRZED = 'T', -BRUTTO, BRUTTO))\n"
        "from FAKTURYDETAL\n"
        "where FAKTURA_ID = :FakturaID"));
    st.setInt(QStringLiteral("FakturaID"), invoiceId);
    st.execute();
    InvoiceTotals t;
    if (st.next()) {
        t.lines = int(st.toInt(0));
        t.net = st.toMoney(1);      // no lines: null, read as 0
        t.gross = st.toMoney(2);
    }
    st.close();
    return t;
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
