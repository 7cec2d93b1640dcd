#include "invoicing/StayLines.h"

#include "core/schema/Schema.h"
#include "data/DataServices.h"
#include "data/PolishFormat.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

namespace hv::invoicing {

namespace R = schema::param::Rezerwacja;

LineTemplates::LineTemplates()
    : name1(R::Nazwa1.defaultText())
    , name2(R::Nazwa2.defaultText())
    , pkwiu(R::PKWiU.defaultText())
{
}

LineTemplates LineTemplates::read(TDM &dm)
{
    LineTemplates t;
    t.name1 = dm.GetParam(R::Nazwa1.group, R::Nazwa1.name, R::Nazwa1.defaultText());
    t.name2 = dm.GetParam(R::Nazwa2.group, R::Nazwa2.name, R::Nazwa2.defaultText());
    t.pkwiu = dm.GetParam(R::PKWiU.group, R::PKWiU.name, R::PKWiU.defaultText());
    return t;
}

namespace {

qint64 nightsBetween(const QDate &from, const QDate &to)
{
    return from.isValid() && to.isValid() ? from.daysTo(to) : 0;
}

} // namespace

int UninvoicedStay::nights() const
{
    return int(nightsBetween(arrival, departure));
}

QString expandLineName(const QString &tpl, const QString &room, const QDate &from, const QDate &to)
{
    QString s = tpl;
    s.replace(QStringLiteral("<pokoj>"), room);
    s.replace(QStringLiteral("<okres>"), QStringLiteral("%1 ÷ %2").arg(formatDate(from), formatDate(to)));
    s.replace(QStringLiteral("<dni>"), QString::number(nightsBetween(from, to)));
    return s;
}

QList<UninvoicedStay> uninvoicedStays(fb::Transaction &transaction, qint64 clientId, const LineTemplates &templates)
{
    fb::Statement st(transaction, QStringLiteral(
        "select R.ID, R.DATA1, R.DATA2, R.NETTO, R.SVAT, R.BRUTTO, P.NUMER\n"
        "from REZERWACJE R\n"
        "join POKOJE P on P.ID = R.POKOJ_ID\n"
        "where R.KLIENT_ID = :KlientID\n"
        "  and coalesce(R.FAKTURA, 0) = 0\n"
        "  and coalesce(R.PROFORMA, 0) = 0\n"
        "order by R.ID"));
    st.setInt(QStringLiteral("KlientID"), clientId);
    st.execute();
    QList<UninvoicedStay> list;
    while (st.next()) {
        UninvoicedStay stay;
        stay.arrival = st.toDate(1);
        stay.departure = st.toDate(2);
        stay.room = st.toString(6).trimmed();
        TZobow &z = stay.line;
        z.name1 = expandLineName(templates.name1, stay.room, stay.arrival, stay.departure);
        z.name2 = expandLineName(templates.name2, stay.room, stay.arrival, stay.departure);
        z.pkwiu = templates.pkwiu;
        z.vatRate = st.toString(4).trimmed();
        z.net = st.toMoney(3);
        z.gross = st.toMoney(5);
        z.table = schema::code::TabelaRezerwacje;
        z.record = st.toInt(0);
        list.append(stay);
    }
    return list;
}

QList<TZobow> documentLines(fb::Transaction &transaction, qint64 invoiceId)
{
    fb::Statement st(transaction, QStringLiteral(
        "select NAZWA1, NAZWA2, PKWIU, SVAT, NETTO, BRUTTO, TABELA, REKORD\n"
        "from FAKTURYDETAL\n"
        "where FAKTURA_ID = :FakturaID\n"
        "order by ID"));
    st.setInt(QStringLiteral("FakturaID"), invoiceId);
    st.execute();
    QList<TZobow> list;
    while (st.next()) {
        TZobow z;
        z.name1 = st.toString(0);
        z.name2 = st.toString(1);
        z.pkwiu = st.toString(2);
        z.vatRate = st.toString(3);
        z.net = st.toMoney(4);
        z.gross = st.toMoney(5);
        z.table = st.toString(6).trimmed();
        z.record = st.toInt(7);
        list.append(z);
    }
    return list;
}

} // namespace hv::invoicing
