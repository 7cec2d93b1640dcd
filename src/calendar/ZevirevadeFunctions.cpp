/*
 * Runs the date functions of the script language on an already split expression. callFunction
 * picks a function by the first token, and the function fetches its arguments by place, converts
 * them and returns text. Helpers report a bad argument by throwing ArgumentError, which
 * callFunction turns into the returned text, so that exception does not leave callFunction. Dates
 * travel between functions as "YYYY-MM-DD" text: writeDate makes it and readDate takes it apart.
 */
#include "calendar/ZevirevadeFunctions.h"

#include "calendar/Zevirevade.h"

#include <QLocale>

#include <limits>

namespace hv::zevirevade {

namespace {

// An argument that cannot be used; its text becomes the function's value.
struct ArgumentError
{
    // Goes into the result after the prefix "Error: ".
    QString message;
};

const QLocale &polishLocale()
{
    static const QLocale pl(QLocale::Polish, QLocale::Poland);
    return pl;
}

// The token at a 1-based place.
const QString &argument(const QStringList &tokens, qsizetype place)
{
    // tokens.first() needs a non-empty list; callFunction has returned already when there are no
    // tokens.
    if (place > tokens.size())
        throw ArgumentError{QStringLiteral("brak argumentu %1 funkcji %2").arg(place).arg(tokens.first().toLower())};
    return tokens.at(place - 1);
}

// A whole number as a user would write one: an optional sign and decimal
// digits (leading zeros allowed, as in 03), within 32 bits.
qint64 toInteger(const QString &text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    // Catches the empty text as well as a lone sign.
    if (i == text.size())
        throw ArgumentError{QStringLiteral("'%1' nie jest liczbą całkowitą").arg(text)};
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            throw ArgumentError{QStringLiteral("'%1' nie jest liczbą całkowitą").arg(text)};
        value = value * 10 + (c - u'0');
        // One more than the 32-bit maximum is let through here, because the sign is applied later:
        // 2147483648 is valid as -2147483648. Stopping inside the loop also keeps a long run of
        // digits from overflowing the 64-bit value.
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            throw ArgumentError{QStringLiteral("'%1' nie jest liczbą całkowitą").arg(text)};
    }
    value = negative ? -value : value;
    // Rejects the one value the loop let through too generously, 2147483648 without a minus.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        throw ArgumentError{QStringLiteral("'%1' nie jest liczbą całkowitą").arg(text)};
    return value;
}

QDate makeDate(qint64 year, qint64 month, qint64 day)
{
    // The year is tested before the casts. QDate itself rejects impossible days, such as 30
    // February, by being invalid.
    const QDate date = (year >= 1 && year <= 9999) ? QDate(int(year), int(month), int(day)) : QDate();
    if (!date.isValid())
        throw ArgumentError{QStringLiteral("nieprawidłowa data (rok %1, miesiąc %2, dzień %3)").arg(year).arg(month).arg(day)};
    return date;
}

// Characters 1-4 are the year, 6-7 the month, 9-10 the day.
QDate readDate(const QString &text)
{
    // The separators at characters 5 and 8 are not looked at, and text after character 10 is
    // ignored. A failure in one part is reported again with the whole text, which tells the user
    // more than the part alone.
    try {
        return makeDate(toInteger(text.mid(0, 4)), toInteger(text.mid(5, 2)), toInteger(text.mid(8, 2)));
    } catch (const ArgumentError &) {
        throw ArgumentError{QStringLiteral("'%1' nie jest datą RRRR-MM-DD").arg(text)};
    }
}

QString unquote(const QString &text)
{
    // Drops the first and last character whatever they are; two characters or fewer leave nothing,
    // so "''" means an empty argument.
    return text.size() <= 2 ? QString() : text.mid(1, text.size() - 2);
}

QString dateFunction(const QStringList &tokens)
{
    // In date(2024,3,31) the parentheses and commas are tokens too, which puts the numbers at
    // places 3, 5 and 7.
    return writeDate(makeDate(toInteger(argument(tokens, 3)), toInteger(argument(tokens, 5)),
                              toInteger(argument(tokens, 7))));
}

QString formatDateFunction(const QStringList &tokens)
{
    const QDate date = readDate(argument(tokens, 3));
    const QString format = unquote(argument(tokens, 5));
    const QString prefix = unquote(argument(tokens, 7));
    const QString suffix = unquote(argument(tokens, 9));
    return Zevirevade::trim(prefix + formatDate(date, format) + suffix);
}

QString incDayFunction(const QStringList &tokens)
{
    const QDate date = readDate(argument(tokens, 3));
    const QString &days = argument(tokens, 5);
    // The minus is a separator and so a token of its own: in incday(2024-03-31,-2), with the date
    // coming from a variable, place 5 is "-" and place 6 is "2".
    const qint64 shift = days == QLatin1String("-") ? -toInteger(argument(tokens, 6)) : toInteger(days);
    const QDate moved = date.addDays(shift);
    if (!moved.isValid() || moved.year() < 1 || moved.year() > 9999)
        throw ArgumentError{QStringLiteral("data poza zakresem lat 1-9999")};
    return writeDate(moved);
}

} // namespace

QString writeDate(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString formatDate(const QDate &date, const QString &format)
{
    const QLocale &pl = polishLocale();
    auto pad2 = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    QString out;
    const qsizetype n = format.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = format.at(i);
        if (c == u'\'' || c == u'"') {
            // An unclosed quote runs to the end of the format.
            const qsizetype close = format.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? n : close;
            out += format.mid(i + 1, end - i - 1);
            i = close < 0 ? n : close + 1;
            continue;
        }
        const QChar lower = c.toLower();
        if (lower != u'd' && lower != u'm' && lower != u'y') {
            out += c;
            ++i;
            continue;
        }
        qsizetype count = 1;
        // Takes the whole run of one letter in either case, so "Mm" counts as two.
        while (i + count < n && format.at(i + count).toLower() == lower)
            ++count;
        i += count;
        if (lower == u'd') {
            switch (count) {
            case 1: out += QString::number(date.day()); break;
            case 2: out += pad2(date.day()); break;
            case 3: out += pl.dayName(date.dayOfWeek(), QLocale::ShortFormat); break;
            case 4: out += pl.dayName(date.dayOfWeek(), QLocale::LongFormat); break;
            // Calls itself with a fixed format that has no run of five letters, so it goes one
            // level deep.
            case 5: out += formatDate(date, QStringLiteral("dd.mm.yyyy")); break;
            default:
                out += QString::number(date.day()) + u' ' + pl.monthName(date.month(), QLocale::LongFormat) + u' '
                       + QString::number(date.year());
                break;
            }
        } else if (lower == u'm') {
            switch (count) {
            case 1: out += QString::number(date.month()); break;
            case 2: out += pad2(date.month()); break;
            // Months standing alone use the nominative form, while the long date above uses the
            // form that follows a day number.
            case 3: out += pl.standaloneMonthName(date.month(), QLocale::ShortFormat); break;
            default: out += pl.standaloneMonthName(date.month(), QLocale::LongFormat); break;
            }
        } else {
            // One or two letters give the last two digits, so 2005 becomes "05"; three or more
            // give four digits.
            if (count <= 2)
                out += pad2(date.year() % 100);
            else
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
        }
    }
    return out;
}

std::optional<QString> callFunction(const QStringList &tokens)
{
    if (tokens.isEmpty())
        return std::nullopt;
    const QString name = tokens.first().toLower();
    QString (*function)(const QStringList &) = nullptr;
    if (name == QLatin1String("date"))
        function = dateFunction;
    else if (name == QLatin1String("formatdate"))
        function = formatDateFunction;
    else if (name == QLatin1String("incday"))
        function = incDayFunction;
    else
        return std::nullopt;
    try {
        return function(tokens);
    } catch (const ArgumentError &e) {
        // A bad argument is a value for the script, not an end to its run. It is still an engaged
        // optional, so the caller does not go on to arithmetic.
        return QStringLiteral("Error: ") + e.message;
    }
}

} // namespace hv::zevirevade
