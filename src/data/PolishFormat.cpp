#include "data/PolishFormat.h"

#include <algorithm>
#include <cstdint>

namespace hv {

namespace polish {

const QLocale &locale()
{
    static const QLocale pl(QLocale::Polish, QLocale::Poland);
    return pl;
}

QDate nullDate()
{
    return QDate(1899, 12, 30);
}

} // namespace polish

namespace {

// Magnitude in units of the last decimal kept (0 to 4 decimals), rounded
// half away from zero, and the sign.
std::uint64_t scaled(Money value, int decimals, bool &negative)
{
    std::uint64_t scale = 1;
    for (int i = decimals; i < 4; ++i)
        scale *= 10;
    const std::int64_t u = value.units();
    negative = u < 0;
    // Negating in unsigned arithmetic also works for the smallest 64-bit value, which has no
    // positive counterpart.
    const std::uint64_t mag = negative ? std::uint64_t(0) - std::uint64_t(u) : std::uint64_t(u);
    // With two decimals scale is 100: 123450 units give 1234 and remainder 50, which reaches half,
    // so the result is 1235, shown as 12,35. Money::rounded gives 12.3400 for the same amount.
    const std::uint64_t n = mag / scale + (mag % scale >= (scale + 1) / 2 && scale > 1 ? 1 : 0);
    if (n == 0)
        negative = false;   // no "-0,00"
    return n;
}

QString formatScaled(Money value, int decimals, bool grouped)
{
    decimals = std::clamp(decimals, 0, 4);
    std::uint64_t unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    bool negative = false;
    const std::uint64_t h = scaled(value, decimals, negative);
    const QString digits = QString::number(h / unit);
    QString whole;
    if (grouped) {
        const qsizetype n = digits.size();
        for (qsizetype i = 0; i < n; ++i) {
            // A separator goes before a digit when the number of digits left is a multiple of
            // three: "1234567" gets one at i = 1 (6 left) and at i = 4 (3 left).
            if (i > 0 && (n - i) % 3 == 0)
                whole += polish::kThousandsSeparator;
            whole += digits[i];
        }
    } else {
        whole = digits;
    }
    QString text;
    if (negative)
        text += u'-';
    text += whole;
    if (decimals > 0) {
        text += polish::kDecimalSeparator;
        // Padding to the full width matters: h = 1205 must give 12,05 and not 12,5.
        text += QStringLiteral("%1").arg(h % unit, decimals, 10, QLatin1Char('0'));
    }
    return text;
}

// A whole number as the date parts are read: optional sign, decimal digits,
// surrounding blanks ignored. Anything else is not a number.
bool readPart(const QString &part, int &value)
{
    bool ok = false;
    const int v = part.trimmed().toInt(&ok, 10);
    // On failure value keeps what the caller put there; parseDateFixed relies on this for its
    // defaults.
    if (ok)
        value = v;
    return ok;
}

} // namespace

QString formatMoney(Money value)
{
    return formatScaled(value, 2, true);
}

QString formatGrouped(Money value, int decimals)
{
    return formatScaled(value, decimals, true);
}

QString formatMoneyEdit(Money value)
{
    return formatScaled(value, 2, false);
}

bool tryParseMoney(const QString &text, Money &out)
{
    QString t = text;
    t.remove(polish::kThousandsSeparator);
    t.remove(u' ');
    if (t.isEmpty())
        return false;
    return Money::fromDecimalText(t, out);
}

Money parseMoney(const QString &text)
{
    Money m;
    if (!tryParseMoney(text, m))
        return Money();
    return m;
}

QString formatDecimal(Money value)
{
    QString text = value.toDecimalText();   // "-12.5000"
    // The text has a point and four decimals, so the loop stops at the point at the latest and
    // cannot eat zeros of the whole part: "100.0000" becomes "100." and then "100".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    text.replace(u'.', polish::kDecimalSeparator);
    return text;
}

QString vatRateText(Money rate, bool exempt)
{
    if (exempt)
        return QStringLiteral("zw");
    return formatDecimal(rate) + QStringLiteral(" %");
}

QString formatDate(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1-%2-%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QDate parseDateFixed(const QString &text, bool *ok)
{
    int day = 1;
    int month = 1;
    int year = 2000;
    // The characters between the parts are skipped unchecked, so "14.03.2025" and "14-03-2025"
    // read the same. "14-xx-2025" gives 14 January 2025 and counts as valid.
    readPart(text.mid(0, 2), day);
    readPart(text.mid(3, 2), month);
    readPart(text.mid(6, 4), year);
    // Years outside 1..9999 cannot be written back as "DD-MM-YYYY".
    const QDate date = (year >= 1 && year <= 9999) ? QDate(year, month, day) : QDate();
    if (ok)
        *ok = date.isValid();
    // The substitute is itself a valid QDate, so formatDate prints it; a caller that must notice
    // the failure needs ok.
    return date.isValid() ? date : polish::nullDate();
}

QString formatShortDate(const QDate &date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1.%2.%3")
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString weekdayName(const QDate &date)
{
    if (!date.isValid())
        return QString();
    QString name = polish::locale().dayName(date.dayOfWeek(), QLocale::LongFormat);
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

QDate monthEnd(const QDate &date)
{
    if (!date.isValid())
        return QDate();
    // The day count follows leap years: a date in February 2024 gives the 29th.
    return QDate(date.year(), date.month(), date.daysInMonth());
}

QString nounForm(qint64 count, const CountedNoun &noun)
{
    // The magnitude alone decides; unsigned so that the lowest value has one too.
    const quint64 n = count < 0 ? 0 - quint64(count) : quint64(count);
    if (n == 1)
        return noun.one.toString();
    const quint64 units = n % 10, tens = n % 100;
    if (units >= 2 && units <= 4 && !(tens >= 12 && tens <= 14))
        return noun.few.toString();
    return noun.many.toString();
}

QString countText(qint64 count, const CountedNoun &noun)
{
    return QString::number(count) + u' ' + nounForm(count, noun);
}

} // namespace hv
