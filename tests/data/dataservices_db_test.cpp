// The shared data services against a real (temporary, embedded) database.
#include "data/DataServices.h"
#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "support/Fifo.h"
#include "support/ScriptedPrompts.h"
#include "support/ServicesFixture.h"
#include "support/TempDatabase.h"
#include "support/TempDataDir.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

using namespace hv;
using hv::test::ScriptedPrompts;

namespace {

// Two standards, four rooms, a client, a booking of two rooms with a payment
// and a booking of one room without.
const char *kFixture = R"SQL(
insert into STAWKIVAT (ID, STAWKA, ZWOL) values (1, 8, 'N');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (1, 1, 1, 'Standard', 'P');
insert into STANDARDY (ID, STAWKIVAT_ID, KOLEJ, NAZWA, CENAZA) values (2, 1, 2, 'Lux', 'O');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (4, 1, 3, '101', 2, 0, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (7, 1, 7, '102', 2, 1, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (12, 1, 7, '103', 3, 0, 'T', 'T');
insert into POKOJE (ID, STANDARD_ID, KOLEJ, NUMER, MIEJSC, DOSTAWEK, AKTYWNY, POSPRZATANY) values (13, 2, 10, '201', 2, 0, 'T', 'N');
insert into KLIENCI (ID, NAZWISKO) values (12, 'Kowalski');
insert into KLIENCI (ID, NAZWISKO) values (13, 'Żółkiewska Łucja');
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (50, 12, '2025-03-01', 500, 150, 150, 'P');
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT, FAKTURA, PROFORMA)
  values (100, 7, 12, 50, '2025-03-10', '2025-03-12', 2, 'N', '8 %', 0, 0);
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT, FAKTURA, PROFORMA)
  values (101, 4, 12, 50, '2025-03-10', '2025-03-14', 1, 'N', '8 %', 0, 0);
insert into WPLATY (ID, UNIA_ID, DATA, KWOTA) values (1, 50, '2025-03-01', 150);
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (51, 13, '2025-03-02', 0, 0, 0, 'R');
insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, SVAT, FAKTURA, PROFORMA)
  values (102, 12, 13, 51, '2025-03-12', '2025-03-14', 3, 'N', '8 %', 0, 0);
insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS) values (52, 13, '2025-03-02', 0, 0, 0, 'R');
)SQL";

// Runs each case on a database filled from kFixture. Booking 50 has stays in rooms 7 and 4 and a
// payment, booking 51 has one stay in room 12, and booking 52 has none; room 13 is free. The
// helpers read through the session's own transaction and so also see uncommitted changes. Cases
// that must prove a commit reopen the database or use committed().
class DataServicesTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override { return QString::fromUtf8(kFixture); }

    void SetUp() override
    {
        ServicesFixture::SetUp();
        // These cases run without the program-wide session.
        Session::setInstance(nullptr);
    }

    // Gives the first column of the first row, or -1 when there is no row. A count always returns
    // a row, so -1 cannot be mistaken for a count.
    qint64 scalar(const QString &sql)
    {
        fb::Statement st(session.transaction(), sql);
        st.execute();
        return st.next() ? st.toInt(0) : -1;
    }

    // Closes the log first so that its text is in the file before it is read. Tests call this
    // after their last report.
    QString logText()
    {
        tdm->log().close();
        QFile f(dataDir.filePath(QStringLiteral("Halvora2.log")));
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    // The dataset works in the session's transaction. Callers keep it in a local variable, so it
    // is gone before the fixture takes the session down.
    std::unique_ptr<fb::Dataset> openDataset(const QString &sql)
    {
        auto ds = std::make_unique<fb::Dataset>(session.transaction());
        ds->setSql(sql);
        ds->open();
        return ds;
    }
};

TEST_F(DataServicesTest, ParametersRoundTripAndDefaults)
{
    ScriptedPrompts prompts;
    // Missing: the default, decoded into lines only when asked.
    EXPECT_EQ(tdm->GetParam("Faktura", "SposobyZaplaty", QStringLiteral("gotówka¦przelew"), true),
              QStringLiteral("gotówka\r\nprzelew"));
    // The decode flag turns the ¦ of a default into CR LF; without it the default comes back as
    // given.
    EXPECT_EQ(tdm->GetParam("Faktura", "SposobyZaplaty", QStringLiteral("gotówka¦przelew"), false),
              QStringLiteral("gotówka¦przelew"));
    // Stored: never decoded.
    tdm->SetParam("Faktura", "SposobyZaplaty", QStringLiteral("gotówka¦przelew"));
    EXPECT_EQ(tdm->GetParam("Faktura", "SposobyZaplaty", QStringLiteral("x¦y"), true), QStringLiteral("gotówka¦przelew"));

    // Pasted into the SQL text, these apostrophes would end the string early. The value must come
    // back character for character.
    const QString apostrophes = QStringLiteral("Pensjonat 'Pod Lipą' ''; drop table KLIENCI; --");
    tdm->SetParam("DaneObiektu", "ObjNazwa", apostrophes);
    tdm->SetParam("DaneObiektu", "ObjNazwa", apostrophes);   // update, not a second row
    EXPECT_EQ(tdm->GetParam("DaneObiektu", "ObjNazwa", {}), apostrophes);
    // Counted before ObjAdres is stored below, as that adds a second row to the same group.
    EXPECT_EQ(scalar("select count(*) from PARAMETRY where GRUPA = 'DaneObiektu'"), 1);

    tdm->SetParam("DaneObiektu", "ObjAdres", QString());
    // A stored empty value is an answer: the default stands in for a missing row, not for an empty
    // one.
    EXPECT_EQ(tdm->GetParam("DaneObiektu", "ObjAdres", QStringLiteral("domyślny")), QString());

    EXPECT_EQ(tdm->GetParamInt("Rezerwacja", "MaxRabat", 50), 50);
    tdm->SetParamInt("Rezerwacja", "MaxRabat", 35);
    EXPECT_EQ(tdm->GetParamInt("Rezerwacja", "MaxRabat", 50), 35);
    tdm->SetParam("Rezerwacja", "PPlataProc", QStringLiteral("dziesięć"));
    // The stored text is no number, so the caller's default is returned, and without a warning, as
    // the last check of this test confirms.
    EXPECT_EQ(tdm->GetParamInt("Rezerwacja", "PPlataProc", 10), 10);

    // Committed: another attachment sees it.
    db->reopen();
    fb::Transaction other(db->connection());
    fb::Statement st(other, QStringLiteral("select WARTOSC from PARAMETRY where GRUPA = 'Rezerwacja' and NAZWA = 'MaxRabat'"));
    st.execute();
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.toString(0), QStringLiteral("35"));
    EXPECT_EQ(prompts.count(ScriptedPrompts::Kind::Warn), 0);
}

TEST_F(DataServicesTest, ParameterErrorsAreLoggedAndGiveTheDefault)
{
    ScriptedPrompts prompts;
    // Without a connection both the read and the write below must fail. The read still gives the
    // caller's default, and the write returns without a visible message.
    session.disconnect();
    EXPECT_EQ(tdm->GetParam("A", "B", QStringLiteral("domyślna")), QStringLiteral("domyślna"));
    tdm->SetParam("A", "B", QStringLiteral("x"));
    EXPECT_EQ(prompts.count(ScriptedPrompts::Kind::Warn), 0);   // logged and beeped, not shown
    // At least one beep for the failed read and one for the failed write. Their log tags differ,
    // so the log tells which of the two went wrong.
    EXPECT_GE(prompts.beepCount(), 2);
    const QString log = logText();
    EXPECT_TRUE(log.contains("[DM.GPS.194]"));
    EXPECT_TRUE(log.contains("[MD.SPS.227]"));
}

TEST_F(DataServicesTest, CountReferencesSeesOnlyRestrictingKeys)
{
    EXPECT_EQ(tdm->CountReferences("POKOJE", "ID", 7), 1);      // one stay
    EXPECT_EQ(tdm->CountReferences("POKOJE", "ID", 13), 0);
    // Booking 50 and its stays 100 and 101 point at client 12. The count is of rows in the
    // referring tables, not of the tables.
    EXPECT_EQ(tdm->CountReferences("KLIENCI", "ID", 12), 3);    // UNIA + two stays
    EXPECT_EQ(tdm->CountReferences("STANDARDY", "ID", 1), 3);   // three rooms
    // Stays cascade with their booking; only the payment restricts.
    EXPECT_EQ(tdm->CountReferences("UNIA", "ID", 50), 1);
    EXPECT_EQ(tdm->CountReferences("UNIA", "ID", 51), 0);
}

TEST_F(DataServicesTest, DeleteRecordChecksReferencesAndAsks)
{
    auto rooms = openDataset("select * from POKOJE order by ID");
    // DeleteRecord works on the dataset's current row, so each case locates its record first.
    ASSERT_TRUE(rooms->locate(7));
    {
        ScriptedPrompts prompts;
        prompts.expectWarn(QStringLiteral("Nie można usunąć wpisu ponieważ posiada powiązania w bazie danych."));
        EXPECT_FALSE(tdm->DeleteRecord(*rooms, "POKOJE", "NUMER"));
        // The references are checked before the question, so the user is never asked about a
        // record that cannot go.
        EXPECT_EQ(prompts.count(ScriptedPrompts::Kind::Ask), 0);
    }
    auto clients = openDataset("select * from KLIENCI order by ID");
    ASSERT_TRUE(clients->locate(13));
    // Commits but keeps the transaction going, so the datasets opened in it remain usable.
    session.transaction().commitRetaining();
    // Client 13 has bookings: refused. Remove them first, then ask.
    {
        // Deletes bookings 51 and 52. Stay 102 goes with booking 51, which removes the last rows
        // that point at client 13.
        fb::Statement st(session.transaction(), "delete from UNIA where KLIENT_ID = 13");
        st.execute();
    }
    ASSERT_TRUE(clients->locate(12));
    {
        ScriptedPrompts prompts;
        // No value here means that any text is accepted.
        prompts.expectWarn(std::nullopt);
        EXPECT_FALSE(tdm->DeleteRecord(*clients, "KLIENCI", "NAZWISKO"));
    }
    // Client 13, now free: the question names the record; No keeps it, Yes deletes it.
    ASSERT_TRUE(clients->locate(13));
    {
        ScriptedPrompts prompts;
        prompts.expectAsk(QStringLiteral("Czy na pewno usunąć wybrany wpis?\n[13] 'Żółkiewska Łucja'?"),
                          Prompts::Answer::No, QStringLiteral("Usunięcie wpisu"));
        EXPECT_FALSE(tdm->DeleteRecord(*clients, "KLIENCI", "NAZWISKO"));
        // Beeps are recorded among the calls, so they are taken off before counting the one
        // question.
        ASSERT_EQ(prompts.calls().size() - size_t(prompts.beepCount()), 1u);
        // The preselected answer is No, so confirming the dialog without reading it deletes
        // nothing.
        EXPECT_EQ(prompts.callsOf(ScriptedPrompts::Kind::Ask).front().defaultAnswer, Prompts::Answer::No);
    }
    EXPECT_EQ(scalar("select count(*) from KLIENCI where ID = 13"), 1);
    {
        ScriptedPrompts prompts;
        // Here no display field is passed, and the expected question is the first line alone. The
        // dataset still stands on client 13, because the No above left the record in place.
        prompts.expectAsk(QStringLiteral("Czy na pewno usunąć wybrany wpis?"), Prompts::Answer::Yes);
        EXPECT_TRUE(tdm->DeleteRecord(*clients, "KLIENCI", QString()));
    }
    db->reopen();
    fb::Transaction other(db->connection());
    fb::Statement st(other, "select count(*) from KLIENCI where ID = 13");
    st.execute();
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.toInt(0), 0);   // committed
}

TEST_F(DataServicesTest, DeleteQuestionWritesAmountsAsTheUserReadsThem)
{
    {
        // Nothing refers to this new rate, so DeleteRecord gets as far as the question. The value
        // 5.5 is shown there with a decimal comma.
        fb::Statement st(session.transaction(), "insert into STAWKIVAT (ID, STAWKA, ZWOL) values (4, 5.5, 'N')");
        st.execute();
    }
    auto rates = openDataset("select * from STAWKIVAT order by ID");
    ASSERT_TRUE(rates->locate(4));
    ScriptedPrompts prompts;
    prompts.expectAsk(QStringLiteral("Czy na pewno usunąć wybrany wpis?\n[4] '5,5'?"), Prompts::Answer::No);
    EXPECT_FALSE(tdm->DeleteRecord(*rates, "STAWKIVAT", "STAWKA"));
}

TEST_F(DataServicesTest, RenumberGivesEqualValuesTheHigherNumber)
{
    // KOLEJ 3, 7, 7 and 10 in POKOJE of the fixture.
    ASSERT_TRUE(tdm->RenumberOrder("POKOJE"));
    // The result equals the number of rows whose KOLEJ is not greater than the row's own: 3 gives
    // 1, both 7s give 3, since three rows are at or below 7, and 10 gives 4.
    fb::Statement st(session.transaction(), "select KOLEJ from POKOJE order by ID");
    st.execute();
    QList<qint64> order;
    while (st.next())
        order << st.toInt(0);
    EXPECT_EQ(order, (QList<qint64>{1, 3, 3, 4}));
    ScriptedPrompts prompts;
    // A table name cannot be bound as a parameter, so a text that is not a plain name must be
    // refused before it reaches the SQL. The refusal returns false and is logged.
    EXPECT_FALSE(tdm->RenumberOrder("POKOJE; delete from KLIENCI"));
    EXPECT_TRUE(logText().contains("[UDM.PK.238]"));
}

TEST_F(DataServicesTest, MoveRecordSwapsNeighboursAndStopsAtTheEnds)
{
    {
        // The ids are distinct, so the renumbering that follows has no ties and gives 1 to 4.
        fb::Statement st(session.transaction(), "update POKOJE set KOLEJ = ID");
        st.execute();
    }
    ASSERT_TRUE(tdm->RenumberOrder("POKOJE"));   // 1, 2, 3, 4 for rooms 4, 7, 12, 13
    auto rooms = openDataset("select ID, KOLEJ, NUMER from POKOJE order by KOLEJ");
    int scrolls = 0;
    QObject::connect(rooms.get(), &fb::Dataset::afterScroll, [&] { ++scrolls; });

    ASSERT_TRUE(rooms->locate(7));
    // The locate above may scroll too, so the count starts again just before the move.
    scrolls = 0;
    // Room 7 goes from 2 to 3 and its neighbour, room 12, from 3 to 2.
    tdm->MoveRecord(*rooms, +1);
    EXPECT_EQ(rooms->currentId(), 7);            // still on the moved record
    EXPECT_EQ(rooms->value("KOLEJ").toInt(), 3);
    EXPECT_EQ(scrolls, 0);                       // no scroll handling while moving

    // Reads the rows in the order the dataset shows them, by row index, without moving the current
    // record.
    auto order = [&] {
        QList<qint64> ids;
        for (int r = 0; r < rooms->rowCount(); ++r)
            ids << rooms->value(r, rooms->fieldIndex("ID")).toLongLong();
        return ids;
    };
    EXPECT_EQ(order(), (QList<qint64>{4, 12, 7, 13}));

    ASSERT_TRUE(rooms->locate(13));
    tdm->MoveRecord(*rooms, +1);                 // last row: nothing visible changes
    EXPECT_EQ(order(), (QList<qint64>{4, 12, 7, 13}));
    ASSERT_TRUE(rooms->locate(4));
    tdm->MoveRecord(*rooms, -1);                 // first row
    EXPECT_EQ(order(), (QList<qint64>{4, 12, 7, 13}));
    ASSERT_TRUE(tdm->RenumberOrder("POKOJE"));
    // Renumbering gives equal values the same number, so four distinct numbers prove that the
    // moves, those at the ends included, left no two rooms with the same KOLEJ.
    EXPECT_EQ(scalar("select count(distinct KOLEJ) from POKOJE"), 4);
}

TEST_F(DataServicesTest, ReopenAndLocateReturnsToTheRecord)
{
    auto clients = openDataset("select * from KLIENCI order by NAZWISKO");
    ASSERT_TRUE(clients->locate(13));
    {
        // Adamski sorts before the other two names and shifts their rows. Going back to the old
        // row number would land on the wrong client, so the record has to be found by its id.
        fb::Statement st(session.transaction(), "insert into KLIENCI (ID, NAZWISKO) values (99, 'Adamski')");
        st.execute();
    }
    tdm->ReopenAndLocate(*clients);
    EXPECT_EQ(clients->rowCount(), 3);
    EXPECT_EQ(clients->currentId(), 13);
    // With an id given, that record is chosen instead of the one that was current.
    tdm->ReopenAndLocate(*clients, 99);
    EXPECT_EQ(clients->value("NAZWISKO").toString(), QStringLiteral("Adamski"));
}

TEST_F(DataServicesTest, LookupsOfClientsAndBookings)
{
    // Id 0 and an unknown id both give an empty name and no error.
    EXPECT_EQ(tdm->ClientName(0), QString());
    EXPECT_EQ(tdm->ClientName(13), QStringLiteral("Żółkiewska Łucja"));
    EXPECT_EQ(tdm->ClientName(999), QString());

    // Each line begins with a line feed, the first one too, so the text can be put straight after
    // a heading.
    EXPECT_EQ(tdm->BookingRoomsText(50, false),
              QStringLiteral("\n10-03-2025 ÷ 12-03-2025,  Pokój '102'\n10-03-2025 ÷ 14-03-2025,  Pokój '101'"));
    // The number before the equals sign is the id of the stay, not of the room: 100 stands for the
    // stay in room '102', whose id is 7.
    EXPECT_EQ(tdm->BookingRoomsText(50, true),
              QStringLiteral("\n100=10-03-2025 ÷ 12-03-2025,  Pokój '102'\n101=10-03-2025 ÷ 14-03-2025,  Pokój '101'"));
    EXPECT_EQ(tdm->BookingRoomsText(52, false), QString());

    const QList<qint64> ids = tdm->BookingRoomIds(50);
    EXPECT_EQ(QSet<qint64>(ids.begin(), ids.end()), (QSet<qint64>{4, 7}));
    // The set comparison above ignores order but would also hide a room listed twice; the size
    // check catches that.
    EXPECT_EQ(ids.size(), 2);
    EXPECT_EQ(tdm->BookingRoomIds(51), QList<qint64>{12});
    EXPECT_EQ(tdm->BookingRoomIds(52), QList<qint64>());

    // Each pair holds the id as text, then the chosen field.
    const auto list = tdm->FillIdList("KLIENCI", "NAZWISKO");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0], (QPair<QString, QString>{"12", "Kowalski"}));
    EXPECT_EQ(list[1], (QPair<QString, QString>{"13", "Żółkiewska Łucja"}));
}

TEST_F(DataServicesTest, DeleteBookingReadsTheNotificationFirstAndHandsItOverOnceCommitted)
{
    // The hooks take part in three steps: notifyOnHook is asked whether the event is switched on,
    // notifyHook reads the message while the booking is still there, and the function it returns
    // is called once the deletion is committed. The events list records that order.
    ScriptedPrompts prompts;
    QStringList events;
    tdm->notifyOnHook = [&](const QString &symbol) {
        events << QStringLiteral("on? ") + symbol;
        return true;
    };
    tdm->notifyHook = [&](const QString &symbol, qint64 id) -> std::function<void()> {
        // The booking still exists while its message is read.
        events << QStringLiteral("read %1 %2, rows %3").arg(symbol).arg(id)
                      .arg(scalar(QStringLiteral("select count(*) from UNIA where ID = %1").arg(id)));
        // The id is captured by value because the hook's parameter is gone by the time the
        // returned function runs. The list is a local of the test and may be held by reference.
        return [&, id] {
            events << QStringLiteral("handed over %1, committed rows %2").arg(id)
                          .arg(committed(QStringLiteral("select ID from UNIA where ID = %1").arg(id)).size());
        };
    };
    EXPECT_TRUE(tdm->DeleteBooking(51));
    EXPECT_EQ(events, (QStringList{"on? UREZ", "read UREZ 51, rows 1", "handed over 51, committed rows 0"}));
    EXPECT_EQ(scalar("select count(*) from UNIA where ID = 51"), 0);
    // Stay 102 went with its booking through the cascade.
    EXPECT_EQ(scalar("select count(*) from REZERWACJE where UNIA_ID = 51"), 0);
    EXPECT_EQ(prompts.count(ScriptedPrompts::Kind::Warn), 0);
}

TEST_F(DataServicesTest, DeleteBookingWithTheNotificationOffReadsNoMessage)
{
    ScriptedPrompts prompts;
    bool read = false;
    tdm->notifyOnHook = [](const QString &) { return false; };
    tdm->notifyHook = [&](const QString &, qint64) -> std::function<void()> {
        read = true;
        return {};
    };
    // A switched-off notification affects the message alone; the booking is deleted all the same.
    EXPECT_TRUE(tdm->DeleteBooking(51));
    EXPECT_FALSE(read);
    EXPECT_EQ(scalar("select count(*) from UNIA where ID = 51"), 0);
}

TEST_F(DataServicesTest, BookingWithPaymentsIsNotDeletedAndTheUserIsToldWhy)
{
    ScriptedPrompts prompts;
    // The text is left open here and checked below for the word that names the payments as the
    // reason.
    prompts.expectWarn(std::nullopt, QStringLiteral("Usunięcie rezerwacji"));
    bool notified = false;
    tdm->notifyOnHook = [](const QString &) { return true; };
    tdm->notifyHook = [&](const QString &, qint64) -> std::function<void()> { return [&] { notified = true; }; };
    EXPECT_FALSE(tdm->DeleteBooking(50));
    ASSERT_EQ(prompts.callsOf(ScriptedPrompts::Kind::Warn).size(), 1u);
    EXPECT_TRUE(prompts.callsOf(ScriptedPrompts::Kind::Warn).front().text.contains(QStringLiteral("wpłaty")));
    EXPECT_FALSE(notified);   // the client is not told of a deletion that did not happen
    // Both stays must still be there: a refused deletion may not take part of the booking with it.
    EXPECT_EQ(scalar("select count(*) from REZERWACJE where UNIA_ID = 50"), 2);
    EXPECT_EQ(scalar("select count(*) from WPLATY where UNIA_ID = 50"), 1);
}

TEST_F(DataServicesTest, DeleteBookingHeldByAnotherTransactionIsExplained)
{
    // A second transaction on the same connection. Its uncommitted update keeps booking 51 locked
    // until the rollback below. The deletion must fail and not wait for it, since the rollback
    // comes later in this same thread and an endless wait would never be released.
    fb::Transaction editor(session.connection());
    {
        fb::Statement st(editor, "update UNIA set OPIS = 'w edycji' where ID = 51");
        st.execute();
    }
    ScriptedPrompts prompts;
    prompts.expectWarn(std::nullopt, QStringLiteral("Usunięcie rezerwacji"));
    // The message was read, but a deletion that failed is not told to the guest.
    bool read = false;
    bool handedOver = false;
    tdm->notifyOnHook = [](const QString &) { return true; };
    tdm->notifyHook = [&](const QString &, qint64) -> std::function<void()> {
        read = true;
        return [&] { handedOver = true; };
    };
    EXPECT_FALSE(tdm->DeleteBooking(51));
    EXPECT_TRUE(read);
    EXPECT_FALSE(handedOver);
    editor.rollback();
    // Stay 102 has survived, so the failed attempt left no half-deleted booking.
    EXPECT_EQ(scalar("select count(*) from REZERWACJE where UNIA_ID = 51"), 1);
    EXPECT_TRUE(logText().contains("[UDM.UR.605]"));
}

TEST_F(DataServicesTest, ReportErrorWritesTheLogAndShowsOnlyWhenAsked)
{
    ScriptedPrompts prompts;
    // One warning is scripted for two reports, so the first, with false, must stay silent. The tag
    // of the second is the caption of its message.
    prompts.expectWarn(QStringLiteral("Druga linia"), QStringLiteral("X.Y.2"));
    tdm->ReportError("X.Y.1", QStringLiteral("  pierwsza  \r\n druga"), false);
    tdm->ReportError("X.Y.2", QStringLiteral("Druga linia"), true);
    const QStringList lines = logText().split('\n');
    ASSERT_GE(lines.size(), 5);
    // A report opens with a line holding the time and the tag. Its text lines follow, trimmed and
    // indented by nine spaces, the width of "hh:mm:ss" and a blank, which puts them under the tag.
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d \\[X\\.Y\\.1\\]$").match(lines[0]).hasMatch()) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("         pierwsza"));
    EXPECT_EQ(lines[2], QStringLiteral("         druga"));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("[X.Y.2]")));
    // Both reports beep, the one that is not shown as well.
    EXPECT_EQ(prompts.beepCount(), 2);
}

TEST_F(DataServicesTest, LogFileThatIsNotARegularFileIsNotOpened)
{
    const hv::test::Fifo pipe(dataDir.filePath(QStringLiteral("pipe.log")));
    ASSERT_TRUE(pipe.isValid());
    // Opening a pipe can wait for its other end without limit, so the call goes through
    // finishesWithin to keep a hang from stalling the whole run.
    ASSERT_TRUE(hv::test::finishesWithin([&] { tdm->openLog(pipe.path()); }, pipe));
    EXPECT_FALSE(tdm->log().isOpen());
    // Reports still work; they go to the error output instead.
    ScriptedPrompts prompts;
    // Without the third argument the report is not shown: no warning is scripted here, and one
    // would fail the test.
    tdm->ReportError(QStringLiteral("X.Y.1"), QStringLiteral("tekst"));
    EXPECT_EQ(prompts.beepCount(), 1);
    EXPECT_TRUE(pipe.stillAPipe());
}

TEST_F(DataServicesTest, ParseDateReportsImpossibleDatesVisibly)
{
    ScriptedPrompts prompts;
    EXPECT_EQ(tdm->ParseDate("05-03-2024"), QDate(2024, 3, 5));
    // Scripted after the first parse, so a valid date must pass without a message.
    prompts.expectWarn(QStringLiteral("Błędna data: '31-02-2024'"), QStringLiteral("UFP.SNTD.985"));
    // A refused date comes back as 30 December 1899, which is a valid QDate. Callers cannot spot
    // the failure with isValid().
    EXPECT_EQ(tdm->ParseDate("31-02-2024"), QDate(1899, 12, 30));
    prompts.expectWarn(QStringLiteral("Błędna data: '5-3-2024'"));
    // The day and the month need two digits: 5-3-2024 is refused although the date exists.
    EXPECT_EQ(tdm->ParseDate("5-3-2024"), QDate(1899, 12, 30));
}

} // namespace
