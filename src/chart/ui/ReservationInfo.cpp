#include "chart/ui/ReservationInfo.h"

#include "chart/ui/TFunGDIPlus.h"
#include "data/DataServices.h"
#include "data/HtmlText.h"

#include <QRegularExpression>
#include <QStringList>

namespace hv {

QString reservationInfoText(const ReservationInfoData &d)
{
    QString text;
    // Names come from the database: escaped so that a "<" in them stays text.
    text += QStringLiteral("Nr Rezerwacji: <A href=\"UID:%1\"> %2 </A><BR>")
                .arg(d.bookingId)
                .arg(htmlText(d.bookingNumber));
    text += QStringLiteral("<A href=\"USER:%1\"><B> %2 </B></A><BR>").arg(d.clientId).arg(htmlText(d.clientName));
    const QStringList lines = d.roomsText.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        const QString idText = eq > 0 ? line.left(eq) : QString();
        const QString shown = htmlText(eq > 0 ? line.mid(eq + 1) : line);
        bool ok = false;
        const qint64 id = idText.toLongLong(&ok);
        if (ok && id == d.reservationId)
            text += shown + QStringLiteral("<BR>");
        else
            text += QStringLiteral("<FONT color=\"#808080\">") + shown + QStringLiteral("</FONT><BR>");
    }
    const QChar status = d.paymentStatus.isEmpty() ? QChar() : d.paymentStatus.at(0);
    const QChar checkIn = d.checkIn.isEmpty() ? QChar() : d.checkIn.at(0);
    text += QStringLiteral("Status opłat: <IND x=\"70\"> <IMG src=\"img%1\"> <FONT color=\"#%2\"> %3 </FONT><BR>")
                .arg(TFunGDIPlus::paymentIcon(status))
                .arg(TDM::ColorToHtml(TDM::StatusColor(d.paymentStatus)))
                .arg(TDM::StatusName(d.paymentStatus));
    text += QStringLiteral("Meldunek: <IND x=\"70\"> <IMG src=\"img%1\"> <FONT color=\"#%2\"> %3 </FONT><BR>")
                .arg(TFunGDIPlus::checkInIcon(checkIn))
                .arg(TDM::ColorToHtml(TDM::CheckInColor(d.checkIn)))
                .arg(TDM::CheckInName(d.checkIn));
    return text;
}

QString reservationInfoHtml(const QString &infoText)
{
    // The first group is lazy, so the line is cut at its first mark: "Meldunek: ", then "70", then
    // the rest.
    static const QRegularExpression ind(QStringLiteral("^(.*?)<IND x=\"(\\d+)\">(.*)$"));
    QString html = QStringLiteral("<html><body style=\"white-space:nowrap\">");
    const QStringList lines = infoText.split(QStringLiteral("<BR>"), Qt::SkipEmptyParts);
    // Neighbouring indented lines share one table, so their second parts line up.
    bool inTable = false;
    for (const QString &line : lines) {
        const QRegularExpressionMatch m = ind.match(line);
        if (m.hasMatch()) {
            if (!inTable)
                html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"0\">");
            inTable = true;
            QString rest = m.captured(3);
            rest.replace(QStringLiteral("<IMG src=\""), QStringLiteral("<img style=\"vertical-align:middle\" src=\""));
            // The arg() with several strings fills all places in one pass, so a "%2" inside the
            // captured text stays as it is.
            html += QStringLiteral("<tr><td width=\"%1\">%2</td><td>%3</td></tr>").arg(m.captured(2), m.captured(1), rest);
            continue;
        }
        if (inTable)
            html += QStringLiteral("</table>");
        inTable = false;
        html += QStringLiteral("<div>") + line + QStringLiteral("</div>");
    }
    // A text that ends with an indented line, as the check-in line does, leaves its table open
    // after the loop.
    if (inTable)
        html += QStringLiteral("</table>");
    // Names were escaped earlier, so their "<" is already "&lt;" and these replacements touch only
    // real tags.
    html.replace(QStringLiteral("<A href="), QStringLiteral("<a href="));
    html.replace(QStringLiteral("</A>"), QStringLiteral("</a>"));
    html.replace(QStringLiteral("<FONT color="), QStringLiteral("<font color="));
    html.replace(QStringLiteral("</FONT>"), QStringLiteral("</font>"));
    html += QStringLiteral("</body></html>");
    return html;
}

QString dateHeaderHint(const QString &dayName, const QString &dayKey, const QString &holiday)
{
    QString hint = dayName + QStringLiteral("<BR>") + dayKey;
    if (!holiday.isEmpty())
        hint += QStringLiteral("<BR><FONT color=\"clMaroon\">") + htmlText(holiday) + QStringLiteral("</FONT>");
    return hint;
}

QString hintHtml(const QString &hint)
{
    QString html = hint;
    // The quotes belong to the search text, so the bare word in a hint's wording is not changed.
    html.replace(QStringLiteral("\"clMaroon\""), QStringLiteral("\"#800000\""));
    return QStringLiteral("<html>") + html + QStringLiteral("</html>");
}

bool parseInfoLink(const QString &link, QString *kind, qint64 *id)
{
    static const QRegularExpression re(QStringLiteral("^(UID|USER):(\\d+)$"));
    const QRegularExpressionMatch m = re.match(link.trimmed());
    if (!m.hasMatch())
        return false;
    bool ok = false;
    const qint64 value = m.captured(2).toLongLong(&ok);
    // A number too long for qint64 passes the pattern but stops here. The outputs are written only
    // after both checks, so they keep their values on false; either pointer may be null.
    if (!ok)
        return false;
    if (kind)
        *kind = m.captured(1);
    if (id)
        *id = value;
    return true;
}

} // namespace hv
