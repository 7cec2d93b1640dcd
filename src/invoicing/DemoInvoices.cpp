#include "invoicing/DemoInvoices.h"

#include "data/fb/Connection.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "invoicing/InvoiceDocuments.h"
#include "invoicing/InvoiceIssue.h"
#include "invoicing/StayLines.h"

#include <QTime>

namespace hv::invoicing {

namespace {

struct DemoBuyer
{
    const char16_t *name;
    const char16_t *payment;
    bool paid;
};

// The clients the demo hotel prepared gone stays for.
constexpr DemoBuyer kBuyers[] = {
    {u"Biuro Podróży \"Halny\" Sp. z o.o.", u"przelew", false},
    {u"Kowalski Jan", u"gotówka", true},
    {u"Alpenblick Reisen GmbH", u"przelew", false},
    {u"Szkoła Podstawowa nr 7 w Tarnowie", u"przelew", false},
};

qint64 clientNamed(fb::Transaction &tr, const QString &name)
{
    fb::Statement st(tr, QStringLiteral("select ID from KLIENCI where NAZWISKO = :N"));
    st.setString(QStringLiteral("N"), name);
    st.execute();
    const qint64 id = st.next() ? st.toInt(0) : 0;
    st.close();
    return id;
}

} // namespace

void issueDemoInvoices(fb::Connection &connection, const QDate &today)
{
    fb::Transaction tr(connection);
    tr.start();
    const ksef::KsefSettings settings = readKsefSettings(tr);
    const LineTemplates templates;
    int minute = 0;
    for (const DemoBuyer &b : kBuyers) {
        const QString name = QString::fromUtf16(b.name);
        const qint64 client = clientNamed(tr, name);
        QList<TZobow> lines;
        QDate sold;
        for (const UninvoicedStay &stay : uninvoicedStays(tr, client, templates)) {
            if (stay.departure > today)
                continue;
            lines << stay.line;
            sold = std::max(sold, stay.departure);
        }
        if (lines.isEmpty())
            throw InvoiceError(QStringLiteral("Demo: %1 nie ma zakończonego pobytu do zafakturowania.").arg(name).toStdString());
        TDaneDoFaktury d;
        d.clientId = client;
        d.type = kVatInvoice;
        d.payment = QString::fromUtf16(b.payment);
        d.currency = QStringLiteral("PLN");
        d.issued = today;
        d.sold = sold;
        d.due = b.paid ? today : today.addDays(14);
        d.paid = b.paid ? QStringLiteral("T") : QStringLiteral("N");
        const qint64 id = createDocument(tr, d);
        addLines(tr, id, kVatInvoice, lines);
        if (b.paid) {
            fb::Statement paid(tr, QStringLiteral("update FAKTURY set DATAZAPL = :D where ID = :ID"));
            paid.setDate(QStringLiteral("D"), sold);
            paid.setInt(QStringLiteral("ID"), id);
            paid.execute();
        }
        const IssueOutcome out = issueInvoice(tr, settings, id, QStringLiteral("recepcja"),
                                              QDateTime(today, QTime(9, minute += 5)));
        if (!out.ok())
            throw InvoiceError(QStringLiteral("Demo: faktura dla %1 nie została wystawiona:\n%2")
                                   .arg(name, out.message()).toStdString());
    }
    tr.commit();
}

} // namespace hv::invoicing
