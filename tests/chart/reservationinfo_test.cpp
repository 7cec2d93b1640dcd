/*
 * Pins the exact text and links shown for one reservation. A filled data struct becomes tagged
 * lines, those lines become HTML, and the date hints go through the same two steps. Link parsing
 * is the way back: it turns the UID: and USER: targets written into the text into a kind and an
 * id. The tests share no state.
 */
#include "chart/ui/ReservationInfo.h"

#include <gtest/gtest.h>

using namespace hv;

TEST(ReservationInfoTest, TextNamesTheBookingClientRoomsAndStatuses)
{
    ReservationInfoData d;
    d.bookingId = 57;
    d.bookingNumber = QStringLiteral("57/14.03.2025");
    d.clientId = 8;
    d.clientName = QStringLiteral("Kowalski Jan");
    d.reservationId = 101;
    d.roomsText = QStringLiteral("\n100=10-05-2025 ÷ 12-05-2025,  Pokój '101'\n101=12-05-2025 ÷ 14-05-2025,  Pokój '102'");
    d.paymentStatus = QStringLiteral("P");
    d.checkIn = QStringLiteral("Z");
    EXPECT_EQ(reservationInfoText(d),
              QStringLiteral("Nr Rezerwacji: <A href=\"UID:57\"> 57/14.03.2025 </A><BR>"
                             "<A href=\"USER:8\"><B> Kowalski Jan </B></A><BR>"
                             "<FONT color=\"#808080\">10-05-2025 ÷ 12-05-2025,  Pokój '101'</FONT><BR>"
                             "12-05-2025 ÷ 14-05-2025,  Pokój '102'<BR>"
                             "Status opłat: <IND x=\"70\"> <IMG src=\"img19\"> <FONT color=\"#000080\"> Przedpłata </FONT><BR>"
                             "Meldunek: <IND x=\"70\"> <IMG src=\"img22\"> <FONT color=\"#008000\"> Zameldowany </FONT><BR>"));

    // Names from the database stay text.
    d.clientName = QStringLiteral("A<B>&C");
    d.paymentStatus = QStringLiteral("R");
    d.checkIn = QStringLiteral("W");
    const QString text = reservationInfoText(d);
    // Only the name is escaped; the bold tags around it must stay real markup.
    EXPECT_TRUE(text.contains(QStringLiteral("<B> A&lt;B&gt;&amp;C </B>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<IMG src=\"img18\"> <FONT color=\"#800000\"> Rezerwacja </FONT>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<IMG src=\"img23\"> <FONT color=\"#444444\"> Wymeldowany </FONT>")));
}

TEST(ReservationInfoTest, HtmlLinesUpTheIndentedLinesInOneTable)
{
    const QString html = reservationInfoHtml(QStringLiteral(
        "Nr Rezerwacji: <A href=\"UID:5\"> 5/01.01.2025 </A><BR>"
        "Status opłat: <IND x=\"70\"> <IMG src=\"img18\"> x<BR>"
        "Meldunek: <IND x=\"70\"> <IMG src=\"img21\"> y<BR>"));
    EXPECT_TRUE(html.contains(QStringLiteral("<div>Nr Rezerwacji: <a href=\"UID:5\"> 5/01.01.2025 </a></div>")));
    // Two neighbouring lines with the same indent give two rows of a single table, so their second
    // columns align.
    EXPECT_EQ(html.count(QStringLiteral("<table")), 1);
    EXPECT_EQ(html.count(QStringLiteral("<tr><td width=\"70\">")), 2);
    EXPECT_FALSE(html.contains(QStringLiteral("<IND")));
    EXPECT_TRUE(html.contains(QStringLiteral("src=\"img21\"")));
}

TEST(ReservationInfoTest, HintsAndLinks)
{
    EXPECT_EQ(dateHeaderHint(QStringLiteral("Czwartek"), QStringLiteral("01-05-2025"), QStringLiteral("Święto Pracy")),
              QStringLiteral("Czwartek<BR>01-05-2025<BR><FONT color=\"clMaroon\">Święto Pracy</FONT>"));
    // An empty holiday name drops the third line along with the break before it.
    EXPECT_EQ(dateHeaderHint(QStringLiteral("Piątek"), QStringLiteral("02-05-2025"), QString()),
              QStringLiteral("Piątek<BR>02-05-2025"));
    // clMaroon is not an HTML colour name, so it has to become a hex value.
    EXPECT_TRUE(hintHtml(QStringLiteral("<FONT color=\"clMaroon\">x</FONT>")).contains(QStringLiteral("\"#800000\"")));

    struct Case { const char *link; bool ok; const char *kind; qint64 id; };
    const Case cases[] = {
        {"UID:57", true, "UID", 57}, {"USER:8", true, "USER", 8}, {"UID:", false, "", 0},
        {"USER:x", false, "", 0},    {"mailto:a@b", false, "", 0}, {"UID:12;drop", false, "", 0},
    };
    for (const Case &c : cases) {
        QString kind;
        qint64 id = 0;
        // Everything after the colon must be a number: "UID:12;drop" fails although it starts with
        // digits. The outputs are compared only for accepted links.
        EXPECT_EQ(parseInfoLink(QString::fromLatin1(c.link), &kind, &id), c.ok) << c.link;
        if (c.ok) {
            EXPECT_EQ(kind, QString::fromLatin1(c.kind));
            EXPECT_EQ(id, c.id);
        }
    }
}
