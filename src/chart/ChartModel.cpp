#include "chart/ChartModel.h"

#include "calendar/TSwieta.h"
#include "data/base/AppPaths.h"
#include "data/Codes.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/PolishFormat.h"
#include "data/Session.h"
#include "data/StaysCrossing.h"
#include "data/fb/Connection.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "data/fb/Statement.h"
#include "data/fb/Transaction.h"

#include <algorithm>
#include <cstdio>

namespace hv {

namespace {

// Ordered by the booking's ID as REZERWACJE holds it (UNIA_ID is a required
// reference, so it is UNIA.ID): the engine then sorts the reservation rows
// alone before joining, not the whole wide joined rows (about 2.5 times
// faster with 8 000 rows), and the booking joined last keeps it so.
// The range's stays by staysCrossing: the arrival index would match the
// whole past, the departure one alone the whole future.
const QString kReservationsSql = QStringLiteral(
    "select R.ID, R.POKOJ_ID, R.KLIENT_ID, R.UNIA_ID, P.NUMER, S.NAZWA, R.DATA1, R.DATA2,\n"
    "  cast(R.DATA2 - R.DATA1 as integer) as DNI, R.OSOB, K.NAZWISKO, K.ADRES, K.EMAIL,\n"
    "  R.MELDUNEK, R.BRUTTO, U.DATAZGLOSZ, U.BRUTTO as UNIA_BRUTTO, U.PPLATA as UNIA_PPLATA,\n"
    "  U.WPLAC as UNIA_WPLAC, U.STATUS, U.OPIS as UNIA_OPIS\n"
    "from REZERWACJE R\n"
    "left join POKOJE P on P.ID = R.POKOJ_ID\n"
    "left join KLIENCI K on K.ID = R.KLIENT_ID\n"
    "left join STANDARDY S on S.ID = P.STANDARD_ID\n"
    "left join UNIA U on U.ID = R.UNIA_ID\n"
    "where ") + staysCrossing(QStringLiteral("R"), QStringLiteral("dzien1"), QStringLiteral("dzien2")) + QStringLiteral("\n"
    "order by R.UNIA_ID, R.ID");

// Row orders of "Sortuj wg:" (fixed texts; the choice only picks one).
const char *const kRoomOrders[] = {
    "S.KOLEJ, P.KOLEJ, P.ID",
    "P.KOLEJ, P.ID",
    "P.MIEJSC desc, P.KOLEJ, P.ID",
    "coalesce(P.MIEJSC, 0) + coalesce(P.DOSTAWEK, 0) desc, P.KOLEJ, P.ID",
};

// The order indexes kRoomOrders without a check, so callers limit it first: roomsSql does so
// itself and loadRows passes the value setSortOrder has limited. The inner join leaves out a room
// whose standard does not exist.
QString roomsStatement(int order, bool withInactive)
{
    QString sql = QStringLiteral(
        "select P.ID, P.NUMER, P.MIEJSC, P.DOSTAWEK, P.AKTYWNY, P.POSPRZATANY, S.NAZWA\n"
        "from POKOJE P\n"
        "join STANDARDY S on S.ID = P.STANDARD_ID\n");
    if (!withInactive)
        sql += QStringLiteral("where P.AKTYWNY = 'T'\n");
    sql += QStringLiteral("order by ") + QLatin1String(kRoomOrders[order]);
    return sql;
}

// Read a number, the empty text for anything else.
qint64 idOf(QStringView text)
{
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok ? v : 0;
}

// Lets cell() return a reference even for a place outside the grid.
const ChartCell kEmptyCell;

// Groups neighbouring equal items into spans: labels A, A, B give {0, 2} and {2, 1}. The test is
// not called for item 0, so it may look at i - 1 freely. Equal items that are apart form separate
// spans.
template<typename T>
QList<ChartSpan> spansOf(int count, const T &sameAsPrevious)
{
    QList<ChartSpan> spans;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && sameAsPrevious(i))
            ++spans.last().count;
        else
            spans.append({i, 1});
    }
    return spans;
}

} // namespace

// ------------------------------------------------------------------ cells

ChartCell ChartCell::parse(const QString &text)
{
    // Reads back the text that mapReservation writes. "12" is a whole day, "12>" a departure,
    // "<34" an arrival, and "12><34" a change of guests with 12 leaving and 34 arriving. "12<34"
    // gives the same two ids, as when an arrival was put on a day that 12 held whole.
    ChartCell cell;
    cell.text = text;
    if (text.isEmpty())
        return cell;
    const qsizetype gt = text.indexOf(u'>');
    const qsizetype lt = text.indexOf(u'<');
    if (gt < 0 && lt < 0) {
        cell.whole = idOf(text);
        return cell;
    }
    const qsizetype leftEnd = gt >= 0 ? gt : lt;
    cell.leaving = idOf(QStringView(text).left(leftEnd));
    // The last mark counts, so in "12<34<56" the arriving id is 56, as it is when a later arrival
    // overwrites an earlier one in the grid.
    const qsizetype lastLt = text.lastIndexOf(u'<');
    if (lastLt >= 0)
        cell.arriving = idOf(QStringView(text).mid(lastLt + 1));
    return cell;
}

// ------------------------------------------------------------------ model

const QStringList &ChartModel::reservationColumns()
{
    // Same names and order as the select list of kReservationsSql; a column added there belongs
    // here too.
    static const QStringList columns = {
        QStringLiteral("ID"), QStringLiteral("POKOJ_ID"), QStringLiteral("KLIENT_ID"), QStringLiteral("UNIA_ID"),
        QStringLiteral("NUMER"), QStringLiteral("NAZWA"), QStringLiteral("DATA1"), QStringLiteral("DATA2"),
        QStringLiteral("DNI"), QStringLiteral("OSOB"), QStringLiteral("NAZWISKO"), QStringLiteral("ADRES"),
        QStringLiteral("EMAIL"), QStringLiteral("MELDUNEK"), QStringLiteral("BRUTTO"), QStringLiteral("DATAZGLOSZ"),
        QStringLiteral("UNIA_BRUTTO"), QStringLiteral("UNIA_PPLATA"), QStringLiteral("UNIA_WPLAC"),
        QStringLiteral("STATUS"), QStringLiteral("UNIA_OPIS"),
    };
    return columns;
}

QString ChartModel::roomsSql(int sortOrder, bool withInactive)
{
    return roomsStatement(sortOrder >= 0 && sortOrder <= ChartSettings::ByPlacesMax ? sortOrder : 0, withInactive);
}

QString ChartModel::reservationsSql()
{
    return kReservationsSql;
}

// The dataset needs a transaction from the start, before there may be a session, so it is built on
// a placeholder connection and transaction of its own. loadReservations moves it to the real one.
// The providers set here are defaults that the setters can replace.
ChartModel::ChartModel(ChartRange &range, const ChartSettings &settings, QObject *parent)
    : QObject(parent)
    , m_range(range)
    , m_settings(settings)
    , m_idleConnection(std::make_unique<fb::Connection>())
    , m_idleTransaction(std::make_unique<fb::Transaction>(*m_idleConnection))
    , m_reservations(std::make_unique<fb::Dataset>(*m_idleTransaction))
{
    setSortOrder(settings.sortujWg);
    m_reservations->setSql(kReservationsSql);
    m_clock = [] { return QDate::currentDate(); };
    // The session is looked up at each call rather than now, so the model can be made before
    // anyone has logged in and follows a later reconnection.
    m_transactionProvider = []() -> fb::Transaction & { return requireSession().transaction(); };
    m_bookingRoomsProvider = [](qint64 bookingId) {
        return TDM::exists() ? TDM::instance().BookingRoomIds(bookingId) : QList<qint64>();
    };
    m_reporter = [](const QString &tag, const QString &message) {
        if (TDM::exists())
            TDM::instance().ReportError(tag, message);
        else
            std::fprintf(stderr, "[%s] %s\n", qPrintable(tag), qPrintable(message));
    };
}

ChartModel::~ChartModel()
{
    // The dataset must go before the placeholder transaction it may point to.
    m_reservations.reset();
}

void ChartModel::setSortOrder(int order)
{
    // An order outside the known choices falls back to 0. The rows keep their old order until the
    // next reload.
    m_sortOrder = order >= ChartSettings::ByStandards && order <= ChartSettings::ByPlacesMax ? order : 0;
}

void ChartModel::setClock(std::function<QDate()> clock) { m_clock = std::move(clock); }
void ChartModel::setTransactionProvider(std::function<fb::Transaction &()> provider)
{
    m_transactionProvider = std::move(provider);
}
void ChartModel::setBookingRoomsProvider(std::function<QList<qint64>(qint64)> provider)
{
    m_bookingRoomsProvider = std::move(provider);
    // Answers from the previous provider must not outlive it.
    m_bookingRoomsCache.clear();
}
void ChartModel::setErrorReporter(std::function<void(const QString &, const QString &)> reporter)
{
    m_reporter = std::move(reporter);
}
void ChartModel::setHolidayFolder(const QString &folder)
{
    // An empty folder means the program folder. Read by buildDays, so a change shows after the
    // next reload.
    m_holidayFolder = folder;
}

void ChartModel::report(const QString &tag, const QString &message)
{
    if (m_reporter)
        m_reporter(tag, message);
}

fb::Transaction &ChartModel::transaction()
{
    return m_transactionProvider();
}

// ------------------------------------------------------------------ reload

// What a reload reads anew: rooms, days, cells and what is worked out from them.
void ChartModel::clearLoaded()
{
    // Pointers from findReservation and references from cell() or bookingRooms() end here. The
    // selection and the loaded seasons are left alone, because reload() still needs them.
    m_rows.clear();
    m_rowByRoom.clear();
    m_days.clear();
    m_cells.clear();
    m_list.clear();
    m_byReservation.clear();
    m_byBooking.clear();
    m_seasonSpans.clear();
    m_monthSpans.clear();
    m_standardSpans.clear();
    m_bookingRoomsCache.clear();
}

void ChartModel::clear()
{
    m_reservations->close();
    // Once closed, the dataset goes back to the placeholder, so it no longer refers to a session
    // transaction that may go away.
    m_reservations->setTransaction(*m_idleTransaction);
    clearLoaded();
    m_selectedRows.clear();
    m_rowSelected.clear();
    // Makes the next reload read the seasons again even if it is not asked to.
    m_seasonsLoaded = false;
    emit reloaded();
}

// Reads the chart anew and puts the selection back as far as it still fits. Everything to be kept
// is collected before clearLoaded, because it is worked out from the old rows and days. A failure
// is reported and returns false, but the steps after it still run, so the model stays usable with
// whatever was loaded.
bool ChartModel::reload(bool reloadSeasons, qint64 bookingToSelect)
{
    emit aboutToReload();
    bool ok = true;
    m_today = m_clock();
    // Must be read before loadReservations closes the dataset.
    const qint64 listCurrent = m_reservations->isOpen() ? m_reservations->currentId() : 0;
    // Compares the days still loaded with the range as it is now. After a change of range the old
    // rectangle has no meaning and is not restored.
    const bool sameRange = !m_days.empty() && m_days.front().date == m_range.start()
                           && m_days.back().date == m_range.end();
    const KeptSelection kept = keptSelection();

    clearLoaded();

    try {
        fb::Transaction &tr = transaction();
        if (reloadSeasons || !m_seasonsLoaded) {
            // Cleared before loading, so that a load that throws is tried again by the next
            // reload.
            m_seasonsLoaded = false;
            m_seasons.load(tr);
            m_seasonsLoaded = true;
        }
        loadRows(tr);
        buildDays();
        // One empty cell per room and day, stored row after row. Reservations are written into it
        // next, so both sizes must be final here.
        m_cells.assign(m_rows.size() * m_days.size(), ChartCell());
        loadReservations(tr);
    } catch (const std::exception &e) {
        report(kReloadTag, errorMessage(e));
        ok = false;
    }
    // A failure between loading the rows and sizing the grid leaves the two out of step; cell()
    // relies on this size for its index.
    if (m_cells.size() != m_rows.size() * m_days.size())
        m_cells.assign(m_rows.size() * m_days.size(), ChartCell());

    restoreBooking(bookingToSelect);

    // The list tab's row: the booking just asked for, else the one it was on.
    if (m_reservations->isOpen() && !m_reservations->isEmpty()) {
        fb::Dataset::AfterScrollBlocker blocker(*m_reservations);
        // restoreBooking has just set the reservation to the first one of the requested booking.
        // If that booking was not found, its id does not match and the old row is used.
        const qint64 wanted = bookingToSelect != 0 && selection().bookingId == bookingToSelect
                                  ? selection().reservationId
                                  : listCurrent;
        // Locating fails when the row has left the range or was deleted; the list then starts at
        // the top.
        if (wanted == 0 || !m_reservations->locate(wanted))
            m_reservations->first();
    }

    // Both ways of setting the selection keep silent, so listeners hear of it once, after
    // reloaded() has told them about the new rows.
    m_selectionKept = sameRange && restoreSelection(kept);
    if (!m_selectionKept)
        resetSelection(kept);
    emit reloaded();
    emit selectionChanged();
    return ok;
}

// Takes down the selection by dates and room ids, since row numbers lose their meaning when the
// rooms are sorted or filtered differently.
ChartModel::KeptSelection ChartModel::keptSelection() const
{
    KeptSelection kept;
    const ChartSelection &s = selection();
    kept.firstDay = s.firstDay;
    kept.lastDay = s.lastDay;
    // With a booking selected the rooms follow from the booking, so they are not kept as the
    // user's own choice.
    kept.roomsChosen = s.bookingId == 0;
    if (kept.roomsChosen)
        kept.rooms = s.roomIds;
    // A top of -1 means no rectangle, and then no room is taken. The test against rowCount()
    // guards against a rectangle reaching past the rows.
    for (int r = std::max(m_selTop, 0); m_selTop >= 0 && r <= m_selBottom && r < rowCount(); ++r)
        kept.rectangleRooms.append(m_rows[size_t(r)].roomId);
    return kept;
}

// Puts the old days and rooms back on the new grid. It returns false before touching the
// rectangle, so the caller can fall back to resetSelection with nothing half changed.
bool ChartModel::restoreSelection(const KeptSelection &kept)
{
    if (m_days.empty() || m_rows.empty() || !kept.firstDay.isValid() || !kept.lastDay.isValid())
        return false;
    // Days outside the range drop out.
    const QDate first = std::max(kept.firstDay, firstDay());
    const QDate last = std::min(kept.lastDay, lastDay());
    if (first > last)
        return false;

    // Rooms without a row now, or inactive now, drop out; the others are
    // looked up by id, since their rows may have moved.
    QList<int> rectangle;
    for (qint64 id : kept.rectangleRooms)
        if (const int r = rowOfRoom(id); r >= 0)
            rectangle.append(r);
    QList<int> chosen;
    for (qint64 id : kept.rooms)
        if (const int r = rowOfRoom(id); r >= 0 && m_rows[size_t(r)].active)
            chosen.append(r);
    // restoreBooking has already run and may have selected a booking; its rooms then take the
    // place of the ones kept.
    const bool ownRooms = kept.roomsChosen && selection().bookingId == 0;
    // The user had rooms chosen and none is left, so the rectangle alone should not select others
    // in their place.
    if (ownRooms && !kept.rooms.isEmpty() && chosen.isEmpty())
        return false;
    // The rectangle's rooms decide where it lies. The chosen rooms stand in when none of those has
    // a row any more.
    const QList<int> &bounds = rectangle.isEmpty() ? chosen : rectangle;
    if (bounds.isEmpty())
        return false;

    // Rooms now in rows 2 and 5 give a rectangle from 2 to 5. The rows between would be selected
    // as well, which setSelectedRooms puts right below for rooms the user chose.
    m_selTop = *std::min_element(bounds.begin(), bounds.end());
    m_selBottom = *std::max_element(bounds.begin(), bounds.end());
    m_selLeft = columnOfDate(first);
    m_selRight = columnOfDate(last);
    // Has to come before the chosen rooms are set, because it writes its own room list from the
    // rectangle.
    applySelection(false, false);
    // Rooms added with Ctrl, or rows the new order took apart, stay as chosen.
    if (ownRooms)
        setSelectedRooms(chosen);
    return true;
}

void ChartModel::resetSelection(const KeptSelection &kept)
{
    // The chart date's column, in the first row of the old rectangle that is still there.
    int row = 0;
    for (qint64 id : kept.rectangleRooms)
        if (const int r = rowOfRoom(id); r >= 0) {
            row = r;
            break;
        }
    m_selTop = m_selBottom = rowCount() > 0 ? row : -1;
    // No column on purpose: applySelection replaces -1 with the chart date's column.
    m_selLeft = m_selRight = -1;
    applySelection(false, false);
}

void ChartModel::loadRows(fb::Transaction &tr)
{
    // The numbers in the calls below are positions in the select list of roomsStatement and change
    // with it.
    fb::Statement st(tr, roomsStatement(m_sortOrder, m_settings.pokazPokojeNAktyw));
    st.execute();
    while (st.next()) {
        ChartRow row;
        row.roomId = st.toInt(0);
        row.number = st.toString(1);
        row.places = int(st.toInt(2));
        row.extraBeds = int(st.toInt(3));
        row.active = st.toString(4) == QLatin1String("T");
        // The two flags differ in what they take for granted: a room is active on exactly "T", but
        // cleaned on anything except "N".
        row.cleaned = st.toString(5) != QLatin1String("N");
        row.standardName = st.toString(6);
        // The size before the push is the index the new row will get. It also has to be done
        // before the row is moved away.
        m_rowByRoom.insert(row.roomId, int(m_rows.size()));
        m_rows.push_back(std::move(row));
    }
    buildStandardSpans();
}

void ChartModel::buildStandardSpans()
{
    // Only neighbouring rows join, so in an order not led by the standard one name can head
    // several spans.
    m_standardSpans = spansOf(rowCount(), [this](int i) {
        return m_rows[size_t(i)].standardName == m_rows[size_t(i - 1)].standardName;
    });
}

// Makes one column per day with its season, labels and holiday. With an invalid or reversed range
// it leaves no days, which gives an empty grid, and mapReservation then returns at once.
void ChartModel::buildDays()
{
    const QDate start = m_range.start();
    const QDate end = m_range.end();
    if (!start.isValid() || !end.isValid() || end < start)
        return;
    // Built anew each time: an administrator may have edited the holiday files.
    const TSwieta calendar(m_holidayFolder.isEmpty() ? AppPaths::programFolder() : m_holidayFolder, start.year(),
                           end.year());
    // Both ends count: from 1 to 3 June daysTo gives 2, so there are 3 columns.
    const qint64 count = start.daysTo(end) + 1;
    m_days.reserve(size_t(count));
    for (QDate d = start; d <= end; d = d.addDays(1)) {
        ChartDay day;
        day.date = d;
        day.key = formatDate(d);
        if (const SeasonLookup::Entry *season = m_seasons.find(d)) {
            day.seasonName = season->name;
            day.seasonColor = season->color;
        }
        // Outside the condition, so a day without a season gets its default colour converted too.
        day.seasonRgb = bgrToRgb(day.seasonColor);
        day.monthLabel = QString::asprintf("%02d %d", d.month(), d.year());
        day.dayOfWeek = d.dayOfWeek();
        day.dayName = weekdayName(d);
        day.holiday = calendar.holiday(d);
        // Today itself is not past. m_today is set once per reload, so the columns agree even if
        // midnight passes meanwhile.
        day.past = m_today.isValid() && d < m_today;
        m_days.push_back(std::move(day));
    }
    m_seasonSpans = spansOf(dayCount(), [this](int i) {
        return m_days[size_t(i)].seasonName == m_days[size_t(i - 1)].seasonName;
    });
    m_monthSpans = spansOf(dayCount(), [this](int i) {
        return m_days[size_t(i)].monthLabel == m_days[size_t(i - 1)].monthLabel;
    });
    m_range.keepChartDateInRange();
}

// Fetches the reservations that touch the range, keeps them as a list with two indexes, and writes
// them into the grid one by one. The dataset stays open afterwards, since the list tab uses its
// rows; datasetRow links a list item to them.
void ChartModel::loadReservations(fb::Transaction &tr)
{
    fb::Dataset &ds = *m_reservations;
    ds.close();
    // Prepared again each time: the session may have connected anew since.
    ds.setTransaction(tr);
    ds.setParam(QStringLiteral("dzien1"), m_range.start());
    ds.setParam(QStringLiteral("dzien2"), m_range.end());
    ds.open();

    // Looked up once, ahead of the loop, instead of by name for each row.
    const int fId = ds.fieldIndex(QStringLiteral("ID"));
    const int fRoom = ds.fieldIndex(QStringLiteral("POKOJ_ID"));
    const int fClient = ds.fieldIndex(QStringLiteral("KLIENT_ID"));
    const int fBooking = ds.fieldIndex(QStringLiteral("UNIA_ID"));
    const int fData1 = ds.fieldIndex(QStringLiteral("DATA1"));
    const int fData2 = ds.fieldIndex(QStringLiteral("DATA2"));
    const int fName = ds.fieldIndex(QStringLiteral("NAZWISKO"));
    const int fAddress = ds.fieldIndex(QStringLiteral("ADRES"));
    const int fCheckIn = ds.fieldIndex(QStringLiteral("MELDUNEK"));
    const int fBooked = ds.fieldIndex(QStringLiteral("DATAZGLOSZ"));
    const int fStatus = ds.fieldIndex(QStringLiteral("STATUS"));

    const int n = ds.rowCount();
    m_list.reserve(size_t(n));
    m_byReservation.reserve(n);
    // An empty booking field reads as 0, so -1 makes the first row produce its number even then.
    qint64 lastBooking = -1;
    QString lastNumber;
    for (int row = 0; row < n; ++row) {
        TRezerwa rez;
        rez.id = ds.value(row, fId).toLongLong();
        rez.roomId = ds.value(row, fRoom).toLongLong();
        rez.clientId = ds.value(row, fClient).toLongLong();
        rez.bookingId = ds.value(row, fBooking).toLongLong();
        rez.arrival = ds.value(row, fData1).toDate();
        rez.departure = ds.value(row, fData2).toDate();
        rez.clientName = ds.value(row, fName).toString();
        rez.clientAddress = ds.value(row, fAddress).toString();
        rez.checkIn = ds.value(row, fCheckIn).toString();
        rez.status = ds.value(row, fStatus).toString();
        // Rows come by booking: its number is made once.
        if (rez.bookingId != lastBooking) {
            lastBooking = rez.bookingId;
            lastNumber = bookingNumber(rez.bookingId, ds.value(row, fBooked).toDate());
        }
        rez.bookingNumber = lastNumber;
        rez.datasetRow = row;

        const int index = int(m_list.size());
        // The first row wins in both indexes. As the rows are ordered by booking and then by
        // reservation id, a booking leads to its reservation with the lowest id.
        if (!m_byReservation.contains(rez.id))
            m_byReservation.insert(rez.id, index);
        if (!m_byBooking.contains(rez.bookingId))
            m_byBooking.insert(rez.bookingId, index);
        m_list.push_back(std::move(rez));

        // Caught per reservation, so one that fails is reported and the rest still reach the grid.
        try {
            mapReservation(m_list.back());
        } catch (const std::exception &e) {
            report(kMappingTag, errorMessage(e));
        }
    }
}

// Writes one reservation into its room's row. With columns starting on 1 June, reservation 7 from
// 3 to 5 June gives "<7" in column 2, "7" in column 3 and "7>" in column 4. The ids are set along
// with the text so that a click needs no parsing.
void ChartModel::mapReservation(const TRezerwa &rez)
{
    const int r = rowOfRoom(rez.roomId);
    if (r < 0 || m_days.empty())
        return;   // a room without a row (inactive, hidden)
    // Arrival and departure on the same day pass; such a reservation is drawn as an arrival.
    if (!rez.arrival.isValid() || !rez.departure.isValid() || rez.departure < rez.arrival) {
        report(kMappingTag, QStringLiteral("Rezerwacja %1 (pokój %2) ma błędne daty: %3 ÷ %4.")
                                .arg(rez.id)
                                .arg(m_rows[size_t(r)].number, formatDate(rez.arrival), formatDate(rez.departure)));
        return;
    }
    const QDate first = m_days.front().date;
    const int last = dayCount() - 1;
    const qint64 arrivalCol = first.daysTo(rez.arrival);
    const qint64 departureCol = first.daysTo(rez.departure);
    if (departureCol < 0 || arrivalCol > last)
        return;   // wholly outside the columns
    // Cuts the stay to the visible columns. The loop still compares with the uncut values: an
    // arrival at column -2 starts at 0 as a whole day, not as an arrival.
    const int from = int(std::max<qint64>(arrivalCol, 0));
    const int to = int(std::min<qint64>(departureCol, last));

    const QString idText = QString::number(rez.id);
    // Start of this room's row in the flat grid; the pointer holds because nothing resizes the
    // grid while reservations are mapped.
    ChartCell *cells = m_cells.data() + size_t(r) * size_t(dayCount());
    for (int c = from; c <= to; ++c) {
        ChartCell &cell = cells[c];
        if (c == arrivalCol) {
            // Afternoon: whatever held the morning stays there.
            cell.text += QLatin1Char('<') + idText;
            // A day that 12 held whole becomes "12<7": 12 keeps the morning and 7 gets the
            // afternoon.
            if (cell.whole) {
                cell.leaving = cell.whole;
                cell.whole = 0;
            }
            cell.arriving = rez.id;
        } else if (c == departureCol) {
            // Morning: the id goes before what the afternoon holds.
            cell.text = idText + QLatin1Char('>') + cell.text;
            // Here "<9" becomes "7><9", and the arriving id already set for 9 stays.
            cell.leaving = rez.id;
            cell.whole = 0;
        } else {
            // A whole day replaces what was there, so where stays overlap the one mapped later
            // shows.
            cell.text = idText;
            cell.leaving = 0;
            cell.arriving = 0;
            cell.whole = rez.id;
        }
    }
}

// ------------------------------------------------------------------ accessors

int ChartModel::rowOfRoom(qint64 roomId) const
{
    return m_rowByRoom.value(roomId, -1);
}

int ChartModel::columnOfDate(const QDate &date) const
{
    if (m_days.empty() || !date.isValid())
        return -1;
    // The days are consecutive, so the distance from the first is the column. It is compared in 64
    // bits before being narrowed.
    const qint64 c = m_days.front().date.daysTo(date);
    return c >= 0 && c < qint64(m_days.size()) ? int(c) : -1;
}

QDate ChartModel::firstDay() const
{
    return m_days.empty() ? QDate() : m_days.front().date;
}

QDate ChartModel::lastDay() const
{
    return m_days.empty() ? QDate() : m_days.back().date;
}

int ChartModel::chartDateColumn() const
{
    // -1 means there are no columns at all; a chart date outside them gives the first column.
    if (m_days.empty())
        return -1;
    const int c = columnOfDate(m_range.chartDate());
    return c >= 0 ? c : 0;
}

const ChartCell &ChartModel::cell(int r, int c) const
{
    if (r < 0 || c < 0 || r >= rowCount() || c >= dayCount())
        return kEmptyCell;
    return m_cells[size_t(r) * size_t(dayCount()) + size_t(c)];
}

qint64 ChartModel::reservationAt(int r, int c, bool rightHalf) const
{
    return cell(r, c).hit(rightHalf);
}

const TRezerwa *ChartModel::findReservation(qint64 reservationId, qint64 bookingId) const
{
    // A reservation id takes precedence, and if it is unknown the booking is not tried instead.
    // The pointer leads into m_list and is good until the next reload or clear.
    int index = -1;
    if (reservationId != 0)
        index = m_byReservation.value(reservationId, -1);
    else if (bookingId != 0)
        index = m_byBooking.value(bookingId, -1);
    return index >= 0 ? &m_list[size_t(index)] : nullptr;
}

// ------------------------------------------------------------------ selection

bool ChartModel::isRoomSelected(int r) const
{
    return r >= 0 && size_t(r) < m_rowSelected.size() && m_rowSelected[size_t(r)];
}

bool ChartModel::isCellSelected(int r, int c) const
{
    // While a booking is selected no cell counts as selected, though its rooms still do in
    // isRoomSelected.
    return selection().bookingId == 0 && m_selLeft >= 0 && c >= m_selLeft && c <= m_selRight
           && isRoomSelected(r);
}

bool ChartModel::allowsNewBooking(bool listTabShown) const
{
    return listTabShown || selection().allowsNewBooking();
}

void ChartModel::setGridSelection(int top, int left, int bottom, int right, bool keepRooms)
{
    // The corners may come in any order: a drag from row 5 up to row 2 gives top 2 and bottom 5.
    m_selTop = std::min(top, bottom);
    m_selBottom = std::max(top, bottom);
    m_selLeft = std::min(left, right);
    m_selRight = std::max(left, right);
    applySelection(keepRooms);
}

void ChartModel::selectRoom(int r)
{
    if (r < 0 || r >= rowCount())
        return;
    // A selected booking would put its own rooms back in place of the one
    // clicked, and the rooms menu would then mark rooms nobody pointed at.
    ChartSelection &s = m_range.selection();
    s.bookingId = 0;
    s.reservationId = 0;
    s.clientId = 0;
    // Keeps the days already selected, so clicking another room moves the selection to it for the
    // same dates.
    int left = m_selLeft, right = m_selRight;
    if (left < 0)
        left = right = chartDateColumn();
    setGridSelection(r, left, r, right);
}

// Adds a room to the selection or takes it out, leaving the days and the rectangle as they are.
// Inactive rooms are refused. The result tells whether anything changed.
bool ChartModel::toggleRoom(int r)
{
    if (r < 0 || r >= rowCount() || !m_rows[size_t(r)].active)
        return false;
    QList<int> rows = m_selectedRows;
    const qsizetype at = rows.indexOf(r);
    if (at >= 0) {
        if (rows.size() < 2)
            return false;   // the last room stays
        rows.removeAt(at);
    } else {
        rows.append(r);
    }
    setSelectedRooms(rows);
    emit selectionChanged();
    return true;
}

// Returns false without a signal when that reservation is already selected. An id of 0 clears
// reservation, booking and client together; so does an id not loaded, except that the id itself is
// kept.
bool ChartModel::selectReservation(qint64 reservationId)
{
    ChartSelection &s = m_range.selection();
    if (s.reservationId == reservationId)
        return false;
    const TRezerwa *rez = reservationId ? findReservation(reservationId) : nullptr;
    s.reservationId = reservationId;
    s.bookingId = rez ? rez->bookingId : 0;
    s.clientId = rez ? rez->clientId : 0;
    applySelection(false);
    return true;
}

// With a reservation id of 0 the client comes from the booking's first loaded reservation, while
// the selection's own reservation id stays 0. Unlike selectReservation it applies and signals even
// when nothing changed.
void ChartModel::selectBooking(qint64 bookingId, qint64 reservationId)
{
    ChartSelection &s = m_range.selection();
    s.bookingId = bookingId;
    s.reservationId = reservationId;
    const TRezerwa *rez = findReservation(reservationId, bookingId);
    s.clientId = rez ? rez->clientId : 0;
    applySelection(false);
}

void ChartModel::recomputeSelection()
{
    applySelection(false);
}

qint64 ChartModel::reservationUnderCursor(int r, int c) const
{
    const ChartCell &here = cell(r, c);
    const qint64 current = selection().reservationId;
    if (current != 0 && (here.whole == current || here.arriving == current || here.leaving == current))
        return current;
    if (here.whole != 0)
        return here.whole;
    return here.arriving != 0 ? here.arriving : here.leaving;
}

void ChartModel::setSelectedReservation(qint64 reservationId)
{
    ChartSelection &s = m_range.selection();
    const TRezerwa *rez = reservationId ? findReservation(reservationId) : nullptr;
    s.reservationId = rez ? reservationId : 0;
    s.bookingId = rez ? rez->bookingId : 0;
    s.clientId = rez ? rez->clientId : 0;
}

void ChartModel::selectByKeyboard(int anchorRow, int anchorColumn, int row, int column, bool extend, bool keepRooms)
{
    setSelectedReservation(extend ? 0 : reservationUnderCursor(row, column));
    if (!extend) {
        anchorRow = row;
        anchorColumn = column;
    }
    setGridSelection(anchorRow, anchorColumn, row, column, keepRooms);
}

bool ChartModel::followCursor(int row, int column)
{
    const ChartSelection &s = selection();
    const qint64 id = reservationUnderCursor(row, column);
    if (id == s.reservationId && (id != 0 || s.bookingId == 0))
        return false;
    setSelectedReservation(id);
    applySelection(false);
    return true;
}

// Brings the selected booking, reservation and client into line with the list just loaded. A
// booking asked for replaces the old selection even when it is not in the range, in which case
// nothing stays selected. It leaves the rectangle and rooms to the applySelection that follows in
// reload().
void ChartModel::restoreBooking(qint64 bookingToSelect)
{
    ChartSelection &s = m_range.selection();
    const auto clearBooking = [&s] {
        s.bookingId = 0;
        s.reservationId = 0;
        s.clientId = 0;
    };
    if (bookingToSelect != 0) {
        if (const TRezerwa *rez = findReservation(0, bookingToSelect)) {
            s.bookingId = bookingToSelect;
            s.reservationId = rez->id;
            s.clientId = rez->clientId;
        } else {
            clearBooking();
        }
        return;
    }
    if (s.bookingId != 0) {
        const TRezerwa *first = findReservation(0, s.bookingId);
        if (!first) {
            clearBooking();   // the booking has nothing in this range
            return;
        }
        const TRezerwa *current = findReservation(s.reservationId);
        // Stays on the same reservation if it is still part of the booking, otherwise moves to the
        // booking's first.
        if (!current || current->bookingId != s.bookingId)
            current = first;
        s.reservationId = current->id;
        s.clientId = current->clientId;
    } else if (s.reservationId != 0 && !findReservation(s.reservationId)) {
        // A reservation selected without a booking has left the list.
        s.reservationId = 0;
        s.clientId = 0;
    }
}

// Asks for a booking's rooms once and remembers them until the next reload, since applySelection
// needs them at every change of the rectangle. A failure is remembered as an empty list, so it is
// reported once and not again at each click.
const QList<qint64> &ChartModel::bookingRooms(qint64 bookingId)
{
    auto it = m_bookingRoomsCache.find(bookingId);
    if (it == m_bookingRoomsCache.end()) {
        QList<qint64> ids;
        try {
            if (m_bookingRoomsProvider)
                ids = m_bookingRoomsProvider(bookingId);
        } catch (const std::exception &e) {
            report(kReloadTag, errorMessage(e));
        }
        it = m_bookingRoomsCache.emplace(bookingId, ids).first;
    }
    return it->second;
}

// Fits the rectangle to the grid, copies its days to the shared selection and works out the
// selected rooms. The rooms come from the booking if one is selected, otherwise from the
// rectangle. Without notify the caller has to signal the change itself.
void ChartModel::applySelection(bool keepRooms, bool notify)
{
    ChartSelection &s = m_range.selection();
    const int rows = rowCount();
    const int cols = dayCount();

    if (cols == 0) {
        m_selLeft = m_selRight = -1;
    } else {
        if (m_selLeft < 0 || m_selLeft >= cols) {
            // Nothing selected yet (or the range shrank past it): the chart date's day.
            m_selLeft = m_selRight = chartDateColumn();
        }
        // The left side must be valid by now, since the clamp needs its lower bound at or below
        // its upper one. With 10 columns, left 7 and right 15 become 7 and 9.
        m_selRight = std::clamp(m_selRight, m_selLeft, cols - 1);
    }
    if (rows == 0) {
        m_selTop = m_selBottom = -1;
    } else {
        // A top row that no longer exists moves the whole rectangle to the first row.
        if (m_selTop < 0 || m_selTop >= rows)
            m_selTop = m_selBottom = 0;
        m_selBottom = std::clamp(m_selBottom, m_selTop, rows - 1);
    }

    s.firstDay = m_selLeft >= 0 ? m_days[size_t(m_selLeft)].date : QDate();
    s.lastDay = m_selRight >= 0 ? m_days[size_t(m_selRight)].date : QDate();

    // Keeping the rooms makes sense only while the flags match the rows; with another number of
    // rows they are worked out anew.
    if (!keepRooms || m_rowSelected.size() != size_t(rows)) {
        QList<int> selected;
        if (s.bookingId != 0) {
            const QList<qint64> &rooms = bookingRooms(s.bookingId);
            // Rows without a match are skipped, so a booking with rooms that are hidden or
            // inactive selects just the remaining ones, possibly none.
            for (int r = 0; r < rows; ++r)
                if (m_rows[size_t(r)].active && rooms.contains(m_rows[size_t(r)].roomId))
                    selected.append(r);
        } else if (m_selTop >= 0) {
            for (int r = m_selTop; r <= m_selBottom; ++r)
                if (m_rows[size_t(r)].active)
                    selected.append(r);
        }
        setSelectedRooms(selected);
    }
    if (notify)
        emit selectionChanged();
}

// Keeps three forms of one choice in step: the row list in the order given, a flag per row for
// quick tests, and the room ids in the shared selection. The rows must be valid indexes, as they
// are not checked here. No signal is sent; that is up to the caller.
void ChartModel::setSelectedRooms(const QList<int> &rows)
{
    m_selectedRows = rows;
    m_rowSelected.assign(m_rows.size(), 0);
    QList<qint64> ids;
    ids.reserve(rows.size());
    for (int r : rows) {
        m_rowSelected[size_t(r)] = 1;
        ids.append(m_rows[size_t(r)].roomId);
    }
    m_range.selection().roomIds = ids;
}

} // namespace hv
