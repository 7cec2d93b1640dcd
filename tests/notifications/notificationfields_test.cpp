/*
 * Checks how a message template is filled with the data of a booking and of the property.
 * booking() and property() build one fixed set of values, notificationFields turns them and a date
 * into pairs of code and value, and fillTemplate puts the values into the text. The subject() and
 * html() helpers run that whole path for the two ways of filling, which differ in escaping and in
 * how a line break inside a value is written. Tests that need other values change a copy of
 * booking() and call both functions themselves.
 */
#include "core/PropertyData.h"
#include "notifications/NotificationFields.h"

#include <gtest/gtest.h>

using namespace hv;

namespace {

// The thousands separator expected in amounts. An ordinary space looks the same in a failure
// message but does not compare equal.
const QString kNbsp = QString(QChar(0x00A0));

NotificationData booking()
{
    NotificationData d;
    d.bookingId = 57;
    d.bookingDate = QDate(2025, 3, 14);
    // One unit is a ten-thousandth. The amount left to pay comes out as 500.00 - 150.00 = 350.00;
    // the prepayment is not taken off.
    d.gross = Money::fromUnits(5000000);       // 500.00
    d.prepayment = Money::fromUnits(500000);   // 50.00
    d.paid = Money::fromUnits(1500000);        // 150.00
    d.status = QStringLiteral("P");
    // The angle brackets and the ampersand show whether a value was escaped.
    d.clientName = QStringLiteral("Kowalski <Jan> & syn");
    // The CR LF inside has to become a single comma, and the line feed at the end has to leave
    // nothing behind.
    d.clientAddress = QStringLiteral("ul. Długa 5\r\n00-001 Warszawa\n");
    d.contact = QStringLiteral("600 100 200");
    d.email = QStringLiteral("jan@example.com");
    d.nip = QStringLiteral("1234563218");
    d.pesel = QStringLiteral("80010112345");
    d.idCard = QStringLiteral("ABC123456");
    d.arrival = QDate(2025, 7, 1);
    d.departure = QDate(2025, 7, 8);
    d.persons = 3;
    d.rooms = 2;
    return d;
}

PropertyData property()
{
    PropertyData p;
    // The broken bar parts the lines of a name or an address. It turns into a comma in a subject
    // and into a line break element in HTML.
    p.name = QStringLiteral("Pensjonat¦Pod Lipą");
    p.address = QStringLiteral("ul. Leśna 1¦34-500 Zakopane");
    p.town = QStringLiteral("Zakopane");
    p.phone = QStringLiteral("18 200 00 00");
    p.email = QStringLiteral("recepcja@podlipa.pl");
    p.www = QStringLiteral("www.podlipa.pl");
    p.bank = QStringLiteral("Bank Górski");
    p.account = QStringLiteral("12 3456");
    p.nip = QStringLiteral("7361234567");
    return p;
}

// Fixed, so the expected DATA does not depend on the day of the run. That code is written with
// dashes, 20-03-2025, while the booking's own dates use dots.
const QDate kToday(2025, 3, 20);

QString subject(const QString &text)
{
    return fillTemplate(text, notificationFields(booking(), property(), kToday), FillAs::Subject);
}

QString html(const QString &text)
{
    return fillTemplate(text, notificationFields(booking(), property(), kToday), FillAs::Html);
}

} // namespace

TEST(NotificationFields, EveryCodeHasItsValue)
{
    struct Case { const char *code; QString value; };
    const std::vector<Case> cases{
        {"MIEJSCOWOSC", "Zakopane"},
        {"DATA", "20-03-2025"},
        {"OBIEKT.NAZWA", "Pensjonat, Pod Lipą"},
        {"OBIEKT.ADRES", "ul. Leśna 1, 34-500 Zakopane"},
        {"OBIEKT.NIP", "7361234567"},
        {"OBIEKT.EMAIL", "recepcja@podlipa.pl"},
        {"OBIEKT.WWW", "www.podlipa.pl"},
        {"OBIEKT.TELEFON", "18 200 00 00"},
        {"OBIEKT.BANK", "Bank Górski"},
        {"OBIEKT.KONTO", "12 3456"},
        {"KLIENT.NAZWA", "Kowalski <Jan> & syn"},
        {"KLIENT.ADRES", "ul. Długa 5, 00-001 Warszawa"},
        {"KLIENT.KONTAKT", "600 100 200"},
        {"KLIENT.EMAIL", "jan@example.com"},
        {"KLIENT.NIP", "1234563218"},
        {"KLIENT.PESEL", "80010112345"},
        {"KLIENT.NRDOWODU", "ABC123456"},
        {"REZERWACJA.NUMER", "57/14.03.2025"},
        {"REZERWACJA.DATAZGLOSZ", "14.03.2025"},
        {"REZERWACJA.DATAOD", "01.07.2025"},
        {"REZERWACJA.DATADO", "08.07.2025"},
        {"REZERWACJA.BRUTTO", "500,00"},
        {"REZERWACJA.PPLATA", "50,00"},
        {"REZERWACJA.WPLAC", "150,00"},
        {"REZERWACJA.POZOSTALO", "350,00"},
        {"REZERWACJA.STATUS", "Przedpłata"},
        {"REZERWACJA.OSOB", "3"},
        {"REZERWACJA.POKOI", "2"},
    };
    // Catches a field added without a row in the table, which the loop alone would not notice.
    EXPECT_EQ(notificationFields(booking(), property(), kToday).size(), qsizetype(cases.size()));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // The square brackets show that nothing is added or lost around the value.
        EXPECT_EQ(subject(QStringLiteral("[«%1»]").arg(QLatin1String(c.code))), QStringLiteral("[%1]").arg(c.value));
    }
}

TEST(NotificationFields, ReplacesEveryOccurrenceCaseSensitivelyAndNothingElse)
{
    EXPECT_EQ(subject(QStringLiteral("«KLIENT.NAZWA» i jeszcze raz «KLIENT.NAZWA»")),
              QStringLiteral("Kowalski <Jan> & syn i jeszcze raz Kowalski <Jan> & syn"));
    // Lower case, an unknown code and stray quotes stay as they are.
    EXPECT_EQ(subject(QStringLiteral("«klient.nazwa» «KLIENT.IMIE» « «DATA» »")),
              QStringLiteral("«klient.nazwa» «KLIENT.IMIE» « 20-03-2025 »"));
    // QString treats null and empty as equal, so either result passes.
    EXPECT_EQ(subject(QString()), QString());
}

// The template has to be filled in one pass. Replacing code after code in the growing result would
// find the PESEL code inside the client's name and put the number there too.
TEST(NotificationFields, AValueHoldingACodeIsNotFilledAgain)
{
    NotificationData d = booking();
    d.clientName = QStringLiteral("«KLIENT.PESEL»");
    EXPECT_EQ(fillTemplate(QStringLiteral("«KLIENT.NAZWA»/«KLIENT.PESEL»"),
                           notificationFields(d, property(), kToday), FillAs::Subject),
              QStringLiteral("«KLIENT.PESEL»/80010112345"));
}

// Only the values are escaped; the template's own markup passes through unchanged. The client's
// address keeps its comma even in HTML, unlike the property's name.
TEST(NotificationFields, HtmlGetsEscapedValuesAndLineBreaks)
{
    // The HTML writer's entities for the angle quotes count as the quotes.
    EXPECT_EQ(html(QStringLiteral("<p>&laquo;KLIENT.NAZWA&raquo;<br />«KLIENT.ADRES»</p>")),
              QStringLiteral("<p>Kowalski &lt;Jan&gt; &amp; syn<br />ul. Długa 5, 00-001 Warszawa</p>"));
    EXPECT_EQ(html(QStringLiteral("<p>«OBIEKT.NAZWA»</p>")), QStringLiteral("<p>Pensjonat<br />Pod Lipą</p>"));
    EXPECT_EQ(html(QStringLiteral("<p class=\"x\">«klient.nazwa»</p>")), QStringLiteral("<p class=\"x\">«klient.nazwa»</p>"));
}

TEST(NotificationFields, MoneyIsWrittenWithGroupedThousands)
{
    NotificationData d = booking();
    d.gross = Money::fromUnits(123456780000);   // 12 345 678.00
    // With nothing paid, the rest equals the gross amount, and its eight digits need two
    // separators.
    d.paid = Money();
    EXPECT_EQ(fillTemplate(QStringLiteral("«REZERWACJA.POZOSTALO»"), notificationFields(d, property(), kToday),
                           FillAs::Subject),
              QStringLiteral("12") + kNbsp + QStringLiteral("345") + kNbsp + QStringLiteral("678,00"));
}
