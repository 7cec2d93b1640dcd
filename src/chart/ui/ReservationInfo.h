#pragma once

#include <QString>

namespace hv {

// What the reservation info popup tells about one reservation.
struct ReservationInfoData
{
    qint64 bookingId = 0;
    QString bookingNumber;      // "57/14.03.2025"
    qint64 clientId = 0;
    QString clientName;
    qint64 reservationId = 0;   // the reservation pointed at
    // The booking's lines as TDM::BookingRoomsText(bookingId, true) gives
    // them: "\n<id>=<from> ÷ <to>,  Pokój '<number>'" per line.
    QString roomsText;
    QString paymentStatus;      // 'R', 'P', 'Z'
    QString checkIn;            // 'N', 'Z', 'W'
};

// The popup's text: booking number with its "UID:" link, client with its
// "USER:" link, one line per room of the booking (other rooms than the
// pointed one in grey), the payment status and the check-in state with their
// icons "img18".."img23" after an indentation mark <IND x="70">.
QString reservationInfoText(const ReservationInfoData &data);

// The same text in the HTML the popup widget renders: the indentation mark
// becomes a two-cell table row, tag names lower-cased.
QString reservationInfoHtml(const QString &infoText);

// The hint over a date header cell: day name, "<BR>", day key and, on a
// holiday, its name in maroon.
QString dateHeaderHint(const QString &dayName, const QString &dayKey, const QString &holiday);
// Hint texts use the colour name clMaroon; Qt's rich text wants the number.
QString hintHtml(const QString &hint);

// A link of the popup: kind "UID" or "USER" and its number; false for anything else.
bool parseInfoLink(const QString &link, QString *kind, qint64 *id);

} // namespace hv
