#pragma once

#include "data/Money.h"

#include <QList>
#include <QString>
#include <optional>

namespace hv {

namespace fb { class Transaction; }

// The VAT rate of a room's standard (STAWKIVAT.STAWKA, ZWOL = 'T').
struct VatRate
{
    Money rate;                 // percent, e.g. 8 or 5.5
    bool exempt = false;        // changes only the text ("zw"), not the amount
};

// The amount columns of one REZERWACJE line.
struct LineAmounts
{
    Money wylicz;               // WYLICZ: computed stay price
    Money rabat;                // RABAT: discount percent, two decimals
    Money netto;                // NETTO
    Money vat;                  // VAT amount (shown, not stored)
    Money brutto;               // BRUTTO = NETTO + VAT
    QString svat;               // SVAT: "zw", "8 %", "5,5 %"
};

// All money arithmetic below uses Money's rules: products round half to even
// at four decimals, quotients are cut towards zero at four decimals.

// SVAT text of a rate ("zw" when exempt).
QString lineVatText(const VatRate &vat);
// NETTO = WYLICZ - (WYLICZ x RABAT) / 100.
Money netFromDiscount(Money wylicz, Money rabat);
// (NETTO x rate) / 100.
Money vatAmount(Money netto, Money rate);
// RABAT = 100 - (100 x NETTO) / WYLICZ, rounded to two decimals (half to even);
// 0 when WYLICZ is 0.
Money discountFromNet(Money wylicz, Money netto);
// NETTO = BRUTTO / (1 + rate / 100).
Money netFromGross(Money brutto, Money rate);

// The line from its price and discount: SVAT, NETTO, VAT, BRUTTO.
LineAmounts lineAmounts(Money wylicz, Money rabat, const VatRate &vat);
// A typed net amount: kept as typed; RABAT derived back; then VAT and BRUTTO.
LineAmounts lineFromNet(Money wylicz, Money typedNetto, const VatRate &vat);
// A typed gross amount: NETTO = BRUTTO / (1 + rate / 100), RABAT derived from
// it, BRUTTO recomputed as NETTO + VAT (may differ from the typed value in
// the last decimals).
LineAmounts lineFromGross(Money wylicz, Money typedBrutto, const VatRate &vat);

// Booking totals: sums of NETTO and BRUTTO over the lines.
struct BookingTotals
{
    Money netto;
    Money brutto;
};
BookingTotals bookingTotals(const QList<LineAmounts> &lines);

// Prepayment from the gross total with PPlataProc (percent) and PPlataZaokr
// (digit position): gross x percent is the prepayment in hundredths, cut to a
// whole number, rounded to a multiple of 10^roundingDigits half to even
// (a negative position leaves it), then divided by 100.
// p = 10, z = 2: 1 234,56 -> 123,00; 1 235,00 -> 124,00.
Money prepayment(Money gross, int percent, int roundingDigits);

// Spreads a typed booking total (net or gross) over the lines' old amounts, in
// the given order: each share = old / old total (or 1 / count when the old total
// is not above 0), each new amount = new total x share rounded to whole units
// half to even; the last line takes what remains. Empty for no lines.
QList<Money> spreadTotal(const QList<Money> &oldAmounts, Money newTotal);

// The room data a line needs, looked up from POKOJE with its standard and the
// standard's VAT rate.
struct RoomPricingInfo
{
    qint64 roomId = 0;
    QString numer;              // POKOJE.NUMER
    int places = 0;             // MIEJSC
    int extraBeds = 0;          // DOSTAWEK
    qint64 standardId = 0;
    QString standardName;       // STANDARDY.NAZWA
    QString cenaZa;             // STANDARDY.CENAZA
    VatRate vat;
    bool active = false;        // POKOJE.AKTYWNY = 'T'
};
// Empty when the room does not exist. Throws fb::Error on a database failure.
std::optional<RoomPricingInfo> loadRoomPricingInfo(fb::Transaction &transaction, qint64 roomId);

} // namespace hv
