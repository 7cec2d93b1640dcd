#include "notifications/NotificationFields.h"

#include "core/PropertyData.h"
#include "core/schema/Schema.h"
#include "data/Codes.h"
#include "data/HtmlText.h"
#include "data/PolishFormat.h"

#include <QHash>
#include <QRegularExpression>

namespace hv {

namespace {

// A client's multi-line value on one line.
QString oneLine(QString text)
{
    // The white space around a break is taken with it, and blank lines collapse: "Długa 5 \r\n\r\n
    // Kraków" becomes "Długa 5, Kraków". Trimming first keeps a break at either end from leaving a
    // stray comma.
    static const QRegularExpression breaks(QStringLiteral("\\s*(\\r\\n|\\r|\\n)\\s*"));
    return text.trimmed().replace(breaks, QStringLiteral(", "));
}

QString propertyLines(QString text)
{
    return text.replace(schema::param::LineSeparator, QStringLiteral("\n"));
}

} // namespace

NotificationFields notificationFields(const NotificationData &d, const PropertyData &p, const QDate &today)
{
    const auto code = [](const char *name) { return QStringLiteral("«%1»").arg(QLatin1String(name)); };
    return {
        {code("MIEJSCOWOSC"), p.town},
        {code("DATA"), formatDate(today)},
        {code("OBIEKT.NAZWA"), propertyLines(p.name)},
        {code("OBIEKT.ADRES"), propertyLines(p.address)},
        {code("OBIEKT.NIP"), p.nip},
        {code("OBIEKT.EMAIL"), p.email},
        {code("OBIEKT.WWW"), p.www},
        {code("OBIEKT.TELEFON"), p.phone},
        {code("OBIEKT.BANK"), p.bank},
        {code("OBIEKT.KONTO"), p.account},
        {code("KLIENT.NAZWA"), oneLine(d.clientName)},
        {code("KLIENT.ADRES"), oneLine(d.clientAddress)},
        {code("KLIENT.KONTAKT"), d.contact},
        {code("KLIENT.EMAIL"), d.email},
        {code("KLIENT.NIP"), d.nip},
        {code("KLIENT.PESEL"), d.pesel},
        {code("KLIENT.NRDOWODU"), d.idCard},
        {code("REZERWACJA.NUMER"), bookingNumber(d.bookingId, d.bookingDate)},
        {code("REZERWACJA.DATAZGLOSZ"), formatShortDate(d.bookingDate)},
        {code("REZERWACJA.DATAOD"), formatShortDate(d.arrival)},
        {code("REZERWACJA.DATADO"), formatShortDate(d.departure)},
        {code("REZERWACJA.BRUTTO"), formatMoney(d.gross)},
        {code("REZERWACJA.PPLATA"), formatMoney(d.prepayment)},
        {code("REZERWACJA.WPLAC"), formatMoney(d.paid)},
        {code("REZERWACJA.POZOSTALO"), formatMoney(amountLeft(d.gross, d.paid))},
        {code("REZERWACJA.STATUS"), statusName(d.status)},
        {code("REZERWACJA.OSOB"), QString::number(d.persons)},
        {code("REZERWACJA.POKOI"), QString::number(d.rooms)},
    };
}

QString fillTemplate(QString text, const NotificationFields &fields, FillAs as)
{
    if (as == FillAs::Html) {
        text.replace(QLatin1String("&laquo;"), QStringLiteral("«"));
        text.replace(QLatin1String("&raquo;"), QStringLiteral("»"));
        text.replace(QLatin1String("&#171;"), QStringLiteral("«"));
        text.replace(QLatin1String("&#187;"), QStringLiteral("»"));
    }
    // One pass, so that a value that happens to hold a code stays as it is.
    QHash<QString, QString> values;
    for (const auto &[code, value] : fields)
        values.insert(code, as == FillAs::Html
                                ? htmlText(value)
                                : oneLine(value));
    static const QRegularExpression codes(QStringLiteral("«[^«»]*»"));
    QString out;
    qsizetype from = 0;
    for (auto it = codes.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const auto found = values.constFind(m.captured());
        if (found == values.cend())
            continue;
        out += QStringView(text).mid(from, m.capturedStart() - from);
        out += *found;
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    text = out;
    return text;
}

} // namespace hv
