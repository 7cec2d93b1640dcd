#include "invoicing/InvoiceIssue.h"

#include "core/schema/Schema.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/UnitOfWork.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "invoicing/InvoiceCorrection.h"
#include "invoicing/InvoiceNumbering.h"
#include "invoicing/InvoiceTypes.h"
#include "invoicing/IssuedInvoice.h"
#include "invoicing/ksef/Fa3Builder.h"
#include "invoicing/ksef/GrossAmounts.h"
#include "invoicing/ksef/PaymentForms.h"

#include <QSysInfo>

namespace hv::invoicing {

namespace {

namespace O = schema::param::DaneObiektu;
namespace K = schema::param::KSeF;

constexpr int kWorkstationLength = 64;   // FAKTURY.KSEFSTANOWISKO

const QString kPln = QStringLiteral("PLN");

[[noreturn]] void refuse(const QString &text)
{
    throw InvoiceError(text.toStdString());
}

QString param(fb::Transaction &transaction, const QString &group, const QString &name, const QString &def = {})
{
    return readParameter(transaction, group, name).value_or(def);
}

QString objectParam(fb::Transaction &transaction, const schema::TextParam &p)
{
    return param(transaction, p.group, p.name, p.defaultText()).trimmed();
}

ksef::BuyerKind buyerKind(const QString &kind, const QString &nip)
{
    if (kind == u"F")
        return ksef::BuyerKind::PolishCompany;
    if (kind == u"U")
        return ksef::BuyerKind::EuCompany;
    if (kind == u"Z")
        return ksef::BuyerKind::ForeignBuyer;
    if (kind == u"O")
        return ksef::BuyerKind::PrivatePerson;
    // Not set yet: as the upgrade step derives it.
    return nip.trimmed().isEmpty() ? ksef::BuyerKind::PrivatePerson : ksef::BuyerKind::PolishCompany;
}

// The draft as stored, for the file and the update.
struct Draft
{
    char type = 0;
    QString ksef;
    QString number;
    qint64 clientId = 0;
    QDate issued, sold, due;
    QString payment;
    QString currency;
    bool paid = false;
    QDate paidOn;
    bool receipt = false;
    qint64 id = 0;
    qint64 corrected = 0;   // a correction: the invoice it corrects
};

Draft readDraft(fb::Transaction &transaction, qint64 invoiceId)
{
    fb::Statement st(transaction, QStringLiteral(
        "select TYP, KSEF, NUMER, KLIENT_ID, DATAW, DATAS, TERMIN, SPOSOB, WALUTA, ZAPLACONO, DATAZAPL, DOPARAGONU,\n"
        "  KORYGOWANA\n"
        "from FAKTURY where ID = :ID"));
    st.setInt(QStringLiteral("ID"), invoiceId);
    st.execute();
    if (!st.next())
        refuse(QStringLiteral("Faktura nie istnieje (mogła zostać usunięta na innym stanowisku)."));
    Draft d;
    const QString type = st.toString(0).trimmed();
    d.type = type.isEmpty() ? 0 : type.at(0).toLatin1();
    d.ksef = st.toString(1).trimmed();
    d.number = st.toString(2).trimmed();
    d.clientId = st.toInt(3);
    d.issued = st.toDate(4);
    d.sold = st.toDate(5);
    d.due = st.toDate(6);
    d.payment = st.toString(7).trimmed();
    d.currency = st.toString(8).trimmed().toUpper();
    d.paid = st.toString(9).trimmed() == u"T";
    d.paidOn = st.toDate(10);
    d.receipt = st.toString(11).trimmed() == u"T";
    d.id = invoiceId;
    d.corrected = st.toInt(12);
    st.close();
    return d;
}

void checkDraft(const Draft &d)
{
    if (!isKsefDocument(d.type))
        refuse(QStringLiteral("Wystawia się tylko faktury VAT; proforma nie jest fakturą."));
    if (!d.ksef.isEmpty())
        refuse(QStringLiteral("Faktura %1 jest już wystawiona.").arg(d.number));
}

ksef::Fa3Buyer readBuyer(fb::Transaction &transaction, qint64 clientId)
{
    fb::Statement st(transaction, QStringLiteral(
        "select NAZWISKO, ADRES, NIP, RODZAJ, KRAJ, JST, GV from KLIENCI where ID = :ID"));
    st.setInt(QStringLiteral("ID"), clientId);
    st.execute();
    if (!st.next())
        refuse(QStringLiteral("Nabywca faktury nie istnieje (mógł zostać usunięty na innym stanowisku)."));
    ksef::Fa3Buyer b;
    b.name = st.toString(0).trimmed();
    b.address = st.toString(1).trimmed();
    b.taxId = st.toString(2).trimmed();
    b.kind = buyerKind(st.toString(3).trimmed().toUpper(), b.taxId);
    const QString country = st.toString(4).trimmed().toUpper();
    b.country = country.isEmpty() ? kPln.left(2) : country;
    b.jst = st.toString(5).trimmed() == u"T" ? 1 : 2;
    b.gv = st.toString(6).trimmed() == u"T" ? 1 : 2;
    st.close();
    return b;
}

struct StoredLine
{
    qint64 id = 0;
    ksef::Fa3Line line;
};

QList<StoredLine> readLines(fb::Transaction &transaction, qint64 invoiceId)
{
    fb::Statement st(transaction, QStringLiteral(
        "select ID, NAZWA1, NAZWA2, PKWIU, SVAT, BRUTTO, STANPRZED from FAKTURYDETAL where FAKTURA_ID = :ID order by ID"));
    st.setInt(QStringLiteral("ID"), invoiceId);
    st.execute();
    QList<StoredLine> out;
    while (st.next()) {
        StoredLine l;
        l.id = st.toInt(0);
        l.line.name = st.toString(1).trimmed();
        l.line.name2 = st.toString(2).trimmed();
        l.line.pkwiu = st.toString(3).trimmed();
        l.line.vatRate = st.toString(4).trimmed();
        l.line.grossGrosze = ksef::grossGrosze(st.toMoney(5));
        l.line.before = st.toString(6).trimmed() == u"T";
        out << l;
    }
    return out;
}

// A correction that leaves every line as it was corrects nothing.
void checkCorrectionChanges(const QList<StoredLine> &lines)
{
    QStringList before, after;
    for (const StoredLine &l : lines) {
        const QString key = l.line.name + u'\x1f' + l.line.name2 + u'\x1f' + l.line.vatRate + u'\x1f'
                            + QString::number(l.line.grossGrosze);
        (l.line.before ? before : after) << key;
    }
    before.sort();
    after.sort();
    if (before == after)
        refuse(QStringLiteral("Korekta nie zmienia żadnej pozycji faktury: popraw pozycje „po korekcie”."));
}

// The issue date fixes the term as the draft had it in days.
QDate dueOnIssue(const Draft &d, const QDate &issued)
{
    if (!d.due.isValid())
        return {};
    return d.issued.isValid() ? issued.addDays(d.issued.daysTo(d.due)) : d.due;
}

ksef::Fa3Invoice gather(fb::Transaction &transaction, const ksef::KsefSettings &settings, const Draft &d,
                        const QList<StoredLine> &lines, const QString &number, const QDate &issued,
                        const QDateTime &now)
{
    ksef::Fa3Invoice inv;
    inv.seller.nip = objectParam(transaction, O::ObjNIP);
    inv.seller.name = objectParam(transaction, O::ObjNazwa);
    inv.seller.address = objectParam(transaction, O::ObjAdres);
    inv.seller.bankAccount = objectParam(transaction, O::ObjKonto);
    inv.seller.bankName = objectParam(transaction, O::ObjBank);
    inv.town = objectParam(transaction, O::Miejscowosc);
    inv.buyer = readBuyer(transaction, d.clientId);
    if (d.type == kCorrection) {
        inv.correction = correctionData(transaction, d.id);
        // The buyer as the corrected invoice names it: a NIP is never corrected.
        if (const auto original = readIssuedInvoice(transaction, d.corrected))
            if (const auto buyer = buyerOfFile(original->xml))
                inv.buyer = *buyer;
    }
    inv.number = number;
    inv.issued = issued;
    inv.sold = d.sold.isValid() ? d.sold : issued;
    inv.created = now;
    for (const StoredLine &l : lines)
        inv.lines << l.line;
    inv.receipt = d.receipt;
    inv.exemptionBasis = settings.exemptionBasis;
    inv.exemptionSource = settings.exemptionSource;
    inv.due = dueOnIssue(d, issued);
    inv.paymentForm = ksef::paymentFormCode(d.payment, settings.paymentFormMapping);
    inv.paid = d.paid;
    inv.paidOn = d.paid ? (d.paidOn.isValid() ? d.paidOn : issued) : QDate();
    return inv;
}

} // namespace

QString IssueOutcome::message() const
{
    if (reasons.size() == 1)
        return reasons.first();
    QStringList lines{QStringLiteral("Nie można wystawić faktury:")};
    for (const QString &r : reasons)
        lines << QStringLiteral("– ") + r;
    return lines.join(u'\n');
}

QString workstationName()
{
    return QSysInfo::machineHostName().left(kWorkstationLength);
}

ksef::KsefSettings readKsefSettings(fb::Transaction &transaction)
{
    ksef::KsefSettings s;
    s.environment = ksef::environmentFromText(
        param(transaction, K::Srodowisko.group, K::Srodowisko.name, K::Srodowisko.defaultText()));
    s.exemptionBasis = param(transaction, K::PodstawaZwolnienia.group, K::PodstawaZwolnienia.name,
                             K::PodstawaZwolnienia.defaultText()).trimmed();
    s.exemptionSource = ksef::exemptionSourceFromText(
        param(transaction, K::ZrodloZwolnienia.group, K::ZrodloZwolnienia.name, K::ZrodloZwolnienia.defaultText()));
    s.paymentFormMapping = param(transaction, K::FormyPlatnosci.group, K::FormyPlatnosci.name,
                                 K::FormyPlatnosci.defaultText());
    return s;
}

IssueConcerns issueConcerns(fb::Transaction &transaction, qint64 invoiceId)
{
    IssueConcerns c;
    const Draft d = readDraft(transaction, invoiceId);
    if (!d.currency.isEmpty() && d.currency != kPln)
        c.currency = d.currency;
    fb::Statement st(transaction, QStringLiteral(
        "select first 1 1 from WPLATY W\n"
        "where W.DATA < :DATAS and W.UNIA_ID in (\n"
        "  select R.UNIA_ID from FAKTURYDETAL D join REZERWACJE R on R.ID = D.REKORD\n"
        "  where D.FAKTURA_ID = :ID and D.TABELA = 'REZERWACJE')"));
    st.setDate(QStringLiteral("DATAS"), d.sold.isValid() ? d.sold : QDate::currentDate());
    st.setInt(QStringLiteral("ID"), invoiceId);
    st.execute();
    c.prepayments = st.next();
    st.close();
    return c;
}

ksef::Fa3Invoice gatherFa3(fb::Transaction &transaction, const ksef::KsefSettings &settings, qint64 invoiceId,
                           const QString &number, const QDate &issued, const QDateTime &now)
{
    const Draft d = readDraft(transaction, invoiceId);
    return gather(transaction, settings, d, readLines(transaction, invoiceId), number, issued, now);
}

IssueOutcome issueInvoice(fb::Transaction &transaction, TDM &dm, qint64 invoiceId, const QString &workstation,
                          const QDateTime &now)
{
    ksef::KsefSettings settings;
    try {
        settings = ksef::readKsefSettings(dm);
    } catch (const std::exception &e) {
        IssueOutcome out;
        out.reasons << errorMessage(e);
        return out;
    }
    return issueInvoice(transaction, settings, invoiceId, workstation, now);
}

IssueOutcome issueInvoice(fb::Transaction &transaction, const ksef::KsefSettings &settings, qint64 invoiceId,
                          const QString &workstation, const QDateTime &now)
{
    IssueOutcome out;
    try {
        UnitOfWork unit(transaction);
        const Draft d = readDraft(transaction, invoiceId);
        checkDraft(d);
        const QList<StoredLine> lines = readLines(transaction, invoiceId);
        if (lines.isEmpty())
            refuse(QStringLiteral("Faktura nie ma pozycji."));
        if (d.type == kCorrection)
            checkCorrectionChanges(lines);

        const QDate issued = now.date();
        // An open VAT invoice of before this version keeps the number it has.
        const QString number = d.number.isEmpty() ? assignNumber(transaction, d.type, issued) : d.number;
        const ksef::Fa3Invoice inv = gather(transaction, settings, d, lines, number, issued, now);
        const ksef::Fa3Outcome built = ksef::buildFa3(inv);
        if (!built.ok()) {
            out.result = IssueOutcome::Result::Refused;
            out.reasons = built.reasons;
            return out;   // the unit rolls the number back
        }

        // Only while it is still a draft: the same draft issued on two
        // workstations at once is issued once.
        fb::Statement up(transaction, QStringLiteral(
            "update FAKTURY set NUMER = :NUMER, DATAW = :DATAW, DATAS = :DATAS, TERMIN = :TERMIN, WALUTA = :WALUTA,\n"
            "  ZAMKNIETE = 'T', KSEF = 'W', KSEFPLIK = :PLIK, KSEFSKROT = :SKROT,\n"
            "  KSEFCZAS = cast(cast(:CZAS as varchar(24)) as timestamp), KSEFSTANOWISKO = :STANOWISKO,\n"
            "  DATAZAPL = :DATAZAPL\n"
            "where ID = :ID and TYP in ('F', 'K') and KSEF is null"));
        up.setString(QStringLiteral("NUMER"), number);
        up.setDate(QStringLiteral("DATAW"), issued);
        up.setDate(QStringLiteral("DATAS"), inv.sold);
        up.setDate(QStringLiteral("TERMIN"), inv.due);
        up.setString(QStringLiteral("WALUTA"), kPln);
        up.setBlob(QStringLiteral("PLIK"), built.xml);
        up.setString(QStringLiteral("SKROT"), QString::fromLatin1(built.sha256.toBase64()));
        up.setString(QStringLiteral("CZAS"), now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
        up.setString(QStringLiteral("STANOWISKO"), workstation.left(kWorkstationLength));
        up.setDate(QStringLiteral("DATAZAPL"), inv.paidOn);
        up.setInt(QStringLiteral("ID"), invoiceId);
        up.execute();
        if (up.rowsAffected() != 1)
            refuse(QStringLiteral("Faktura została właśnie wystawiona lub usunięta na innym stanowisku."));

        fb::Statement gross(transaction, QStringLiteral("update FAKTURYDETAL set BRUTTOGR = :GR where ID = :ID"));
        for (const StoredLine &l : lines) {
            gross.setInt(QStringLiteral("GR"), l.line.grossGrosze);
            gross.setInt(QStringLiteral("ID"), l.id);
            gross.execute();
        }
        unit.commit();

        out.result = IssueOutcome::Result::Issued;
        out.number = number;
        out.issued = issued;
        out.xml = built.xml;
        out.sha256 = built.sha256;
    } catch (const InvoiceError &e) {
        out.result = IssueOutcome::Result::Refused;
        out.reasons = QStringList{QString::fromUtf8(e.what())};
    } catch (const fb::Error &e) {
        out.result = IssueOutcome::Result::Failed;
        QString text = errorMessage(e);
        out.busy = e.isLockConflict();
        if (e.isLockConflict())
            text = QStringLiteral("Faktura lub jej numer jest właśnie zmieniana na innym stanowisku.\n"
                                  "Nic nie zostało zapisane. Spróbuj ponownie za chwilę.\n\n") + text;
        out.reasons = QStringList{text};
    } catch (const std::exception &e) {
        out.result = IssueOutcome::Result::Failed;
        out.reasons = QStringList{errorMessage(e)};
    }
    return out;
}

} // namespace hv::invoicing
