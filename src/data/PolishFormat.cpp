#include "data/PolishFormat.h"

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

// Magnitude in hundredths, rounded half away from zero, and the sign.
std::uint64_t hundredths(Money value, bool &negative)
{
    const std::int64_t u = value.units();
    negative = u < 0;
    const std::uint64_t mag = negative ? std::uint64_t(0) - std::uint64_t(u) : std::uint64_t(u);
    std::uint64_t h = mag / 100;
    if (mag % 100 >= 50)
        ++h;
    if (h == 0)
        negative = false;   // no "-0,00"
    return h;
}

QString formatHundredths(Money value, bool grouped)
{
    bool negative = false;
    const std::uint64_t h = hundredths(value, negative);
    const QString digits = QString::number(h / 100);
    QString whole;
    if (grouped) {
        const qsizetype n = digits.size();
        for (qsizetype i = 0; i < n; ++i) {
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
    text += polish::kDecimalSeparator;
    text += QStringLiteral("%1").arg(h % 100, 2, 10, QLatin1Char('0'));
    return text;
}

// A whole number as the date parts are read: optional sign, decimal digits,
// surrounding blanks ignored. Anything else is not a number.
bool readPart(const QString &part, int &value)
{
    bool ok = false;
    const int v = part.trimmed().toInt(&ok, 10);
    if (ok)
        value = v;
    return ok;
}

} // namespace

QString formatMoney(Money value)
{
    return formatHundredths(value, true);
}

QString formatMoneyEdit(Money value)
{
    return formatHundredths(value, false);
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
    readPart(text.mid(0, 2), day);
    readPart(text.mid(3, 2), month);
    readPart(text.mid(6, 4), year);
    // Years outside 1..9999 cannot be written back as "DD-MM-YYYY".
    const QDate date = (year >= 1 && year <= 9999) ? QDate(year, month, day) : QDate();
    if (ok)
        *ok = date.isValid();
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
    return QDate(date.year(), date.month(), date.daysInMonth());
}

} // namespace hv
