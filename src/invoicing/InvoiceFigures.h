#pragma once

#include "data/Money.h"

#include <QList>
#include <QString>
#include <optional>

namespace hv::fb { class Transaction; }

namespace hv::invoicing {

// The figures a printed invoice shows: its lines and its table of rates with
// the totals, every row adding up and the rows adding up to the totals.

struct PrintedLine
{
    QString name1;
    QString name2;
    QString pkwiu;
    QString vatRate;                // SVAT as stored
    Money net;                      // NETTO
    Money gross;                    // BRUTTO
    std::optional<qint64> grosze;   // BRUTTOGR, fixed when the invoice was issued
    bool before = false;            // STANPRZED: a correction's line before the change, counted against

    bool operator==(const PrintedLine &) const = default;
};

struct PrintedRate
{
    QString vatRate;                // as the first line of the rate stores it
    Money net;
    Money vat;
    Money gross;

    bool operator==(const PrintedRate &) const = default;
};

struct InvoiceFigures
{
    bool grossMethod = true;
    QList<PrintedLine> lines;
    QList<PrintedRate> rates;
    Money net;
    Money vat;
    Money gross;
    bool exempt = false;            // a "zw" line

    // A line's value as printed: its stored grosze (the gross method), else its BRUTTO.
    Money lineGross(const PrintedLine &line) const;

    bool operator==(const InvoiceFigures &) const = default;
};

// The lines of the invoice in ID order. Throws fb::Error.
QList<PrintedLine> readPrintedLines(fb::Transaction &transaction, qint64 invoiceId);

// By the gross method (grossMethod): each line's grosze (BRUTTOGR, or BRUTTO
// rounded half up where none is stored yet), the VAT of each rate taken out
// of the rate's gross sum once, net = gross − VAT. Otherwise (an invoice issued
// before structured invoices, printed as it was issued): the sums of the
// lines' NETTO and BRUTTO per rate, their difference the VAT.
InvoiceFigures invoiceFigures(QList<PrintedLine> lines, bool grossMethod);

} // namespace hv::invoicing
