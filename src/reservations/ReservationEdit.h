#pragma once

#include "data/Money.h"
#include "reservations/LineAmounts.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <vector>

namespace hv {

namespace fb { class Connection; class Transaction; }

// Booking parameters the editor works with (PARAMETRY "Rezerwacja" and
// "Pokoje"/"AutoNieposprz").
struct ReservationParams
{
    int maxRabat = 50;          // whole percent
    int pplataProc = 10;        // prepayment, percent of the gross total
    int pplataZaokr = 2;        // prepayment rounding (digit position in hundredths)
    bool autoNieposprz = true;  // a check-out marks the room not cleaned

    // Read through the parameter store (TDM must exist).
    static ReservationParams read();
};

// The booking's client as the editor shows it.
struct ReservationClient
{
    qint64 id = 0;
    QString name;               // NAZWISKO
    QString address;            // ADRES
    QString description;        // OPIS
    QString email;              // EMAIL
    Money discount;             // RABAT, percent
    bool hasEmail() const { return !email.trimmed().isEmpty(); }
};

// One REZERWACJE line with what the grid shows of its room.
struct ReservationLine
{
    qint64 id = 0;
    qint64 roomId = 0;
    RoomPricingInfo room;       // number, places, extra beds, standard, VAT rate
    qint64 clientId = 0;
    QDate data1;                // arrival
    QDate data2;                // departure
    int persons = 0;            // OSOB
    QString checkIn;            // MELDUNEK: "N", "Z", "W"
    LineAmounts amounts;        // WYLICZ, RABAT, NETTO, VAT, BRUTTO, SVAT

    int nights() const { return data1.isValid() && data2.isValid() ? int(data1.daysTo(data2)) : 0; }
    // MIEJSC, or "MIEJSC + DOSTAWEK" when the room has extra beds.
    QString placesText() const;
    bool placesExceeded() const { return persons > room.places + room.extraBeds; }
};

// The editor's totals row: what it shows and what is saved.
struct ReservationTotals
{
    Money netto;
    Money brutto;
    Money prepayment;
};

// Another stay found by the conflict check.
struct ReservationConflict
{
    qint64 lineId = 0;
    QString roomNumber;
    QDate data1;
    QDate data2;
    QString clientName;
};

// The whole edit of one booking, without any window: a transaction of its own
// (read committed, record versions, no wait) in which every change is posted
// at once; save() commits (retaining), close() rolls back whatever was not
// saved. Lines are kept in ID order. Database failures leave as fb::Error and
// leave the line as it was before the failed change.
class ReservationEdit
{
public:
    enum class Recompute { KeepDiscount = 1, DefaultDiscount = 2, ClientDiscount = 3, MaxDiscount = 4 };
    enum class SaveResult { Saved, Conflicts, RoomBusy };

    struct SaveOutcome
    {
        SaveResult result = SaveResult::Saved;
        QList<ReservationConflict> conflicts;   // Conflicts
        QString busyRoom;                       // RoomBusy: number of the room another workstation holds
        QString message;                        // what to tell the user (empty when saved)
    };

    // The booking's notes (UNIA.OPIS) are cut to this many characters.
    static constexpr int kMaxNotesLength = 255;

    explicit ReservationEdit(fb::Connection &connection);
    ~ReservationEdit();
    ReservationEdit(const ReservationEdit &) = delete;
    ReservationEdit &operator=(const ReservationEdit &) = delete;

    void setParams(const ReservationParams &params) { m_params = params; }
    const ReservationParams &params() const { return m_params; }

    // --- opening and closing -------------------------------------------------
    // Starts the transaction and inserts the UNIA row (DATAZGLOSZ = bookingDate,
    // amounts 0, STATUS "R"); returns its ID.
    qint64 createBooking(qint64 clientId, const QDate &bookingDate);
    // Starts the transaction and reads the booking and its lines.
    // False when the booking does not exist.
    bool openBooking(qint64 bookingId);
    // Rolls back everything not saved.
    void close();

    // The edit's transaction went with its attachment (the connection was
    // lost, and maybe opened again since): nothing posted so far is in the
    // database any more, while the booking and its lines are still held here
    // as they were typed.
    bool needsRepost() const;
    enum class RepostResult { Reposted, BookingGone };
    // Once the connection is open again: starts a new transaction and posts
    // the booking as held here into it (the new booking's UNIA row again
    // under its own ID; the client, the lines, deleted lines deleted), so
    // that save() keeps what was typed. Rows another workstation changed
    // meanwhile get the values held here, as the edit would have written
    // them. BookingGone: an existing booking was deleted meanwhile, nothing
    // is posted. Throws fb::Error (nothing left posted) when it fails.
    RepostResult repost();
    bool isOpen() const { return m_bookingId != 0; }
    fb::Transaction &transaction() { return *m_transaction; }

    qint64 bookingId() const { return m_bookingId; }
    QDate bookingDate() const { return m_bookingDate; }
    QString bookingNumber() const;            // "57/14.03.2025"
    Money storedPrepayment() const { return m_storedPrepayment; }
    // The booking's notes: read with the booking, written by save(). A change
    // counts as a modification; text beyond kMaxNotesLength is cut off.
    const QString &notes() const { return m_notes; }
    void setNotes(const QString &notes);
    const ReservationClient &client() const { return m_client; }
    // The client's discount, but not above MaxRabat.
    Money defaultDiscount() const;

    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }

    // --- lines ---------------------------------------------------------------
    int lineCount() const { return int(m_lines.size()); }
    const ReservationLine &line(int index) const { return m_lines.at(size_t(index)); }
    int indexOfLine(qint64 lineId) const;     // -1 when absent

    // A new line for the room with the given days: persons = the room's places,
    // check-in "N", priced, default discount. Returns its index.
    int addLine(qint64 roomId, const QDate &arrival, const QDate &departure);
    void deleteLine(int index);

    // The follow-ups of one edited cell.
    void setArrival(int index, const QDate &day);          // departure keeps the nights
    bool setDeparture(int index, const QDate &day);        // false: not after arrival, nothing changed
    void setNights(int index, int nights);
    static int nightsFromText(const QString &text);        // 1 when not a number
    void setPersons(int index, int persons);
    void setDiscount(int index, Money discount);
    void setNet(int index, Money net);
    void setGross(int index, Money gross);
    void setComputedPrice(int index, Money price);         // price from the calculator, discount kept
    // The room of the line; then every line with more persons than places
    // plus extra beds gets exactly that many persons and its price again.
    void changeRoom(int index, qint64 roomId);
    // "N", "Z", "W". A check-out with AutoNieposprz marks the room not cleaned
    // when the booking is saved.
    void setCheckIn(int index, const QString &code);
    QList<qint64> roomsToMarkNotCleaned() const { return m_notCleaned; }

    // The four recompute actions.
    void recompute(Recompute mode);
    // Another client: UNIA and every line; every line gets the new default
    // discount, prices kept.
    void changeClient(qint64 clientId);

    // --- totals --------------------------------------------------------------
    // Sums over the booking's posted lines.
    BookingTotals totals();
    Money prepaymentFor(Money gross) const;
    // A typed booking total spread over the lines in ID order.
    void spreadNet(Money total);
    void spreadGross(Money total);
    // The totals row, in hundredths as it shows them (halves away from zero),
    // which is what the booking is saved with. refreshTotals() sums the lines
    // again and the prepayment follows the gross, or is the stored one when
    // keepStoredPrepayment (a booking just opened); a failed sum throws and
    // leaves the row as it was.
    const ReservationTotals &shownTotals() const { return m_shown; }
    void refreshTotals(bool keepStoredPrepayment = false);
    // A prepayment typed into the row (until the next refreshTotals()).
    void setShownPrepayment(Money prepayment);

    // --- checks --------------------------------------------------------------
    bool discountExceeded(int index) const;
    static QString placesNote();
    QString discountNote() const;

    // --- saving --------------------------------------------------------------
    // The other stays that overlap the booking's lines, each listed once,
    // by room number, arrival, departure.
    QList<ReservationConflict> findConflicts();
    static QString conflictMessage(const QList<ReservationConflict> &conflicts);
    static QString roomBusyMessage(const QString &roomNumber);
    // Locks the rows of the booking's rooms (no wait), checks conflicts, writes
    // UNIA (gross, prepayment, status from the stored paid amount, notes), marks the
    // checked-out rooms not cleaned and commits (retaining). A busy room or a
    // conflict saves nothing and releases the locks again; so does a failure,
    // which then leaves as fb::Error with the edit still open.
    SaveOutcome save(Money gross, Money prepayment);

    // Whether the notification with this symbol is on (POWIADOM.AKTYW = 'T').
    static bool notificationActive(fb::Transaction &transaction, const QString &symbol);

private:
    void start();
    void loadClient(qint64 clientId);
    void loadLines();
    RoomPricingInfo roomInfo(qint64 roomId);
    Money priceOf(const ReservationLine &line);
    void insertLine(ReservationLine &line);
    void insertLineRow(const ReservationLine &line);
    void postLine(const ReservationLine &line);
    // Applies change to a copy of the line, posts it, keeps it; the line stays
    // as it was when the post fails.
    template <typename F>
    void changeLine(int index, F change);

    fb::Connection &m_connection;
    std::unique_ptr<fb::Transaction> m_transaction;
    ReservationParams m_params;
    qint64 m_bookingId = 0;
    QDate m_bookingDate;
    Money m_storedPrepayment;
    ReservationTotals m_shown;
    QString m_notes;
    ReservationClient m_client;
    std::vector<ReservationLine> m_lines;
    QList<qint64> m_notCleaned;
    bool m_modified = false;
    bool m_created = false;      // the UNIA row is this edit's own, not yet committed
    quint64 m_epoch = 0;         // the connection's attachment the transaction began on
};

} // namespace hv
