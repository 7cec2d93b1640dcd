#pragma once

#include "chart/ChartRange.h"
#include "chart/ChartSettings.h"
#include "chart/ChartTypes.h"
#include "chart/SeasonLookup.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace hv {

namespace fb { class Connection; class Dataset; class Transaction; }

// The occupancy chart without widgets: room rows, day columns with seasons
// and holidays, the reservations of the range with their cells, and the
// selection. The chart view paints it and feeds the mouse into it; the
// "Lista rezerwacji" tab shows reservations() as it is.
//
// Owned by the chart window; it works on the main window's ChartRange (range
// and ChartSelection, which the main window's commands read) and ChartSettings
// (PokazPokojeNAktyw). Database work goes through the shared transaction of
// Session::instance() unless setTransactionProvider() says otherwise.
//
// Indexes: rows 0..rowCount()-1 are room rows, columns 0..dayCount()-1 are
// day columns (header rows and the standard/number columns are the view's).
class ChartModel : public QObject
{
    Q_OBJECT
public:
    // Location tags of the failures reported through TDM::ReportError.
    static inline const QString kReloadTag = QStringLiteral("UG.WG.257");
    static inline const QString kMappingTag = QStringLiteral("UG.WP2.352");

    // Columns of reservations() (the select's own names, in this order).
    static const QStringList &reservationColumns();
    // The statements of a reload: rooms in a "Sortuj wg:" order (with or
    // without inactive rooms), and the reservations of :dzien1 .. :dzien2.
    static QString roomsSql(int sortOrder, bool withInactive);
    static QString reservationsSql();

    ChartModel(ChartRange &range, const ChartSettings &settings, QObject *parent = nullptr);
    ~ChartModel() override;

    // --- reload ----------------------------------------------------------------
    // Full rebuild for range().start() .. range().end(): today is taken again,
    // the season lookup is read first when reloadSeasons is set (or when it was
    // never read), then one rooms query in sortOrder, the day columns, one
    // reservations query and their cells, and the selection (see selection
    // below; bookingToSelect != 0 selects that booking's first reservation).
    // A chart date outside the range becomes the range start. A failure is
    // reported with kReloadTag and leaves what was built so far; returns false
    // then. Emits aboutToReload() first, and reloaded(), then
    // selectionChanged(), in every case.
    //
    // Over the same range as before (a plain reload, a housekeeping mark, a
    // closed list window) the selected rooms and days stay, found again by
    // room id and date: rooms that lost their row or went inactive drop out.
    // A range that moved makes them other days, so the selection starts again
    // as the chart date's column; so it does when nothing of it is left.
    bool reload(bool reloadSeasons, qint64 bookingToSelect);
    // Whether the last reload kept the user's selection (see reload()).
    bool selectionKept() const { return m_selectionKept; }
    // "Sortuj wg:" choice used by the next reload (ChartSettings::SortOrder;
    // out of 0..3 counts as 0). Starts as settings.sortujWg.
    void setSortOrder(int order);
    int sortOrder() const { return m_sortOrder; }
    // Empties rows, days, cells and reservations and closes reservations();
    // call when the connection closes (before the session goes).
    void clear();

    // --- rows, days, cells ----------------------------------------------------------
    int rowCount() const { return int(m_rows.size()); }
    int dayCount() const { return int(m_days.size()); }
    const ChartRow &row(int r) const { return m_rows[size_t(r)]; }
    const std::vector<ChartRow> &rows() const { return m_rows; }
    const ChartDay &day(int c) const { return m_days[size_t(c)]; }
    const std::vector<ChartDay> &days() const { return m_days; }
    int rowOfRoom(qint64 roomId) const;         // -1 when the room has no row
    int columnOfDate(const QDate &date) const;  // -1 outside the range of the last reload
    QDate firstDay() const;                     // of the last reload (invalid when none)
    QDate lastDay() const;
    QDate today() const { return m_today; }     // as taken by the last reload
    // The chart date's column (where the focus goes), -1 when no columns.
    int chartDateColumn() const;

    // Runs of equal season names and of equal month labels over the columns,
    // and of equal standard names over the rows, in order (single cells too).
    const QList<ChartSpan> &seasonSpans() const { return m_seasonSpans; }
    const QList<ChartSpan> &monthSpans() const { return m_monthSpans; }
    const QList<ChartSpan> &standardSpans() const { return m_standardSpans; }

    // Out-of-range coordinates give an empty cell.
    const ChartCell &cell(int r, int c) const;
    // The hit rule: the reservation under a pointer in the left or right half
    // of a day cell (0 = none).
    qint64 reservationAt(int r, int c, bool rightHalf) const;

    // --- reservations of the range -----------------------------------------------
    // The one reservations query of the last reload (columns reservationColumns(),
    // order UNIA.ID, REZERWACJE.ID, parameters dzien1/dzien2); read-only for
    // its users. It lives as long as the model; closed until the first
    // reload and after clear(). Calculated fields may be added before the
    // first reload. The model moves its current row only with afterScroll
    // suspended; the list tab moving it is the list tab's business.
    fb::Dataset &reservations() { return *m_reservations; }
    const fb::Dataset &reservations() const { return *m_reservations; }
    const std::vector<TRezerwa> &reservationList() const { return m_list; }
    // By reservation id, or by booking id when reservationId is 0; the first
    // match in query order wins; nullptr when none.
    const TRezerwa *findReservation(qint64 reservationId, qint64 bookingId = 0) const;

    // --- selection ----------------------------------------------------------------
    // The state lives in range().selection() (ChartSelection): booking,
    // reservation, client, room ids (active rooms only, selection order) and
    // first/last selected day. The model adds the rows and columns behind it.
    const ChartSelection &selection() const { return m_range.selection(); }
    // The grid's selection rectangle (inclusive), as last given.
    int selectionTop() const { return m_selTop; }
    int selectionBottom() const { return m_selBottom; }
    int firstSelectedColumn() const { return m_selLeft; }     // -1 when none
    int lastSelectedColumn() const { return m_selRight; }
    // Selected room rows in selection order; a flag per row for painting.
    const QList<int> &selectedRows() const { return m_selectedRows; }
    bool isRoomSelected(int r) const;
    // Painted as selected: column within the selected days, no booking
    // selected, row among the selected rooms.
    bool isCellSelected(int r, int c) const;

    // The grid selection changed (drag, keys, click on a day cell). Selected
    // days := left..right; selected rooms := the active rooms of top..bottom
    // in row order, or the booking's rooms when a booking is selected. With
    // keepRooms (Ctrl held) only the days follow. Coordinates are clipped to
    // the chart; with nothing selected yet (or after a reload that left the
    // rectangle outside) it is the chart date's column in the first room row.
    // Emits selectionChanged().
    void setGridSelection(int top, int left, int bottom, int right, bool keepRooms = false);
    // Click on a room number: that room for the selected days (the rule
    // above); a selected booking and reservation are let go, so that the room
    // clicked is the one selected.
    void selectRoom(int r);
    // Ctrl+click on a room number: an active room not selected is appended; a
    // selected one is removed while at least two are selected. Returns
    // whether the list changed.
    bool toggleRoom(int r);
    // Click on a day cell: the reservation (0 = none) becomes the selected
    // one; when it changed, its booking (or none) becomes the selected booking
    // and the rooms are recomputed. Returns whether the reservation changed.
    bool selectReservation(qint64 reservationId);
    // The list tab moved to a row: that reservation and booking (either 0 = none).
    void selectBooking(qint64 bookingId, qint64 reservationId);
    // Recomputes days and rooms from the stored grid rectangle.
    void recomputeSelection();

    // --- the keyboard cursor ---------------------------------------------------
    // The reservation the cursor stands on in a cell: the selected one when the
    // cell holds it; otherwise the stay of that day's night (whole or
    // arriving), else the one leaving that morning; 0 for an empty cell.
    qint64 reservationUnderCursor(int r, int c) const;
    // The cursor moved to (row, column). Without extend: that one cell, and
    // the reservation under the cursor (or none) is the selected one with its
    // booking, as a click makes it. With extend: the rectangle from the
    // anchor, and a selected booking is let go, so that the days and rooms
    // chosen are what "Dodaj" books. keepRooms as for setGridSelection().
    void selectByKeyboard(int anchorRow, int anchorColumn, int row, int column, bool extend, bool keepRooms = false);
    // Before a key acts on the selected booking (Enter, Ctrl+Del): the
    // booking under the cursor becomes the selected one, or none. Returns
    // whether the selection changed.
    bool followCursor(int row, int column);

    // Selected rooms and days as the new booking starts from them (arrival =
    // first selected day, departure = last, or arrival + 1 for one column).
    NewReservationRequest newReservationRequest() const { return m_range.newReservationRequest(); }
    // Enabling rule of "Dodaj" (with an open database): the list tab shown, or
    // no booking selected, two or more day columns and at least one room.
    bool allowsNewBooking(bool listTabShown) const;

    ChartRange &range() { return m_range; }
    const ChartSettings &settings() const { return m_settings; }
    const SeasonLookup &seasons() const { return m_seasons; }

    // --- seams (tests, benchmark) ---------------------------------------------------
    // Today's date (default QDate::currentDate()), asked at every reload.
    void setClock(std::function<QDate()> clock);
    // The transaction for the queries (default: Session::instance()->transaction()).
    void setTransactionProvider(std::function<fb::Transaction &()> provider);
    // Room ids of a booking (default: TDM::BookingRoomIds).
    void setBookingRoomsProvider(std::function<QList<qint64>(qint64 bookingId)> provider);
    // Failures (default: TDM::ReportError, not shown).
    void setErrorReporter(std::function<void(const QString &tag, const QString &message)> reporter);
    // Folder of the holiday files (default: AppPaths::programFolder()); they
    // are read at every reload, so an edit shows without a restart.
    void setHolidayFolder(const QString &folder);

signals:
    // At the start of reload(), while the old rows and days are still there.
    void aboutToReload();
    // After every reload() and clear(): rows, days, spans, cells and reservations changed.
    void reloaded();
    // The selection (days, rooms, booking, reservation) may have changed.
    void selectionChanged();

private:
    // The selection by room ids and dates, to be found again after a reload.
    struct KeptSelection
    {
        QList<qint64> rectangleRooms;   // rooms of the grid rectangle's rows
        QList<qint64> rooms;            // the selected rooms, when no booking chose them
        bool roomsChosen = false;       // no booking was selected
        QDate firstDay, lastDay;
    };
    KeptSelection keptSelection() const;
    bool restoreSelection(const KeptSelection &kept);
    void resetSelection(const KeptSelection &kept);
    void clearLoaded();
    void loadRows(fb::Transaction &tr);
    void buildDays();
    void loadReservations(fb::Transaction &tr);
    void mapReservation(const TRezerwa &rez);
    void buildStandardSpans();
    void restoreBooking(qint64 bookingToSelect);
    // The reservation (0 = none) and its booking and client as the selected ones.
    void setSelectedReservation(qint64 reservationId);
    void applySelection(bool keepRooms, bool notify = true);
    void setSelectedRooms(const QList<int> &rows);
    const QList<qint64> &bookingRooms(qint64 bookingId);
    void report(const QString &tag, const QString &message);
    fb::Transaction &transaction();

    ChartRange &m_range;
    const ChartSettings &m_settings;
    int m_sortOrder = 0;

    std::vector<ChartRow> m_rows;
    QHash<qint64, int> m_rowByRoom;
    std::vector<ChartDay> m_days;
    QList<ChartSpan> m_seasonSpans, m_monthSpans, m_standardSpans;
    std::vector<ChartCell> m_cells;   // row-major, rowCount() x dayCount()
    QDate m_today;

    SeasonLookup m_seasons;
    bool m_seasonsLoaded = false;
    QString m_holidayFolder;

    // An unattached connection so reservations() exists before the first one.
    std::unique_ptr<fb::Connection> m_idleConnection;
    std::unique_ptr<fb::Transaction> m_idleTransaction;
    std::unique_ptr<fb::Dataset> m_reservations;
    std::vector<TRezerwa> m_list;
    QHash<qint64, int> m_byReservation;   // id -> first index in m_list
    QHash<qint64, int> m_byBooking;       // booking id -> first index

    int m_selTop = -1, m_selBottom = -1, m_selLeft = -1, m_selRight = -1;
    bool m_selectionKept = false;
    QList<int> m_selectedRows;
    std::vector<char> m_rowSelected;
    std::map<qint64, QList<qint64>> m_bookingRoomsCache;   // per reload

    std::function<QDate()> m_clock;
    std::function<fb::Transaction &()> m_transactionProvider;
    std::function<QList<qint64>(qint64)> m_bookingRoomsProvider;
    std::function<void(const QString &, const QString &)> m_reporter;
};

} // namespace hv
