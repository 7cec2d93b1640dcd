/*
 * Calculates the amounts of reservation lines, booking totals and prepayments, and loads the room
 * data they depend on. A line starts from its price and a discount, a typed net or a typed gross;
 * the gross case is first turned into a net, so net and VAT always give the final gross. Apart
 * from the room lookup, the functions work on their arguments alone.
 */
#include "reservations/LineAmounts.h"

#include "data/PolishFormat.h"
#include "data/fb/Statement.h"

#include <algorithm>

namespace hv {

namespace {

const Money kHundred = Money::fromInt(100);
const Money kOne = Money::fromInt(1);

// v rounded to a multiple of step, halves to the even multiple (step > 0).
__int128 roundToMultipleHalfEven(__int128 v, __int128 step)
{
    // Division cuts towards zero, so q is the multiple nearer to zero and r has the sign of v.
    __int128 q = v / step;
    const __int128 r = v % step;
    if (r == 0)
        return v;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    // With step 100, 12350 is a tie on the odd 123 and becomes 12400, while 12450 stays on the
    // even 124 and also gives 12400.
    if (twice > step || (twice == step && q % 2 != 0))
        q += v < 0 ? -1 : 1;
    return q * step;
}

} // namespace

QString lineVatText(const VatRate &vat)
{
    return vatRateText(vat.rate, vat.exempt);
}

Money netFromDiscount(Money wylicz, Money rabat)
{
    return wylicz - (wylicz * rabat) / kHundred;
}

Money vatAmount(Money netto, Money rate)
{
    return (netto * rate) / kHundred;
}

Money discountFromNet(Money wylicz, Money netto)
{
    if (wylicz.isZero())
        return Money();
    // A net above the price gives a negative discount: 220 against 200 is -10.
    return (kHundred - (kHundred * netto) / wylicz).rounded(2);
}

Money netFromGross(Money brutto, Money rate)
{
    const Money divisor = kOne + rate / kHundred;
    // A rate of -100 % would divide by zero; no such rate is meaningful.
    if (divisor.isZero())
        return Money();
    return brutto / divisor;
}

LineAmounts lineAmounts(Money wylicz, Money rabat, const VatRate &vat)
{
    LineAmounts a;
    a.wylicz = wylicz;
    a.rabat = rabat;
    a.svat = lineVatText(vat);
    a.netto = netFromDiscount(wylicz, rabat);
    a.vat = vatAmount(a.netto, vat.rate);
    a.brutto = a.netto + a.vat;
    return a;
}

LineAmounts lineFromNet(Money wylicz, Money typedNetto, const VatRate &vat)
{
    LineAmounts a;
    a.wylicz = wylicz;
    a.svat = lineVatText(vat);
    // The typed net is not recalculated from the rounded discount: 200 of 300 gives 33.33 %, which
    // would lead back to 200.01.
    a.netto = typedNetto;
    a.rabat = discountFromNet(wylicz, typedNetto);
    a.vat = vatAmount(a.netto, vat.rate);
    a.brutto = a.netto + a.vat;
    return a;
}

LineAmounts lineFromGross(Money wylicz, Money typedBrutto, const VatRate &vat)
{
    // A gross of 100 at 8 % gives a net of 92.5925 and VAT of 7.4074, so the line ends at 99.9999.
    return lineFromNet(wylicz, netFromGross(typedBrutto, vat.rate), vat);
}

BookingTotals bookingTotals(const QList<LineAmounts> &lines)
{
    BookingTotals t;
    for (const LineAmounts &line : lines) {
        t.netto += line.netto;
        t.brutto += line.brutto;
    }
    return t;
}

Money prepayment(Money gross, int percent, int roundingDigits)
{
    // gross x percent is the prepayment counted in hundredths of the currency unit.
    const Money hundredths = gross * qint64(percent);
    __int128 h = hundredths.units() / Money::kScale;     // cut towards zero
    if (roundingDigits > 0) {
        // Beyond 10^30 every amount rounds to 0 anyway; the cap keeps the step in range.
        __int128 step = 1;
        for (int i = 0; i < std::min(roundingDigits, 30); ++i)
            step *= 10;
        // For 1234.56 at 10 % h is 12345; with two digits the step is 100 and h becomes 12300,
        // that is 123.00.
        h = roundToMultipleHalfEven(h, step);
    }
    return Money::fromUnits(static_cast<std::int64_t>(h * (Money::kScale / 100)));
}

QList<Money> spreadTotal(const QList<Money> &oldAmounts, Money newTotal)
{
    QList<Money> result;
    if (oldAmounts.isEmpty())
        return result;
    Money oldTotal;
    for (Money m : oldAmounts)
        oldTotal += m;
    const qint64 count = oldAmounts.size();
    Money given;
    for (qint64 i = 0; i < count; ++i) {
        // The remainder keeps the sum exact: 100 over three equal lines gives 33, 33 and 34.
        if (i == count - 1) {
            result.append(newTotal - given);
            break;
        }
        const Money share = oldTotal > Money() ? oldAmounts[i] / oldTotal : kOne / Money::fromInt(count);
        const Money amount = (newTotal * share).rounded(0);
        result.append(amount);
        given += amount;
    }
    return result;
}

std::optional<RoomPricingInfo> loadRoomPricingInfo(fb::Transaction &transaction, qint64 roomId)
{
    fb::Statement st(transaction, QStringLiteral(
        "select P.NUMER, P.MIEJSC, P.DOSTAWEK, P.STANDARD_ID, P.AKTYWNY, T.NAZWA, T.CENAZA, V.STAWKA, V.ZWOL\n"
        "from POKOJE P\n"
        "left join STANDARDY T on T.ID = P.STANDARD_ID\n"
        "left join STAWKIVAT V on V.ID = T.STAWKIVAT_ID\n"
        "where P.ID = :ID"));
    st.setInt(QStringLiteral("ID"), roomId);
    st.execute();
    // The left joins keep a room without a standard or rate, so no row means that the room itself
    // is missing.
    if (!st.next())
        return std::nullopt;
    RoomPricingInfo info;
    info.roomId = roomId;
    info.numer = st.toString(0);
    info.places = int(st.toInt(1));
    info.extraBeds = int(st.toInt(2));
    info.standardId = st.toInt(3);
    info.active = st.toString(4).trimmed() == QLatin1String("T");
    info.standardName = st.toString(5);
    info.cenaZa = st.toString(6).trimmed();
    info.vat.rate = st.toMoney(7);
    info.vat.exempt = st.toString(8).trimmed() == QLatin1String("T");
    st.close();
    return info;
}

} // namespace hv
