#include "invoicing/ui/InvoicePrintout.h"

#include <algorithm>

#include "core/schema/Schema.h"
#include "data/DataServices.h"
#include "data/base/AppPaths.h"
#include "data/fb/Dataset.h"
#include "documents/report/QrImage.h"
#include "documents/report/QrMatrix.h"
#include "documents/report/ReportData.h"
#include "invoicing/ksef/OfflineCode.h"

#include <QDate>

namespace hv::invoicing {

namespace {

namespace col = schema::col;

// The list's current row as the printout's header dataset; the list itself
// is not moved while the report is built.
report::MemoryDataset headerRow(const fb::Dataset &invoices)
{
    QStringList fields = invoices.fieldNames();
    QVariantList values;
    for (int i = 0; i < invoices.fieldCount(); ++i)
        values << invoices.value(i);
    // The term in days as the row stands now (the list computes it when it reads).
    const QDate issued = invoices.value(col::DATAW).toDate();
    const QDate due = invoices.value(col::TERMIN).toDate();
    const QVariant days = issued.isValid() && due.isValid() ? QVariant(int(issued.daysTo(due))) : QVariant();
    const int at = invoices.fieldIndex(QStringLiteral("_TerminDni"));
    if (at >= 0) {
        values[at] = days;
    } else {
        fields << QStringLiteral("_TerminDni");
        values << days;
    }
    report::MemoryDataset row(fields, {values});
    row.first();
    return row;
}

QVariant money(Money m)
{
    return QVariant::fromValue(m);
}

// A line as the structure has it: one stay, quantity 1 "pobyt", its gross as
// the unit price and the value; the stored net and VAT beside, for templates
// that print them.
report::MemoryDataset linesOf(const InvoiceFigures &f)
{
    QVector<QVariantList> rows;
    // A correction's lines say which state they show.
    const bool correction = std::any_of(f.lines.begin(), f.lines.end(), [](const PrintedLine &l) { return l.before; });
    for (const PrintedLine &line : f.lines) {
        const Money gross = f.lineGross(line);
        const QString state = !correction ? QString()
                              : line.before ? QStringLiteral("Przed korektą: ")
                                            : QStringLiteral("Po korekcie: ");
        rows << QVariantList{state + line.name1, line.name2, line.pkwiu, line.vatRate, 1, QStringLiteral("pobyt"),
                             money(gross), money(gross), money(line.net), money(line.gross),
                             money(line.gross - line.net)};
    }
    return report::MemoryDataset({QStringLiteral("NAZWA1"), QStringLiteral("NAZWA2"), QStringLiteral("PKWIU"),
                                  QStringLiteral("SVAT"), QStringLiteral("ILOSC"), QStringLiteral("JM"),
                                  QStringLiteral("CENA"), QStringLiteral("WARTOSC"), QStringLiteral("NETTO"),
                                  QStringLiteral("BRUTTO"), QStringLiteral("_KwotaVat")},
                                 rows);
}

report::MemoryDataset ratesOf(const InvoiceFigures &f)
{
    QVector<QVariantList> rows;
    for (const PrintedRate &r : f.rates)
        rows << QVariantList{r.vatRate, money(r.net), money(r.gross), money(r.vat)};
    return report::MemoryDataset({QStringLiteral("SVAT"), QStringLiteral("SUMA_NETTO"), QStringLiteral("SUMA_BRUTTO"),
                                  QStringLiteral("_KwotaVat")},
                                 rows);
}

// One row when yes: the band over it prints, none when no.
report::MemoryDataset gate(bool yes)
{
    return report::MemoryDataset({QStringLiteral("TAK")}, yes ? QVector<QVariantList>{{QStringLiteral("T")}}
                                                              : QVector<QVariantList>{});
}

// Ten pixels a module: the code stays sharp however the page is scaled.
QImage code(const QString &link)
{
    return link.isEmpty() ? QImage() : qrImage(report::encodeQr(link), 10);
}

} // namespace

InvoiceReportContext invoicePrintContext(const fb::Dataset &invoices, fb::Transaction &transaction, TDM &dm)
{
    InvoiceReportContext context;
    context.readParameters(dm);
    const WorkingDays days(AppPaths::programFolder());
    context.readInvoice(transaction, dm, invoices.currentId(), days, QDate::currentDate());
    context.currency = invoices.value(col::WALUTA).toString();
    context.paid = invoices.value(col::ZAPLACONO).toString().trimmed() == u"T";
    // KOD II: an invoice issued offline carries the certificate link signed
    // with this workstation's Offline certificate; without one the printout warns.
    if (context.issued && context.issued->offline && context.status.notInKsef()) {
        QString error;
        context.certificateLink = ksef::offlineVerificationLink(context.environment,
                                                                context.issued->sellerNip, context.issued->sha256, &error);
        if (context.certificateLink.isEmpty() && !error.isEmpty())
            dm.log().write(QStringLiteral("Wydruk faktury"), QStringLiteral("KOD II: %1").arg(error));
    }
    return context;
}

report::Printout makeInvoicePrintout(const fb::Dataset &invoices, const InvoiceReportContext &context)
{
    report::Printout printout(invoicePrintout(context));
    printout.setDataset(QStringLiteral("frxFaktury"),
                        &printout.hold(std::make_unique<report::MemoryDataset>(headerRow(invoices))));
    printout.setDataset(QStringLiteral("frxFakturyDetal"),
                        &printout.hold(std::make_unique<report::MemoryDataset>(linesOf(context.figures))));
    auto &rates = printout.hold(std::make_unique<report::MemoryDataset>(ratesOf(context.figures)));
    printout.setDataset(QStringLiteral("frxFakturaVat"), &rates);
    printout.setDataset(QStringLiteral("frxKsef"),
                        &printout.hold(std::make_unique<report::MemoryDataset>(gate(!context.verificationLink.isEmpty()))));
    printout.setDataset(QStringLiteral("frxKsefUwaga"),
                        &printout.hold(std::make_unique<report::MemoryDataset>(gate(context.mayNotHandOver()))));
    printout.setPicture(QStringLiteral("KodI"), code(context.verificationLink));
    printout.setPicture(QStringLiteral("KodII"), code(context.certificateLink));
    printout.setValues(invoiceReportValues(context, [&rates] { return rates.position() == 0; }));
    return printout;
}

} // namespace hv::invoicing
