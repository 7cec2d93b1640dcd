/*
 * Answers, by name, the values a printed invoice asks for outside its row data. A context is
 * filled first: readParameters brings in the title, the hotel's data and the texts from the
 * parameter store, while the type, totals, currency and paid flag have to be set by the caller.
 * invoiceReportValue then works from that context alone, without touching the database, so it can
 * be asked repeatedly and in any order.
 */
#include "invoicing/InvoiceReportValues.h"

#include "core/schema/Schema.h"
#include "data/DataServices.h"
#include "data/PolishFormat.h"
#include "invoicing/AmountInWords.h"
#include "invoicing/InvoiceNumbering.h"

namespace hv::invoicing {

namespace F = schema::param::Faktura;

void InvoiceReportContext::readParameters(TDM &dm)
{
    printAs = printAsTitle(dm);
    property = loadPropertyData(dm);
    paidText = dm.GetParam(F::TekstZaplacono.group, F::TekstZaplacono.name, F::TekstZaplacono.defaultText());
    unpaidText = dm.GetParam(F::TekstNiezaplac.group, F::TekstNiezaplac.name, F::TekstNiezaplac.defaultText());
    note = dm.GetParam(F::Dopisek.group, F::Dopisek.name, F::Dopisek.defaultText());
}

QString invoiceReportValue(const InvoiceReportContext &context, const QString &name, bool vatFirstRow)
{
    // The text is taken by value because replace works in place: the line breaks go into a copy
    // and the context keeps the stored separators.
    auto lines = [](QString text) { return text.replace(schema::param::LineSeparator, QLatin1Char('\n')); };
    const PropertyData &p = context.property;
    if (name == QLatin1String("DOKUMENT.TYP"))
        return documentTitle(context.type, context.printAs);
    if (name == QLatin1String("OBIEKT.NAZWA"))
        return lines(p.name);
    if (name == QLatin1String("OBIEKT.ADRES"))
        return lines(p.address);
    if (name == QLatin1String("OBIEKT.NIP"))
        return p.nip;
    if (name == QLatin1String("OBIEKT.BANK"))
        return p.bank;
    if (name == QLatin1String("OBIEKT.KONTO"))
        return p.account;
    if (name == QLatin1String("SUMA.NETTO"))
        return formatMoney(context.totals.net);
    // For example, a net of 10.004 and a gross of 12.306 print as 10.00 and 12.31, so the VAT
    // printed is 2.31; the unrounded difference, 2.302, would print as 2.30 and the column would
    // not add up.
    if (name == QLatin1String("SUMA.KWOTA")) {
        // The printed net and gross each round on their own; the printed VAT is
        // their difference, so the three totals on paper always add up.
        const Money net = parseMoney(formatMoneyEdit(context.totals.net));
        const Money gross = parseMoney(formatMoneyEdit(context.totals.gross));
        return formatMoney(gross - net);
    }
    if (name == QLatin1String("SUMA.BRUTTO"))
        return formatMoney(context.totals.gross);
    if (name == QLatin1String("WTYM"))
        return vatFirstRow ? QStringLiteral("W tym:") : QString();
    if (name == QLatin1String("WALUTA"))
        return context.currency;
    if (name == QLatin1String("SLOWNIE"))
        return amountInWords(context.totals.gross);
    if (name == QLatin1String("ZAPLACONO"))
        return context.paid ? context.paidText : context.unpaidText;
    if (name == QLatin1String("DOPISEK"))
        return context.note;
    return QStringLiteral("???");
}

} // namespace hv::invoicing
