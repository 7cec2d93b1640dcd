#include "invoicing/InvoiceReportValues.h"
#include "invoicing/InvoiceTypes.h"

#include "core/schema/Schema.h"
#include "data/DataServices.h"
#include "data/PolishFormat.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "invoicing/AmountInWords.h"
#include "invoicing/InvoiceNumbering.h"
#include "invoicing/ksef/KsefDeadline.h"
#include "invoicing/ksef/KsefLink.h"
#include "invoicing/ksef/KsefSettings.h"

#include <QXmlStreamReader>

namespace hv::invoicing {

namespace F = schema::param::Faktura;

namespace {

// P_19A, P_19B or P_19C of the file: the exemption basis as issued.
QString exemptionBasisOf(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement
            && (r.name() == u"P_19A" || r.name() == u"P_19B" || r.name() == u"P_19C"))
            return r.readElementText().trimmed();
    }
    return {};
}

// "NIP: <b>…</b>" and its kin; nothing for a private person or a buyer without an identifier.
std::optional<print::Value> buyerIdentifier(const InvoiceReportContext &c)
{
    const QString id = c.buyerTaxId.trimmed();
    const QString kind = c.buyerKind.trimmed();
    if (id.isEmpty() || kind == u"O")
        return print::Value{};
    const QString label = kind == u"U" ? QStringLiteral("NIP UE: ")
                          : kind == u"Z" ? QStringLiteral("Nr identyfikacji podatkowej: ")
                                         : QStringLiteral("NIP: ");
    return print::text(label) + print::markup(QStringLiteral("<b>")) + print::text(id)
           + print::markup(QStringLiteral("</b>"));
}

} // namespace

void InvoiceReportContext::readParameters(TDM &dm)
{
    printAs = printAsTitle(dm);
    paidText = dm.GetParam(F::TekstZaplacono.group, F::TekstZaplacono.name, F::TekstZaplacono.defaultText());
    unpaidText = dm.GetParam(F::TekstNiezaplac.group, F::TekstNiezaplac.name, F::TekstNiezaplac.defaultText());
    note = dm.GetParam(F::Dopisek.group, F::Dopisek.name, F::Dopisek.defaultText());
}

void InvoiceReportContext::readInvoice(fb::Transaction &transaction, TDM &dm, qint64 invoiceId,
                                       const WorkingDays &days, const QDate &today)
{
    KsefFacts facts;
    {
        fb::Statement st(transaction, QStringLiteral(
            "select F.TYP, F.KSEF, F.KSEFNUMER, F.KSEFPOWOD, F.DATAW, K.RODZAJ, K.NIP,\n"
            "  O.NUMER, O.DATAW, iif(O.KSEF = 'K', O.KSEFNUMER, null), F.PRZYCZYNAKOR, O.KSEF\n"
            "from FAKTURY F join KLIENCI K on K.ID = F.KLIENT_ID\n"
            "left join FAKTURY O on O.ID = F.KORYGOWANA\n"
            "where F.ID = :ID"));
        st.setInt(QStringLiteral("ID"), invoiceId);
        st.execute();
        if (st.next()) {
            type = documentType(st.toString(0));
            facts = {type == kCorrection ? kVatInvoice : type, st.toString(1).trimmed(), st.toString(2),
                     st.toString(3), st.toDate(4)};
            buyerKind = st.toString(5).trimmed();
            buyerTaxId = st.toString(6).trimmed();
            correctionNote.clear();
            if (type == kCorrection) {
                const QString ksefNumber = st.toString(9).trimmed();
                correctionNote = QStringLiteral("Korekta faktury nr %1 z dnia %2%3.")
                                     .arg(st.toString(7).trimmed(),
                                          st.toDate(8).toString(QStringLiteral("dd-MM-yyyy")),
                                          !ksefNumber.isEmpty()                    ? QStringLiteral(", nr KSeF ") + ksefNumber
                                          : st.toString(11).trimmed() == u"P" ? QStringLiteral(" (poza KSeF)")
                                                                              : QString());
                const QString reason = st.toString(10).trimmed();
                if (!reason.isEmpty())
                    correctionNote += QStringLiteral(" Przyczyna korekty: ") + reason + u'.';
            }
        }
        st.close();
    }
    ksefState = type == 'P' ? QString() : facts.state;
    // A recorded KSeF failure moves the day to send by.
    if (const ksef::KsefOutage outage = ksef::readKsefOutage(transaction); outage.isSet())
        facts.deadline = ksef::sendingDeadline(facts.issued, days, outage);
    status = ksefStatus(facts, days, today);
    // Issued outside KSeF: printed as it was issued, from the lines' own amounts.
    figures = invoiceFigures(readPrintedLines(transaction, invoiceId), ksefState != u"P");

    const ksef::KsefSettings settings = ksef::readKsefSettings(dm);
    exemptionBasis = settings.exemptionBasis;
    environment = settings.environment;
    verificationLink.clear();
    verificationLabel.clear();
    issued.reset();
    if (ksefDocument()) {
        issued = readIssuedInvoice(transaction, invoiceId);
        if (issued) {
            verificationLink = ksef::invoiceVerificationLink(settings.environment, issued->sellerNip,
                                                             issued->issued, issued->sha256);
            verificationLabel = issued->ksefState == 'K' && !issued->ksefNumber.isEmpty() ? issued->ksefNumber
                                                                                          : QStringLiteral("OFFLINE");
            exemptionBasis = exemptionBasisOf(issued->xml);
        }
    }
}

bool InvoiceReportContext::ksefDocument() const
{
    return type != 'P' && ksefState != u"P";
}

QString handOverWarning()
{
    return QStringLiteral("NIE WYDAWAĆ NABYWCY\n"
                          "Faktura nie jest jeszcze w KSeF: nie wolno jej wydać nabywcy, "
                          "dopóki nie zostanie przyjęta w KSeF.");
}

std::optional<QString> invoiceReportValue(const InvoiceReportContext &context, const QString &name, bool vatFirstRow)
{
    const InvoiceFigures &f = context.figures;
    if (name == QLatin1String("DOKUMENT.TYP")) {
        if (context.type == kCorrection)
            return documentTitle(context.type, context.printAs);
        return context.ksefDocument() ? QStringLiteral("FAKTURA VAT") : documentTitle(context.type, context.printAs);
    }
    if (name == QLatin1String("SUMA.NETTO"))
        return formatMoney(f.net);
    if (name == QLatin1String("SUMA.KWOTA")) {
        if (f.grossMethod)
            return formatMoney(f.vat);
        // Amounts of four decimals: the printed net and gross each round on
        // their own; the printed VAT is their difference, so the three add up.
        const Money net = parseMoney(formatMoneyEdit(f.net));
        const Money gross = parseMoney(formatMoneyEdit(f.gross));
        return formatMoney(gross - net);
    }
    if (name == QLatin1String("SUMA.BRUTTO"))
        return formatMoney(f.gross);
    if (name == QLatin1String("WTYM"))
        return vatFirstRow ? QStringLiteral("W tym:") : QString();
    if (name == QLatin1String("WALUTA"))
        return context.currency;
    // A correction that lowers the amount is money to give back.
    if (name == QLatin1String("DOZAPLATY.OPIS"))
        return f.gross < Money() ? QStringLiteral("Do zwrotu:") : QStringLiteral("Do zapłaty:");
    if (name == QLatin1String("DOZAPLATY.KWOTA"))
        return formatMoney(f.gross < Money() ? -f.gross : f.gross);
    if (name == QLatin1String("SLOWNIE"))
        return amountInWords(f.gross < Money() ? -f.gross : f.gross);
    if (name == QLatin1String("ZAPLACONO"))
        return context.paid ? context.paidText : context.unpaidText;
    if (name == QLatin1String("DOPISEK"))
        return context.correctionNote.isEmpty() ? context.note
               : context.note.trimmed().isEmpty() ? context.correctionNote
                                                  : context.correctionNote + u'\n' + context.note;
    if (name == QLatin1String("ZWOLNIENIE"))
        return f.exempt && !context.exemptionBasis.trimmed().isEmpty()
                   ? QStringLiteral("Podstawa zwolnienia z VAT: ") + context.exemptionBasis.trimmed()
                   : QString();
    if (name == QLatin1String("KSEF.STAN"))
        return context.status.text;
    if (name == QLatin1String("KOD1.OPIS"))
        return context.verificationLink.isEmpty() ? QString() : context.verificationLabel;
    if (name == QLatin1String("KOD2.OPIS"))
        return context.certificateLink.isEmpty() ? QString() : QStringLiteral("CERTYFIKAT");
    if (name == QLatin1String("KSEF.UWAGA"))
        return context.mayNotHandOver() ? handOverWarning() : QString();
    return std::nullopt;
}

print::Values invoiceReportValues(InvoiceReportContext context, std::function<bool()> vatFirstRow)
{
    return [context = std::move(context), vatFirstRow = std::move(vatFirstRow)](
               const QString &name) -> std::optional<print::Value> {
        if (name == QLatin1String("NABYWCA.NIP"))
            return buyerIdentifier(context);
        if (std::optional<QString> value = invoiceReportValue(context, name, vatFirstRow && vatFirstRow()))
            return print::text(*value);
        return std::nullopt;
    };
}

PrintoutId invoicePrintout(const InvoiceReportContext &context)
{
    if (context.ksefDocument())
        return PrintoutId::Invoice;
    return context.printAs.trimmed().compare(QLatin1String("Rachunek"), Qt::CaseInsensitive) == 0
               ? PrintoutId::Bill
               : PrintoutId::Invoice;
}

} // namespace hv::invoicing
