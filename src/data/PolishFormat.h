#pragma once

#include "data/Money.h"

#include <QDate>
#include <QLocale>
#include <QString>

namespace hv {

// Money, rate and date texts made and read with fixed Polish settings, whatever
// the machine's own locale: decimal comma, U+00A0 between thousands, Polish names.
namespace polish {

inline constexpr QChar kDecimalSeparator = u',';
inline constexpr QChar kThousandsSeparator = QChar(0x00A0);

// Polish locale data (day and month names); never the system locale.
const QLocale &locale();

// The date a failed date conversion gives: 30-12-1899.
QDate nullDate();

} // namespace polish

// "# ### ### ##0.00": two decimals, U+00A0 between thousands, "-1 234,50".
// The four stored decimals are rounded to two with halves away from zero,
// the usual rule for amounts on screen and paper.
QString formatMoney(Money value);
// As formatMoney with 0 to 4 decimals ("# ##0", "# ##0.000").
QString formatGrouped(Money value, int decimals);
// Edit pattern "0.00": no grouping, two decimals, decimal comma ("1234,50").
QString formatMoneyEdit(Money value);
// Removes every space and U+00A0, then reads a decimal number with ',' or '.'
// as the separator (more than four decimals round half to even).
// Unreadable text (letters, two separators, nothing at all) gives 0.
Money parseMoney(const QString &text);
// As parseMoney, but tells whether the text was readable.
bool tryParseMoney(const QString &text, Money &out);

// Decimal comma, as many decimals as needed and no trailing zeros ("5,5", "23", "-0,25").
QString formatDecimal(Money value);
// "zw" when exempt, else formatDecimal(rate) + " %" ("23 %", "5,5 %").
QString vatRateText(Money rate, bool exempt);

// "DD-MM-YYYY"; an invalid (null) QDate gives the empty text.
QString formatDate(const QDate &date);
// Fixed positions: characters 1-2 are the day, 4-5 the month, 7-10 the year.
// A part that is not a number counts as day 1, month 1, year 2000. An
// impossible date sets *ok to false and gives polish::nullDate().
QDate parseDateFixed(const QString &text, bool *ok = nullptr);
// Short date of the booking numbers and of texts that follow the system's short
// form: "dd.MM.yyyy" (14.03.2025); empty for an invalid date.
QString formatShortDate(const QDate &date);
// Full Polish weekday name with a capital first letter ("Poniedziałek").
QString weekdayName(const QDate &date);
// Last day of the date's month.
QDate monthEnd(const QDate &date);

// A noun's three forms after a number: 1 znak, 2 znaki, 5 znaków.
struct CountedNoun
{
    QStringView one;    // exactly 1
    QStringView few;    // ending in 2, 3 or 4, but not 12, 13 or 14
    QStringView many;   // every other count, 0 too
};

namespace noun {
inline constexpr CountedNoun znak{u"znak", u"znaki", u"znaków"};
inline constexpr CountedNoun bajt{u"bajt", u"bajty", u"bajtów"};
inline constexpr CountedNoun krok{u"krok", u"kroki", u"kroków"};
} // namespace noun

// The form of the noun that follows the count (the sign plays no part).
QString nounForm(qint64 count, const CountedNoun &noun);
// The count and its noun: "33 znaki", "1 znak", "12 znaków".
QString countText(qint64 count, const CountedNoun &noun);

} // namespace hv
