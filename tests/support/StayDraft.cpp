#include "support/StayDraft.h"

#include "data/Money.h"
#include "data/fb/Statement.h"
#include "invoicing/InvoiceDocuments.h"
#include "invoicing/InvoiceTypes.h"

namespace hv::test {

qint64 draftWithStays(fb::Transaction &transaction, qint64 client, const QList<StayLine> &lines, qint64 &lastStay,
                      const QDate &issued, const QString &payment)
{
    using namespace hv::invoicing;
    TDaneDoFaktury d;
    d.clientId = client;
    d.type = kVatInvoice;
    d.payment = payment;
    d.currency = QStringLiteral("PLN");
    d.issued = d.sold = issued;
    d.due = issued.addDays(14);
    const qint64 id = createDocument(transaction, d);
    QList<TZobow> zobow;
    for (const StayLine &l : lines) {
        const qint64 stay = ++lastStay;
        TZobow z;
        z.name1 = QString::fromUtf8(l.name);
        z.name2 = QStringLiteral("10-05-2026 ÷ 12-05-2026");
        z.vatRate = QString::fromUtf8(l.rate);
        Money::fromDecimalText(QString::fromLatin1(l.gross), z.gross);
        z.table = QStringLiteral("REZERWACJE");
        z.record = stay;
        fb::Statement st(transaction, QStringLiteral(
            "insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK, NETTO, SVAT, BRUTTO,"
            " FAKTURA, PROFORMA) values (:ID, 1, :KLIENT, :UNIA, '2026-05-10', '2026-05-12', 'N', 0, :SVAT, :BRUTTO,"
            " 0, 0)"));
        st.setInt(QStringLiteral("ID"), stay);
        st.setInt(QStringLiteral("KLIENT"), client);
        st.setInt(QStringLiteral("UNIA"), client * 10);
        st.setString(QStringLiteral("SVAT"), z.vatRate);
        st.setMoney(QStringLiteral("BRUTTO"), z.gross);
        st.execute();
        zobow << z;
    }
    addLines(transaction, id, kVatInvoice, zobow);
    return id;
}

} // namespace hv::test
