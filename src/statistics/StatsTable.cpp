/*
 * Turns computed statistics into rows of text. Room or standard rows and the total all pass
 * through one function that fixes the cell order, and the text style picks grouping and decimals.
 * Headers, field names and cells are tied together by position alone, so a column added to one
 * list needs its partner in the others and in the Column enum. The CSV table is built from the
 * same functions in the plain style.
 */
#include "statistics/StatsTable.h"

#include "data/PolishFormat.h"

namespace hv::statistics {

namespace {

QString amount(Money m, TextStyle style)
{
    return style == TextStyle::Screen ? formatMoney(m) : formatMoneyEdit(m);
}

QString decimal(Money m, int decimals, TextStyle style)
{
    QString text = formatGrouped(m, decimals);
    // Grouping is taken out after formatting, so rounding is the same in both styles for equal
    // decimals.
    if (style == TextStyle::Plain)
        text.remove(polish::kThousandsSeparator);
    return text;
}

// ADR and RevPAR each appear twice, once fed with the net and once with the gross amount. The
// order must match headers() and fieldNames().
QStringList figureCells(const QString &name, const Figures &f, TextStyle style)
{
    const int pctDecimals = style == TextStyle::Screen ? 1 : 2;
    return {
        name,
        QString::number(f.rooms),
        QString::number(f.available),
        QString::number(f.sold),
        decimal(f.occupancy(), pctDecimals, style),
        QString::number(f.guestNights),
        QString::number(f.arrivals),
        decimal(f.averageStay(), 2, style),
        amount(f.net, style),
        amount(f.gross, style),
        amount(f.adr(f.net), style),
        amount(f.adr(f.gross), style),
        amount(f.revpar(f.net), style),
        amount(f.revpar(f.gross), style),
    };
}

} // namespace

QStringList headers(Breakdown breakdown)
{
    return {
        breakdown == Breakdown::Room ? QStringLiteral("Pokój") : QStringLiteral("Standard"),
        QStringLiteral("Pokoi"),
        QStringLiteral("Dostępne pokojonoce"),
        QStringLiteral("Sprzedane pokojonoce"),
        QStringLiteral("Obłożenie %"),
        QStringLiteral("Osobonoce"),
        QStringLiteral("Przyjazdy"),
        QStringLiteral("Średni pobyt (noce)"),
        QStringLiteral("Przychód netto"),
        QStringLiteral("Przychód brutto"),
        QStringLiteral("ADR netto"),
        QStringLiteral("ADR brutto"),
        QStringLiteral("RevPAR netto"),
        QStringLiteral("RevPAR brutto"),
    };
}

QStringList fieldNames()
{
    return {
        QStringLiteral("NAZWA"), QStringLiteral("POKOI"), QStringLiteral("DOSTEPNE"), QStringLiteral("SPRZEDANE"),
        QStringLiteral("OBLOZENIE"), QStringLiteral("OSOBONOCE"), QStringLiteral("PRZYJAZDY"), QStringLiteral("SREDNIPOBYT"),
        QStringLiteral("NETTO"), QStringLiteral("BRUTTO"), QStringLiteral("ADRNETTO"), QStringLiteral("ADRBRUTTO"),
        QStringLiteral("REVPARNETTO"), QStringLiteral("REVPARBRUTTO"),
    };
}

QStringList cells(const Row &row, TextStyle style)
{
    QString name = row.name;
    // The mark becomes part of the name cell, so it shows on screen, in print and in the CSV
    // alike.
    if (!row.active)
        name += QStringLiteral(" (nieaktywny)");
    return figureCells(name, row.figures, style);
}

QStringList totalCells(const Figures &total, TextStyle style)
{
    return figureCells(QStringLiteral("Razem"), total, style);
}

QList<QStringList> csvTable(const Statistics &stats)
{
    QList<QStringList> rows;
    rows << QStringList{QStringLiteral("Statystyka"), formatDate(stats.from), formatDate(stats.to)};
    rows << headers(stats.breakdown);
    for (const Row &row : stats.rows)
        rows << cells(row, TextStyle::Plain);
    rows << totalCells(stats.total, TextStyle::Plain);
    // The empty list is a blank line that sets the table apart from the booking-level amounts,
    // whose rows are shorter than the table's.
    rows << QStringList();
    rows << QStringList{QStringLiteral("Wpłaty w okresie (brutto)"), formatMoneyEdit(stats.paymentsReceived)};
    rows << QStringList{QStringLiteral("Pozostało do zapłaty za pobyty zakończone w okresie (brutto)"),
                        formatMoneyEdit(stats.owed), QStringLiteral("rezerwacji: %1").arg(stats.owingBookings)};
    return rows;
}

} // namespace hv::statistics
