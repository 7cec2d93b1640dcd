#include "invoicing/InvoiceCorrection.h"

#include "core/schema/Schema.h"
#include "data/DbAccess.h"
#include "data/UnitOfWork.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "invoicing/InvoiceTypes.h"
#include "invoicing/ksef/GrossAmounts.h"

#include <QXmlStreamReader>

namespace hv::invoicing {

namespace {

constexpr int kNameLength = 32;     // FAKTURYDETAL.NAZWA1, NAZWA2
constexpr int kReasonLength = 256;  // FAKTURY.PRZYCZYNAKOR

[[noreturn]] void refuse(const QString &text)
{
    throw InvoiceError(text.toStdString());
}

struct Original
{
    char type = 0;
    QString ksef;
    QString number;
    qint64 clientId = 0;
    QDate sold;
    int termDays = -1;   // TERMIN - DATAW; -1 without a term
    QString payment;
};

std::optional<Original> readOriginal(fb::Transaction &transaction, qint64 id)
{
    fb::Statement st(transaction, QStringLiteral(
        "select TYP, KSEF, NUMER, KLIENT_ID, DATAS, SPOSOB, DATAW, TERMIN from FAKTURY where ID = :ID"));
    st.setInt(QStringLiteral("ID"), id);
    st.execute();
    if (!st.next())
        return std::nullopt;
    Original o;
    o.type = documentType(st.toString(0));
    o.ksef = st.toString(1).trimmed();
    o.number = st.toString(2).trimmed();
    o.clientId = st.toInt(3);
    o.sold = st.toDate(4);
    o.payment = st.toString(5).trimmed();
    if (st.toDate(6).isValid() && st.toDate(7).isValid())
        o.termDays = int(st.toDate(6).daysTo(st.toDate(7)));
    st.close();
    return o;
}

// A line as it is carried over.
struct CarriedLine
{
    qint64 sourceId = 0;   // the original's line
    QString name1, name2, pkwiu, vatRate;
    Money net, gross;
};

QList<CarriedLine> linesOf(fb::Transaction &transaction, qint64 invoiceId, bool afterOnly)
{
    fb::Statement st(transaction, QStringLiteral(
        "select ID, TABELA, REKORD, NAZWA1, NAZWA2, PKWIU, SVAT, NETTO, BRUTTO, STANPRZED from FAKTURYDETAL\n"
        "where FAKTURA_ID = :ID order by ID"));
    st.setInt(QStringLiteral("ID"), invoiceId);
    st.execute();
    QList<CarriedLine> out;
    while (st.next()) {
        if (afterOnly && st.toString(9).trimmed() == schema::code::Tak)
            continue;
        CarriedLine l;
        // A correction's line points at the original's line already.
        l.sourceId = st.toString(1).trimmed() == schema::code::TabelaFakturyDetal ? st.toInt(2) : st.toInt(0);
        l.name1 = st.toString(3);
        l.name2 = st.toString(4);
        l.pkwiu = st.toString(5);
        l.vatRate = st.toString(6).trimmed();
        l.net = st.toMoney(7);
        l.gross = st.toMoney(8);
        out << l;
    }
    st.close();
    return out;
}

// The state the next correction starts from: the after lines of the latest
// issued correction of the invoice, or the invoice's own lines.
QList<CarriedLine> currentState(fb::Transaction &transaction, qint64 originalId)
{
    fb::Statement st(transaction, QStringLiteral(
        "select first 1 ID from FAKTURY where TYP = 'K' and KORYGOWANA = :ID and KSEF is not null\n"
        "order by KSEFCZAS desc, ID desc"));
    st.setInt(QStringLiteral("ID"), originalId);
    st.execute();
    const qint64 last = st.next() ? st.toInt(0) : 0;
    st.close();
    return last != 0 ? linesOf(transaction, last, true) : linesOf(transaction, originalId, false);
}

// The net of a gross by the gross method, as the structured file has it.
Money netOf(Money gross, const QString &vatRate)
{
    const qint64 grosze = ksef::grossGrosze(gross);
    const std::optional<ksef::KsefRate> rate = ksef::ksefRate(vatRate);
    const qint64 vat = rate ? ksef::vatInGross(grosze, rate->percent) : 0;
    return Money::fromUnits((grosze - vat) * (Money::kScale / 100));
}

void insertLines(fb::Transaction &transaction, qint64 invoiceId, const QList<CarriedLine> &lines, bool before,
                 bool zero)
{
    fb::Statement ins(transaction, QStringLiteral(
        "insert into FAKTURYDETAL (ID, FAKTURA_ID, TABELA, REKORD, NAZWA1, NAZWA2, PKWIU, NETTO, SVAT, BRUTTO, STANPRZED)\n"
        "values (:ID, :F, :T, :R, :N1, :N2, :PKWIU, :NETTO, :SVAT, :BRUTTO, :SP)"));
    for (const CarriedLine &l : lines) {
        ins.setInt(QStringLiteral("ID"), nextId(transaction, schema::gen::FAKTURYDETAL));
        ins.setInt(QStringLiteral("F"), invoiceId);
        ins.setString(QStringLiteral("T"), schema::code::TabelaFakturyDetal);
        ins.setInt(QStringLiteral("R"), l.sourceId);
        ins.setString(QStringLiteral("N1"), l.name1);
        ins.setString(QStringLiteral("N2"), l.name2);
        ins.setString(QStringLiteral("PKWIU"), l.pkwiu);
        ins.setMoney(QStringLiteral("NETTO"), zero ? Money() : netOf(l.gross, l.vatRate));
        ins.setString(QStringLiteral("SVAT"), l.vatRate);
        ins.setMoney(QStringLiteral("BRUTTO"), zero ? Money() : l.gross);
        if (before)
            ins.setString(QStringLiteral("SP"), schema::code::Tak);
        else
            ins.setNull(QStringLiteral("SP"));
        ins.execute();
    }
}

qint64 insertDocument(fb::Transaction &transaction, char type, const Original &o, qint64 clientId,
                      const QDate &today, qint64 correctedId, const QString &reason, int effect)
{
    const qint64 id = nextId(transaction, schema::gen::FAKTURY);
    fb::Statement ins(transaction, QStringLiteral(
        "insert into FAKTURY (ID, KLIENT_ID, TYP, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, ZAMKNIETE, ZAPLACONO,\n"
        "  FAKTURAPROF, KORYGOWANA, PRZYCZYNAKOR, TYPKOR)\n"
        "values (:ID, :K, :TYP, :DATAW, :DATAS, :TERMIN, :SPOSOB, 'PLN', 'N', 'N', 0, :KOR, :PRZ, :TK)"));
    ins.setInt(QStringLiteral("ID"), id);
    ins.setInt(QStringLiteral("K"), clientId);
    ins.setString(QStringLiteral("TYP"), QString(QChar::fromLatin1(type)));
    ins.setDate(QStringLiteral("DATAW"), today);
    ins.setDate(QStringLiteral("DATAS"), o.sold.isValid() ? o.sold : today);
    // The original's term in days, from today.
    ins.setDate(QStringLiteral("TERMIN"), o.termDays >= 0 ? today.addDays(o.termDays) : QDate());
    ins.setString(QStringLiteral("SPOSOB"), o.payment);
    if (correctedId != 0) {
        ins.setInt(QStringLiteral("KOR"), correctedId);
        ins.setString(QStringLiteral("PRZ"), reason.simplified().left(kReasonLength));
        ins.setInt(QStringLiteral("TK"), effect);
    } else {
        ins.setNull(QStringLiteral("KOR"));
        ins.setNull(QStringLiteral("PRZ"));
        ins.setNull(QStringLiteral("TK"));
    }
    ins.execute();
    return id;
}

Original checkedOriginal(fb::Transaction &transaction, qint64 originalId)
{
    const QString why = correctionRefusal(transaction, originalId);
    if (!why.isEmpty())
        refuse(why);
    return *readOriginal(transaction, originalId);
}

} // namespace

QString correctionRefusal(fb::Transaction &transaction, qint64 invoiceId)
{
    const std::optional<Original> o = readOriginal(transaction, invoiceId);
    if (!o)
        return QStringLiteral("Faktura nie istnieje (mogła zostać usunięta na innym stanowisku).");
    if (o->type == kProforma)
        return QStringLiteral("Proforma nie jest fakturą: zmienia się ją bez korekty.");
    if (o->type == kCorrection)
        return QStringLiteral("Korektę koryguje się kolejną korektą faktury %1, którą koryguje.").arg(o->number);
    if (o->ksef.isEmpty())
        return QStringLiteral("Szkic faktury poprawia się w edytorze; korektę wystawia się do wystawionej faktury.");
    // KSeF takes a correction only after the invoice it corrects; a rejected
    // one is put right first.
    if (o->ksef == u"O")
        return QStringLiteral("Faktura %1 została odrzucona przez KSeF: korektę można wystawić dopiero, gdy KSeF ją "
                              "przyjmie (po korekcie technicznej).").arg(o->number);
    fb::Statement st(transaction, QStringLiteral(
        "select first 1 ID from FAKTURY where TYP = 'K' and KORYGOWANA = :ID and KSEF is null"));
    st.setInt(QStringLiteral("ID"), invoiceId);
    st.execute();
    const bool draft = st.next();
    st.close();
    if (draft)
        return QStringLiteral("Faktura %1 ma już szkic korekty: dokończ go albo usuń.").arg(o->number);
    return {};
}

qint64 createCorrection(fb::Transaction &transaction, qint64 originalId, const QDate &today, const QString &reason,
                        CorrectionEffect effect)
{
    UnitOfWork unit(transaction);
    const Original o = checkedOriginal(transaction, originalId);
    const QList<CarriedLine> lines = currentState(transaction, originalId);
    if (lines.isEmpty())
        refuse(QStringLiteral("Faktura %1 nie ma pozycji do skorygowania.").arg(o.number));
    const qint64 id = insertDocument(transaction, kCorrection, o, o.clientId, today, originalId, reason, int(effect));
    insertLines(transaction, id, lines, true, false);
    insertLines(transaction, id, lines, false, false);
    unit.commit();
    return id;
}

WrongNipDrafts correctWrongNip(fb::Transaction &transaction, qint64 originalId, qint64 rightClientId,
                               const QDate &today)
{
    UnitOfWork unit(transaction);
    const Original o = checkedOriginal(transaction, originalId);
    if (rightClientId == o.clientId)
        refuse(QStringLiteral("Wybierz innego nabywcę niż ten z faktury %1: jego NIP jest błędny.").arg(o.number));
    fb::Statement client(transaction, QStringLiteral("select 1 from KLIENCI where ID = :ID"));
    client.setInt(QStringLiteral("ID"), rightClientId);
    client.execute();
    const bool clientExists = client.next();
    client.close();
    if (!clientExists)
        refuse(QStringLiteral("Wybrany nabywca nie istnieje (mógł zostać usunięty na innym stanowisku)."));
    const QList<CarriedLine> lines = currentState(transaction, originalId);
    if (lines.isEmpty())
        refuse(QStringLiteral("Faktura %1 nie ma pozycji do skorygowania.").arg(o.number));
    WrongNipDrafts out;
    out.correctionId = insertDocument(transaction, kCorrection, o, o.clientId, today, originalId, wrongNipReason(),
                                      int(CorrectionEffect::OriginalDate));
    insertLines(transaction, out.correctionId, lines, true, false);
    insertLines(transaction, out.correctionId, lines, false, true);
    out.invoiceId = insertDocument(transaction, kVatInvoice, o, rightClientId, today, 0, {}, 0);
    insertLines(transaction, out.invoiceId, lines, false, false);
    unit.commit();
    return out;
}

void setCorrectedLine(fb::Transaction &transaction, qint64 lineId, const QString &name1, const QString &name2,
                      const QString &vatRate, Money gross)
{
    const std::optional<ksef::KsefRate> rate = ksef::ksefRate(vatRate);
    if (!rate)
        refuse(QStringLiteral("Stawka VAT „%1” nie ma odpowiednika w KSeF (np. 23, 8, 5, 0, zw).").arg(vatRate.trimmed()));
    if (gross < Money())
        refuse(QStringLiteral("Wartość brutto po korekcie nie może być ujemna; wpisz 0,00, gdy usługi nie było."));
    if (name1.trimmed().isEmpty())
        refuse(QStringLiteral("Pozycja po korekcie musi mieć nazwę."));
    if (name1.size() > kNameLength || name2.size() > kNameLength)
        refuse(QStringLiteral("Nazwa pozycji mieści najwyżej %1 znaki w wierszu.").arg(kNameLength));
    const qint64 grosze = ksef::grossGrosze(gross);
    const Money grossMoney = Money::fromUnits(grosze * (Money::kScale / 100));
    const Money net = netOf(grossMoney, vatRate);

    UnitOfWork unit(transaction);
    fb::Statement up(transaction, QStringLiteral(
        "update FAKTURYDETAL D set NAZWA1 = :N1, NAZWA2 = :N2, SVAT = :SVAT, BRUTTO = :B, NETTO = :N\n"
        "where D.ID = :ID and D.STANPRZED is null\n"
        "  and exists (select 1 from FAKTURY F where F.ID = D.FAKTURA_ID and F.TYP = 'K' and F.KSEF is null)"));
    up.setString(QStringLiteral("N1"), name1.trimmed());
    up.setString(QStringLiteral("N2"), name2.trimmed());
    up.setString(QStringLiteral("SVAT"), vatRate.trimmed());
    up.setMoney(QStringLiteral("B"), grossMoney);
    up.setMoney(QStringLiteral("N"), net);
    up.setInt(QStringLiteral("ID"), lineId);
    up.execute();
    if (up.rowsAffected() != 1)
        refuse(QStringLiteral("Zmienia się tylko pozycje „po korekcie” szkicu korekty; "
                              "pozycje „przed korektą” pokazują fakturę korygowaną."));
    unit.commit();
}

ksef::Fa3Correction correctionData(fb::Transaction &transaction, qint64 correctionId)
{
    fb::Statement st(transaction, QStringLiteral(
        "select K.PRZYCZYNAKOR, K.TYPKOR, F.NUMER, F.DATAW, F.KSEF, F.KSEFNUMER\n"
        "from FAKTURY K left join FAKTURY F on F.ID = K.KORYGOWANA where K.ID = :ID"));
    st.setInt(QStringLiteral("ID"), correctionId);
    st.execute();
    if (!st.next() || st.isNull(2))
        refuse(QStringLiteral("Faktura korygowana nie istnieje."));
    ksef::Fa3Correction c;
    c.reason = st.toString(0).trimmed();
    c.type = int(st.toInt(1));
    c.originalNumber = st.toString(2).trimmed();
    c.originalIssued = st.toDate(3);
    // Only an accepted invoice has its number; one "poza KSeF", waiting or
    // rejected is named as not in KSeF.
    if (st.toString(4).trimmed() == u"K")
        c.originalKsefNumber = st.toString(5).trimmed();
    st.close();
    return c;
}

std::optional<ksef::Fa3Buyer> buyerOfFile(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    QStringList path;
    bool found = false;
    ksef::Fa3Buyer b;
    QString idCountry, addressCountry, line1, line2;
    bool nip = false, eu = false, foreign = false;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::StartElement) {
            path << r.name().toString();
            if (path.size() == 2 && path.at(1) == u"Podmiot2")
                found = true;
        } else if (token == QXmlStreamReader::EndElement) {
            path.removeLast();
        } else if (token == QXmlStreamReader::Characters && !r.isWhitespace() && path.size() >= 3
                   && path.at(1) == u"Podmiot2") {
            const QString text = r.text().toString().trimmed();
            const QString &leaf = path.last();
            if (path.at(2) == u"DaneIdentyfikacyjne") {
                if (leaf == u"NIP") { b.taxId = text; nip = true; }
                else if (leaf == u"KodUE") { idCountry = text; eu = true; }
                else if (leaf == u"NrVatUE") b.taxId = text;
                else if (leaf == u"KodKraju") { idCountry = text; foreign = true; }
                else if (leaf == u"NrID") b.taxId = text;
                else if (leaf == u"Nazwa") b.name = text;
            } else if (path.at(2) == u"Adres") {
                if (leaf == u"KodKraju") addressCountry = text;
                else if (leaf == u"AdresL1") line1 = text;
                else if (leaf == u"AdresL2") line2 = text;
            } else if (path.size() == 3 && leaf == u"JST") {
                b.jst = text.toInt();
            } else if (path.size() == 3 && leaf == u"GV") {
                b.gv = text.toInt();
            }
        }
    }
    if (!found || r.hasError())
        return std::nullopt;
    b.kind = nip ? ksef::BuyerKind::PolishCompany
             : eu ? ksef::BuyerKind::EuCompany
             : foreign ? ksef::BuyerKind::ForeignBuyer
                       : ksef::BuyerKind::PrivatePerson;
    b.country = !idCountry.isEmpty() ? idCountry : !addressCountry.isEmpty() ? addressCountry : QStringLiteral("PL");
    b.address = line2.isEmpty() ? line1 : line1 + QStringLiteral("\r\n") + line2;
    return b;
}

} // namespace hv::invoicing
