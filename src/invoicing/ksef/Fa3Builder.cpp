#include "invoicing/ksef/Fa3Builder.h"

#include "data/TaxIds.h"
#include "invoicing/ksef/GrossAmounts.h"
#include "invoicing/ksef/KsefCountries.h"

#include "Version.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QMap>
#include <QRegularExpression>
#include <QXmlStreamWriter>
#include <algorithm>
#include <optional>

namespace hv::invoicing::ksef {

namespace {

constexpr qsizetype kMaxFileBytes = 1000000;

const QString kQuoteOpen = QStringLiteral("\u201E");
const QString kQuoteClose = QStringLiteral("\u201D");

QString quoted(const QString &s)
{
    return kQuoteOpen + s + kQuoteClose;
}

// Characters KSeF refuses besides what XML 1.0 forbids: the discouraged C1
// controls and non-characters.
bool isForbidden(char32_t c)
{
    if (c < 0x20)
        return c != 0x09 && c != 0x0A && c != 0x0D;
    if ((c >= 0x7F && c <= 0x84) || (c >= 0x86 && c <= 0x9F) || (c >= 0xFDD0 && c <= 0xFDEF))
        return true;
    if ((c & 0xFFFE) == 0xFFFE)   // U+FFFE, U+FFFF and their like in every plane
        return true;
    return (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF;
}

// Collects the faults while the values are read; every text goes through here.
class Checker
{
public:
    QStringList reasons;

    void fault(const QString &why) { reasons.append(why); }

    // Text as the schema's token types read it: whitespace collapsed, trimmed.
    QString text(const QString &what, const QString &value, int maxLength)
    {
        const QString t = value.simplified();
        for (const char32_t c : t.toUcs4()) {
            if (isForbidden(c)) {
                fault(QStringLiteral("%1 zawiera znak niedozwolony w KSeF (U+%2).")
                          .arg(what, QString::number(uint(c), 16).toUpper().rightJustified(4, u'0')));
                return t;
            }
        }
        if (t.size() > maxLength)
            fault(QStringLiteral("%1: tekst za długi dla KSeF (więcej niż %2 znaków).").arg(what).arg(maxLength));
        return t;
    }

    QString required(const QString &what, const QString &value, int maxLength, const QString &missing)
    {
        const QString t = text(what, value, maxLength);
        if (t.isEmpty())
            fault(missing);
        return t;
    }
};

struct Address
{
    QString line1;
    QString line2;
};

// The first line is AdresL1; the others, joined with ", ", AdresL2.
Address splitAddress(const QStringList &lines)
{
    QStringList kept;
    for (const QString &l : lines) {
        if (!l.simplified().isEmpty())
            kept.append(l.simplified());
    }
    Address a;
    if (!kept.isEmpty())
        a.line1 = kept.takeFirst();
    a.line2 = kept.join(QStringLiteral(", "));
    return a;
}

QString joinedName(const QString &name)
{
    QStringList parts;
    for (const QString &l : name.split(u'¦'))
        if (!l.simplified().isEmpty())
            parts.append(l.simplified());
    return parts.join(u' ');
}

QString isoDate(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

bool inRange(const QDate &d, const QDate &from)
{
    return d.isValid() && d >= from && d <= QDate(2050, 1, 1);
}

struct BuyerId
{
    QString nip;
    QString euCode, euNumber;
    QString country, foreignId;
};

struct Values
{
    QString sellerNip, sellerName;
    Address sellerAddress;
    BuyerId buyerId;
    QString buyerName, buyerCountry;
    std::optional<Address> buyerAddress;
    QString number, town, basis, bankAccount, bankName, systemInfo;
    struct Line { QString name, pkwiu; KsefRate rate; qint64 gross; bool before; };
    QList<Line> lines;
    QString correctionReason, originalNumber, originalKsefNumber;
};

// TNumerKSeF of the schema: the seller's identifier, the date, two hex groups and the check.
const QRegularExpression &ksefNumberPattern()
{
    static const QRegularExpression re(QStringLiteral(
        "^([1-9]((\\d[1-9])|([1-9]\\d))\\d{7}|M\\d{9}|[A-Z]{3}\\d{7})-(20[2-9][0-9]|2[1-9][0-9]{2}|[3-9][0-9]{3})"
        "(0[1-9]|1[0-2])(0[1-9]|[1-2][0-9]|3[0-1])-([0-9A-F]{6})-?([0-9A-F]{6})-([0-9A-F]{2})$"));
    return re;
}

void readCorrection(const Fa3Invoice &inv, Values &v, Checker &c)
{
    int before = 0, after = 0;
    for (const Fa3Line &l : inv.lines)
        (l.before ? before : after) += 1;
    if (!inv.correction) {
        if (before > 0)
            c.fault(QStringLiteral("Pozycje „przed korektą” ma tylko faktura korygująca."));
        return;
    }
    const Fa3Correction &k = *inv.correction;
    v.correctionReason = c.text(QStringLiteral("Przyczyna korekty"), k.reason, 256);
    if (k.type < 0 || k.type > 3)
        c.fault(QStringLiteral("Typ korekty %1 nie należy do kodów KSeF 1–3.").arg(k.type));
    v.originalNumber = c.required(QStringLiteral("Numer faktury korygowanej"), k.originalNumber, 256,
                                  QStringLiteral("Korekta nie podaje numeru faktury korygowanej."));
    if (!inRange(k.originalIssued, QDate(2006, 1, 1)))
        c.fault(QStringLiteral("Data wystawienia faktury korygowanej jest nieprawidłowa."));
    v.originalKsefNumber = k.originalKsefNumber.trimmed();
    if (!v.originalKsefNumber.isEmpty() && !ksefNumberPattern().match(v.originalKsefNumber).hasMatch())
        c.fault(QStringLiteral("Numer KSeF faktury korygowanej %1 jest nieprawidłowy.").arg(quoted(v.originalKsefNumber)));
    if (after == 0)
        c.fault(QStringLiteral("Korekta nie ma pozycji po korekcie."));
    for (int i = 0; i < inv.lines.size(); ++i)
        if (inv.lines.at(i).grossGrosze < 0)
            c.fault(QStringLiteral("Pozycja %1 korekty ma ujemną wartość brutto; wpisz wartość po korekcie "
                                   "(0,00, gdy usługi nie było).").arg(i + 1));
}

Values readValues(const Fa3Invoice &inv, Checker &c)
{
    Values v;
    // Seller.
    if (inv.seller.nip.trimmed().isEmpty())
        c.fault(QStringLiteral("Brak NIP-u sprzedawcy: wpisz go w danych obiektu (Parametry)."));
    else if ((v.sellerNip = nipDigits(inv.seller.nip)).isEmpty())
        c.fault(QStringLiteral("NIP sprzedawcy %1 jest nieprawidłowy.").arg(quoted(inv.seller.nip.trimmed())));
    v.sellerName = c.required(QStringLiteral("Nazwa sprzedawcy"), joinedName(inv.seller.name), 512,
                              QStringLiteral("Brak nazwy sprzedawcy w danych obiektu (Parametry)."));
    {
        const Address a = splitAddress(inv.seller.address.split(u'¦'));
        v.sellerAddress.line1 = c.required(QStringLiteral("Adres sprzedawcy"), a.line1, 512,
                                           QStringLiteral("Brak adresu sprzedawcy w danych obiektu (Parametry)."));
        v.sellerAddress.line2 = c.text(QStringLiteral("Adres sprzedawcy"), a.line2, 512);
    }

    // Buyer.
    const Fa3Buyer &b = inv.buyer;
    const QString country = b.country.trimmed().toUpper().isEmpty() ? QStringLiteral("PL") : b.country.trimmed().toUpper();
    const QString id = b.taxId.trimmed();
    const bool company = b.kind != BuyerKind::PrivatePerson;
    switch (b.kind) {
    case BuyerKind::PolishCompany:
        if (id.isEmpty())
            c.fault(QStringLiteral("Brak NIP-u nabywcy: firmie z Polski faktura wymaga NIP-u."));
        else if ((v.buyerId.nip = nipDigits(id)).isEmpty())
            c.fault(QStringLiteral("NIP nabywcy %1 jest nieprawidłowy.").arg(quoted(id)));
        v.buyerCountry = QStringLiteral("PL");
        break;
    case BuyerKind::EuCompany: {
        v.buyerId.euCode = euVatCountry(country);
        if (v.buyerId.euCode.isEmpty() || v.buyerId.euCode == QLatin1String("PL"))
            c.fault(QStringLiteral("Kraj nabywcy %1 nie jest innym krajem Unii Europejskiej: "
                                   "firmie z UE potrzebny jest jej kraj i numer VAT-UE.").arg(quoted(country)));
        QString n = id.toUpper();
        n.remove(u' ');
        n.remove(u'-');
        n.remove(u'.');
        if (!v.buyerId.euCode.isEmpty() && (n.startsWith(v.buyerId.euCode) || n.startsWith(country)))
            n = n.mid(2);
        static const QRegularExpression vatUe(QStringLiteral("^[0-9A-Z+*]{1,12}$"));
        if (id.isEmpty())
            c.fault(QStringLiteral("Brak numeru VAT-UE nabywcy."));
        else if (!vatUe.match(n).hasMatch())
            c.fault(QStringLiteral("Numer VAT-UE nabywcy %1 jest nieprawidłowy.").arg(quoted(id)));
        v.buyerId.euNumber = n;
        v.buyerCountry = addressCountry(v.buyerId.euCode.isEmpty() ? country : v.buyerId.euCode);
        break;
    }
    case BuyerKind::ForeignBuyer:
        v.buyerId.country = country;
        v.buyerId.foreignId = c.required(QStringLiteral("Identyfikator podatkowy nabywcy"), id, 50,
                                         QStringLiteral("Brak identyfikatora podatkowego nabywcy zagranicznego."));
        v.buyerCountry = country;
        break;
    case BuyerKind::PrivatePerson:
        v.buyerCountry = country;
        break;
    }
    if (!isKsefCountry(v.buyerCountry))
        c.fault(QStringLiteral("Kod kraju nabywcy %1 nie jest kodem ISO 3166 znanym KSeF.").arg(quoted(country)));
    v.buyerName = c.required(QStringLiteral("Nazwa nabywcy"), b.name, 512, QStringLiteral("Brak nazwy nabywcy."));
    {
        QString addr = b.address;
        addr.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        addr.replace(u'\r', u'\n');
        const Address a = splitAddress(addr.split(u'\n'));
        if (!a.line1.isEmpty()) {
            Address kept;
            kept.line1 = c.text(QStringLiteral("Adres nabywcy"), a.line1, 512);
            kept.line2 = c.text(QStringLiteral("Adres nabywcy"), a.line2, 512);
            v.buyerAddress = kept;
        } else if (company) {
            c.fault(QStringLiteral("Brak adresu nabywcy: fakturę dla firmy można wystawić tylko z jej adresem."));
        }
    }
    if ((b.jst != 1 && b.jst != 2) || (b.gv != 1 && b.gv != 2))
        c.fault(QStringLiteral("Znaczniki JST i GV nabywcy przyjmują tylko wartości 1 albo 2."));

    // Header and payment.
    v.number = c.required(QStringLiteral("Numer faktury"), inv.number, 256, QStringLiteral("Faktura nie ma numeru."));
    v.town = c.text(QStringLiteral("Miejscowość wystawienia"), inv.town, 256);
    if (!inRange(inv.issued, QDate(2006, 1, 1)))
        c.fault(QStringLiteral("Data wystawienia faktury jest nieprawidłowa."));
    if (inv.sold.isValid() && !inRange(inv.sold, QDate(2006, 1, 1)))
        c.fault(QStringLiteral("Data sprzedaży jest nieprawidłowa."));
    if (inv.due.isValid() && !inRange(inv.due, QDate(2016, 7, 1)))
        c.fault(QStringLiteral("Termin płatności jest nieprawidłowy."));
    if (inv.paid && !inRange(inv.paidOn, QDate(2016, 7, 1)))
        c.fault(QStringLiteral("Faktura jest zapłacona, ale nie ma poprawnej daty zapłaty."));
    if (inv.paymentForm < 0 || inv.paymentForm > 7)
        c.fault(QStringLiteral("Forma płatności %1 nie należy do kodów KSeF 1–7.").arg(inv.paymentForm));
    v.bankAccount = inv.seller.bankAccount;
    v.bankAccount.remove(u' ');
    v.bankAccount.remove(u'-');
    static const QRegularExpression account(QStringLiteral("^[0-9A-Za-z]{10,34}$"));
    if (!v.bankAccount.isEmpty() && !account.match(v.bankAccount).hasMatch())
        c.fault(QStringLiteral("Numer rachunku bankowego %1 nie jest poprawnym numerem rachunku (10–34 cyfr i liter).")
                    .arg(quoted(inv.seller.bankAccount.trimmed())));
    v.bankName = c.text(QStringLiteral("Nazwa banku"), inv.seller.bankName, 256);
    v.systemInfo = c.text(QStringLiteral("SystemInfo"),
                          inv.systemInfo.isEmpty() ? fa3SystemInfo() : inv.systemInfo, 256);

    // Lines.
    if (inv.lines.isEmpty())
        c.fault(QStringLiteral("Faktura nie ma pozycji."));
    QStringList exemptWithoutBasis;
    v.basis = c.text(QStringLiteral("Podstawa zwolnienia z VAT"), inv.exemptionBasis, 256);
    for (int i = 0; i < inv.lines.size(); ++i) {
        const Fa3Line &l = inv.lines.at(i);
        const QString what = QStringLiteral("Nazwa pozycji %1").arg(i + 1);
        Values::Line line;
        line.name = c.required(what, l.name + u' ' + l.name2, 512,
                               QStringLiteral("Pozycja %1 nie ma nazwy.").arg(i + 1));
        line.pkwiu = c.text(QStringLiteral("PKWiU pozycji %1").arg(i + 1), l.pkwiu, 50);
        line.gross = l.grossGrosze;
        line.before = l.before;
        if (const auto rate = ksefRate(l.vatRate)) {
            line.rate = *rate;
            if (rate->exempt && v.basis.isEmpty())
                exemptWithoutBasis.append(QString::number(i + 1));
        } else {
            c.fault(QStringLiteral("Pozycja %1 (%2): stawka VAT %3 nie ma odpowiednika w KSeF.")
                        .arg(i + 1).arg(quoted(line.name), quoted(l.vatRate.trimmed())));
        }
        v.lines.append(line);
    }
    if (!exemptWithoutBasis.isEmpty())
        c.fault(QStringLiteral("Pozycje zwolnione z VAT (zw): %1 — brak podstawy prawnej zwolnienia; "
                               "wpisz ją w parametrach faktury.").arg(exemptWithoutBasis.join(QStringLiteral(", "))));
    readCorrection(inv, v, c);
    // The state before first, then after, each numbered on.
    std::stable_partition(v.lines.begin(), v.lines.end(), [](const Values::Line &l) { return l.before; });
    return v;
}

void writeAddress(QXmlStreamWriter &w, const QString &country, const Address &a)
{
    w.writeStartElement(QStringLiteral("Adres"));
    w.writeTextElement(QStringLiteral("KodKraju"), country);
    w.writeTextElement(QStringLiteral("AdresL1"), a.line1);
    if (!a.line2.isEmpty())
        w.writeTextElement(QStringLiteral("AdresL2"), a.line2);
    w.writeEndElement();
}

QByteArray write(const Fa3Invoice &inv, const Values &v)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QXmlStreamWriter w(&buffer);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();   // the declaration only: KSeF refuses processing instructions
    w.writeDefaultNamespace(QString::fromLatin1(kFa3Namespace));
    w.writeStartElement(QStringLiteral("Faktura"));

    w.writeStartElement(QStringLiteral("Naglowek"));
    w.writeStartElement(QStringLiteral("KodFormularza"));
    w.writeAttribute(QStringLiteral("kodSystemowy"), QStringLiteral("FA (3)"));
    w.writeAttribute(QStringLiteral("wersjaSchemy"), QStringLiteral("1-0E"));
    w.writeCharacters(QStringLiteral("FA"));
    w.writeEndElement();
    w.writeTextElement(QStringLiteral("WariantFormularza"), QStringLiteral("3"));
    const QDateTime created = inv.created.isValid() ? inv.created : QDateTime::currentDateTimeUtc();
    w.writeTextElement(QStringLiteral("DataWytworzeniaFa"),
                       created.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")));
    w.writeTextElement(QStringLiteral("SystemInfo"), v.systemInfo);
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("Podmiot1"));
    w.writeStartElement(QStringLiteral("DaneIdentyfikacyjne"));
    w.writeTextElement(QStringLiteral("NIP"), v.sellerNip);
    w.writeTextElement(QStringLiteral("Nazwa"), v.sellerName);
    w.writeEndElement();
    writeAddress(w, QStringLiteral("PL"), v.sellerAddress);
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("Podmiot2"));
    w.writeStartElement(QStringLiteral("DaneIdentyfikacyjne"));
    switch (inv.buyer.kind) {
    case BuyerKind::PolishCompany:
        w.writeTextElement(QStringLiteral("NIP"), v.buyerId.nip);
        break;
    case BuyerKind::EuCompany:
        w.writeTextElement(QStringLiteral("KodUE"), v.buyerId.euCode);
        w.writeTextElement(QStringLiteral("NrVatUE"), v.buyerId.euNumber);
        break;
    case BuyerKind::ForeignBuyer:
        w.writeTextElement(QStringLiteral("KodKraju"), v.buyerId.country);
        w.writeTextElement(QStringLiteral("NrID"), v.buyerId.foreignId);
        break;
    case BuyerKind::PrivatePerson:
        w.writeTextElement(QStringLiteral("BrakID"), QStringLiteral("1"));
        break;
    }
    w.writeTextElement(QStringLiteral("Nazwa"), v.buyerName);
    w.writeEndElement();
    if (v.buyerAddress)
        writeAddress(w, v.buyerCountry, *v.buyerAddress);
    w.writeTextElement(QStringLiteral("JST"), QString::number(inv.buyer.jst));
    w.writeTextElement(QStringLiteral("GV"), QString::number(inv.buyer.gv));
    w.writeEndElement();

    w.writeStartElement(QStringLiteral("Fa"));
    w.writeTextElement(QStringLiteral("KodWaluty"), QStringLiteral("PLN"));
    w.writeTextElement(QStringLiteral("P_1"), isoDate(inv.issued));
    if (!v.town.isEmpty())
        w.writeTextElement(QStringLiteral("P_1M"), v.town);
    w.writeTextElement(QStringLiteral("P_2"), v.number);
    if (inv.sold.isValid())
        w.writeTextElement(QStringLiteral("P_6"), isoDate(inv.sold));

    // A correction shows the differences: each rate's figures after the
    // change less those before it, each state taken by the gross method.
    QList<GrossLine> all, after, before;
    bool anyExempt = false;
    for (const Values::Line &l : v.lines) {
        all.append(GrossLine{l.rate, l.gross});
        (l.before ? before : after).append(GrossLine{l.rate, l.gross});
        anyExempt = anyExempt || l.rate.exempt;
    }
    // Rates sharing a field (23 % and 22 %) add up in it.
    struct Field { qint64 net = 0, vat = 0; QString vatField; };
    QList<std::pair<QString, Field>> fields;
    for (const RateTotal &t : rateTotals(all)) {
        if (fields.isEmpty() || fields.last().first != t.rate.netField)
            fields.append({t.rate.netField, Field{0, 0, t.rate.vatField}});
    }
    const auto add = [&fields](const QList<GrossLine> &lines, int sign) {
        for (const RateTotal &t : rateTotals(lines)) {
            for (auto &[netField, f] : fields) {
                if (netField == t.rate.netField) {
                    f.net += sign * t.net();
                    f.vat += sign * t.vat;
                }
            }
        }
    };
    add(after, 1);
    add(before, -1);
    for (const auto &[netField, f] : fields) {
        w.writeTextElement(netField, groszeText(f.net));
        if (!f.vatField.isEmpty())
            w.writeTextElement(f.vatField, groszeText(f.vat));
    }
    w.writeTextElement(QStringLiteral("P_15"), groszeText(invoiceGross(after) - invoiceGross(before)));

    w.writeStartElement(QStringLiteral("Adnotacje"));
    w.writeTextElement(QStringLiteral("P_16"), QStringLiteral("2"));
    w.writeTextElement(QStringLiteral("P_17"), QStringLiteral("2"));
    w.writeTextElement(QStringLiteral("P_18"), QStringLiteral("2"));
    w.writeTextElement(QStringLiteral("P_18A"), QStringLiteral("2"));
    w.writeStartElement(QStringLiteral("Zwolnienie"));
    if (anyExempt) {
        w.writeTextElement(QStringLiteral("P_19"), QStringLiteral("1"));
        const char *field = inv.exemptionSource == ExemptionSource::Act         ? "P_19A"
                            : inv.exemptionSource == ExemptionSource::Directive ? "P_19B"
                                                                                : "P_19C";
        w.writeTextElement(QString::fromLatin1(field), v.basis);
    } else {
        w.writeTextElement(QStringLiteral("P_19N"), QStringLiteral("1"));
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("NoweSrodkiTransportu"));
    w.writeTextElement(QStringLiteral("P_22N"), QStringLiteral("1"));
    w.writeEndElement();
    w.writeTextElement(QStringLiteral("P_23"), QStringLiteral("2"));
    w.writeStartElement(QStringLiteral("PMarzy"));
    w.writeTextElement(QStringLiteral("P_PMarzyN"), QStringLiteral("1"));
    w.writeEndElement();
    w.writeEndElement();

    w.writeTextElement(QStringLiteral("RodzajFaktury"), inv.correction ? QStringLiteral("KOR") : QStringLiteral("VAT"));
    if (inv.correction) {
        if (!v.correctionReason.isEmpty())
            w.writeTextElement(QStringLiteral("PrzyczynaKorekty"), v.correctionReason);
        if (inv.correction->type > 0)
            w.writeTextElement(QStringLiteral("TypKorekty"), QString::number(inv.correction->type));
        w.writeStartElement(QStringLiteral("DaneFaKorygowanej"));
        w.writeTextElement(QStringLiteral("DataWystFaKorygowanej"), isoDate(inv.correction->originalIssued));
        w.writeTextElement(QStringLiteral("NrFaKorygowanej"), v.originalNumber);
        if (v.originalKsefNumber.isEmpty()) {
            w.writeTextElement(QStringLiteral("NrKSeFN"), QStringLiteral("1"));
        } else {
            w.writeTextElement(QStringLiteral("NrKSeF"), QStringLiteral("1"));
            w.writeTextElement(QStringLiteral("NrKSeFFaKorygowanej"), v.originalKsefNumber);
        }
        w.writeEndElement();
    }
    if (inv.receipt)
        w.writeTextElement(QStringLiteral("FP"), QStringLiteral("1"));

    // One line per stay: quantity 1 "pobyt" at the stay's gross, so that
    // quantity × price is the value exactly.
    for (int i = 0; i < v.lines.size(); ++i) {
        const Values::Line &l = v.lines.at(i);
        w.writeStartElement(QStringLiteral("FaWiersz"));
        w.writeTextElement(QStringLiteral("NrWierszaFa"), QString::number(i + 1));
        w.writeTextElement(QStringLiteral("P_7"), l.name);
        if (!l.pkwiu.isEmpty())
            w.writeTextElement(QStringLiteral("PKWiU"), l.pkwiu);
        w.writeTextElement(QStringLiteral("P_8A"), QStringLiteral("pobyt"));
        w.writeTextElement(QStringLiteral("P_8B"), QStringLiteral("1"));
        w.writeTextElement(QStringLiteral("P_9B"), groszeText(l.gross));
        w.writeTextElement(QStringLiteral("P_11A"), groszeText(l.gross));
        w.writeTextElement(QStringLiteral("P_12"), l.rate.code);
        if (l.before)
            w.writeTextElement(QStringLiteral("StanPrzed"), QStringLiteral("1"));
        w.writeEndElement();
    }

    const bool payment = inv.paid || inv.due.isValid() || inv.paymentForm > 0 || !v.bankAccount.isEmpty();
    if (payment) {
        w.writeStartElement(QStringLiteral("Platnosc"));
        if (inv.paid) {
            w.writeTextElement(QStringLiteral("Zaplacono"), QStringLiteral("1"));
            w.writeTextElement(QStringLiteral("DataZaplaty"), isoDate(inv.paidOn));
        }
        if (inv.due.isValid()) {
            w.writeStartElement(QStringLiteral("TerminPlatnosci"));
            w.writeTextElement(QStringLiteral("Termin"), isoDate(inv.due));
            w.writeEndElement();
        }
        if (inv.paymentForm > 0)
            w.writeTextElement(QStringLiteral("FormaPlatnosci"), QString::number(inv.paymentForm));
        if (!v.bankAccount.isEmpty()) {
            w.writeStartElement(QStringLiteral("RachunekBankowy"));
            w.writeTextElement(QStringLiteral("NrRB"), v.bankAccount);
            if (!v.bankName.isEmpty())
                w.writeTextElement(QStringLiteral("NazwaBanku"), v.bankName);
            w.writeEndElement();
        }
        w.writeEndElement();
    }

    w.writeEndElement();   // Fa
    w.writeEndElement();   // Faktura
    w.writeEndDocument();
    return out;
}

} // namespace

QString fa3SystemInfo()
{
    return QString::fromUtf8(kFileDescription) + u' ' + QString::fromLatin1(kFileVersion);
}

Fa3Outcome buildFa3(const Fa3Invoice &invoice)
{
    Checker checker;
    const Values values = readValues(invoice, checker);
    Fa3Outcome outcome;
    if (!checker.reasons.isEmpty()) {
        outcome.reasons = checker.reasons;
        return outcome;
    }
    const QByteArray xml = write(invoice, values);
    // KSeF takes a file of at most 1 000 000 bytes when it has no attachments.
    if (xml.size() > kMaxFileBytes) {
        outcome.reasons.append(QStringLiteral("Plik faktury ma %1 bajtów, a KSeF przyjmuje najwyżej %2: "
                                              "podziel sprzedaż na kilka faktur.").arg(xml.size()).arg(kMaxFileBytes));
        return outcome;
    }
    outcome.xml = xml;
    outcome.sha256 = QCryptographicHash::hash(outcome.xml, QCryptographicHash::Sha256);
    return outcome;
}

} // namespace hv::invoicing::ksef
