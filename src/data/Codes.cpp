#include "data/Codes.h"

#include "data/PolishFormat.h"

namespace hv {

namespace {

// Red sits in the lowest byte, so kMaroon is 0x000080 and kNavy is 0x800000.
constexpr quint32 kBlack = rgbColor(0, 0, 0);
constexpr quint32 kMaroon = rgbColor(128, 0, 0);
constexpr quint32 kNavy = rgbColor(0, 0, 128);
constexpr quint32 kGreen = rgbColor(0, 128, 0);
constexpr quint32 kDarkGrey = rgbColor(68, 68, 68);
constexpr quint32 kRed = rgbColor(255, 0, 0);

} // namespace

QString statusName(const QString &code)
{
    if (code == u"R")
        return QStringLiteral("Rezerwacja");
    if (code == u"P")
        return QStringLiteral("Przedpłata");
    if (code == u"Z")
        return QStringLiteral("Zapłacone");
    return code;
}

quint32 statusColor(const QString &code)
{
    if (code == u"R")
        return kMaroon;
    if (code == u"P")
        return kNavy;
    if (code == u"Z")
        return kGreen;
    return kBlack;
}

QString checkInName(const QString &code)
{
    if (code == u"N")
        return QStringLiteral("Niezameldowany");
    if (code == u"Z")
        return QStringLiteral("Zameldowany");
    if (code == u"W")
        return QStringLiteral("Wymeldowany");
    return code;
}

quint32 checkInColor(const QString &code)
{
    if (code == u"N")
        return kMaroon;
    if (code == u"Z")
        return kGreen;
    if (code == u"W")
        return kDarkGrey;
    return kRed;
}

QString bookingStatus(Money gross, Money prepayment, Money paid)
{
    const Money zero;
    const Money g = gross.toGrosze(), p = prepayment.toGrosze(), w = paid.toGrosze();
    if (g > zero && w >= g)
        return QStringLiteral("Z");
    if (p > zero && w >= p)
        return QStringLiteral("P");
    return QStringLiteral("R");
}

Money amountLeft(Money gross, Money paid)
{
    return gross.toGrosze() - paid.toGrosze();
}

QString bookingNumber(const QString &idText, const QString &dateText)
{
    return idText + u'/' + dateText;
}

QString bookingGoneMessage(qint64 id)
{
    return QStringLiteral("Rezerwacja nr %1 nie istnieje; mogła zostać usunięta na innym stanowisku.").arg(id);
}

QString bookingNumber(qint64 id, const QDate &bookingDate)
{
    return bookingNumber(QString::number(id), formatShortDate(bookingDate));
}

QString colorToHtml(quint32 color)
{
    // Padding to six digits fixes the position of each colour pair for the swap below. kMaroon
    // gives "000080", which becomes "800000".
    const QString bgr = QStringLiteral("%1").arg(color & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toLower();
    return bgr.mid(4, 2) + bgr.mid(2, 2) + bgr.mid(0, 2);
}

QString priceBasisName(const QString &code)
{
    if (code == u"O")
        return QStringLiteral("Osobę");
    if (code == u"P")
        return QStringLiteral("Pokój");
    return QString();
}

QString flagText(const QString &code)
{
    return code == u"T" ? QStringLiteral("Tak") : QString();
}

QString invoiceTypeName(const QString &code, const QString &printAsTitle)
{
    if (code == u"F")
        return printAsTitle;
    if (code == u"P")
        return QStringLiteral("Proforma");
    return code;
}

} // namespace hv
