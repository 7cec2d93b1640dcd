// The booking edit without a window, on a temporary database: new and
// existing bookings, the follow-ups of each edited cell, recompute actions,
// spreading of typed totals, client and room changes, the conflict check,
// the per-room lock taken before it, saving and the rollback on close.
#include "data/Codes.h"
#include "data/Money.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "core/DemoHotel.h"
#include "reservations/ReservationEdit.h"
#include "payments/Settlement.h"

#include "support/QtPrinters.h"
#include "support/ReservationFixture.h"
#include "support/TempDatabase.h"

#include <gtest/gtest.h>
#include <memory>

using namespace hv;

namespace {

// Parses a decimal with a dot, independent of the locale. Text that cannot be parsed records a
// test failure showing the text, but the test goes on with a Money that was not filled from it.
// The values compared here carry up to four decimals.
Money money(const char *text)
{
    Money m;
    EXPECT_TRUE(Money::fromDecimalText(QString::fromLatin1(text), m)) << text;
    return m;
}

const QDate kMay10(2027, 5, 10);
const QDate kMay13(2027, 5, 13);
// The booking date handed to createBooking. It forms the second half of the booking number:
// booking 2 becomes "2/20.04.2027".
const QDate kToday(2027, 4, 20);

// Gives each test its own temporary database filled from the reservation fixture, and one editor
// working on that database's main connection. The fixture already holds client, room and price
// data and one booking (ID 1, room 102, 10 to 13 May), so the first booking a test creates gets ID
// 2 and its first line ID 2. Edits stay in the editor's transaction until a save; a test checks
// what was really stored through a second connection.
class ReservationEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hv::test::TempDatabase::Options options;
        options.extraScript = QString::fromUtf8(hv::test::kReservationFixture);
        db = std::make_unique<hv::test::TempDatabase>(options);
        edit = std::make_unique<ReservationEdit>(db->connection());
    }

    // What another workstation sees: committed data only.
    QVariant committed(const QString &sql)
    {
        fb::Connection other;
        other.open(db->path(), hv::test::TempDatabase::connectParams());
        fb::Transaction tr(other);
        fb::Statement st(tr, sql);
        st.execute();
        const QVariant v = st.next() ? st.value(0) : QVariant();
        st.close();
        return v;
    }
    // A query without rows reads as 0, because a null QVariant converts to 0. Besides counts it
    // also serves to read a single ID column.
    qint64 committedCount(const QString &sql) { return committed(sql).toLongLong(); }

    // A new booking of client with one line per room, all for the days given.
    qint64 newBooking(qint64 client, const QList<qint64> &rooms, const QDate &a, const QDate &d)
    {
        const qint64 id = edit->createBooking(client, kToday);
        for (qint64 r : rooms)
            edit->addLine(r, a, d);
        return id;
    }

    // Sums the lines as they stand now and derives the prepayment from that gross, without going
    // through the totals row. The gross may therefore carry four decimals, unlike shownTotals().
    ReservationEdit::SaveOutcome saveWithTotals()
    {
        const BookingTotals t = edit->totals();
        return edit->save(t.brutto, edit->prepaymentFor(t.brutto));
    }

    // Declared before edit so that it is destroyed after it: the editor works on db's connection
    // and must be gone before the database is.
    std::unique_ptr<hv::test::TempDatabase> db;
    std::unique_ptr<ReservationEdit> edit;
};

TEST_F(ReservationEditTest, NewBookingOfTwoRoomsFromTheChartRequest)
{
    const qint64 id = newBooking(1, {1, 3}, kMay10, kMay13);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(edit->bookingNumber(), QStringLiteral("2/20.04.2027"));
    EXPECT_TRUE(edit->isModified());
    EXPECT_EQ(edit->client().name, QStringLiteral("Kowalski Jan"));
    EXPECT_TRUE(edit->client().hasEmail());
    ASSERT_EQ(edit->lineCount(), 2);

    const ReservationLine &a = edit->line(0);
    EXPECT_EQ(a.room.numer, QStringLiteral("101"));
    EXPECT_EQ(a.room.standardName, QStringLiteral("Standard"));
    EXPECT_EQ(a.data1, kMay10);
    EXPECT_EQ(a.data2, kMay13);
    EXPECT_EQ(a.nights(), 3);
    EXPECT_EQ(a.persons, 2);               // the room's places
    EXPECT_EQ(a.placesText(), QStringLiteral("2 + 1"));
    EXPECT_EQ(a.checkIn, QStringLiteral("N"));
    EXPECT_EQ(a.amounts.wylicz, money("600"));   // 2 persons x 3 nights x 100
    EXPECT_EQ(a.amounts.rabat, money("10"));     // the client's discount
    EXPECT_EQ(a.amounts.netto, money("540"));
    EXPECT_EQ(a.amounts.svat, QStringLiteral("8 %"));
    // VAT is taken from the net after discount: 600 less 10 % is 540, 8 % of that is 43.2, and
    // both together give the gross of 583.2.
    EXPECT_EQ(a.amounts.vat, money("43.2"));
    EXPECT_EQ(a.amounts.brutto, money("583.2"));

    const ReservationLine &b = edit->line(1);
    EXPECT_EQ(b.room.numer, QStringLiteral("201"));
    EXPECT_EQ(b.placesText(), QStringLiteral("2"));
    EXPECT_EQ(b.amounts.wylicz, money("900"));   // per room: 3 x 300
    EXPECT_EQ(b.amounts.netto, money("810"));
    EXPECT_EQ(b.amounts.svat, QStringLiteral("23 %"));
    EXPECT_EQ(b.amounts.brutto, money("996.3"));
    EXPECT_GT(b.id, a.id);

    const BookingTotals t = edit->totals();
    // 540 + 810 net and 583.2 + 996.3 gross. The two VAT rates are applied line by line, so the
    // gross cannot be worked out from the net total alone.
    EXPECT_EQ(t.netto, money("1350"));
    EXPECT_EQ(t.brutto, money("1579.5"));
    EXPECT_EQ(edit->prepaymentFor(t.brutto), money("158"));   // 157,95 rounded to whole units

    // Nothing is visible to others before the save.
    EXPECT_EQ(committedCount(QStringLiteral("select count(*) from UNIA where ID = 2")), 0);
    const ReservationEdit::SaveOutcome out = saveWithTotals();
    ASSERT_EQ(out.result, ReservationEdit::SaveResult::Saved) << out.message.toStdString();
    EXPECT_FALSE(edit->isModified());
    EXPECT_EQ(committedCount(QStringLiteral("select count(*) from REZERWACJE where UNIA_ID = 2")), 2);
    EXPECT_EQ(committed(QStringLiteral("select BRUTTO from UNIA where ID = 2")).value<Money>(), money("1579.5"));
    EXPECT_EQ(committed(QStringLiteral("select PPLATA from UNIA where ID = 2")).value<Money>(), money("158"));
    EXPECT_EQ(committed(QStringLiteral("select STATUS from UNIA where ID = 2")).toString(), QStringLiteral("R"));
    EXPECT_EQ(committed(QStringLiteral("select KLIENT_ID from REZERWACJE where ID = 2")).toLongLong(), 1);
}

TEST_F(ReservationEditTest, ClosingANewBookingLeavesNothingAndUsesTheNumberUp)
{
    const qint64 first = newBooking(1, {1}, kMay10, kMay13);
    edit->close();
    EXPECT_FALSE(edit->isOpen());
    // The one remaining booking and the one remaining line are the fixture's own; the rollback on
    // close removed the new ones.
    EXPECT_EQ(committedCount(QStringLiteral("select count(*) from UNIA")), 1);
    EXPECT_EQ(committedCount(QStringLiteral("select count(*) from REZERWACJE")), 1);
    const qint64 second = newBooking(1, {1}, kMay10, kMay13);
    // The ID taken by the discarded booking does not come back with the rollback, so a gap in the
    // booking numbers is normal.
    EXPECT_EQ(second, first + 1);
}

TEST_F(ReservationEditTest, OpeningAnExistingBooking)
{
    ASSERT_TRUE(edit->openBooking(1));
    EXPECT_FALSE(edit->isModified());
    // The prepayment comes from the stored booking and is not computed again on opening.
    EXPECT_EQ(edit->storedPrepayment(), money("97"));
    ASSERT_EQ(edit->lineCount(), 1);
    EXPECT_EQ(edit->line(0).room.numer, QStringLiteral("102"));
    EXPECT_EQ(edit->line(0).amounts.vat, money("72"));
    EXPECT_EQ(edit->client().name, QStringLiteral("Wiśniewski Piotr"));
    EXPECT_FALSE(edit->client().hasEmail());
    // An unknown ID gives false instead of an exception, and booking 1, open until now, is let go
    // as well: afterwards the editor holds no booking.
    EXPECT_FALSE(edit->openBooking(99));
    EXPECT_FALSE(edit->isOpen());
}

TEST_F(ReservationEditTest, NotesAreReadWithTheBookingAndWrittenWithIt)
{
    {
        // The transaction has to be committed before openBooking, which reads the notes; the block
        // also ends both objects before the editor starts its work.
        fb::Transaction tr(db->connection());
        fb::Statement st(tr, QStringLiteral("update UNIA set OPIS = 'Późny przyjazd' where ID = 1"));
        st.execute();
        st.close();
        tr.commit();
    }
    const QString notesOf1 = QStringLiteral("select OPIS from UNIA where ID = 1");
    ASSERT_TRUE(edit->openBooking(1));
    EXPECT_EQ(edit->notes(), QStringLiteral("Późny przyjazd"));
    edit->setNotes(QStringLiteral("Późny przyjazd"));
    EXPECT_FALSE(edit->isModified()) << "the same text is no change";

    // Written only by the save, in the editor's own transaction.
    edit->setNotes(QStringLiteral("Łóżeczko dla dziecka"));
    EXPECT_TRUE(edit->isModified());
    EXPECT_EQ(committed(notesOf1).toString(), QStringLiteral("Późny przyjazd"));
    // A save does not close the booking. The edits below go on with the same open booking, without
    // another openBooking.
    ASSERT_EQ(saveWithTotals().result, ReservationEdit::SaveResult::Saved);
    EXPECT_FALSE(edit->isModified());
    EXPECT_EQ(committed(notesOf1).toString(), QStringLiteral("Łóżeczko dla dziecka"));

    // Up to 255 characters; more are cut off, never half a character.
    struct Case { QString typed; QString kept; };
    // This character lies outside the basic plane and takes two UTF-16 units in a QString. After
    // 254 letters it would fill places 255 and 256, so a plain cut at 255 would leave half of it
    // behind; the whole character is dropped and 254 letters remain.
    const QString emoji = QStringLiteral("\U0001F600");
    const Case cases[] = {
        {QString(255, u'ż'), QString(255, u'ż')},
        {QString(300, u'ż'), QString(255, u'ż')},
        {QString(254, u'a') + emoji, QString(254, u'a')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.size());
        edit->setNotes(c.typed);
        // The cut happens already in setNotes, so the editor shows exactly the text that the save
        // will store. In the second case that is the same 255 letters as in the first, and the
        // save still reports Saved.
        EXPECT_EQ(edit->notes(), c.kept);
        ASSERT_EQ(saveWithTotals().result, ReservationEdit::SaveResult::Saved);
        EXPECT_EQ(committed(notesOf1).toString(), c.kept);
    }

    // Emptied: stored as no notes at all.
    edit->setNotes(QString());
    EXPECT_TRUE(edit->isModified());
    ASSERT_EQ(saveWithTotals().result, ReservationEdit::SaveResult::Saved);
    // Asked with "is null" because an empty string in the column would be a different value, and
    // reading it as text would not tell the two apart.
    EXPECT_EQ(committedCount(QStringLiteral("select count(*) from UNIA where ID = 1 and OPIS is null")), 1);

    // Closed without saving: the notes are gone with the rollback.
    edit->setNotes(QStringLiteral("Nie zapisane"));
    edit->close();
    EXPECT_TRUE(edit->notes().isEmpty());
    ASSERT_TRUE(edit->openBooking(1));
    EXPECT_TRUE(edit->notes().isEmpty());

    // A new booking starts without notes and saves them with the booking.
    const qint64 id = newBooking(1, {1}, kMay10, kMay13);
    EXPECT_TRUE(edit->notes().isEmpty());
    edit->setNotes(QStringLiteral("Faktura na firmę"));
    ASSERT_EQ(saveWithTotals().result, ReservationEdit::SaveResult::Saved);
    EXPECT_EQ(committed(QStringLiteral("select OPIS from UNIA where ID = %1").arg(id)).toString(),
              QStringLiteral("Faktura na firmę"));
}

// The steps build on one another: every edit starts from the dates, persons and discount the
// previous one left. The client has 10 % discount, and the room costs 100 per person and night
// outside the summer season.
TEST_F(ReservationEditTest, DateNightsAndPersonsFollowUps)
{
    newBooking(1, {1}, kMay10, kMay13);

    // Arrival moves the departure by the nights the line had.
    edit->setArrival(0, QDate(2027, 5, 20));
    EXPECT_EQ(edit->line(0).data2, QDate(2027, 5, 23));
    EXPECT_EQ(edit->line(0).amounts.wylicz, money("600"));

    // A departure on or before the arrival changes nothing.
    EXPECT_FALSE(edit->setDeparture(0, QDate(2027, 5, 20)));
    EXPECT_FALSE(edit->setDeparture(0, QDate(2027, 5, 19)));
    EXPECT_EQ(edit->line(0).data2, QDate(2027, 5, 23));
    EXPECT_TRUE(edit->setDeparture(0, QDate(2027, 5, 21)));
    // One night is left: 2 persons x 1 x 100 = 200, less the 10 % discount gives 180.
    EXPECT_EQ(edit->line(0).amounts.wylicz, money("200"));
    EXPECT_EQ(edit->line(0).amounts.netto, money("180"));   // discount kept

    // Nights count from the arrival, which stays: 20 May + 5 gives 25 May.
    edit->setNights(0, 5);
    EXPECT_EQ(edit->line(0).data2, QDate(2027, 5, 25));
    EXPECT_EQ(edit->line(0).amounts.wylicz, money("1000"));
    // Text that is no number counts as one night, the shortest stay allowed; surrounding blanks
    // are ignored.
    EXPECT_EQ(ReservationEdit::nightsFromText(QStringLiteral("abc")), 1);
    EXPECT_EQ(ReservationEdit::nightsFromText(QStringLiteral(" 7 ")), 7);

    // Into the summer season: nights priced season by season.
    edit->setArrival(0, QDate(2027, 6, 29));   // 29, 30 June base; 1-3 July summer
    EXPECT_EQ(edit->line(0).amounts.wylicz, money("1300"));   // 2x2x100 + 3x2x150

    // Persons: the third one on the extra bed, the fourth one too many.
    edit->setArrival(0, kMay10);
    // Moving the arrival kept the five nights, so the stay has to be shortened back to 10 to 13
    // May before the amounts below apply.
    edit->setNights(0, 3);
    edit->setPersons(0, 3);
    EXPECT_EQ(edit->line(0).amounts.wylicz, money("750"));   // 2x3x100 + 1x3x50
    EXPECT_FALSE(edit->line(0).placesExceeded());
    edit->setPersons(0, 4);
    // Too many persons are flagged, not refused: the line takes the fourth person and prices it
    // like the extra bed, 2x3x100 + 2x3x50 = 900.
    EXPECT_TRUE(edit->line(0).placesExceeded());
    EXPECT_EQ(edit->line(0).amounts.wylicz, money("900"));

    // Every change was posted in the edit's transaction.
    fb::Statement st(edit->transaction(), QStringLiteral("select DATA1, DATA2, OSOB, WYLICZ from REZERWACJE where ID = 2"));
    st.execute();
    ASSERT_TRUE(st.next());
    EXPECT_EQ(st.toDate(0), kMay10);
    EXPECT_EQ(st.toDate(1), kMay13);
    EXPECT_EQ(st.toInt(2), 4);
    EXPECT_EQ(st.toMoney(3), money("900"));
}

// Discount, net and gross are tied together through the fixed price wylicz: whichever one is
// typed, the other values follow from it and the price stays as it is.
TEST_F(ReservationEditTest, DiscountNetAndGrossEdits)
{
    newBooking(3, {1}, kMay10, QDate(2027, 5, 15));   // 2 persons x 5 nights x 100 = 1000, client 0 %
    ASSERT_EQ(edit->line(0).amounts.wylicz, money("1000"));
    ASSERT_EQ(edit->line(0).amounts.rabat, Money());

    struct Case
    {
        const char *what;
        char kind;      // 'r' discount, 'n' net, 'g' gross
        const char *typed;
        const char *rabat, *netto, *vat, *brutto;
        bool exceeded;
    };
    // The cases run in order on one line. Net 450 of 1000 is a 55 % discount, above the maximum of
    // 50, and is accepted but flagged; exactly 50 is not flagged. Net 1100 gives a negative
    // discount, a surcharge. Gross 1000 / 1.08 is 925.9259 at four decimals, its VAT 74.074, so
    // the gross comes back as 999.9999 and not as typed; the discount 7.407... is held as 7.41.
    const Case cases[] = {
        {"discount 10", 'r', "10", "10", "900", "72", "972", false},
        {"gross back", 'g', "972", "10", "900", "72", "972", false},
        {"net 450", 'n', "450", "55", "450", "36", "486", true},
        {"discount 50 is the maximum", 'r', "50", "50", "500", "40", "540", false},
        {"net above the price", 'n', "1100", "-10", "1100", "88", "1188", false},
        {"gross 1000", 'g', "1000", "7.41", "925.9259", "74.074", "999.9999", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.kind == 'r')
            edit->setDiscount(0, money(c.typed));
        else if (c.kind == 'n')
            edit->setNet(0, money(c.typed));
        else
            edit->setGross(0, money(c.typed));
        const LineAmounts &a = edit->line(0).amounts;
        EXPECT_EQ(a.rabat, money(c.rabat));
        EXPECT_EQ(a.netto, money(c.netto));
        EXPECT_EQ(a.vat, money(c.vat));
        EXPECT_EQ(a.brutto, money(c.brutto));
        EXPECT_EQ(a.wylicz, money("1000"));
        EXPECT_EQ(edit->discountExceeded(0), c.exceeded);
    }
    // The note depends only on the maximum in the parameters. It is available although the last
    // case above is within the limit.
    EXPECT_EQ(edit->discountNote(), QStringLiteral("Przekroczono maksymalny rabat! (50%)"));
    EXPECT_EQ(ReservationEdit::placesNote(), QStringLiteral("Przekroczono dostępną ilość miejsc!"));
}

TEST_F(ReservationEditTest, NetTypedWhenThePriceIsZeroSetsNoDiscount)
{
    fb::Connection &c = db->connection();
    // Room 3 (201) has this standard. The price rows must be gone before the line is added, since
    // adding it computes the price.
    c.executeImmediate(QStringLiteral("delete from CENNIK where STANDARD_ID = 2"));
    newBooking(1, {3}, kMay10, kMay13);
    EXPECT_EQ(edit->line(0).amounts.wylicz, Money());
    edit->setNet(0, money("250"));
    // The discount is a share of the price, and a price of zero leaves nothing to divide by. The
    // typed net is kept and the discount stays 0.
    EXPECT_EQ(edit->line(0).amounts.rabat, Money());
    EXPECT_EQ(edit->line(0).amounts.netto, money("250"));
}

TEST_F(ReservationEditTest, RecomputeActionsAndTheDefaultDiscount)
{
    newBooking(2, {1, 2}, kMay10, kMay13);   // client with 60 %: default is MaxRabat 50
    EXPECT_EQ(edit->defaultDiscount(), money("50"));
    EXPECT_EQ(edit->line(0).amounts.rabat, money("50"));
    EXPECT_FALSE(edit->discountExceeded(0));

    // A price changed behind the lines is picked up by "Przelicz" only.
    db->connection().executeImmediate(QStringLiteral("update CENNIK set ZAMIEJSCE = 110 where ID = 1"));
    // Gives the second line a discount of its own, so that KeepDiscount can be seen to keep 50 and
    // 5 line by line instead of applying one value to both.
    edit->setDiscount(1, money("5"));
    edit->recompute(ReservationEdit::Recompute::KeepDiscount);
    // 2 persons x 3 nights x 110. The second line has room 102 with 3 persons: 3 x 3 x 110 = 990.
    EXPECT_EQ(edit->line(0).amounts.wylicz, money("660"));
    EXPECT_EQ(edit->line(0).amounts.rabat, money("50"));
    EXPECT_EQ(edit->line(1).amounts.wylicz, money("990"));
    EXPECT_EQ(edit->line(1).amounts.rabat, money("5"));

    // Takes the client's 60 % as it stands, without the cap of 50 that the default discount
    // applies. Both lines are then flagged as exceeding the maximum, and 660 less 60 % leaves 264.
    edit->recompute(ReservationEdit::Recompute::ClientDiscount);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(edit->line(i).amounts.rabat, money("60"));
        EXPECT_TRUE(edit->discountExceeded(i));
    }
    EXPECT_EQ(edit->line(0).amounts.netto, money("264"));

    edit->recompute(ReservationEdit::Recompute::DefaultDiscount);
    EXPECT_EQ(edit->line(1).amounts.rabat, money("50"));

    // Changed on a copy and set back, so the other parameters keep their values. Discounts already
    // on the lines change with the recompute that follows.
    ReservationParams p = edit->params();
    p.maxRabat = 30;
    edit->setParams(p);
    edit->recompute(ReservationEdit::Recompute::MaxDiscount);
    EXPECT_EQ(edit->line(0).amounts.rabat, money("30"));
    EXPECT_EQ(edit->line(1).amounts.rabat, money("30"));
    EXPECT_EQ(edit->discountNote(), QStringLiteral("Przekroczono maksymalny rabat! (30%)"));
}

// The share of a line is its part of the present total. The first line gets its share rounded to
// whole units and the last one takes the rest, so the parts add up to the typed amount.
TEST_F(ReservationEditTest, TypedTotalsAreSpreadOverTheLines)
{
    newBooking(1, {1, 3}, kMay10, kMay13);   // nets 540 and 810
    edit->spreadNet(money("1000"));           // shares 0,4 and the rest
    // 540 / 1350 = 0.4, so 400 of the 1000; 600 is left for the second line. Against the price of
    // 600 a net of 400 is a discount of 33.33 %.
    EXPECT_EQ(edit->line(0).amounts.netto, money("400"));
    EXPECT_EQ(edit->line(0).amounts.rabat, money("33.33"));
    EXPECT_EQ(edit->line(1).amounts.netto, money("600"));
    EXPECT_EQ(edit->line(1).amounts.brutto, money("738"));
    EXPECT_EQ(edit->totals().netto, money("1000"));

    edit->spreadGross(money("1000.01"));      // gross 432 and 738: share 0,3692 -> 369, the rest 631,01
    // The net is cut at the fourth decimal, not rounded: 341.66666... becomes 341.6666. Adding 8 %
    // VAT (27.3333) then gives 368.9999 instead of 369, which is why a spread gross can miss the
    // typed total by some ten-thousandths.
    EXPECT_EQ(edit->line(0).amounts.netto, money("341.6666"));   // 369 / 1,08
    EXPECT_EQ(edit->line(0).amounts.brutto, money("368.9999"));
    EXPECT_EQ(edit->line(1).amounts.netto, money("513.0162"));   // 631,01 / 1,23
    EXPECT_EQ(edit->line(1).amounts.brutto, money("631.0099"));

    // Lines without any amount share the total equally.
    edit->setNet(0, Money());
    edit->setNet(1, Money());
    edit->spreadNet(money("301"));
    EXPECT_EQ(edit->line(0).amounts.netto, money("150"));   // 301 x 0,5 = 150,5 -> 150 (half to even)
    EXPECT_EQ(edit->line(1).amounts.netto, money("151"));
}

// Two sets of totals exist side by side: totals() sums the lines exactly each time, while
// shownTotals() holds hundredths and changes only by refreshTotals or by typing a prepayment. What
// the user sees is what gets saved.
TEST_F(ReservationEditTest, TheTotalsRowHoldsTheAmountsAsShownAndThoseAreSaved)
{
    const qint64 id = newBooking(1, {1, 3}, kMay10, kMay13);
    edit->refreshTotals();
    EXPECT_EQ(edit->shownTotals().netto, money("1350"));
    EXPECT_EQ(edit->shownTotals().brutto, money("1579.5"));
    EXPECT_EQ(edit->shownTotals().prepayment, money("158"));

    // Lines with four decimals: the row holds hundredths, halves away from zero.
    edit->spreadGross(money("1000.01"));
    // 368.9999 + 631.0099. The totals row rounds this to 1000.01, the amount that was typed.
    EXPECT_EQ(edit->totals().brutto, money("1000.0098"));
    EXPECT_EQ(edit->shownTotals().brutto, money("1579.5"));   // until summed again
    edit->refreshTotals();
    EXPECT_EQ(edit->shownTotals().netto, money("854.68"));    // 854,6828
    EXPECT_EQ(edit->shownTotals().brutto, money("1000.01"));
    EXPECT_EQ(edit->shownTotals().prepayment, money("100"));

    struct Typed { const char *typed, *held; };
    // A half goes up here, 250.125 to 250.13, unlike the half to even used when a net is spread.
    // The typed prepayment replaces the computed one, and the last value, 250.13, is still in the
    // row when it is saved.
    for (const Typed &t : {Typed{"0.005", "0.01"}, Typed{"0.0049", "0"}, Typed{"250.125", "250.13"}}) {
        edit->setShownPrepayment(money(t.typed));
        EXPECT_EQ(edit->shownTotals().prepayment, money(t.held)) << t.typed;
    }
    const ReservationTotals shown = edit->shownTotals();
    ASSERT_EQ(edit->save(shown.brutto, shown.prepayment).result, ReservationEdit::SaveResult::Saved);
    EXPECT_EQ(committed(QStringLiteral("select BRUTTO from UNIA where ID = %1").arg(id)).value<Money>(),
              money("1000.01"));
    EXPECT_EQ(committed(QStringLiteral("select PPLATA from UNIA where ID = %1").arg(id)).value<Money>(),
              money("250.13"));
    // A change of the lines computes the prepayment again.
    edit->refreshTotals();
    EXPECT_EQ(edit->shownTotals().prepayment, money("100"));

    // Another booking starts from nothing; just opened it shows its stored prepayment.
    ASSERT_TRUE(edit->openBooking(1));
    // openBooking clears the row but does not sum the lines, so the caller has to refresh it once
    // after opening.
    EXPECT_EQ(edit->shownTotals().brutto, Money());
    EXPECT_EQ(edit->shownTotals().prepayment, Money());
    // With true the row takes the stored prepayment instead of computing one; the later refresh
    // without it computes from the gross of 972.
    edit->refreshTotals(true);
    EXPECT_EQ(edit->shownTotals().brutto, money("972"));
    EXPECT_EQ(edit->shownTotals().prepayment, money("97"));
    edit->refreshTotals();
    EXPECT_EQ(edit->shownTotals().prepayment, edit->prepaymentFor(money("972")));
}

TEST_F(ReservationEditTest, ChangingTheClientResetsTheDiscountsAndKeepsThePrices)
{
    newBooking(1, {1, 3}, kMay10, kMay13);
    edit->changeClient(2);
    EXPECT_EQ(edit->client().name, QStringLiteral("Nowak Anna"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(edit->line(i).clientId, 2);
        // The new client has 60 %, but the default discount is capped at the maximum of 50. The
        // discount of the former client is dropped on both lines, and the net of the first falls
        // from 540 to 300.
        EXPECT_EQ(edit->line(i).amounts.rabat, money("50"));
    }
    EXPECT_EQ(edit->line(0).amounts.wylicz, money("600"));
    EXPECT_EQ(edit->line(0).amounts.netto, money("300"));
    ASSERT_EQ(saveWithTotals().result, ReservationEdit::SaveResult::Saved);
    EXPECT_EQ(committedCount(QStringLiteral("select KLIENT_ID from UNIA where ID = 2")), 2);
    EXPECT_EQ(committedCount(QStringLiteral("select count(*) from REZERWACJE where UNIA_ID = 2 and KLIENT_ID = 2")), 2);
}

TEST_F(ReservationEditTest, ChangingTheRoomFitsThePersons)
{
    newBooking(1, {1, 2}, kMay10, kMay13);
    edit->setPersons(1, 3);     // room 102 holds 3
    edit->setPersons(0, 3);     // room 101: 2 + 1 extra bed
    edit->changeRoom(0, 3);     // to 201: 2 places, no extra bed
    EXPECT_EQ(edit->line(0).room.numer, QStringLiteral("201"));
    // Three persons do not fit room 201, so the number is lowered to its 2 places. A number that
    // still fits is left alone, as the other line shows below.
    EXPECT_EQ(edit->line(0).persons, 2);
    EXPECT_EQ(edit->line(0).amounts.svat, QStringLiteral("23 %"));
    // Room 201 is priced per room, 3 nights x 300, whatever the number of persons.
    EXPECT_EQ(edit->line(0).amounts.wylicz, money("900"));
    EXPECT_EQ(edit->line(0).amounts.rabat, money("10"));
    EXPECT_EQ(edit->line(1).persons, 3);   // still fits
    edit->changeRoom(1, 1);                // 3 persons fit 2 + 1
    EXPECT_EQ(edit->line(1).persons, 3);
    // Back to the price per person: 2x3x100 for the regular places and 1x3x50 for the extra bed.
    EXPECT_EQ(edit->line(1).amounts.wylicz, money("750"));
}

TEST_F(ReservationEditTest, DeletingALine)
{
    newBooking(1, {1, 2, 3}, kMay10, kMay13);
    // Taken before the deletion, because indexes move up afterwards and only the ID still names
    // the deleted line. indexOfLine then answers -1.
    const qint64 middle = edit->line(1).id;
    edit->deleteLine(1);
    ASSERT_EQ(edit->lineCount(), 2);
    EXPECT_EQ(edit->indexOfLine(middle), -1);
    // Rooms 101 and 201 remain: 540 + 810.
    EXPECT_EQ(edit->totals().netto, money("1350"));
}

TEST_F(ReservationEditTest, ConflictsRefusedAndBackToBackStaysAccepted)
{
    // Booked: room 102, 10 -> 13 May.
    newBooking(1, {2}, kMay13, QDate(2027, 5, 15));
    EXPECT_TRUE(edit->findConflicts().isEmpty());
    edit->close();

    newBooking(1, {2}, QDate(2027, 5, 12), QDate(2027, 5, 14));
    const ReservationEdit::SaveOutcome out = saveWithTotals();
    // The new stay of 12 to 14 May shares the night of the 12th with the booked one. A conflict
    // comes back as a result, not as an exception; the booking stays open and changed so the user
    // can correct it.
    ASSERT_EQ(out.result, ReservationEdit::SaveResult::Conflicts);
    EXPECT_EQ(out.message, QStringLiteral("Wybrane pokoje w tych terminach są już zarezerwowane:\n\n"
                                          "*  Pokój '102':  10.05.2027÷13.05.2027,  przez Wiśniewski Piotr \n"
                                          "\nRezerwacja nie jest możliwa."));
    EXPECT_TRUE(edit->isOpen());
    EXPECT_TRUE(edit->isModified());
    EXPECT_EQ(committedCount(QStringLiteral("select count(*) from UNIA")), 1);

    // A second line meeting the same stay still lists it once; the edit's
    // two own overlapping lines meet each other.
    edit->addLine(2, QDate(2027, 5, 11), QDate(2027, 5, 13));
    const QList<ReservationConflict> hits = edit->findConflicts();
    // The saved stay of 10 May, met by both lines, appears once. The editor's two lines overlap on
    // the night of the 12th and both appear. The hits come in order of arrival: 10, 11 and 12 May.
    ASSERT_EQ(hits.size(), 3);
    EXPECT_EQ(hits[0].lineId, 1);
    EXPECT_EQ(hits[0].clientName, QStringLiteral("Wiśniewski Piotr"));
    EXPECT_EQ(hits[1].data1, QDate(2027, 5, 11));
    EXPECT_EQ(hits[2].data1, QDate(2027, 5, 12));
    EXPECT_EQ(hits[2].clientName, QStringLiteral("Kowalski Jan"));

    // Moved away, the same booking saves.
    edit->deleteLine(1);
    // The two nights move along, giving 13 to 15 May, right behind the saved stay.
    edit->setArrival(0, kMay13);
    ASSERT_EQ(saveWithTotals().result, ReservationEdit::SaveResult::Saved);
    EXPECT_EQ(committedCount(QStringLiteral("select count(*) from REZERWACJE where POKOJ_ID = 2")), 2);
}

TEST_F(ReservationEditTest, SavingAnExistingBookingSetsItsStatusFromThePaidAmount)
{
    ASSERT_TRUE(edit->openBooking(1));   // paid 100
    struct Case
    {
        const char *gross, *prepayment, *status;
    };
    // With 100 paid: 97 is covered, so "P"; 120 is not, so "R"; a gross of 100 is fully paid, so
    // "Z". With a gross of 0 the status is "R", although the paid amount exceeds it: a booking
    // without an amount does not count as settled.
    const Case cases[] = {{"972", "97", "P"}, {"972", "120", "R"}, {"100", "10", "Z"}, {"0", "0", "R"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        // The amounts go to save directly and no line is edited, so the change mark is set by
        // hand.
        edit->setModified(true);
        ASSERT_EQ(edit->save(money(c.gross), money(c.prepayment)).result, ReservationEdit::SaveResult::Saved);
        EXPECT_EQ(committed(QStringLiteral("select STATUS from UNIA where ID = 1")).toString(), QString::fromLatin1(c.status));
        EXPECT_EQ(committed(QStringLiteral("select PPLATA from UNIA where ID = 1")).value<Money>(), money(c.prepayment));
        EXPECT_EQ(edit->storedPrepayment(), money(c.prepayment));
    }
}

TEST_F(ReservationEditTest, StatusIsDerivedFromThePaymentsAsTheyStandAtSaving)
{
    ASSERT_TRUE(edit->openBooking(1));   // paid 100 when opened
    // Another workstation takes a payment while the booking is open here.
    fb::Connection other;
    other.open(db->path(), hv::test::TempDatabase::connectParams());
    fb::Transaction otherTr(other);
    payments::Payment p{0, 1, QDate(2027, 5, 1), money("972"), {}};
    payments::savePayment(otherTr, p);
    // Must be committed before the save below, which can only count payments visible to its own
    // transaction.
    otherTr.commit();

    edit->setModified(true);
    ASSERT_EQ(edit->save(money("972"), money("97")).result, ReservationEdit::SaveResult::Saved);
    // With the 100 read at opening this would be "P", since it covers only the prepayment of 97.
    // "Z" shows that the save reads the paid amount anew, and WPLAC keeps what the other
    // workstation wrote.
    EXPECT_EQ(committed(QStringLiteral("select STATUS from UNIA where ID = 1")).toString(), QStringLiteral("Z"));
    EXPECT_EQ(committed(QStringLiteral("select WPLAC from UNIA where ID = 1")).value<Money>(), money("972"));
}

TEST_F(ReservationEditTest, CheckOutMarksTheRoomNotCleanedOnlyWhenSaved)
{
    const QString cleaned = QStringLiteral("select POSPRZATANY from POKOJE where ID = 2");
    ASSERT_TRUE(edit->openBooking(1));
    // Marking the room belongs to the same transaction as the line: it shows to others with the
    // save and disappears with close.
    edit->setCheckIn(0, QStringLiteral("W"));
    EXPECT_EQ(edit->line(0).checkIn, QStringLiteral("W"));
    EXPECT_EQ(committed(cleaned).toString(), QStringLiteral("T"));
    edit->close();
    EXPECT_EQ(committed(cleaned).toString(), QStringLiteral("T"));
    EXPECT_EQ(committed(QStringLiteral("select MELDUNEK from REZERWACJE where ID = 1")).toString(), QStringLiteral("N"));

    ASSERT_TRUE(edit->openBooking(1));
    edit->setCheckIn(0, QStringLiteral("W"));
    ASSERT_EQ(edit->save(money("972"), money("97")).result, ReservationEdit::SaveResult::Saved);
    EXPECT_EQ(committed(cleaned).toString(), QStringLiteral("N"));
    EXPECT_EQ(committed(QStringLiteral("select MELDUNEK from REZERWACJE where ID = 1")).toString(), QStringLiteral("W"));

    // With the automatic marking off nothing happens to the room.
    db->connection().executeImmediate(QStringLiteral("update POKOJE set POSPRZATANY = 'T' where ID = 2"));
    ASSERT_TRUE(edit->openBooking(1));
    ReservationParams p;
    p.autoNieposprz = false;
    edit->setParams(p);
    // The booking was saved with "W" above, so the line first goes to another state; only then is
    // setting "W" a change again.
    edit->setCheckIn(0, QStringLiteral("Z"));
    edit->setCheckIn(0, QStringLiteral("W"));
    ASSERT_EQ(edit->save(money("972"), money("97")).result, ReservationEdit::SaveResult::Saved);
    EXPECT_EQ(committed(cleaned).toString(), QStringLiteral("T"));
}

TEST_F(ReservationEditTest, ABusyRoomSavesNothingUntilTheOtherSaveEnds)
{
    newBooking(1, {1, 2}, kMay13, QDate(2027, 5, 15));

    // Another workstation in the middle of saving a booking of room 102.
    fb::Connection other;
    other.open(db->path(), hv::test::TempDatabase::connectParams());
    auto otherTr = std::make_unique<fb::Transaction>(other);
    {
        fb::Statement lock(*otherTr, QStringLiteral("select ID from POKOJE where ID = 2 with lock"));
        lock.execute();
        // The row is locked when it is fetched, so next() is needed, not only execute(). The lock
        // belongs to the transaction and outlasts the statement's block, until otherTr ends.
        ASSERT_TRUE(lock.next());
    }
    const ReservationEdit::SaveOutcome busy = saveWithTotals();
    ASSERT_EQ(busy.result, ReservationEdit::SaveResult::RoomBusy);
    EXPECT_EQ(busy.busyRoom, QStringLiteral("102"));
    EXPECT_EQ(busy.message, ReservationEdit::roomBusyMessage(QStringLiteral("102")));
    EXPECT_TRUE(busy.message.contains(QStringLiteral("innym stanowisku")));
    EXPECT_TRUE(edit->isModified());
    EXPECT_EQ(committedCount(QStringLiteral("select count(*) from UNIA")), 1);

    // Room 101 was locked before 102 was found busy: the refusal gave it back.
    {
        // This would fail if the refused save still held room 101. A save that kept some of its
        // locks could block other workstations for as long as the booking stays open.
        fb::Statement lock(*otherTr, QStringLiteral("select ID from POKOJE where ID = 1 with lock"));
        EXPECT_NO_THROW({
            lock.execute();
            lock.next();
        });
    }
    // The other one saves an overlapping stay and commits; now the check sees it.
    {
        // 14 to 16 May shares the night of the 14th with the editor's 13 to 15 May in room 102.
        // The ID 100 keeps well away from the IDs the editor takes.
        fb::Statement ins(*otherTr, QStringLiteral(
            "insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, MELDUNEK, WYLICZ, RABAT, "
            "NETTO, SVAT, BRUTTO, FAKTURA) values (100, 2, 3, 1, '2027-05-14', '2027-05-16', 1, 'N', 0, 0, 0, '8 %', 0, 0)"));
        ins.execute();
    }
    // Releases both room locks and makes the new stay visible. The editor began its booking
    // earlier, yet its next save has to find this row; that is why the rooms are locked before the
    // conflict check and not after it.
    otherTr->commit();
    const ReservationEdit::SaveOutcome refused = saveWithTotals();
    ASSERT_EQ(refused.result, ReservationEdit::SaveResult::Conflicts);
    ASSERT_EQ(refused.conflicts.size(), 1);
    EXPECT_EQ(refused.conflicts[0].lineId, 100);

    // A refused save holds no lock either.
    fb::Transaction third(other);
    fb::Statement lock(third, QStringLiteral("select ID from POKOJE where ID = 2 with lock"));
    EXPECT_NO_THROW({
        lock.execute();
        lock.next();
    });
    // Ends the lock on room 102; with it still held, the save below would be answered with
    // RoomBusy.
    third.rollback();

    edit->setArrival(1, QDate(2027, 5, 16));
    ASSERT_EQ(saveWithTotals().result, ReservationEdit::SaveResult::Saved);
    EXPECT_EQ(committedCount(QStringLiteral("select count(*) from REZERWACJE where UNIA_ID = 2")), 2);
}

TEST_F(ReservationEditTest, AFailedSaveKeepsTheEditOpen)
{
    // STATUS cannot be written: the UNIA row is held by another transaction.
    fb::Connection other;
    other.open(db->path(), hv::test::TempDatabase::connectParams());
    ASSERT_TRUE(edit->openBooking(1));
    fb::Transaction otherTr(other);
    fb::Statement upd(otherTr, QStringLiteral("update UNIA set OPIS = 'x' where ID = 1"));
    // Left uncommitted on purpose: the change itself does not matter, it just keeps the row
    // locked.
    upd.execute();
    // A database error during the save comes out as an exception, unlike a busy room or a
    // conflict, which are reported in the outcome.
    EXPECT_THROW(edit->save(money("972"), money("97")), fb::Error);
    EXPECT_TRUE(edit->isOpen());
    EXPECT_EQ(edit->lineCount(), 1);
    // Frees the UNIA row, without which the second attempt would fail like the first.
    otherTr.rollback();
    // the save's own work was undone; trying again works
    edit->setModified(true);
    EXPECT_EQ(edit->save(money("972"), money("97")).result, ReservationEdit::SaveResult::Saved);
}

// Booking 1 deleted on another workstation while it is open here: adding a
// room and OK both say that the booking is gone, not the engine's key error.
TEST_F(ReservationEditTest, ABookingDeletedElsewhereIsSaidToBeGone)
{
    ASSERT_TRUE(edit->openBooking(1));
    {
        fb::Connection other;
        other.open(db->path(), hv::test::TempDatabase::connectParams());
        fb::Transaction otherTr(other);
        fb::Statement del(otherTr, QStringLiteral("delete from UNIA where ID = 1"));
        del.execute();
        otherTr.commit();
    }
    const QString gone = bookingGoneMessage(1);
    EXPECT_TRUE(gone.startsWith(QStringLiteral("Rezerwacja nr 1 nie istnieje"))) << gone.toStdString();
    try {
        edit->addLine(2, kMay10, kMay13);
        ADD_FAILURE() << "a line was added to a deleted booking";
    } catch (const fb::Error &e) {
        EXPECT_EQ(e.message(), gone);
        EXPECT_FALSE(e.isForeignKey());
    }
    EXPECT_EQ(edit->lineCount(), 1);
    edit->setModified(true);
    try {
        edit->save(money("972"), money("97"));
        ADD_FAILURE() << "a deleted booking was saved";
    } catch (const fb::Error &e) {
        EXPECT_EQ(e.message(), gone);
    }
    // A line refused for another reason keeps its own message.
    ReservationEdit fresh(db->connection());
    fresh.createBooking(1, kToday);
    try {
        fresh.addLine(99, kMay10, kMay13);
        ADD_FAILURE() << "a line of a room that does not exist was added";
    } catch (const fb::Error &e) {
        EXPECT_TRUE(e.isForeignKey()) << e.message().toStdString();
    }
}

TEST_F(ReservationEditTest, NotificationSwitch)
{
    newBooking(1, {1}, kMay10, kMay13);
    // The switch is read from the database at each call, so the update below takes effect at once
    // within the same open transaction. It is asked per symbol, and an unknown symbol counts as
    // switched off.
    EXPECT_FALSE(ReservationEdit::notificationActive(edit->transaction(), QStringLiteral("DREZ")));
    db->connection().executeImmediate(QStringLiteral("update POWIADOM set AKTYW = 'T' where SYMBOL = 'DREZ'"));
    EXPECT_TRUE(ReservationEdit::notificationActive(edit->transaction(), QStringLiteral("DREZ")));
    EXPECT_FALSE(ReservationEdit::notificationActive(edit->transaction(), QStringLiteral("ZREZ")));
    EXPECT_FALSE(ReservationEdit::notificationActive(edit->transaction(), QStringLiteral("XXXX")));
}

} // namespace

namespace {

// On the demo hotel every booking opens with its lines, finds no conflict
// (the demo never double-books) and saves again to the same totals.
TEST(ReservationEditDemo, EveryDemoBookingOpensChecksCleanAndSaves)
{
    hv::test::TempDatabase db;
    hv::fillDemoHotel(db.connection(), QDate(2027, 3, 15));
    // The IDs are collected first and the reading transaction ended, so no query is open while the
    // bookings are saved.
    QList<qint64> bookings;
    {
        fb::Transaction tr(db.connection());
        fb::Statement st(tr, QStringLiteral("select ID from UNIA order by ID"));
        st.execute();
        while (st.next())
            bookings << st.toInt(0);
    }
    // Without this an empty demo hotel would pass, as the loop would have nothing to check.
    ASSERT_GT(bookings.size(), 5);
    ReservationEdit edit(db.connection());
    for (qint64 id : bookings) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(edit.openBooking(id));
        EXPECT_GT(edit.lineCount(), 0);
        for (int i = 0; i < edit.lineCount(); ++i) {
            EXPECT_FALSE(edit.line(i).room.numer.isEmpty());
            EXPECT_GT(edit.line(i).nights(), 0);
        }
        // The booking's own lines are already stored, so this also shows that a line is not
        // reported as a conflict with itself.
        EXPECT_TRUE(edit.findConflicts().isEmpty());
        const BookingTotals t = edit.totals();
        edit.setModified(true);
        // The stored prepayment is passed back instead of a computed one, so the save leaves it as
        // it was.
        ASSERT_EQ(edit.save(t.brutto, edit.storedPrepayment()).result, ReservationEdit::SaveResult::Saved);
    }
}

} // namespace
