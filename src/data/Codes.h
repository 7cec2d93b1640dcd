#pragma once

#include "data/Money.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

namespace hv {

// Colours are 24-bit values stored as 0x00BBGGRR (red in the lowest byte).
constexpr quint32 rgbColor(int r, int g, int b)
{
    return quint32(r & 0xFF) | (quint32(g & 0xFF) << 8) | (quint32(b & 0xFF) << 16);
}

// Booking payment status (UNIA.STATUS): "R", "P", "Z"; any other code shows itself in black.
QString statusName(const QString &code);
quint32 statusColor(const QString &code);

// Check-in state (REZERWACJE.MELDUNEK): "N", "Z", "W"; any other code shows itself in red.
QString checkInName(const QString &code);
quint32 checkInColor(const QString &code);

// "Z" when gross > 0 and paid reaches it; else "P" when prepayment > 0 and paid
// reaches it; else "R". Compared in whole grosze (Money::toGrosze): a gross of
// 269,3250 is shown as 269,33 and is paid by 269,33.
QString bookingStatus(Money gross, Money prepayment, Money paid);
// What is left to pay of gross, in whole grosze as the status rule counts it:
// 0 or less exactly when paid reaches gross.
Money amountLeft(Money gross, Money paid);

// idText + "/" + dateText.
QString bookingNumber(const QString &idText, const QString &dateText);
// The booking's ID and its booking date as a short date: 57/14.03.2025.
QString bookingNumber(qint64 id, const QDate &bookingDate);

// A booking that is not there (any more): deleted on another workstation while
// this one worked on it. One text wherever that is found out.
QString bookingGoneMessage(qint64 id);

// Six lower-case hex digits, red first ("rrggbb").
QString colorToHtml(quint32 color);

// Price basis (STANDARDY.CENAZA): "O" → "Osobę", "P" → "Pokój", otherwise empty.
QString priceBasisName(const QString &code);

// Yes/no flags in lists: "Tak" for "T", empty otherwise.
QString flagText(const QString &code);

// Invoice type (FAKTURY.TYP): "F" → the print-as title of VAT invoices,
// "P" → "Proforma", otherwise the code itself.
QString invoiceTypeName(const QString &code, const QString &printAsTitle);

} // namespace hv
