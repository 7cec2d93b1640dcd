#include "invoicing/ksef/KsefQueueSummary.h"

#include "data/PolishFormat.h"
#include "data/UnitOfWork.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

namespace hv::invoicing::ksef {

namespace {
constexpr CountedNoun kFaktura{u"faktura", u"faktury", u"faktur"};
// The verb agrees with the numeral as the noun does: 1 faktura czeka, 3 faktury czekają, 5 faktur czeka.
constexpr CountedNoun kCzeka{u"czeka", u"czekają", u"czeka"};
} // namespace

KsefQueueSummary summarize(const QList<IssuedCount> &waiting, const WorkingDays &days, const KsefOutage &outage,
                           const QDate &today)
{
    KsefQueueSummary s;
    for (const IssuedCount &w : waiting) {
        if (w.count <= 0)
            continue;
        s.waiting += w.count;
        const QDate d = sendingDeadline(w.issued, days, outage);
        if (d.isValid() && (!s.deadline.isValid() || d < s.deadline))
            s.deadline = d;
    }
    s.late = s.deadline.isValid() && today > s.deadline;
    return s;
}

QList<IssuedCount> readWaitingInvoices(fb::Transaction &transaction)
{
    QList<IssuedCount> out;
    UnitOfWork unit(transaction);
    fb::Statement st(transaction, QStringLiteral(
        "select DATAW, count(*) from FAKTURY where KSEF = 'W' group by DATAW"));
    st.execute();
    while (st.next())
        out << IssuedCount{st.toDate(0), int(st.toInt(1))};
    st.close();
    unit.commit();
    return out;
}

QString summaryText(const KsefQueueSummary &summary, const QDate &today)
{
    if (summary.isEmpty())
        return {};
    QString text = QStringLiteral("%1 %2 na wysłanie do KSeF")
                       .arg(countText(summary.waiting, kFaktura), nounForm(summary.waiting, kCzeka));
    if (!summary.deadline.isValid())
        return text;
    const QString date = summary.deadline.toString(QStringLiteral("dd-MM-yyyy"));
    if (summary.late)
        return text + QStringLiteral("; termin minął ") + date;
    if (summary.deadline == today)
        return text + QStringLiteral("; termin: dziś");
    if (summary.deadline == today.addDays(1))
        return text + QStringLiteral("; termin: jutro");
    return text + QStringLiteral("; termin: ") + date;
}

} // namespace hv::invoicing::ksef
