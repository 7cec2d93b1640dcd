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
    paidText = dm.GetParam(F::TekstZaplacono.group, F::TekstZaplacono.name, F::TekstZaplacono.defaultText());
    unpaidText = dm.GetParam(F::TekstNiezaplac.group, F::TekstNiezaplac.name, F::TekstNiezaplac.defaultText());
    note = dm.GetParam(F::Dopisek.group, F::Dopisek.name, F::Dopisek.defaultText());
}

std::optional<QString> invoiceReportValue(const InvoiceReportContext &context, const QString &name, bool vatFirstRow)
{
    if (name == QLatin1String("DOKUMENT.TYP"))
        return documentTitle(context.type, context.printAs);
    if (name == QLatin1String("SUMA.NETTO"))
        return formatMoney(context.totals.net);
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
    return std::nullopt;
}

print::Values invoiceReportValues(InvoiceReportContext context, std::function<bool()> vatFirstRow)
{
    return [context = std::move(context), vatFirstRow = std::move(vatFirstRow)](
               const QString &name) -> std::optional<print::Value> {
        if (std::optional<QString> value = invoiceReportValue(context, name, vatFirstRow && vatFirstRow()))
            return print::text(*value);
        return std::nullopt;
    };
}

PrintoutId invoicePrintout(const QString &printAs)
{
    return printAs.trimmed().compare(QLatin1String("Rachunek"), Qt::CaseInsensitive) == 0 ? PrintoutId::Bill
                                                                                            : PrintoutId::Invoice;
}

} // namespace hv::invoicing
