#include "data/Session.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "documents/richtext/RichTextHtml.h"
#include "notifications/TFunPowiadom.h"
#include "support/MailCapture.h"
#include "support/ScriptedPrompts.h"
#include "support/ServicesFixture.h"

#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <gtest/gtest.h>

using namespace hv;
using hv::test::MailCapture;
using hv::test::ScriptedPrompts;
using hv::test::parseMailto;

namespace {

// A booking of two rooms whose client has an e-mail address, one whose
// client has none, and one whose client's address is hostile.
const char *kFixture = R"SQL(
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (1, 1, 1, 'Standard', 'P');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (4, 1, 1, '101', 2, 0, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (7, 1, 2, '102', 2, 1, 'T', 'T');
insert into KLIENCI (ID, NAZWISKO, ADRES, KONTAKT, EMAIL, NIP, PESEL, NRDOWODU)
  values (12, 'Kowalski <Jan> & Syn', 'ul. Długa 5' || ascii_char(13) || ascii_char(10) || '00-001 Warszawa',
          '600 100 200', 'jan.kowalski@example.com', '1234563218', '80010112345', 'ABC123456');
insert into KLIENCI (ID, NAZWISKO, EMAIL) values (13, 'Nowak', '  ');
insert into KLIENCI (ID, NAZWISKO, EMAIL) values (14, 'Zły', 'jan@example.com?bcc=evil@example.org');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (50, 12, '2025-03-01', 500, 50, 150, 'P');
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT, FAKTURA, PROFORMA)
  values (100, 7, 12, 50, '2025-03-10', '2025-03-12', 2, 'N', '8 %', 0, 0);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT, FAKTURA, PROFORMA)
  values (101, 4, 12, 50, '2025-03-09', '2025-03-14', 1, 'N', '8 %', 0, 0);
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (51, 13, '2025-03-02', 0, 0, 0, 'R');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (52, 14, '2025-03-02', 0, 0, 0, 'R');
update or insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('DaneObiektu', 'Miejscowosc', 'Zakopane') matching (GRUPA, NAZWA);
update or insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('DaneObiektu', 'ObjNazwa', 'Pensjonat¦Pod Lipą') matching (GRUPA, NAZWA);
update or insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('DaneObiektu', 'ObjTelef', '18 200 00 00') matching (GRUPA, NAZWA);
update or insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('DaneObiektu', 'ObjEmail', 'recepcja@podlipa.pl') matching (GRUPA, NAZWA);
)SQL";

// Booking 50 has two rooms with different dates, 10 to 12 and 9 to 14 March, for 2 and 1 guests.
// Its message has to join them: the earliest arrival, 9 March, the latest departure, 14 March, 2
// rooms and 3 persons.
class NotificationsTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override { return QString::fromUtf8(kFixture); }

    // Replaces the template body of one symbol. The HTML goes in as a parameter, so quotes inside
    // it cannot break the statement.
    void setBody(const QString &symbol, const QString &html)
    {
        fb::Statement st(session.transaction(), QStringLiteral("update POWIADOM set TRESC = :T where SYMBOL = :S"));
        st.setBlob(QStringLiteral("T"), html.toUtf8());
        st.setString(QStringLiteral("S"), symbol);
        st.execute();
        // Makes the change permanent but keeps the transaction open, so the session can go on
        // using it in the same test.
        session.transaction().commitRetaining();
    }

    // Shared by all calls of one test, so what it remembers between two sends is part of what is
    // tested.
    TFunPowiadom fun{richTextReadable};
};

} // namespace

// Only a stored 'T' counts as on. 'N', null and a symbol without a row all give false, and none of
// them is treated as a failure: no prompt and no log entry.
TEST_F(NotificationsTest, IsOnOnlyForT)
{
    exec(QStringLiteral("update POWIADOM set AKTYW = 'T' where SYMBOL = 'DREZ'"));
    exec(QStringLiteral("update POWIADOM set AKTYW = null where SYMBOL = 'WPLA'"));
    ScriptedPrompts prompts;
    EXPECT_TRUE(fun.isOn(QStringLiteral("DREZ")));
    EXPECT_FALSE(fun.isOn(QStringLiteral("ZREZ")));   // supplied as 'N'
    EXPECT_FALSE(fun.isOn(QStringLiteral("WPLA")));
    EXPECT_FALSE(fun.isOn(QStringLiteral("XXXX")));
    EXPECT_EQ(prompts.calls().size(), 0u);
    EXPECT_FALSE(logText().contains(QLatin1String("UFP.")));
}

TEST_F(NotificationsTest, IsOnErrorIsReportedWithoutABox)
{
    ScriptedPrompts prompts;
    // Makes the query fail, so the answer must come from the error path: false, a log entry and
    // one beep.
    session.disconnect();
    EXPECT_FALSE(fun.isOn(QStringLiteral("DREZ")));
    EXPECT_TRUE(logText().contains(QLatin1String("[UFP.CPE.42]")));
    EXPECT_EQ(prompts.count(ScriptedPrompts::Kind::Warn), 0);
    EXPECT_EQ(prompts.beepCount(), 1);
}

// DREZ is not turned on here, and prepare still gives a message: it does not look at the switch.
TEST_F(NotificationsTest, TheSuppliedTemplateIsFilledWithTheBooking)
{
    ScriptedPrompts prompts;
    const auto m = fun.prepare(50, QStringLiteral("DREZ"));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->to, QStringLiteral("jan.kowalski@example.com"));
    EXPECT_EQ(m->subject, QStringLiteral("Potwierdzenie rezerwacji nr 50/01.03.2025"));
    // prepare takes the current date itself, so the expected text has to be worked out at run
    // time.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"));
    EXPECT_TRUE(m->body.startsWith(QStringLiteral("Zakopane, %1\n\nSzanowni Państwo,\n").arg(today)))
        << m->body.toStdString();
    // The lines cover each kind of value: the name with its special characters restored, the
    // address on one line, the joined stay and the amounts, where 500,00 less 150,00 leaves
    // 350,00.
    for (const QString &line : {QStringLiteral("Kowalski <Jan> & Syn\nul. Długa 5, 00-001 Warszawa\n"),
                                QStringLiteral("rezerwacji nr 50/01.03.2025 z dnia 01.03.2025."),
                                QStringLiteral("od 09.03.2025 do 14.03.2025\nLiczba pokoi: 2, liczba osób: 3"),
                                QStringLiteral("Wartość rezerwacji: 500,00 zł\nWymagana przedpłata: 50,00 zł\n"
                                               "Wpłacono: 150,00 zł\nPozostało do zapłaty: 350,00 zł")})
        EXPECT_TRUE(m->body.contains(line)) << line.toStdString() << "\n---\n" << m->body.toStdString();
    // What the guest reads: no markup, no code left.
    EXPECT_FALSE(m->body.contains(QLatin1Char('\xAB')));
    EXPECT_FALSE(m->body.contains(QLatin1String("<p>")));
    EXPECT_FALSE(m->body.contains(QLatin1String("&amp;")));
    EXPECT_EQ(prompts.calls().size(), 0u);
}

// Goes through the HTML that the editor's writer produces, not a hand-written template, so the
// codes have to be found among its formatting and entities.
TEST_F(NotificationsTest, ABodySavedFromTheEditorIsFilled)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // The code stands in a bold run and again in a plain one, so it is met in two different
    // surroundings.
    c.insertText(QStringLiteral("«KLIENT.NAZWA»"), bold);
    c.insertText(QStringLiteral(" / «KLIENT.NAZWA» / «klient.nazwa»"), QTextCharFormat());
    c.insertBlock();
    // Registers the picture under the address used below, so the document can resolve it. Its
    // pixels do not matter, as it must leave no trace in the plain text.
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic://a")), QImage(4, 4, QImage::Format_RGB32));
    c.insertImage(QStringLiteral("pic://a"));
    c.insertText(QStringLiteral("«OBIEKT.NAZWA»"));
    setBody(QStringLiteral("ZREZ"), richTextToHtml(doc));

    const auto m = fun.prepare(50, QStringLiteral("ZREZ"));
    ASSERT_TRUE(m.has_value());
    // The name's separator goes through HTML as a line break and ends up as a new line here, while
    // in a subject it would be a comma.
    EXPECT_EQ(m->body, QStringLiteral("Kowalski <Jan> & Syn / Kowalski <Jan> & Syn / «klient.nazwa»\nPensjonat\nPod Lipą"));
}

TEST_F(NotificationsTest, EmptyBodyOrNoDefinitionStillGivesAMessage)
{
    // The subject is still filled when only the body is null.
    exec(QStringLiteral("update POWIADOM set TRESC = null where SYMBOL = 'UREZ'"));
    auto m = fun.prepare(50, QStringLiteral("UREZ"));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->subject, QStringLiteral("Anulowanie rezerwacji nr 50/01.03.2025"));
    EXPECT_EQ(m->body, QString());

    // A symbol without a definition still gives the recipient, so the user gets an empty message
    // to write by hand and not an error.
    m = fun.prepare(50, QStringLiteral("XXXX"));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->to, QStringLiteral("jan.kowalski@example.com"));
    EXPECT_EQ(m->subject, QString());
    EXPECT_EQ(m->body, QString());
}

TEST_F(NotificationsTest, AClientWithoutEmailGetsNothingAndNobodyIsTold)
{
    MailCapture capture;
    ScriptedPrompts prompts;
    // Client 13 has two spaces as the address, so blanks have to count as no address. This is a
    // normal case, hence nothing in the log.
    EXPECT_FALSE(fun.prepare(51, QStringLiteral("DREZ")).has_value());
    fun.send(51, QStringLiteral("DREZ"));
    EXPECT_FALSE(capture.handlerRan(300));
    EXPECT_EQ(prompts.calls().size(), 0u);
    EXPECT_FALSE(logText().contains(QLatin1String("UFP.")));
}

// Unlike a client without an address, a booking that does not exist is a failure: it is logged and
// beeps once, but shows no box that would interrupt the user's work.
TEST_F(NotificationsTest, AMissingBookingIsReportedWithABeepOnly)
{
    ScriptedPrompts prompts;
    EXPECT_FALSE(fun.prepare(999, QStringLiteral("DREZ")).has_value());
    EXPECT_TRUE(logText().contains(QLatin1String("[UFP.WP.70]")));
    EXPECT_EQ(prompts.count(ScriptedPrompts::Kind::Warn), 0);
    EXPECT_EQ(prompts.beepCount(), 1);
}

TEST_F(NotificationsTest, SendOpensTheMailProgramWithTheMessage)
{
    MailCapture capture;
    // Without a working capture the link could not be observed, and the checks below would say
    // nothing about send.
    ASSERT_TRUE(capture.isValid());
    ScriptedPrompts prompts;
    fun.send(50, QStringLiteral("WPLA"));
    const QStringList urls = capture.waitForUrls();
    ASSERT_EQ(urls.size(), 1);
    const auto parts = parseMailto(urls.front());
    EXPECT_EQ(parts.to, QStringLiteral("jan.kowalski@example.com"));
    EXPECT_EQ(parts.subject, QStringLiteral("Wpłata do rezerwacji nr 50/01.03.2025"));
    // The link carries CR LF line ends, as mailto requires, while the body from prepare has single
    // line feeds.
    EXPECT_TRUE(parts.body.contains(QStringLiteral("Szanowni Państwo,\r\nKowalski <Jan> & Syn\r\n")))
        << parts.body.toStdString();
    // Nothing beyond recipient, subject and body may be in the link, such as a copy to someone
    // else.
    EXPECT_TRUE(parts.otherFields.isEmpty());
    EXPECT_EQ(prompts.calls().size(), 0u);
}

// The mail program gets plain text: a link reaches the guest as its text and
// its address in brackets (a field in the address filled in), a picture not at all.
TEST_F(NotificationsTest, ALinkReachesTheGuestWithItsAddress)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Regulamin na "));
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://hotel.example.pl/regulamin?a=1&b=2"));
    c.insertText(QStringLiteral("naszej stronie"), link);
    c.insertText(QStringLiteral(", pytania: "), QTextCharFormat());
    link.setAnchorHref(QStringLiteral("mailto:«OBIEKT.EMAIL»"));
    c.insertText(QStringLiteral("napisz do nas"), link);
    c.insertText(QStringLiteral(" "), QTextCharFormat());
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pic://logo")), QImage(4, 4, QImage::Format_RGB32));
    c.insertImage(QStringLiteral("pic://logo"));
    setBody(QStringLiteral("WPLA"), richTextToHtml(doc));

    MailCapture capture;
    ScriptedPrompts prompts;
    fun.send(50, QStringLiteral("WPLA"));
    const QStringList urls = capture.waitForUrls();
    ASSERT_EQ(urls.size(), 1);
    const auto parts = parseMailto(urls.front());
    EXPECT_EQ(parts.body, QStringLiteral("Regulamin na naszej stronie (https://hotel.example.pl/regulamin?a=1&b=2), "
                                         "pytania: napisz do nas (recepcja@podlipa.pl)"));
    EXPECT_TRUE(parts.otherFields.isEmpty()) << "the link's & stays inside the body";
}

// In a mailto link the question mark starts the header fields, so this address would add a second
// recipient. The whole address is refused and written to the log; it is not cut down to the part
// before the mark.
TEST_F(NotificationsTest, AHostileAddressIsNotHandedOver)
{
    MailCapture capture;
    ScriptedPrompts prompts;
    fun.send(52, QStringLiteral("DREZ"));
    EXPECT_FALSE(capture.handlerRan(300));
    EXPECT_TRUE(logText().contains(QLatin1String("[UFP.WP.70]")));
    EXPECT_TRUE(logText().contains(QLatin1String("jan@example.com?bcc=evil@example.org")));
    EXPECT_EQ(prompts.count(ScriptedPrompts::Kind::Warn), 0);
}

// Both sends fail for want of a mail program, and both are logged, but only the first one shows
// the box. DREZ and ZREZ are switched off in the supplied data, which shows that send itself does
// not ask isOn.
TEST_F(NotificationsTest, NoMailProgramIsToldOncePerRun)
{
    MailCapture capture(false);
    ScriptedPrompts prompts;
    prompts.expectWarn(TFunPowiadom::noMailProgramMessage());
    fun.send(50, QStringLiteral("DREZ"));
    fun.send(50, QStringLiteral("ZREZ"));
    EXPECT_EQ(prompts.count(ScriptedPrompts::Kind::Warn), 1);
    EXPECT_EQ(logText().count(QLatin1String("[UFP.WP.70]")), 2);
}

TEST_F(NotificationsTest, ADeletedBookingIsToldAfterTheDeletionWithItsData)
{
    exec(QStringLiteral("update POWIADOM set AKTYW = 'T' where SYMBOL = 'UREZ'"));
    // Has to come before DeleteBooking, which is where the notice is started from.
    fun.install(*tdm);
    MailCapture capture;
    ScriptedPrompts prompts;
    ASSERT_TRUE(tdm->DeleteBooking(50));
    // The booking is gone from the database by now, yet the message below has its number and
    // dates. They have to be collected before the deletion and sent after it.
    EXPECT_TRUE(committed(QStringLiteral("select ID from UNIA where ID = 50")).isEmpty());
    const QStringList urls = capture.waitForUrls();
    ASSERT_EQ(urls.size(), 1);
    const auto parts = parseMailto(urls.front());
    EXPECT_EQ(parts.subject, QStringLiteral("Anulowanie rezerwacji nr 50/01.03.2025"));
    EXPECT_TRUE(parts.body.contains(QStringLiteral("na pobyt od 09.03.2025 do 14.03.2025 została anulowana")))
        << parts.body.toStdString();
}

TEST_F(NotificationsTest, AFailedDeletionTellsTheGuestNothing)
{
    exec(QStringLiteral("update POWIADOM set AKTYW = 'T' where SYMBOL = 'UREZ'"));
    fun.install(*tdm);
    MailCapture capture;
    // A second transaction with an uncommitted change to the booking's row, so the deletion meets
    // a lock and fails.
    fb::Transaction editor(session.connection());
    {
        fb::Statement st(editor, QStringLiteral("update UNIA set OPIS = 'w edycji' where ID = 50"));
        // The inner block ends the statement before its transaction is rolled back.
        st.execute();
    }
    ScriptedPrompts prompts;
    prompts.expectWarn(std::nullopt, QStringLiteral("Usunięcie rezerwacji"));
    EXPECT_FALSE(tdm->DeleteBooking(50));
    // Releases the row; the failed deletion must not be followed by a late notice.
    editor.rollback();
    EXPECT_FALSE(capture.handlerRan(500));
}

// The deletion succeeds as usual and only the notice is left out. The switch is respected on this
// path, although a direct call of send ignores it.
TEST_F(NotificationsTest, ATurnedOffDeletionNoticeIsNotSent)
{
    fun.install(*tdm);   // UREZ supplied as 'N'
    MailCapture capture;
    ScriptedPrompts prompts;
    ASSERT_TRUE(tdm->DeleteBooking(50));
    EXPECT_FALSE(capture.handlerRan(500));
}
