#include "invoicing/InvoiceDocuments.h"

#include "core/schema/Schema.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/PolishFormat.h"
#include "data/UnitOfWork.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "invoicing/InvoiceNumbering.h"
#include "invoicing/StayLines.h"

#include <QRegularExpression>
#include <QStringList>

namespace hv::invoicing {

namespace {

namespace F = schema::param::Faktura;

// Column sizes of FAKTURY and FAKTURYDETAL.
constexpr int kPaymentLength = 16;
constexpr int kCurrencyLength = 3;
constexpr int kNameLength = 32;
constexpr int kPkwiuLength = 16;
constexpr int kVatRateLength = 8;

// Never returns, which is why markColumn needs no return value on its last path and checks can
// simply fall through.
[[noreturn]] void refuse(const QString &text)
{
    throw InvoiceError(text.toStdString());
}

// The stay's column that holds a document of the type.
QString markColumn(char type)
{
    // Yields one of two literals, so addLines and freeSource may put the result straight into
    // statement text. Another type letter throws.
    if (type == kVatInvoice)
        return QStringLiteral("FAKTURA");
    if (type == kProforma)
        return QStringLiteral("PROFORMA");
    refuse(QStringLiteral("Nieznany rodzaj dokumentu „%1”.").arg(QChar::fromLatin1(type)));
}

// The only source table a line may name; its name goes into statement text.
void checkSourceTable(const QString &table)
{
    if (table != schema::code::TabelaRezerwacje)
        refuse(QStringLiteral("Pozycja wskazuje nieznane źródło „%1”; można fakturować tylko pobyty.").arg(table));
}

void checkLength(const QString &text, int limit, const QString &what)
{
    if (text.size() > limit) {
        refuse(QStringLiteral("%1 „%2” ma %3; mieści się najwyżej %4.")
                   .arg(what, text, countText(text.size(), noun::znak), QString::number(limit)));
    }
}

void checkLine(const TZobow &line)
{
    checkSourceTable(line.table);
    const QString fix = QStringLiteral(" Popraw wzorzec „%1” w parametrach (Rezerwacja).");
    if (line.name1.size() > kNameLength) {
        refuse(QStringLiteral("Nazwa pozycji „%1” utworzona według wzorca „Nazwa 1” ma %2; mieści się najwyżej %3.")
                   .arg(line.name1, countText(line.name1.size(), noun::znak), QString::number(kNameLength))
               + fix.arg(QStringLiteral("Nazwa 1")));
    }
    if (line.name2.size() > kNameLength) {
        refuse(QStringLiteral("Druga linia nazwy pozycji „%1” utworzona według wzorca „Nazwa 2” ma %2; mieści się najwyżej %3.")
                   .arg(line.name2, countText(line.name2.size(), noun::znak), QString::number(kNameLength))
               + fix.arg(QStringLiteral("Nazwa 2")));
    }
    if (line.pkwiu.size() > kPkwiuLength) {
        refuse(QStringLiteral("Kod PKWiU „%1” ma %2; mieści się najwyżej %3.")
                   .arg(line.pkwiu, countText(line.pkwiu.size(), noun::znak), QString::number(kPkwiuLength))
               + fix.arg(QStringLiteral("PKWiU")));
    }
    checkLength(line.vatRate, kVatRateLength, QStringLiteral("Stawka VAT"));
}

void setText(fb::Statement &st, const QString &name, const QString &value)
{
    st.setString(name, value);
}

// Used after an update that changed nothing, to tell a row that is gone from one that is already
// taken. The statement must have an :ID parameter.
bool rowExists(fb::Transaction &transaction, const QString &sql, qint64 id)
{
    fb::Statement st(transaction, sql);
    st.setInt(QStringLiteral("ID"), id);
    st.execute();
    const bool found = st.next();
    st.close();
    return found;
}

// Gives the first line with visible text, trimmed, or an empty string when there is none: a blank
// line followed by " Przelew " and "Gotówka" gives "Przelew".
QString firstLine(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    for (const QString &line : text.split(breaks, Qt::SkipEmptyParts)) {
        // SkipEmptyParts drops only pieces of zero length; a line of spaces survives the split and
        // has to be passed over here.
        if (!line.trimmed().isEmpty())
            return line.trimmed();
    }
    return {};
}

} // namespace

// Only fills the structure: nothing is stored, and the number and ID come later from
// createDocument. Lengths are not checked here either, so a payment method over 16 characters is
// refused only on saving.
TDaneDoFaktury newDocumentData(TDM &dm, char type, qint64 clientId, const QDate &today)
{
    TDaneDoFaktury d;
    d.clientId = clientId;
    d.type = type;
    d.payment = firstLine(dm.GetParam(F::SposobyZaplaty.group, F::SposobyZaplaty.name,
                                      F::SposobyZaplaty.defaultText(), true));
    d.currency = dm.GetParam(F::Waluta.group, F::Waluta.name, F::Waluta.defaultText()).trimmed();
    d.issued = today;
    d.sold = today;
    d.due = today.addDays(dm.GetParamInt(F::TerminDni.group, F::TerminDni.name, F::TerminDni.defaultValue));
    return d;
}

// Checks the row in order (present, a pro-forma, closed, not yet invoiced), so the user gets the
// first reason that applies. The last check is only an early answer: another workstation may
// invoice the pro-forma before the save, so createDocument repeats it inside its update.
TDaneDoFaktury dataFromProforma(fb::Transaction &transaction, qint64 proformaId, const QDate &today)
{
    fb::Statement st(transaction, QStringLiteral(
        "select KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, ZAMKNIETE, ZAPLACONO, FAKTURAPROF\n"
        "from FAKTURY where ID = :ID"));
    st.setInt(QStringLiteral("ID"), proformaId);
    st.execute();
    if (!st.next())
        refuse(QStringLiteral("Proforma nr %1 nie istnieje; mogła zostać usunięta na innym stanowisku.").arg(proformaId));
    // Values are read by their position in the select list, counted from 0 (NUMER is 2, ZAMKNIETE
    // 8, FAKTURAPROF 10); reordering the columns means renumbering the reads.
    const QString number = st.toString(2).trimmed();
    if (st.toString(1).trimmed() != QLatin1String("P"))
        refuse(QStringLiteral("Dokument %1 nie jest proformą.").arg(number));
    if (st.toString(8).trimmed() != QLatin1String("T"))
        refuse(QStringLiteral("Proforma %1 nie jest zamknięta; fakturę można utworzyć tylko z zamkniętej proformy.").arg(number));
    if (st.toInt(10) > 0)
        refuse(QStringLiteral("Z proformy %1 utworzono już fakturę.").arg(number));
    TDaneDoFaktury d;
    d.type = kVatInvoice;
    d.clientId = st.toInt(0);
    const QDate issued = st.toDate(3), due = st.toDate(5);
    d.issued = today;
    d.sold = st.toDate(4);
    // Carries over the length of the term, not the date: issued 1 March and due 15 March is 14
    // days, so an invoice made on 20 March is due on 3 April. If either date is missing, the
    // invoice is due today.
    d.due = today.addDays(issued.isValid() && due.isValid() ? issued.daysTo(due) : 0);
    d.payment = st.toString(6).trimmed();
    d.currency = st.toString(7).trimmed();
    // Can only be "T" at this point, as an open pro-forma was refused above; the new invoice is
    // therefore stored as closed.
    d.closed = st.toString(8).trimmed();
    d.paid = st.toString(9).trimmed() == QLatin1String("T") ? QStringLiteral("T") : QStringLiteral("N");
    d.proformaId = proformaId;
    st.close();
    return d;
}

qint64 createDocument(fb::Transaction &transaction, const TDaneDoFaktury &data)
{
    markColumn(data.type);
    if (data.proformaId != 0 && data.type != kVatInvoice)
        refuse(QStringLiteral("Z proformy można utworzyć tylko fakturę VAT."));
    checkLength(data.payment, kPaymentLength, QStringLiteral("Sposób zapłaty"));
    checkLength(data.currency, kCurrencyLength, QStringLiteral("Waluta"));

    UnitOfWork unit(transaction);
    // A VAT invoice is a draft without a number until it is issued: a deleted
    // draft leaves no gap. A pro-forma is numbered as it is created.
    const QString number = data.type == kProforma ? assignNumber(transaction, data.type, data.issued) : QString();
    const qint64 id = nextId(transaction, schema::gen::FAKTURY);
    fb::Statement ins(transaction, QStringLiteral(
        "insert into FAKTURY (ID, KLIENT_ID, TYP, NUMER, DATAW, DATAS, TERMIN, SPOSOB, WALUTA,\n"
        "  ZAMKNIETE, ZAPLACONO, FAKTURAPROF)\n"
        "values (:ID, :KLIENT_ID, :TYP, :NUMER, :DATAW, :DATAS, :TERMIN, :SPOSOB, :WALUTA,\n"
        "  :ZAMKNIETE, :ZAPLACONO, 0)"));
    ins.setInt(QStringLiteral("ID"), id);
    ins.setInt(QStringLiteral("KLIENT_ID"), data.clientId);
    setText(ins, QStringLiteral("TYP"), QString(QChar::fromLatin1(data.type)));
    if (number.isEmpty())
        ins.setNull(QStringLiteral("NUMER"));
    else
        setText(ins, QStringLiteral("NUMER"), number);
    ins.setDate(QStringLiteral("DATAW"), data.issued);
    ins.setDate(QStringLiteral("DATAS"), data.sold);
    ins.setDate(QStringLiteral("TERMIN"), data.due);
    setText(ins, QStringLiteral("SPOSOB"), data.payment);
    // Structured invoices are in złoty only; a draft is open until it is issued.
    setText(ins, QStringLiteral("WALUTA"), data.type == kVatInvoice ? QStringLiteral("PLN") : data.currency);
    setText(ins, QStringLiteral("ZAMKNIETE"),
            data.type == kProforma && data.closed == QLatin1String("T") ? QStringLiteral("T") : QStringLiteral("N"));
    setText(ins, QStringLiteral("ZAPLACONO"), data.paid == QLatin1String("T") ? QStringLiteral("T") : QStringLiteral("N"));
    ins.execute();

    if (data.proformaId != 0) {
        // Only while the pro-forma has no VAT invoice: a second workstation
        // making one from it at the same moment waits, is refused or finds it taken.
        fb::Statement link(transaction, QStringLiteral(
            "update FAKTURY set FAKTURAPROF = :NewID\n"
            "where ID = :ID and TYP = 'P' and coalesce(FAKTURAPROF, 0) = 0"));
        link.setInt(QStringLiteral("NewID"), id);
        link.setInt(QStringLiteral("ID"), data.proformaId);
        link.execute();
        if (link.rowsAffected() != 1) {
            if (!rowExists(transaction, QStringLiteral("select 1 from FAKTURY where ID = :ID and TYP = 'P'"), data.proformaId))
                refuse(QStringLiteral("Proforma nr %1 nie istnieje; mogła zostać usunięta na innym stanowisku.").arg(data.proformaId));
            refuse(QStringLiteral("Z tej proformy utworzono już fakturę (być może na innym stanowisku)."));
        }
        addLines(transaction, id, kVatInvoice, documentLines(transaction, data.proformaId));
    }
    unit.commit();
    return id;
}

void addLines(fb::Transaction &transaction, qint64 invoiceId, char type, const QList<TZobow> &lines)
{
    // Fills both places in the marking update: for 'F' it sets FAKTURA where coalesce(FAKTURA, 0)
    // = 0.
    const QString column = markColumn(type);
    // All lines are checked before the first insert, so a fault in the last one is reported before
    // anything is written.
    for (const TZobow &line : lines)
        checkLine(line);

    UnitOfWork unit(transaction);
    fb::Statement ins(transaction, QStringLiteral(
        "insert into FAKTURYDETAL (ID, FAKTURA_ID, TABELA, REKORD, NAZWA1, NAZWA2, PKWIU, NETTO, SVAT, BRUTTO)\n"
        "values (:ID, :FAKTURA_ID, :TABELA, :REKORD, :NAZWA1, :NAZWA2, :PKWIU, :NETTO, :SVAT, :BRUTTO)"));
    // The column name is one of two fixed names; values are parameters.
    fb::Statement mark(transaction, QStringLiteral(
        "update REZERWACJE set %1 = :FakturaID\n"
        "where ID = :ID and coalesce(%1, 0) = 0").arg(column));
    // Both statements are reused, with every parameter set again for each line. A stay listed
    // twice is refused: the first line sets its mark to invoiceId, so the second update finds no
    // free row.
    for (const TZobow &line : lines) {
        ins.setInt(QStringLiteral("ID"), nextId(transaction, schema::gen::FAKTURYDETAL));
        ins.setInt(QStringLiteral("FAKTURA_ID"), invoiceId);
        setText(ins, QStringLiteral("TABELA"), line.table);
        ins.setInt(QStringLiteral("REKORD"), line.record);
        setText(ins, QStringLiteral("NAZWA1"), line.name1);
        setText(ins, QStringLiteral("NAZWA2"), line.name2);
        setText(ins, QStringLiteral("PKWIU"), line.pkwiu);
        ins.setMoney(QStringLiteral("NETTO"), line.net);
        setText(ins, QStringLiteral("SVAT"), line.vatRate);
        ins.setMoney(QStringLiteral("BRUTTO"), line.gross);
        ins.execute();

        mark.setInt(QStringLiteral("FakturaID"), invoiceId);
        mark.setInt(QStringLiteral("ID"), line.record);
        mark.execute();
        if (mark.rowsAffected() != 1) {
            if (!rowExists(transaction, QStringLiteral("select 1 from REZERWACJE where ID = :ID"), line.record))
                refuse(QStringLiteral("Pobyt z pozycji „%1” nie istnieje; mógł zostać usunięty na innym stanowisku.").arg(line.name1));
            // markColumn has already refused other types, so two messages cover every case.
            refuse(type == kVatInvoice
                       ? QStringLiteral("Pobyt z pozycji „%1” jest już na innej fakturze.").arg(line.name1)
                       : QStringLiteral("Pobyt z pozycji „%1” jest już na innej proformie.").arg(line.name1));
        }
    }
    unit.commit();
}

void freeSource(fb::Transaction &transaction, const QString &table, qint64 record, char type)
{
    // A line copied from an issued invoice leaves its stay with that invoice.
    if (table == schema::code::TabelaFakturyDetal)
        return;
    const QString column = markColumn(type);
    checkSourceTable(table);
    UnitOfWork unit(transaction);
    fb::Statement st(transaction, QStringLiteral("update REZERWACJE set %1 = 0 where ID = :ID").arg(column));
    st.setInt(QStringLiteral("ID"), record);
    st.execute();
    unit.commit();
}

void releaseProforma(fb::Transaction &transaction, qint64 deletedInvoiceId)
{
    // 0 in FAKTURAPROF means "no invoice", so an ID of 0 would match every pro-forma not yet
    // invoiced.
    if (deletedInvoiceId <= 0)
        return;
    UnitOfWork unit(transaction);
    fb::Statement st(transaction, QStringLiteral(
        "update FAKTURY set FAKTURAPROF = 0 where FAKTURAPROF = :ID and TYP = 'P'"));
    st.setInt(QStringLiteral("ID"), deletedInvoiceId);
    st.execute();
    unit.commit();
}

namespace {

// The list's columns an order may name, and what the statement orders by.
struct OrderColumn
{
    const char *field;
    const char *expression;
};
constexpr OrderColumn kOrderColumns[] = {
    {"ID", "ID"}, {"TYP", "TYP"}, {"NUMER", "NUMER"}, {"DATAW", "DATAW"}, {"DATAS", "DATAS"},
    {"TERMIN", "TERMIN"}, {"_TerminDni", "20"}, {"SPOSOB", "SPOSOB"}, {"WALUTA", "WALUTA"},
    {"ZAMKNIETE", "ZAMKNIETE"}, {"ZAPLACONO", "ZAPLACONO"}, {"NAZWISKO", "NAZWISKO"}, {"NRFAKPROF", "NRFAKPROF"},
    {"KSEF", "KSEF"},
};

} // namespace

// The input only picks a table entry; the returned text is built from constants. "_termindni DESC"
// gives "17 desc", while "NUMER asc" and "NUMER, ID" do not fit the form and give "ID".
QString invoiceOrderBy(const QString &order)
{
    static const QRegularExpression form(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)(\\s+desc)?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(order);
    if (m.hasMatch()) {
        for (const OrderColumn &c : kOrderColumns) {
            if (m.captured(1).compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
                return QLatin1String(c.expression) + (m.capturedLength(2) > 0 ? QStringLiteral(" desc") : QString());
        }
    }
    // The direction is dropped too: "ADRES desc" becomes plain "ID".
    return QStringLiteral("ID");
}

QString invoiceListSql(const InvoiceFilter &filter)
{
    // The column list is fixed: "_TerminDni" is ordered by its position (20).
    QStringList sql{
        QStringLiteral("select"),
        QStringLiteral("  F.ID, F.KLIENT_ID, F.TYP, F.NUMER, F.DATAW, F.DATAS, F.TERMIN, F.SPOSOB, F.WALUTA,"),
        QStringLiteral("  F.ZAMKNIETE, F.ZAPLACONO, F.FAKTURAPROF,"),
        QStringLiteral("  F.KSEF, F.KSEFNUMER, F.KSEFPOWOD,"),
        QStringLiteral("  K.NAZWISKO, K.ADRES, K.NIP,"),
        // The VAT invoice made from a pro-forma: "(szkic)" until it is issued.
        QStringLiteral("  iif(F.FAKTURAPROF > 0, (select coalesce(P.NUMER, '(szkic)') from FAKTURY P"
                       " where P.ID = F.FAKTURAPROF), '') as NRFAKPROF,"),
        QStringLiteral("  datediff(day from F.DATAW to F.TERMIN) as \"_TerminDni\","),
        // A correction's original: its KSeF state (a correction goes after the original's number).
        QStringLiteral("  iif(F.KORYGOWANA is null, null, (select O.KSEF from FAKTURY O where O.ID = F.KORYGOWANA))"
                       " as \"_KsefKorygowanej\""),
        QStringLiteral("from FAKTURY F"),
        QStringLiteral("join KLIENCI K on K.ID = F.KLIENT_ID"),
        QStringLiteral("where 1 = 1"),
    };
    if (filter.clientId != 0)
        sql << QStringLiteral("  and F.KLIENT_ID = :KlientID");
    if (filter.dates) {
        static const QStringList dateColumns{QStringLiteral("DATAW"), QStringLiteral("DATAS"), QStringLiteral("TERMIN")};
        const QString column = dateColumns.contains(filter.dateColumn) ? filter.dateColumn : QStringLiteral("DATAW");
        sql << QStringLiteral("  and F.%1 >= :Data1 and F.%1 <= :Data2").arg(column);
    }
    // The type holds half the documents: its index ANDed to the dates' would
    // read that half ("|| ''" leaves it out, whatever the statistics say).
    if (filter.type == kVatInvoice)
        sql << QStringLiteral("  and F.TYP || '' in ('F', 'K')");
    else if (filter.type == kProforma)
        sql << QStringLiteral("  and F.TYP || '' = 'P'");
    // A narrowed list sorts its own rows: ordered by a column's index the
    // engine would walk the whole of it, testing each document against the
    // filter. The key as the last term (and "+ 0" on the key alone) matches
    // no index; it only settles ties.
    const bool narrowed = filter.clientId != 0 || filter.dates || filter.type != 0;
    const QString order = invoiceOrderBy(filter.orderBy);
    if (!narrowed)
        sql << QStringLiteral("order by ") + order;
    else if (order == QLatin1String("ID") || order == QLatin1String("ID desc"))
        sql << QStringLiteral("order by F.ID + 0") + order.mid(2);
    else
        sql << QStringLiteral("order by ") + order + QStringLiteral(", F.ID");
    return sql.join(QLatin1Char('\n'));
}

} // namespace hv::invoicing
