#include "reservations/ReservationEdit.h"

#include "core/schema/Schema.h"
#include "data/Codes.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/PolishFormat.h"
#include "data/UnitOfWork.h"
#include "data/fb/Connection.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"
#include "reservations/StayPricing.h"

#include <algorithm>

namespace hv {

namespace {

const Money kHundred = Money::fromInt(100);

// The line's own values, the same for its insert and its update.
void bindLineValues(fb::Statement &st, const ReservationLine &line)
{
    // ID and UNIA_ID are left to the callers, because only the insert sets the booking. The VAT
    // amount is not bound either; loadLines() derives it again from the net.
    st.setInt(QStringLiteral("POKOJ_ID"), line.roomId);
    st.setInt(QStringLiteral("KLIENT_ID"), line.clientId);
    st.setDate(QStringLiteral("DATA1"), line.data1);
    st.setDate(QStringLiteral("DATA2"), line.data2);
    st.setInt(QStringLiteral("OSOB"), line.persons);
    st.setString(QStringLiteral("MELDUNEK"), line.checkIn);
    st.setMoney(QStringLiteral("WYLICZ"), line.amounts.wylicz);
    st.setMoney(QStringLiteral("RABAT"), line.amounts.rabat);
    st.setMoney(QStringLiteral("NETTO"), line.amounts.netto);
    st.setString(QStringLiteral("SVAT"), line.amounts.svat);
    st.setMoney(QStringLiteral("BRUTTO"), line.amounts.brutto);
}

} // namespace

ReservationParams ReservationParams::read()
{
    namespace p = schema::param;
    TDM &dm = TDM::instance();
    ReservationParams r;
    r.maxRabat = dm.GetParamInt(p::Rezerwacja::MaxRabat.group, p::Rezerwacja::MaxRabat.name,
                                p::Rezerwacja::MaxRabat.defaultValue);
    r.pplataProc = dm.GetParamInt(p::Rezerwacja::PPlataProc.group, p::Rezerwacja::PPlataProc.name,
                                  p::Rezerwacja::PPlataProc.defaultValue);
    r.pplataZaokr = dm.GetParamInt(p::Rezerwacja::PPlataZaokr.group, p::Rezerwacja::PPlataZaokr.name,
                                   p::Rezerwacja::PPlataZaokr.defaultValue);
    r.autoNieposprz = dm.GetParamInt(p::Pokoje::AutoNieposprz.group, p::Pokoje::AutoNieposprz.name,
                                     p::Pokoje::AutoNieposprz.defaultValue) != 0;
    return r;
}

QString ReservationLine::placesText() const
{
    // Two places and one extra bed read "2 + 1"; without extra beds the text is just "2".
    if (room.extraBeds > 0)
        return QStringLiteral("%1 + %2").arg(room.places).arg(room.extraBeds);
    return QString::number(room.places);
}

ReservationEdit::ReservationEdit(fb::Connection &connection)
    : m_connection(connection)
{
}

ReservationEdit::~ReservationEdit()
{
    try {
        // The rollback may throw, and an exception that leaves a destructor ends the program.
        close();
    } catch (...) {
        // the engine rolls back what a lost attachment left
    }
}

void ReservationEdit::start()
{
    close();
    m_transaction = std::make_unique<fb::Transaction>(m_connection);   // read committed, rec_version, nowait
    m_transaction->start();
    m_epoch = m_connection.epoch();
}

bool ReservationEdit::needsRepost() const
{
    return isOpen() && m_transaction && (m_connection.isLost() || m_epoch != m_connection.epoch());
}

ReservationEdit::RepostResult ReservationEdit::repost()
{
    if (!m_connection.isOpen() || m_connection.isLost())
        throw fb::noConnectionError();
    // What the lost transaction held is gone with it; a handle of the old
    // attachment is only let go of.
    if (m_epoch != m_connection.epoch() || !m_transaction->isActive())
        m_transaction = std::make_unique<fb::Transaction>(m_connection);
    m_transaction->start();
    try {
        if (m_created) {
            fb::Statement ins(*m_transaction,
                              QStringLiteral("update or insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, "
                                             "WPLAC, STATUS)\n"
                                             "values (:ID, :KLIENT_ID, :DATAZGLOSZ, 0, 0, 0, 'R')\n"
                                             "matching (ID)"));
            ins.setInt(QStringLiteral("ID"), m_bookingId);
            ins.setInt(QStringLiteral("KLIENT_ID"), m_client.id);
            ins.setDate(QStringLiteral("DATAZGLOSZ"), m_bookingDate);
            ins.execute();
        } else {
            // Also takes the row, as the edit's first change would have.
            fb::Statement upd(*m_transaction, QStringLiteral("update UNIA set KLIENT_ID = :KLIENT_ID where ID = :ID"));
            upd.setInt(QStringLiteral("KLIENT_ID"), m_client.id);
            upd.setInt(QStringLiteral("ID"), m_bookingId);
            upd.execute();
            if (upd.rowsAffected() != 1) {
                m_transaction->rollback();
                return RepostResult::BookingGone;
            }
        }
        QList<qint64> stored;
        {
            fb::Statement st(*m_transaction, QStringLiteral("select ID from REZERWACJE where UNIA_ID = :UNIA_ID"));
            st.setInt(QStringLiteral("UNIA_ID"), m_bookingId);
            st.execute();
            while (st.next())
                stored << st.toInt(0);
        }
        for (qint64 id : stored) {
            if (indexOfLine(id) >= 0)
                continue;
            fb::Statement del(*m_transaction, QStringLiteral("delete from REZERWACJE where ID = :ID"));
            del.setInt(QStringLiteral("ID"), id);
            del.execute();
        }
        for (const ReservationLine &l : m_lines) {
            if (stored.contains(l.id))
                postLine(l);
            else
                insertLineRow(l);
        }
    } catch (...) {
        try {
            m_transaction->rollback();
        } catch (const fb::Error &) {
            // lost again: the attachment takes it along
        }
        throw;
    }
    m_epoch = m_connection.epoch();
    return RepostResult::Reposted;
}

void ReservationEdit::close()
{
    m_bookingId = 0;
    m_bookingDate = QDate();
    m_storedPrepayment = Money();
    m_shown = ReservationTotals();
    m_notes.clear();
    m_client = ReservationClient();
    m_lines.clear();
    m_notCleaned.clear();
    m_modified = false;
    m_created = false;
    if (m_transaction) {
        std::unique_ptr<fb::Transaction> tr = std::move(m_transaction);
        try {
            if (tr->isActive())
                tr->rollback();
        } catch (const fb::Error &e) {
            // A lost attachment has taken the work along already.
            if (!e.isConnectionLost() && !m_connection.isLost())
                throw;
        }
    }
}

qint64 ReservationEdit::createBooking(qint64 clientId, const QDate &bookingDate)
{
    start();
    try {
        const qint64 id = nextId(*m_transaction, u"GEN_UNIA_ID");
        fb::Statement ins(*m_transaction,
                          QStringLiteral("insert into UNIA (ID, KLIENT_ID, DATAZGLOSZ, BRUTTO, PPLATA, WPLAC, STATUS)\n"
                                         "values (:ID, :KLIENT_ID, :DATAZGLOSZ, 0, 0, 0, 'R')"));
        ins.setInt(QStringLiteral("ID"), id);
        ins.setInt(QStringLiteral("KLIENT_ID"), clientId);
        ins.setDate(QStringLiteral("DATAZGLOSZ"), bookingDate);
        ins.execute();
        m_bookingId = id;
        m_bookingDate = bookingDate;
        m_created = true;
        loadClient(clientId);
        m_modified = true;
        return id;
    } catch (...) {
        close();
        throw;
    }
}

bool ReservationEdit::openBooking(qint64 bookingId)
{
    start();
    try {
        fb::Statement st(*m_transaction,
                         QStringLiteral("select KLIENT_ID, DATAZGLOSZ, PPLATA, OPIS from UNIA where ID = :ID"));
        st.setInt(QStringLiteral("ID"), bookingId);
        st.execute();
        // An unknown id is not an error: the transaction just started is closed again and the
        // caller gets false. Database failures also close the edit, but are passed on.
        if (!st.next()) {
            close();
            return false;
        }
        const qint64 clientId = st.toInt(0);
        m_bookingDate = st.toDate(1);
        m_storedPrepayment = st.toMoney(2);
        m_notes = st.toString(3);
        st.close();
        // The id has to be set before loadLines(), which selects the rows by it.
        m_bookingId = bookingId;
        loadClient(clientId);
        loadLines();
        m_modified = false;
        return true;
    } catch (...) {
        close();
        throw;
    }
}

QString ReservationEdit::bookingNumber() const
{
    // The hv:: prefix is needed: inside the class the member of the same name hides the free
    // function.
    return hv::bookingNumber(m_bookingId, m_bookingDate);
}

void ReservationEdit::setNotes(const QString &notes)
{
    QString text = notes.left(kMaxNotesLength);
    if (text.size() == kMaxNotesLength && text.back().isHighSurrogate())
        text.chop(1);   // not half a character
    // The comparison uses the shortened text, so typing beyond the limit does not mark the booking
    // as modified. Notes stay in memory until save() writes them, unlike line changes.
    if (text == m_notes)
        return;
    m_notes = text;
    m_modified = true;
}

void ReservationEdit::loadClient(qint64 clientId)
{
    fb::Statement st(*m_transaction,
                     QStringLiteral("select NAZWISKO, ADRES, OPIS, EMAIL, RABAT from KLIENCI where ID = :ID"));
    st.setInt(QStringLiteral("ID"), clientId);
    st.execute();
    ReservationClient c;
    c.id = clientId;
    // If the client is not found, the record keeps its id and otherwise default values. m_client
    // is replaced only after the read, so a failed query leaves the previous client in place.
    if (st.next()) {
        c.name = st.toString(0);
        c.address = st.toString(1);
        c.description = st.toString(2);
        c.email = st.toString(3);
        c.discount = st.toMoney(4);
    }
    st.close();
    m_client = c;
}

Money ReservationEdit::defaultDiscount() const
{
    // With a limit of 10, a client discount of 15 gives 10 and one of 5 stays 5.
    const Money max = Money::fromInt(m_params.maxRabat);
    return std::min(m_client.discount, max);
}

RoomPricingInfo ReservationEdit::roomInfo(qint64 roomId)
{
    std::optional<RoomPricingInfo> info = loadRoomPricingInfo(*m_transaction, roomId);
    if (info)
        return *info;
    // A missing room yields a record with its id and no places, so callers can go on without a
    // separate check.
    RoomPricingInfo none;
    none.roomId = roomId;
    return none;
}

void ReservationEdit::loadLines()
{
    m_lines.clear();
    fb::Statement st(*m_transaction,
                     QStringLiteral("select ID, POKOJ_ID, KLIENT_ID, DATA1, DATA2, OSOB, MELDUNEK, WYLICZ, RABAT, NETTO, "
                                    "SVAT, BRUTTO\n"
                                    "from REZERWACJE\n"
                                    "where UNIA_ID = :UNIA_ID\n"
                                    "order by ID"));
    st.setInt(QStringLiteral("UNIA_ID"), m_bookingId);
    st.execute();
    while (st.next()) {
        ReservationLine l;
        l.id = st.toInt(0);
        l.roomId = st.toInt(1);
        l.clientId = st.toInt(2);
        l.data1 = st.toDate(3);
        l.data2 = st.toDate(4);
        l.persons = int(st.toInt(5));
        l.checkIn = st.toString(6).trimmed();
        l.amounts.wylicz = st.toMoney(7);
        l.amounts.rabat = st.toMoney(8);
        l.amounts.netto = st.toMoney(9);
        l.amounts.svat = st.toString(10);
        l.amounts.brutto = st.toMoney(11);
        m_lines.push_back(l);
    }
    // Rooms are looked up after the line rows have been read to the end, one query per line. The
    // stored amounts are taken as they are; only VAT is derived, from the rate the room has now: a
    // net of 200 at 8 % shows 16.
    for (ReservationLine &l : m_lines) {
        l.room = roomInfo(l.roomId);
        l.amounts.vat = vatAmount(l.amounts.netto, l.room.vat.rate);
    }
}

int ReservationEdit::indexOfLine(qint64 lineId) const
{
    for (size_t i = 0; i < m_lines.size(); ++i)
        if (m_lines[i].id == lineId)
            return int(i);
    return -1;
}

Money ReservationEdit::priceOf(const ReservationLine &line)
{
    // The price depends on the room, its places, both dates and the number of persons, so a caller
    // must set all of these on the line, including line.room, before asking for it.
    return priceLine(*m_transaction, line.roomId, line.data1, line.data2, line.persons, line.room.places).total;
}

void ReservationEdit::insertLine(ReservationLine &line)
{
    ReservationLine l = line;
    l.id = nextId(*m_transaction, u"GEN_REZERWACJE_ID");
    insertLineRow(l);
    line.id = l.id;
}

void ReservationEdit::insertLineRow(const ReservationLine &line)
{
    fb::Statement st(*m_transaction,
                     QStringLiteral("insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, OSOB, "
                                    "MELDUNEK, WYLICZ, RABAT, NETTO, SVAT, BRUTTO, FAKTURA)\n"
                                    "values (:ID, :POKOJ_ID, :KLIENT_ID, :UNIA_ID, :DATA1, :DATA2, :OSOB, :MELDUNEK, "
                                    ":WYLICZ, :RABAT, :NETTO, :SVAT, :BRUTTO, 0)"));
    st.setInt(QStringLiteral("ID"), line.id);
    st.setInt(QStringLiteral("UNIA_ID"), m_bookingId);
    bindLineValues(st, line);
    try {
        st.execute();
    } catch (const fb::Error &e) {
        if (e.isForeignKey())
            throwIfBookingGone(*m_transaction, m_bookingId);
        throw;
    }
}

void ReservationEdit::postLine(const ReservationLine &line)
{
    // UNIA_ID and FAKTURA are not in the list, so an edit neither moves a line to another booking
    // nor touches the FAKTURA value given at the insert.
    fb::Statement st(*m_transaction,
                     QStringLiteral("update REZERWACJE set POKOJ_ID = :POKOJ_ID, KLIENT_ID = :KLIENT_ID, DATA1 = :DATA1, "
                                    "DATA2 = :DATA2, OSOB = :OSOB, MELDUNEK = :MELDUNEK, WYLICZ = :WYLICZ, "
                                    "RABAT = :RABAT, NETTO = :NETTO, SVAT = :SVAT, BRUTTO = :BRUTTO\n"
                                    "where ID = :ID"));
    st.setInt(QStringLiteral("ID"), line.id);
    bindLineValues(st, line);
    st.execute();
}

template <typename F>
void ReservationEdit::changeLine(int index, F change)
{
    // The change is made on a copy and written to the database before it replaces the line. If
    // pricing or the update throws, the line in memory keeps its former values. An index out of
    // range, negative ones included, makes at() throw before anything is written.
    ReservationLine copy = m_lines.at(size_t(index));
    change(copy);
    postLine(copy);
    m_lines[size_t(index)] = copy;
    m_modified = true;
}

int ReservationEdit::addLine(qint64 roomId, const QDate &arrival, const QDate &departure)
{
    ReservationLine l;
    l.roomId = roomId;
    l.room = roomInfo(roomId);
    l.clientId = m_client.id;
    l.data1 = arrival;
    l.data2 = departure;
    // A new line starts with all regular places taken and no extra beds. The room must be loaded
    // by now, since this value and the price below both depend on it.
    l.persons = l.room.places;
    l.checkIn = QString(schema::code::Niezameldowany);
    l.amounts = lineAmounts(priceOf(l), defaultDiscount(), l.room.vat);
    insertLine(l);
    m_lines.push_back(l);
    m_modified = true;
    return int(m_lines.size()) - 1;
}

void ReservationEdit::deleteLine(int index)
{
    // This is a reference into m_lines, so the row is deleted through it first and the element
    // erased last. If the delete throws, the line stays in the list.
    const ReservationLine &l = m_lines.at(size_t(index));
    fb::Statement st(*m_transaction, QStringLiteral("delete from REZERWACJE where ID = :ID"));
    st.setInt(QStringLiteral("ID"), l.id);
    st.execute();
    m_lines.erase(m_lines.begin() + index);
    m_modified = true;
}

void ReservationEdit::setArrival(int index, const QDate &day)
{
    changeLine(index, [&](ReservationLine &l) {
        // The length is read before either date moves, so the stay keeps its nights: 10 to 13 May
        // moved to 20 May ends on 23 May. The new price is combined with the line's present
        // discount, which replaces a net or gross typed earlier.
        const int nights = l.nights();
        l.data1 = day;
        l.data2 = day.addDays(nights);
        l.amounts = lineAmounts(priceOf(l), l.amounts.rabat, l.room.vat);
    });
}

bool ReservationEdit::setDeparture(int index, const QDate &day)
{
    // A departure on or before the arrival is refused and the line stays untouched, so an accepted
    // date leaves at least one night.
    if (!day.isValid() || day <= line(index).data1)
        return false;
    changeLine(index, [&](ReservationLine &l) {
        l.data2 = day;
        l.amounts = lineAmounts(priceOf(l), l.amounts.rabat, l.room.vat);
    });
    return true;
}

void ReservationEdit::setNights(int index, int nights)
{
    changeLine(index, [&](ReservationLine &l) {
        l.data2 = l.data1.addDays(nights);
        l.amounts = lineAmounts(priceOf(l), l.amounts.rabat, l.room.vat);
    });
}

int ReservationEdit::nightsFromText(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Text that is not a whole number, empty text included, counts as one night; a number is
    // passed on as typed.
    return ok ? n : 1;
}

void ReservationEdit::setPersons(int index, int persons)
{
    changeLine(index, [&](ReservationLine &l) {
        l.persons = persons;
        l.amounts = lineAmounts(priceOf(l), l.amounts.rabat, l.room.vat);
    });
}

void ReservationEdit::setDiscount(int index, Money discount)
{
    // The price is reused without a new lookup. Rounding comes first so that the net follows from
    // the same percentage that is stored: 12.345 becomes 12.34, and a price of 200 then gives
    // 175.32.
    changeLine(index, [&](ReservationLine &l) { l.amounts = lineAmounts(l.amounts.wylicz, discount.rounded(2), l.room.vat); });
}

void ReservationEdit::setNet(int index, Money net)
{
    // The typed net stays and the discount follows from it, so a net above the price leaves a
    // negative discount on the line.
    changeLine(index, [&](ReservationLine &l) { l.amounts = lineFromNet(l.amounts.wylicz, net, l.room.vat); });
}

void ReservationEdit::setGross(int index, Money gross)
{
    changeLine(index, [&](ReservationLine &l) { l.amounts = lineFromGross(l.amounts.wylicz, gross, l.room.vat); });
}

void ReservationEdit::setComputedPrice(int index, Money price)
{
    // The given price lasts only until the next repricing: changing dates, persons or the room, or
    // calling recompute(), puts the result of priceOf() in its place.
    changeLine(index, [&](ReservationLine &l) { l.amounts = lineAmounts(price, l.amounts.rabat, l.room.vat); });
}

void ReservationEdit::changeRoom(int index, qint64 roomId)
{
    changeLine(index, [&](ReservationLine &l) {
        l.roomId = roomId;
        l.room = roomInfo(roomId);
        l.amounts = lineAmounts(priceOf(l), l.amounts.rabat, l.room.vat);
    });
    // The check runs over all lines, not just the one whose room changed. Where the places are
    // exceeded, the number of persons is cut to places plus extra beds and the line is priced
    // again: 4 persons in a room with 2 + 1 become 3.
    for (int i = 0; i < lineCount(); ++i) {
        if (!m_lines[size_t(i)].placesExceeded())
            continue;
        changeLine(i, [&](ReservationLine &l) {
            l.persons = l.room.places + l.room.extraBeds;
            l.amounts = lineAmounts(priceOf(l), l.amounts.rabat, l.room.vat);
        });
    }
}

void ReservationEdit::setCheckIn(int index, const QString &code)
{
    changeLine(index, [&](ReservationLine &l) { l.checkIn = code; });
    // The room is only noted here, once however many of its lines are checked out. save() sets the
    // mark in the database, so an edit that is dropped leaves the room as it was.
    const qint64 room = line(index).roomId;
    if (code == QLatin1String(schema::code::Wymeldowany) && m_params.autoNieposprz && !m_notCleaned.contains(room))
        m_notCleaned << room;
}

void ReservationEdit::recompute(Recompute mode)
{
    for (int i = 0; i < lineCount(); ++i) {
        changeLine(i, [&](ReservationLine &l) {
            // The client's discount is taken here without the limit, unlike the default one: with
            // 15 for the client and a limit of 10, ClientDiscount gives 15 while DefaultDiscount
            // and MaxDiscount give 10. Every mode fetches the price anew.
            Money discount = l.amounts.rabat;
            switch (mode) {
            case Recompute::KeepDiscount: break;
            case Recompute::DefaultDiscount: discount = defaultDiscount(); break;
            case Recompute::ClientDiscount: discount = m_client.discount; break;
            case Recompute::MaxDiscount: discount = Money::fromInt(m_params.maxRabat); break;
            }
            l.amounts = lineAmounts(priceOf(l), discount, l.room.vat);
        });
    }
    // changeLine() sets this too, but it never runs for a booking without lines.
    m_modified = true;
}

void ReservationEdit::changeClient(qint64 clientId)
{
    fb::Statement st(*m_transaction, QStringLiteral("update UNIA set KLIENT_ID = :KLIENT_ID where ID = :ID"));
    st.setInt(QStringLiteral("KLIENT_ID"), clientId);
    st.setInt(QStringLiteral("ID"), m_bookingId);
    st.execute();
    loadClient(clientId);
    // The discount can be worked out only after loadClient(), because it is read from m_client.
    // Prices stay as they are, since the client is not part of what priceOf() uses; just the
    // discount and the amounts after it change.
    const Money discount = defaultDiscount();
    for (int i = 0; i < lineCount(); ++i) {
        changeLine(i, [&](ReservationLine &l) {
            l.clientId = clientId;
            l.amounts = lineAmounts(l.amounts.wylicz, discount, l.room.vat);
        });
    }
    m_modified = true;
}

BookingTotals ReservationEdit::totals()
{
    BookingTotals t;
    // The sums come from the rows in the edit's own transaction, so they include line changes that
    // are not saved yet. This relies on every change being written before the totals are asked
    // for.
    fb::Statement st(*m_transaction,
                     QStringLiteral("select sum(NETTO), sum(BRUTTO) from REZERWACJE where UNIA_ID = :UNIA_ID"));
    st.setInt(QStringLiteral("UNIA_ID"), m_bookingId);
    st.execute();
    if (st.next()) {
        t.netto = st.toMoney(0);
        t.brutto = st.toMoney(1);
    }
    st.close();
    return t;
}

Money ReservationEdit::prepaymentFor(Money gross) const
{
    return prepayment(gross, m_params.pplataProc, m_params.pplataZaokr);
}

void ReservationEdit::spreadNet(Money total)
{
    QList<Money> old;
    for (const ReservationLine &l : m_lines)
        old << l.amounts.netto;
    // All shares are worked out from the old amounts before the first line changes; otherwise
    // later shares would rest on a mixture of old and new values.
    const QList<Money> shares = spreadTotal(old, total);
    for (int i = 0; i < lineCount() && i < shares.size(); ++i)
        setNet(i, shares[i]);
}

void ReservationEdit::spreadGross(Money total)
{
    QList<Money> old;
    for (const ReservationLine &l : m_lines)
        old << l.amounts.brutto;
    const QList<Money> shares = spreadTotal(old, total);
    // setGross() recalculates each gross from its net, so the sum may miss the typed total in the
    // last decimals. A line of 100 at 8 % becomes 99.9999, which the totals row shows as 100.00.
    for (int i = 0; i < lineCount() && i < shares.size(); ++i)
        setGross(i, shares[i]);
}

namespace {

// An amount as the totals row shows it (hundredths, halves away from zero):
// the booking is saved with the amounts the user saw.
Money shownAmount(Money value)
{
    constexpr std::int64_t step = Money::kScale / 100;
    const std::int64_t units = value.units();
    // Half a step is added away from zero and the division then cuts: 99.9999 becomes 100.00 and
    // -0.005 becomes -0.01. Money's own rounding takes halves to the even digit instead.
    return Money::fromUnits((units >= 0 ? units + step / 2 : units - step / 2) / step * step);
}

} // namespace

void ReservationEdit::refreshTotals(bool keepStoredPrepayment)
{
    const BookingTotals t = totals();
    m_shown.netto = shownAmount(t.netto);
    m_shown.brutto = shownAmount(t.brutto);
    // A kept prepayment is the one read by openBooking() or written by the last save(). A new one
    // is computed from the exact gross, not from the rounded amount shown.
    m_shown.prepayment = shownAmount(keepStoredPrepayment ? m_storedPrepayment : prepaymentFor(t.brutto));
}

void ReservationEdit::setShownPrepayment(Money prepayment)
{
    m_shown.prepayment = shownAmount(prepayment);
}

bool ReservationEdit::discountExceeded(int index) const
{
    // A discount equal to the limit is still within it.
    return line(index).amounts.rabat > Money::fromInt(m_params.maxRabat);
}

QString ReservationEdit::placesNote()
{
    return QStringLiteral("Przekroczono dostępną ilość miejsc!");
}

QString ReservationEdit::discountNote() const
{
    // Only "%1" is replaced and the last percent sign stays, so a limit of 10 reads "(10%)".
    return QStringLiteral("Przekroczono maksymalny rabat! (%1%)").arg(m_params.maxRabat);
}

QList<ReservationConflict> ReservationEdit::findConflicts()
{
    QList<ReservationConflict> hits;
    if (m_lines.empty())
        return hits;
    // One condition per line, every value a parameter; "distinct" lists a
    // stay once however many lines of this booking it meets.
    QStringList conditions;
    for (size_t i = 0; i < m_lines.size(); ++i)
        conditions << QStringLiteral("(R.ID <> :ID%1 and R.POKOJ_ID = :POKOJ%1 and R.DATA2 > :DATA1_%1 and R.DATA1 < :DATA2_%1)")
                          .arg(i);
    fb::Statement st(*m_transaction,
                     QStringLiteral("select distinct P.NUMER, R.DATA1, R.DATA2, K.NAZWISKO, R.ID\n"
                                    "from REZERWACJE R\n"
                                    "join POKOJE P on P.ID = R.POKOJ_ID\n"
                                    "join KLIENCI K on K.ID = R.KLIENT_ID\n"
                                    "where ")
                         + conditions.join(QStringLiteral("\n   or "))
                         // The room's own stays by the room-and-departure index:
                         // without index statistics the engine would take the
                         // departure index, every future stay of every room.
                         + QStringLiteral("\nplan sort (sort (join (R index (IX_REZERWACJE_POKOJ_DATA2),"
                                          " P index (PK_POKOJE), K index (PK_KLIENCI))))"
                                          "\norder by 1, 2, 3, 5"));
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const ReservationLine &l = m_lines[i];
        st.setInt(QStringLiteral("ID%1").arg(i), l.id);
        st.setInt(QStringLiteral("POKOJ%1").arg(i), l.roomId);
        st.setDate(QStringLiteral("DATA1_%1").arg(i), l.data1);
        st.setDate(QStringLiteral("DATA2_%1").arg(i), l.data2);
    }
    st.execute();
    while (st.next()) {
        ReservationConflict c;
        c.roomNumber = st.toString(0);
        c.data1 = st.toDate(1);
        c.data2 = st.toDate(2);
        c.clientName = st.toString(3);
        c.lineId = st.toInt(4);
        hits << c;
    }
    return hits;
}

QString ReservationEdit::conflictMessage(const QList<ReservationConflict> &conflicts)
{
    QString text = QStringLiteral("Wybrane pokoje w tych terminach są już zarezerwowane:\n\n");
    // This form of arg() fills all four places in one pass, so a "%1" inside a client's name is
    // not taken for a placeholder.
    for (const ReservationConflict &c : conflicts)
        text += QStringLiteral("*  Pokój '%1':  %2÷%3,  przez %4 \n")
                    .arg(c.roomNumber, formatShortDate(c.data1), formatShortDate(c.data2), c.clientName);
    text += QStringLiteral("\nRezerwacja nie jest możliwa.");
    return text;
}

QString ReservationEdit::roomBusyMessage(const QString &roomNumber)
{
    return QStringLiteral("Na innym stanowisku jest właśnie zapisywana rezerwacja pokoju '%1'.\n"
                          "Rezerwacja nie została zapisana. Spróbuj ponownie za chwilę.")
        .arg(roomNumber);
}

ReservationEdit::SaveOutcome ReservationEdit::save(Money gross, Money prepayment)
{
    SaveOutcome out;
    {
        // Leaving without commit undoes the save only: the edit's own changes stay
        // pending, and close() rolls back what is left.
        UnitOfWork unit(*m_transaction, UnitOfWork::Undo::ToSavepoint);
        // Two workstations saving stays of one room one after the other: the
        // second waits for nothing, it is refused until the first committed,
        // and then its conflict check sees the first one's stays.
        QList<qint64> rooms;
        for (const ReservationLine &l : m_lines)
            if (!rooms.contains(l.roomId))
                rooms << l.roomId;
        std::sort(rooms.begin(), rooms.end());
        fb::Statement lock(*m_transaction, QStringLiteral("select ID from POKOJE where ID = :ID with lock"));
        for (qint64 room : rooms) {
            lock.setInt(QStringLiteral("ID"), room);
            try {
                lock.execute();
                while (lock.next()) {
                }
            } catch (const fb::Error &e) {
                if (!e.isLockConflict())
                    throw;
                out.result = SaveResult::RoomBusy;
                const int i = std::find_if(m_lines.begin(), m_lines.end(),
                                           [room](const ReservationLine &l) { return l.roomId == room; })
                              - m_lines.begin();
                out.busyRoom = m_lines[size_t(i)].room.numer;
                out.message = roomBusyMessage(out.busyRoom);
                return out;
            }
        }

        out.conflicts = findConflicts();
        if (!out.conflicts.isEmpty()) {
            out.result = SaveResult::Conflicts;
            out.message = conflictMessage(out.conflicts);
            return out;
        }

        fb::Statement upd(*m_transaction,
                          QStringLiteral("update UNIA set BRUTTO = :BRUTTO, PPLATA = :PPLATA, OPIS = :OPIS "
                                         "where ID = :ID"));
        upd.setMoney(QStringLiteral("BRUTTO"), gross);
        upd.setMoney(QStringLiteral("PPLATA"), prepayment);
        // No notes are stored as none, as a booking that never had any.
        if (m_notes.isEmpty())
            upd.setNull(QStringLiteral("OPIS"));
        else
            upd.setString(QStringLiteral("OPIS"), m_notes);
        upd.setInt(QStringLiteral("ID"), m_bookingId);
        upd.execute();
        if (upd.rowsAffected() != 1)
            throw fb::Error(fb::ErrorKind::Other, bookingGoneMessage(m_bookingId));

        // The paid total is read once the row is ours: a payment settled on
        // another workstation meanwhile cannot slip in between.
        fb::Statement paidSt(*m_transaction, QStringLiteral("select WPLAC from UNIA where ID = :ID"));
        paidSt.setInt(QStringLiteral("ID"), m_bookingId);
        paidSt.execute();
        const Money paid = paidSt.next() ? paidSt.toMoney(0) : Money();
        paidSt.close();
        fb::Statement statusSt(*m_transaction, QStringLiteral("update UNIA set STATUS = :STATUS where ID = :ID"));
        statusSt.setString(QStringLiteral("STATUS"), bookingStatus(gross, prepayment, paid));
        statusSt.setInt(QStringLiteral("ID"), m_bookingId);
        statusSt.execute();

        for (qint64 room : m_notCleaned) {
            fb::Statement mark(*m_transaction, QStringLiteral("update POKOJE set POSPRZATANY = 'N' where ID = :ID"));
            mark.setInt(QStringLiteral("ID"), room);
            mark.execute();
        }

        unit.commit();
    }
    m_notCleaned.clear();
    m_storedPrepayment = prepayment;
    m_modified = false;
    m_created = false;   // committed: from now on the row is the database's
    out.result = SaveResult::Saved;
    return out;
}

bool ReservationEdit::notificationActive(fb::Transaction &transaction, const QString &symbol)
{
    fb::Statement st(transaction, QStringLiteral("select AKTYW from POWIADOM where SYMBOL = :SYMBOL"));
    st.setString(QStringLiteral("SYMBOL"), symbol);
    st.execute();
    // A symbol without a row counts as switched off, and trimming lets a value padded with blanks
    // still match.
    const bool on = st.next() && st.toString(0).trimmed() == QLatin1String(schema::code::Tak);
    st.close();
    return on;
}

} // namespace hv
