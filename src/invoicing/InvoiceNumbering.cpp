#include "invoicing/InvoiceNumbering.h"

#include "core/schema/Schema.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/PolishFormat.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "invoicing/InvoiceTypes.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

#include <ibase.h>

namespace hv::invoicing {

namespace {

namespace F = schema::param::Faktura;

constexpr int kNumberLength = 32;   // FAKTURY.NUMER

QString typeLetter(char type)
{
    return QString(QChar::fromLatin1(type));
}

} // namespace

QString defaultPattern(char type)
{
    if (type == kCorrection)
        return F::FormatKorekty.defaultText();
    return type == kProforma ? F::FormatProforma.defaultText() : F::FormatNumeru.defaultText();
}

QString patternKey(char type)
{
    if (type == kCorrection)
        return QString(F::FormatKorekty.name);
    return type == kProforma ? QString(F::FormatProforma.name) : QString(F::FormatNumeru.name);
}

QString patternOf(TDM &dm, char type)
{
    return dm.GetParam(schema::param::group::Faktura, patternKey(type), defaultPattern(type));
}

QString counterKey(char type, int year)
{
    return F::counterName(typeLetter(type), year);
}

// "FV/<rrrr>/<mc>/<nr4>" issued 2025-03-07 with number 12 gives "FV/2025/03/0012". Tags outside
// the known set, such as <NR>, <nr1> or <nr10>, stay in the text as they are.
QString expandPattern(const QString &pattern, const QDate &issued, qint64 number)
{
    QString s = pattern;
    s.replace(QStringLiteral("<rrrr>"), QStringLiteral("%1").arg(issued.year(), 4, 10, QLatin1Char('0')));
    s.replace(QStringLiteral("<rr>"), QStringLiteral("%1").arg(issued.year() % 100, 2, 10, QLatin1Char('0')));
    s.replace(QStringLiteral("<mc>"), QStringLiteral("%1").arg(issued.month(), 2, 10, QLatin1Char('0')));
    const QString digits = QString::number(number);
    s.replace(QStringLiteral("<nr>"), digits);
    for (int width = 2; width <= 9; ++width) {
        // The width is a minimum: 12345 in <nr3> stays 12345. A negative number is not padded, as
        // the zeros would land before its minus sign.
        const QString padded = number < 0 ? digits : digits.rightJustified(width, QLatin1Char('0'));
        s.replace(QStringLiteral("<nr%1>").arg(width), padded);
    }
    return s;
}

// Tries the update first and inserts only when there is no row. A stored "41" or "0041" gives 42;
// text that is not a number, or has more than 18 digits, counts as 0 and gives 1.
qint64 raiseCounter(fb::Transaction &transaction, char type, int year)
{
    const QString key = counterKey(type, year);
    // The update takes the row before anything is read: a second workstation
    // raising the same counter waits for this unit or is refused.
    fb::Statement up(transaction, QStringLiteral(
        "update PARAMETRY\n"
        "set WARTOSC = iif(trim(WARTOSC) similar to '[-+]?[0-9]{1,18}', cast(trim(WARTOSC) as bigint), 0) + 1\n"
        "where GRUPA = :GRUPA and NAZWA = :NAZWA\n"
        "returning WARTOSC"));
    up.setString(QStringLiteral("GRUPA"), schema::param::group::Faktura);
    up.setString(QStringLiteral("NAZWA"), key);
    up.execute();
    if (up.rowsAffected() == 1) {
        bool ok = false;
        const qint64 n = up.toString(0).trimmed().toLongLong(&ok);
        if (!ok)
            throw fb::Error(fb::ErrorKind::Other, QStringLiteral("Licznik %1 ma niepoprawną wartość.").arg(key));
        return n;
    }
    // First document of the year: a concurrent first one fails on the key.
    fb::Statement ins(transaction, QStringLiteral(
        "insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values (:GRUPA, :NAZWA, '1')"));
    ins.setString(QStringLiteral("GRUPA"), schema::param::group::Faktura);
    ins.setString(QStringLiteral("NAZWA"), key);
    try {
        ins.execute();
    } catch (const fb::Error &e) {
        // Both codes report a duplicate key, one from a constraint and the other from a unique
        // index; other errors pass on unchanged.
        if (e.gdsCode() != isc_unique_key_violation && e.gdsCode() != isc_no_dup)
            throw;
        // The key taken by the other workstation's first document of the
        // year, committed meanwhile: a conflict like any other, to repeat.
        throw fb::Error(fb::ErrorKind::UpdateConflict, e.message(), e.gdsCode());
    }
    return 1;
}

QString assignNumber(fb::Transaction &transaction, char type, const QDate &issued)
{
    if (!issued.isValid())
        throw InvoiceError("Dokument nie ma daty wystawienia, więc nie można nadać mu numeru.");
    const qint64 n = raiseCounter(transaction, type, issued.year());
    const QString pattern = readParameter(transaction, schema::param::group::Faktura, patternKey(type))
                                .value_or(defaultPattern(type));
    const QString number = expandPattern(pattern, issued, n);
    if (number.size() > kNumberLength) {
        throw InvoiceError(QStringLiteral(
            "Numer „%1” utworzony według wzorca „%2” ma %3; mieści się najwyżej %4. "
            "Popraw format numeru w parametrach.")
                               .arg(number, pattern, countText(number.size(), noun::znak))
                               .arg(kNumberLength)
                               .toStdString());
    }
    return number;
}

QString patternProblem(const QString &pattern)
{
    static const QRegularExpression running(QStringLiteral("<nr[2-9]?>"));
    if (!running.match(pattern).hasMatch()) {
        return QStringLiteral("Format numeru „%1” nie zawiera numeru kolejnego (<nr>, <nr2> … <nr9>): "
                              "wszystkie faktury roku miałyby ten sam numer.").arg(pattern);
    }
    // The longest number of a year: December, a six-digit running number.
    const QString longest = expandPattern(pattern, QDate(2099, 12, 31), 999999);
    if (longest.size() > kNumberLength) {
        return QStringLiteral("Numer utworzony według wzorca „%1” może mieć %2; mieści się najwyżej %3.")
            .arg(pattern, countText(longest.size(), noun::znak))
            .arg(kNumberLength);
    }
    return {};
}

qint64 runningNumberOf(const QString &pattern, int year, const QString &number)
{
    // The pattern as an expression: its text literal, the date parts of the
    // year (any month), each running number a group of digits.
    static const QRegularExpression token(QStringLiteral("<rrrr>|<rr>|<mc>|<nr[2-9]?>"));
    QString rx = QStringLiteral("^");
    int at = 0;
    for (auto it = token.globalMatch(pattern); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        rx += QRegularExpression::escape(pattern.mid(at, m.capturedStart() - at));
        const QString t = m.captured();
        if (t == u"<rrrr>")
            rx += QString::number(year);
        else if (t == u"<rr>")
            rx += QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0'));
        else if (t == u"<mc>")
            rx += QStringLiteral("(?:0[1-9]|1[0-2])");
        else
            rx += QStringLiteral("(\\d+)");
        at = m.capturedEnd();
    }
    rx += QRegularExpression::escape(pattern.mid(at)) + QStringLiteral("$");
    const QRegularExpressionMatch m = QRegularExpression(rx).match(number.trimmed());
    if (!m.hasMatch() || m.lastCapturedIndex() < 1)
        return -1;
    bool ok = false;
    const qint64 n = m.captured(1).toLongLong(&ok);
    return ok ? n : -1;
}

qint64 highestIssuedNumber(fb::Transaction &transaction, int year, char type)
{
    const QString pattern = readParameter(transaction, schema::param::group::Faktura, patternKey(type))
                                .value_or(defaultPattern(type));
    fb::Statement st(transaction, QStringLiteral(
        "select NUMER from FAKTURY where TYP = :TYP and NUMER is not null\n"
        "  and DATAW >= :D1 and DATAW <= :D2"));
    st.setString(QStringLiteral("TYP"), typeLetter(type));
    st.setDate(QStringLiteral("D1"), QDate(year, 1, 1));
    st.setDate(QStringLiteral("D2"), QDate(year, 12, 31));
    st.execute();
    qint64 highest = 0;
    while (st.next()) {
        const QString number = st.toString(0);
        qint64 n = runningNumberOf(pattern, year, number);
        if (n < 0)
            n = runningNumberOf(defaultPattern(type), year, number);
        highest = std::max(highest, n);
    }
    return highest;
}

QStringList counterYears(fb::Transaction &transaction, int currentYear)
{
    QSet<QString> years;
    fb::Statement st(transaction, QStringLiteral(
        "select NAZWA from PARAMETRY where GRUPA = :GRUPA and NAZWA starting with :PREFIX"));
    st.setString(QStringLiteral("GRUPA"), schema::param::group::Faktura);
    st.setString(QStringLiteral("PREFIX"), F::CounterPrefix);
    st.execute();
    // In "ANumerF2025" the prefix and type letter fill positions 0 to 6, so the year starts at 7.
    // The set merges the years of both types.
    while (st.next())
        years.insert(st.toString(0).mid(7, 4));
    // Added even without a counter, so the list is never empty.
    years.insert(QString::number(currentYear));
    QStringList list(years.begin(), years.end());
    list.sort();
    return list;
}

QString printAsTitle(TDM &dm)
{
    // Trimmed before the test, so a title of spaces also falls back to the default.
    const QString title = dm.GetParam(F::DrukujJako.group, F::DrukujJako.name, F::DrukujJako.defaultText()).trimmed();
    return title.isEmpty() ? F::DrukujJako.defaultText() : title;
}

QString documentTitle(char type, const QString &printAs)
{
    if (type == kProforma)
        return QStringLiteral("PROFORMA");
    if (type == kCorrection)
        return QStringLiteral("FAKTURA KORYGUJĄCA");
    const QString title = printAs.toUpper();
    return title == QLatin1String("FAKTURA") ? QStringLiteral("FAKTURA VAT") : title;
}

QString typeCaption(char type, const QString &printAs, bool outsideKsef)
{
    if (type == kCorrection)
        return QStringLiteral("Korekta");
    if (type == kProforma)
        return QStringLiteral("Proforma");
    // A structured invoice is always a VAT invoice, whatever the print-as title.
    return outsideKsef ? printAs : QStringLiteral("Faktura");
}

} // namespace hv::invoicing
