#include "chart/ui/ChartView.h"

#include "chart/ChartModel.h"
#include "chart/ChartSettings.h"
#include "chart/ui/ReservationInfo.h"
#include "chart/ui/ReservationPopup.h"
#include "chart/ui/TFunGDIPlus.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <exception>

namespace hv {

namespace {

constexpr int kBorderGrip = 3;   // pixels either side of a border that start a resize

// Scrolls the least that shows [start, start + length) in a view extent long.
void scrollToShow(QScrollBar *bar, int start, int length, int extent)
{
    // Works in content pixels, where the first day or room starts at 0. With the bar at 0, an
    // extent of 200 and a cell at 300 that is 30 long, the bar goes to 130, so the cell ends
    // exactly at the far edge. A cell already in full view leaves the bar alone.
    if (start < bar->value())
        bar->setValue(start);
    else if (start + length > bar->value() + extent)
        bar->setValue(start + length - extent);
}

} // namespace

// The popup is a child of this widget, so Qt deletes it along with the view. pictures may be null,
// and each use of it in this class tests for that first.
ChartView::ChartView(ChartModel &model, ChartSettings &settings, TFunGDIPlus *pictures, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_model(model)
    , m_settings(settings)
    , m_pictures(pictures)
    , m_painter(model, settings, pictures)
    , m_popup(new ReservationPopup(this))
{
    setObjectName(QStringLiteral("sgGrafik"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, and the resize cursor
    // would not appear when the pointer merely passes over a border.
    viewport()->setMouseTracking(true);
    // Qt does not clear the viewport before a paint with this attribute, which avoids flicker. In
    // return paintChart has to fill the whole exposed rectangle itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    setFrameShape(QFrame::NoFrame);
    m_painter.setFont(font());

    // The data module is looked up on each call, not once here, so it may be created after the
    // view. Until it exists the rooms text is empty.
    m_roomsText = [](qint64 bookingId) {
        return TDM::exists() ? TDM::instance().BookingRoomsText(bookingId, true) : QString();
    };

    // Runs between a click on a reservation and its info popup, so that a double click can still
    // cancel the popup.
    m_infoTimer.setSingleShot(true);
    connect(&m_infoTimer, &QTimer::timeout, this, &ChartView::showPendingInfo);
    m_homeEndTimer.setSingleShot(true);
    // Each Home or End press starts the 10 ms wait again, so presses closer together than that
    // lead to one recomputation after the last of them.
    m_homeEndTimer.setInterval(10);
    connect(&m_homeEndTimer, &QTimer::timeout, this, [this] {
        m_model.recomputeSelection();
        viewport()->update();
        emit selectionChangedByUser();
    });
    // A pointer held still outside the day area sends no move events. Repeating the last drag
    // position every 50 ms keeps the chart scrolling, by up to 20 cells a second.
    m_autoScrollTimer.setInterval(50);
    connect(&m_autoScrollTimer, &QTimer::timeout, this, [this] {
        if (m_dragging)
            dragTo(m_lastDragPos);
        else
            m_autoScrollTimer.stop();
    });
    connect(m_popup, &ReservationPopup::linkActivated, this, &ChartView::infoLinkActivated);
    // rememberFocus reads rooms and dates from the model by index, so it has to be tied to the
    // signal sent before the reload, and modelReloaded to the one sent after.
    connect(&m_model, &ChartModel::aboutToReload, this, &ChartView::rememberFocus);
    connect(&m_model, &ChartModel::reloaded, this, &ChartView::modelReloaded);
    connect(&m_model, &ChartModel::selectionChanged, viewport(), qOverload<>(&QWidget::update));

    // Comes last because it uses the painter, the popup and the scroll bars set up above.
    applySettings();
}

ChartView::~ChartView() = default;

// Replaces the default lookup made in the constructor. An empty function is allowed:
// showReservationInfo then leaves the rooms text empty.
void ChartView::setRoomsTextProvider(std::function<QString(qint64)> provider)
{
    m_roomsText = std::move(provider);
}

// Without a data module the message is dropped, so a painting error never depends on one being
// there.
void ChartView::report(const QString &tag, const QString &message) const
{
    if (TDM::exists())
        TDM::instance().ReportError(tag, message);
}

// ------------------------------------------------------------------ sizes

ChartLayout ChartView::layoutFromSettings() const
{
    // The standard column is never narrower than the names of its groups.
    ChartLayout layout = ChartLayout::fromSettings(m_settings);
    layout.standardWidth = qMax(layout.standardWidth, m_painter.standardColumnFit(layout));
    return layout;
}

void ChartView::applySettings()
{
    m_settings.normalize();
    const ChartLayout layout = layoutFromSettings();
    if (m_pictures) {
        m_pictures->PreparePictures(layout.dayWidth, layout.rowHeight);
        m_pictures->PreparePopupIcons();
        m_popup->setIcons(m_pictures->popupIcons());
    }
    m_painter.setLayout(layout);
    updateScrollBars();
    viewport()->update();
}

void ChartView::updateScrollBars()
{
    // The range is the part of the content that does not fit. With 60 days at a pitch of 31 the
    // content is 1860 pixels wide; if 1000 are visible the bar runs from 0 to 860, and at 860 the
    // last day ends at the right edge. Content that fits gives a range of 0. Qt pulls the current
    // value into the new range, so the chart cannot stay scrolled past its end.
    const ChartLayout &l = chartLayout();
    const QSize v = viewport()->size();
    const int daysWidth = m_model.dayCount() * l.dayPitch();
    const int rowsHeight = m_model.rowCount() * l.rowPitch();
    const int visibleW = qMax(0, v.width() - l.fixedWidth());
    const int visibleH = qMax(0, v.height() - ChartLayout::headerHeight());
    horizontalScrollBar()->setRange(0, qMax(0, daysWidth - visibleW));
    horizontalScrollBar()->setPageStep(qMax(1, visibleW));
    horizontalScrollBar()->setSingleStep(l.dayPitch());
    verticalScrollBar()->setRange(0, qMax(0, rowsHeight - visibleH));
    verticalScrollBar()->setPageStep(qMax(1, visibleH));
    verticalScrollBar()->setSingleStep(l.rowPitch());
}

void ChartView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ChartView::scrollContentsBy(int, int)
{
    // Icons and names are drawn from each bar's start: everything is painted again.
    viewport()->update();
}

// ------------------------------------------------------------------ geometry

QRect ChartView::dayArea() const
{
    const ChartLayout &l = chartLayout();
    const QSize v = viewport()->size();
    return QRect(l.fixedWidth(), ChartLayout::headerHeight(), qMax(0, v.width() - l.fixedWidth()),
                 qMax(0, v.height() - ChartLayout::headerHeight()));
}

// Viewport x of the first day's left edge, which moves left as the chart scrolls. With fixed
// columns 100 wide and the bar at 250 it is -150, so the result may well be negative.
int ChartView::column0X() const
{
    return chartLayout().fixedWidth() - horizontalScrollBar()->value();
}

// Gives the cell without the grid line to its right and below it: positions step by the pitch,
// while the size is the bare day width and row height. Row and column are not checked, and the
// rectangle may lie outside the viewport or under the fixed parts.
QRect ChartView::dayCellRect(int row, int column) const
{
    const ChartLayout &l = chartLayout();
    return QRect(column0X() + column * l.dayPitch(),
                 ChartLayout::headerHeight() - verticalScrollBar()->value() + row * l.rowPitch(), l.dayWidth,
                 l.rowHeight);
}

QRect ChartView::roomNumberRect(int row) const
{
    const ChartLayout &l = chartLayout();
    const QRect day = dayCellRect(row, 0);
    return QRect(l.standardWidth + ChartLayout::kGridLine, day.top(), l.numberWidth, l.rowHeight);
}

QRect ChartView::dateHeaderRect(int column) const
{
    const QRect day = dayCellRect(0, column);
    return QRect(day.left(), ChartLayout::headerTop(2), day.width(), ChartLayout::kHeaderHeights[2]);
}

// A column that is partly scrolled out still counts as the first one: at a pitch of 31 and a
// scroll value of 70 the result is 2.
int ChartView::visibleFirstColumn() const
{
    return qMax(0, horizontalScrollBar()->value() / chartLayout().dayPitch());
}

// Maps a viewport point to an area and, where they apply, a row, a column and a half of the day.
// The column is worked out first because both the headers and the day cells need it. Points
// outside the viewport, right of the last day or below the last room give an empty Hit, so callers
// may use the row and column of a Day hit without checking them.
ChartView::Hit ChartView::hitTest(const QPoint &pos) const
{
    Hit hit;
    const ChartLayout &l = chartLayout();
    if (pos.x() < 0 || pos.y() < 0 || pos.x() >= viewport()->width() || pos.y() >= viewport()->height())
        return hit;
    const int headerH = ChartLayout::headerHeight();
    if (pos.x() >= l.fixedWidth()) {
        // x counts from the first day's left edge and cannot be negative here, as the pointer is
        // right of the fixed columns and the scroll value is at least 0. With fixed columns 100
        // wide, a scroll of 50 and a pitch of 31, a pointer at 120 gives x = 70: column 2, 8
        // pixels into the cell.
        const int x = pos.x() - column0X();
        const int c = x / l.dayPitch();
        if (c >= 0 && c < m_model.dayCount()) {
            hit.column = c;
            // reservationAt takes the half as well as the cell, so the two halves of one day can
            // lead to different reservations.
            hit.rightHalf = isRightHalf(x - c * l.dayPitch(), l.dayWidth);
        }
    }
    if (pos.y() < headerH) {
        if (pos.x() < l.fixedWidth()) {
            hit.area = Area::Corner;
            return hit;
        }
        if (hit.column < 0)
            return Hit();
        hit.area = pos.y() < ChartLayout::headerTop(1)   ? Area::SeasonHeader
                   : pos.y() < ChartLayout::headerTop(2) ? Area::MonthHeader
                                                         : Area::DateHeader;
        return hit;
    }
    const int y = pos.y() - headerH + verticalScrollBar()->value();
    const int r = y / l.rowPitch();
    if (r < 0 || r >= m_model.rowCount())
        return Hit();
    hit.row = r;
    // The comparison includes the grid line at standardWidth, so a point on that line belongs to
    // the standard column.
    if (pos.x() <= l.standardWidth) {
        hit.area = Area::Standard;
        hit.column = -1;
    } else if (pos.x() < l.fixedWidth()) {
        hit.area = Area::RoomNumber;
        hit.column = -1;
    } else if (hit.column >= 0) {
        hit.area = Area::Day;
    } else {
        return Hit();
    }
    return hit;
}

// Tells which border a press at pos would take hold of. index may be null and is written only for
// a day column or a row; in the other cases it keeps its old value. Each kind of border is offered
// only when the setting for scaling columns or rows allows it.
ChartView::Border ChartView::borderAt(const QPoint &pos, int *index) const
{
    const ChartLayout &l = chartLayout();
    const int headerH = ChartLayout::headerHeight();
    // The zone reaches a few pixels below the last row, so that row's own bottom edge is still
    // part of it.
    const bool inRoomRows = pos.y() >= headerH && m_model.rowCount() > 0
                            && pos.y() < dayCellRect(m_model.rowCount() - 1, 0).bottom() + 1 + kBorderGrip;
    const bool inDateHeader = pos.y() >= ChartLayout::headerTop(2) && pos.y() < headerH;
    if (m_settings.skalujKolumny && inRoomRows) {
        // The fixed columns' borders first: the room-number border is also
        // day column 0's left edge and must be found from either side.
        const int numberBorder = l.fixedWidth() - 1;
        const int standardBorder = l.standardWidth;
        if (qAbs(pos.x() - numberBorder) <= kBorderGrip)
            return Border::NumberColumn;
        if (qAbs(pos.x() - standardBorder) <= kBorderGrip && pos.x() > standardBorder)
            return Border::StandardColumn;
    }
    if (m_settings.skalujKolumny && (inRoomRows || inDateHeader)) {
        if (pos.x() >= l.fixedWidth()) {
            // Right border of the day column nearest to the pointer.
            const int x = pos.x() - column0X() + kBorderGrip;
            const int c = x / l.dayPitch() - ((x % l.dayPitch()) <= 2 * kBorderGrip ? 1 : 0);
            const int border = column0X() + (c + 1) * l.dayPitch() - 1;
            // c is -1 at the left edge of the first day, which this rejects. In the date header
            // the first day's right border is not offered, while in the room rows it is.
            if (c >= 0 && c < m_model.dayCount() && qAbs(pos.x() - border) <= kBorderGrip
                && pos.x() >= l.fixedWidth() && (inRoomRows || c > 0)) {
                if (index)
                    *index = c;
                return Border::DayColumn;
            }
        }
    }
    // Rows are resized from the room-number column alone, so a press near a row line among the
    // days still selects a cell.
    if (m_settings.skalujWiersze && pos.y() >= headerH && pos.x() > l.standardWidth && pos.x() < l.fixedWidth()) {
        const int y = pos.y() - headerH + verticalScrollBar()->value() + kBorderGrip;
        // The same rounding as for columns. With a pitch of 21, rows 20 high and no scrolling, a
        // pointer 18 pixels below the header gives y = 21 and so row 0, whose line lies at 20.
        // Above the first row r can be -1; the test below rejects it before index is written.
        const int r = y / l.rowPitch() - 1 + ((y % l.rowPitch()) > 2 * kBorderGrip ? 1 : 0);
        const int border = dayCellRect(r, 0).bottom() + 1;
        if (r >= 0 && r < m_model.rowCount() && qAbs(pos.y() - border) <= kBorderGrip) {
            if (index)
                *index = r;
            return Border::Row;
        }
    }
    return Border::None;
}

// An index outside the chart leaves that direction as it is, so a caller can pass -1 to scroll one
// way only. The pitch is used as the length so that the grid line after the cell comes into view
// too.
void ChartView::ensureVisible(int row, int column)
{
    const ChartLayout &l = chartLayout();
    const QRect area = dayArea();
    if (column >= 0 && column < m_model.dayCount())
        scrollToShow(horizontalScrollBar(), column * l.dayPitch(), l.dayPitch(), area.width());
    if (row >= 0 && row < m_model.rowCount())
        scrollToShow(verticalScrollBar(), row * l.rowPitch(), l.rowPitch(), area.height());
}

// ------------------------------------------------------------------ painting

void ChartView::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    paintChart(p, event->rect());
}

void ChartView::paintChart(QPainter &p, const QRect &rect)
{
    const ChartLayout &l = chartLayout();
    const QSize v = viewport()->size();
    const int headerH = ChartLayout::headerHeight();
    const int fixedW = l.fixedWidth();
    const int x0 = column0X();
    const int y0 = headerH - verticalScrollBar()->value();
    const int rows = m_model.rowCount();
    const int days = m_model.dayCount();
    const QColor line = ChartPainter::gridLineColour();

    p.fillRect(rect, palette().color(QPalette::Window));

    // Visible day columns and room rows.
    const QRect area = dayArea() & rect;
    // First and last column and row that touch the exposed part. With x0 at 50, a pitch of 31 and
    // an area from x 100 to 599, the columns are 50 / 31 = 1 to 549 / 31 = 17. Partly covered
    // cells are included and the clip cuts them.
    const int c1 = qMax(0, (qMax(area.left(), fixedW) - x0) / l.dayPitch());
    const int c2 = qMin(days - 1, (area.right() - x0) / l.dayPitch());
    const int r1 = qMax(0, (qMax(area.top(), headerH) - y0) / l.rowPitch());
    const int r2 = qMin(rows - 1, (area.bottom() - y0) / l.rowPitch());
    const int contentRight = x0 + days * l.dayPitch();
    const int contentBottom = y0 + rows * l.rowPitch();

    // Day cells.
    if (!area.isEmpty() && days > 0 && rows > 0 && c1 <= c2 && r1 <= r2) {
        p.save();
        p.setClipRect(area);
        // The grid lines go first, so whatever a row paints across them stays on top. They stop at
        // the last day and the last room; beyond that the window colour remains.
        for (int r = r1; r <= r2; ++r) {
            const int top = y0 + r * l.rowPitch();
            p.fillRect(QRect(fixedW, top + l.rowHeight, contentRight - fixedW, 1), line);
        }
        for (int c = c1; c <= c2; ++c)
            p.fillRect(QRect(x0 + c * l.dayPitch() + l.dayWidth, headerH, 1, contentBottom - headerH), line);
        for (int r = r1; r <= r2; ++r) {
            // Each row is guarded by itself, so a failing row is reported and the others are still
            // painted.
            try {
                m_painter.paintRowCached(p, r, y0 + r * l.rowPitch(), c1, c2, x0 + c1 * l.dayPitch());
            } catch (const std::exception &e) {
                // The failed row may have changed the clip before it threw, and the next rows must
                // not inherit that.
                p.setClipRect(area);
                report(QStringLiteral("UG.SG1RDC.540"), errorMessage(e));
            }
        }
        // The focused cell.
        if (hasFocus() && m_focusRow >= 0 && m_focusRow < rows && m_focusColumn >= 0 && m_focusColumn < days) {
            p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            // drawRect with a one-pixel pen covers one pixel more than the rectangle in each
            // direction, so the size is reduced to keep the dots inside the cell.
            p.drawRect(dayCellRect(m_focusRow, m_focusColumn).adjusted(0, 0, -1, -1));
        }
        p.restore();
    }

    // Standard and room-number columns.
    const QRect fixedRows = QRect(0, headerH, fixedW, qMax(0, v.height() - headerH)) & rect;
    if (!fixedRows.isEmpty() && rows > 0 && r1 <= r2) {
        p.save();
        p.setClipRect(fixedRows);
        // One standard cell covers a run of neighbouring rooms. A run that is partly visible is
        // still drawn at full size and cut by the clip: with rows 5 to 9 on view, a run of rows 4
        // to 6 starts above the visible part.
        for (const ChartSpan &span : m_model.standardSpans()) {
            if (span.last() < r1 || span.first > r2)
                continue;
            const QRect cell(0, y0 + span.first * l.rowPitch(), l.standardWidth, span.count * l.rowPitch() - 1);
            m_painter.paintStandardCell(p, cell, span, fixedRows);
            p.fillRect(QRect(0, cell.bottom() + 1, l.standardWidth, 1), line);
        }
        p.fillRect(QRect(l.standardWidth, headerH, 1, contentBottom - headerH), line);
        for (int r = r1; r <= r2; ++r) {
            try {
                const QRect cell = roomNumberRect(r);
                m_painter.paintRoomNumberCell(p, cell, r);
                p.fillRect(QRect(cell.left(), cell.bottom() + 1, cell.width(), 1), line);
            } catch (const std::exception &e) {
                report(QStringLiteral("UG.SG1RNP.629"), errorMessage(e));
            }
        }
        // Drawn after the cells so that the darker edge between the fixed columns and the days
        // stays whole.
        p.fillRect(QRect(fixedW - 1, headerH, 1, contentBottom - headerH), line.darker(120));
        p.restore();
    }

    // Header rows over the days.
    const QRect headers = QRect(fixedW, 0, qMax(0, v.width() - fixedW), headerH) & rect;
    if (!headers.isEmpty() && days > 0 && c1 <= c2) {
        p.save();
        p.setClipRect(headers);
        const int seasonTop = ChartLayout::headerTop(0);
        // Seasons and months span several days and are handled like the standard cells: skipped if
        // wholly outside c1 to c2, otherwise drawn at full width under the clip. The width leaves
        // out the last pixel, which takes the separating line.
        for (const ChartSpan &span : m_model.seasonSpans()) {
            if (span.last() < c1 || span.first > c2)
                continue;
            const QRect cell(x0 + span.first * l.dayPitch(), seasonTop, span.count * l.dayPitch() - 1,
                             ChartLayout::kHeaderHeights[0]);
            m_painter.paintSeasonCell(p, cell, span, headers);
            p.fillRect(QRect(cell.right() + 1, seasonTop, 1, cell.height() + 1), line);
        }
        const int monthTop = ChartLayout::headerTop(1);
        for (const ChartSpan &span : m_model.monthSpans()) {
            if (span.last() < c1 || span.first > c2)
                continue;
            const QRect cell(x0 + span.first * l.dayPitch(), monthTop, span.count * l.dayPitch() - 1,
                             ChartLayout::kHeaderHeights[1]);
            try {
                m_painter.paintMonthCell(p, cell, span, headers);
            } catch (const std::exception &e) {
                report(QStringLiteral("UG.SG1RNMR.663"), errorMessage(e));
            }
            p.fillRect(QRect(cell.right() + 1, monthTop, 1, cell.height() + 1), line);
        }
        for (int c = c1; c <= c2; ++c) {
            try {
                const QRect cell = dateHeaderRect(c);
                m_painter.paintDateHeaderCell(p, cell, c);
                p.fillRect(QRect(cell.right() + 1, cell.top(), 1, cell.height() + 1), line);
            } catch (const std::exception &e) {
                report(QStringLiteral("UG.SG1RNDTM.705"), errorMessage(e));
            }
        }
        // The line under the dates, the last of the header rows, is darker and sets the header off
        // from the rooms.
        for (int i = 0; i < ChartLayout::kHeaderRows; ++i) {
            const int y = ChartLayout::headerTop(i) + ChartLayout::kHeaderHeights[i];
            p.fillRect(QRect(fixedW, y, contentRight - fixedW, 1), i == 2 ? line.darker(120) : line);
        }
        p.restore();
    }

    // The blank block above the room columns.
    const QRect corner(0, 0, fixedW, headerH);
    if (corner.intersects(rect)) {
        try {
            m_painter.paintCorner(p, corner);
        } catch (const std::exception &e) {
            report(QStringLiteral("UG.SG1RM1P.590"), errorMessage(e));
        }
    }
}

// ------------------------------------------------------------------ model

void ChartView::rememberFocus()
{
    // Row and column numbers may mean other rooms and days after the reload, so the focus and the
    // anchor are saved as room ids and dates. An index outside the chart is saved as 0 or as a
    // null date.
    const auto roomOf = [this](int row) {
        return row >= 0 && row < m_model.rowCount() ? m_model.row(row).roomId : 0;
    };
    const auto dateOf = [this](int column) {
        return column >= 0 && column < m_model.dayCount() ? m_model.day(column).date : QDate();
    };
    m_keptFocusRoom = roomOf(m_focusRow);
    m_keptFocusDate = dateOf(m_focusColumn);
    m_keptAnchorRoom = roomOf(m_anchorRow);
    m_keptAnchorDate = dateOf(m_anchorColumn);
}

void ChartView::modelReloaded()
{
    m_painter.invalidate();
    if (const int fit = layoutFromSettings().standardWidth; fit != chartLayout().standardWidth) {
        // Other names (a standard renamed or added): the column follows them.
        ChartLayout layout = chartLayout();
        layout.standardWidth = fit;
        m_painter.setLayout(layout);
    }
    updateScrollBars();
    const int rows = m_model.rowCount();
    // Rows may have moved (another order, a room gone): the focus stays with its room.
    const int focusRoomRow = m_model.rowOfRoom(m_keptFocusRoom);
    m_focusRow = rows > 0 ? qBound(0, focusRoomRow >= 0 ? focusRoomRow : m_focusRow, rows - 1) : 0;
    const int column = m_model.chartDateColumn();
    if (m_model.selectionKept() && rows > 0 && m_model.dayCount() > 0) {
        // The same days: the selection stays, and the focus and the anchor of
        // a Shift+click stay on their cells, without scrolling.
        const auto found = [](int index, int fallback) { return index >= 0 ? index : fallback; };
        m_focusColumn = found(m_model.columnOfDate(m_keptFocusDate), m_model.lastSelectedColumn());
        if (focusRoomRow < 0)
            m_focusRow = m_model.selectionBottom();
        m_anchorRow = found(m_model.rowOfRoom(m_keptAnchorRoom), m_model.selectionTop());
        m_anchorColumn = found(m_model.columnOfDate(m_keptAnchorDate), m_model.firstSelectedColumn());
        // "Dzisiaj" within the range moved only the chart date: show that day.
        if (column >= 0 && m_model.day(column).date != m_keptFocusDate)
            ensureVisible(m_focusRow, column);
    } else if (column >= 0 && rows > 0) {
        // The selection goes with the focus: the old rectangle's columns are
        // other days now (a range move), and "Dodaj" must not book those.
        setFocusCell(m_focusRow, column);
        m_anchorRow = m_focusRow;
        m_anchorColumn = column;
        m_model.setGridSelection(m_focusRow, column, m_focusRow, column, false);
    }
    viewport()->update();
}

// A date that is not on the chart changes nothing. Like a reload, this emits no
// selectionChangedByUser.
void ChartView::focusDate(const QDate &date)
{
    const int column = m_model.columnOfDate(date);
    if (column < 0)
        return;
    setFocusCell(m_focusRow, column);
    selectRect(m_focusRow, column, m_focusRow, column, false);
}

// Moves the focus and scrolls to it but leaves the selection alone, so callers set that
// themselves. Only negative values are corrected here; ensureVisible and the painting check the
// upper limits.
void ChartView::setFocusCell(int row, int column)
{
    m_focusRow = qMax(0, row);
    m_focusColumn = qMax(0, column);
    ensureVisible(m_focusRow, m_focusColumn);
    viewport()->update();
}

// The corners may come in either order. An anchor at row 5, column 10 and a pointer at row 2,
// column 7 give rows 2 to 5 and columns 7 to 10, so a selection can be extended in any direction
// from its anchor.
void ChartView::selectRect(int r1, int c1, int r2, int c2, bool keepRooms)
{
    if (m_model.rowCount() == 0 || m_model.dayCount() == 0)
        return;
    m_model.setGridSelection(qMin(r1, r2), qMin(c1, c2), qMax(r1, r2), qMax(c1, c2), keepRooms);
    viewport()->update();
}

// ------------------------------------------------------------------ mouse

void ChartView::mousePressEvent(QMouseEvent *event)
{
    // Any press cancels an info popup that is still waiting.
    m_infoTimer.stop();
    const QPoint pos = event->position().toPoint();
    const Hit hit = hitTest(pos);
    if (event->button() == Qt::LeftButton) {
        // Borders are tested before cells, so a left press within the grip starts a resize and
        // leaves the selection untouched.
        const Border border = borderAt(pos);
        if (border != Border::None) {
            const ChartLayout &l = chartLayout();
            m_resizing = border;
            m_resizeStart = border == Border::Row ? pos.y() : pos.x();
            // The size at the press is kept because applyResize adds the whole distance moved
            // since then, not the step from the last move.
            m_resizeOriginal = border == Border::Row              ? l.rowHeight
                               : border == Border::DayColumn      ? l.dayWidth
                               : border == Border::NumberColumn   ? l.numberWidth
                                                                  : l.standardWidth;
            event->accept();
            return;
        }
        leftPress(event, hit);
    } else if (event->button() == Qt::RightButton) {
        rightPress(event, hit);
    }
    event->accept();
}

void ChartView::leftPress(QMouseEvent *event, const Hit &hit)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (hit.area) {
    case Area::Day:
        setFocusCell(hit.row, hit.column);
        // Shift extends from the old anchor, which stays in place for further Shift+clicks. A
        // plain press moves the anchor to the pressed cell.
        if (event->modifiers() & Qt::ShiftModifier) {
            selectRect(m_anchorRow, m_anchorColumn, hit.row, hit.column, ctrl);
        } else {
            m_anchorRow = hit.row;
            m_anchorColumn = hit.column;
            selectRect(hit.row, hit.column, hit.row, hit.column, ctrl);
        }
        m_dragging = true;
        // The state of Ctrl at the press holds for the whole drag, even if the key is let go on
        // the way.
        m_dragKeepRooms = ctrl;
        dayClick(hit, event->globalPosition().toPoint());
        break;
    case Area::RoomNumber:
        if (ctrl)
            m_model.toggleRoom(hit.row);
        else
            m_model.selectRoom(hit.row);
        viewport()->update();
        break;
    case Area::DateHeader: {
        // The selected days move to start at this day, keeping their number,
        // on the first selected room.
        const int first = m_model.firstSelectedColumn();
        const int span = first >= 0 ? m_model.lastSelectedColumn() - first : 0;
        const QList<int> &rooms = m_model.selectedRows();
        const int row = !rooms.isEmpty() ? rooms.first() : qMax(0, m_model.selectionTop() >= 0 ? m_model.selectionTop() : m_focusRow);
        const int last = qMin(m_model.dayCount() - 1, hit.column + span);
        setFocusCell(row, hit.column);
        m_anchorRow = row;
        m_anchorColumn = hit.column;
        selectRect(row, hit.column, row, last, false);
        break;
    }
    default:
        break;
    }
    // Both signals go out for each left press that is not a resize, even if it hit nothing that
    // can be selected.
    emit selectionChangedByUser();
    emit chartClicked();
}

void ChartView::rightPress(QMouseEvent *event, const Hit &hit)
{
    const QPoint global = event->globalPosition().toPoint();
    switch (hit.area) {
    case Area::DateHeader: {
        const int first = m_model.firstSelectedColumn();
        // Moves the end of the selection to the clicked day while its start stays. With columns 3
        // to 5 selected, a click on 9 gives 3 to 9 and a click on 4 shortens it to 3 to 4. Days up
        // to and including the first are ignored.
        if (first >= 0 && hit.column > first) {
            selectRect(m_model.selectionTop(), first, m_model.selectionBottom(), hit.column, false);
            emit selectionChangedByUser();
        }
        break;
    }
    case Area::RoomNumber:
        // A room that is already selected keeps the whole room selection, so the menu can be
        // opened for several rooms at once.
        if (!m_model.isRoomSelected(hit.row)) {
            m_model.selectRoom(hit.row);
            viewport()->update();
            emit selectionChangedByUser();
        }
        emit roomsMenuRequested(global);
        break;
    case Area::Day: {
        // A press inside the selected rectangle keeps it for the menu; one outside first selects
        // the pressed cell.
        const bool inside = hit.row >= m_model.selectionTop() && hit.row <= m_model.selectionBottom()
                            && hit.column >= m_model.firstSelectedColumn()
                            && hit.column <= m_model.lastSelectedColumn();
        if (!inside) {
            setFocusCell(hit.row, hit.column);
            m_anchorRow = hit.row;
            m_anchorColumn = hit.column;
            selectRect(hit.row, hit.column, hit.row, hit.column, false);
        }
        dayClick(hit, global);
        // dayClick may have started the wait for the info popup, which must not appear over the
        // menu. The menu is requested last, after listeners have heard of the new selection.
        m_infoTimer.stop();
        emit selectionChangedByUser();
        emit chartClicked();
        emit reservationMenuRequested(global);
        break;
    }
    default:
        break;
    }
}

// Selects the reservation under the pointer and, on a repeated click, schedules its info popup.
// The old booking has to be read before selectReservation changes it. Bookings are compared and
// not reservations, so a click on another reservation of the same booking also counts as repeated.
// An id of 0 means there is no reservation here and is passed on to the model as well.
void ChartView::dayClick(const Hit &hit, const QPoint &globalPos)
{
    const qint64 id = m_model.reservationAt(hit.row, hit.column, hit.rightHalf);
    const qint64 bookingBefore = m_model.selection().bookingId;
    const TRezerwa *rez = id ? m_model.findReservation(id) : nullptr;
    const bool again = rez && bookingBefore != 0 && rez->bookingId == bookingBefore;
    if (m_model.selectReservation(id))
        viewport()->update();
    if (again && m_settings.qInfoRezerwacji == ChartSettings::InfoOnClick) {
        m_pendingInfoId = id;
        m_pendingInfoPos = globalPos;
        // Waiting for the double-click interval lets a second click open the editor without the
        // popup showing first.
        m_infoTimer.start(QApplication::doubleClickInterval());
    }
}

void ChartView::showPendingInfo()
{
    if (m_pendingInfoId != 0)
        showReservationInfo(m_pendingInfoId, m_pendingInfoPos);
}

// The reservation is looked up again by its id, because the model may have been reloaded while the
// timer ran. If it is gone, nothing is shown.
void ChartView::showReservationInfo(qint64 reservationId, const QPoint &globalPos)
{
    const TRezerwa *rez = m_model.findReservation(reservationId);
    if (!rez)
        return;
    ReservationInfoData data;
    data.bookingId = rez->bookingId;
    data.bookingNumber = rez->bookingNumber;
    data.clientId = rez->clientId;
    data.clientName = rez->clientName;
    data.reservationId = rez->id;
    data.roomsText = m_roomsText ? m_roomsText(rez->bookingId) : QString();
    data.paymentStatus = rez->status;
    data.checkIn = rez->checkIn;
    if (m_pictures)
        m_popup->setIcons(m_pictures->popupIcons());
    m_popup->showInfo(reservationInfoText(data), globalPos);
}

void ChartView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    // A resize in progress takes the move before anything else, then a selection drag. Only with
    // neither does the cursor follow the border under the pointer.
    if (m_resizing != Border::None) {
        applyResize(pos);
        return;
    }
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        m_lastDragPos = pos;
        dragTo(pos);
        // dragTo has just scrolled one step if the pointer is outside, so each such move starts
        // the 50 ms wait afresh and the timer takes over once the pointer rests.
        if (!dayArea().contains(pos))
            m_autoScrollTimer.start();
        else
            m_autoScrollTimer.stop();
        return;
    }
    const Border border = borderAt(pos);
    if (border == Border::Row)
        viewport()->setCursor(Qt::SplitVCursor);
    else if (border != Border::None)
        viewport()->setCursor(Qt::SplitHCursor);
    else
        viewport()->unsetCursor();
}

// Called for each move and by the auto-scroll timer with the last position. It scrolls by at most
// one column and one row, then extends the selection from the anchor to the cell under the
// pointer.
void ChartView::dragTo(const QPoint &pos)
{
    const ChartLayout &l = chartLayout();
    const QRect area = dayArea();
    if (area.isEmpty() || m_model.rowCount() == 0 || m_model.dayCount() == 0)
        return;
    // Past the visible days the chart scrolls along.
    if (pos.x() < area.left())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - l.dayPitch());
    else if (pos.x() > area.right())
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + l.dayPitch());
    if (pos.y() < area.top())
        verticalScrollBar()->setValue(verticalScrollBar()->value() - l.rowPitch());
    else if (pos.y() > area.bottom())
        verticalScrollBar()->setValue(verticalScrollBar()->value() + l.rowPitch());
    // The pointer is pulled back to the edge of the day area, and the cell is worked out from the
    // new scroll position. With an area from x 100 to 599, a pitch of 31 and the bar moved from 62
    // to 93, a pointer at 640 counts as 599 and gives (599 - 7) / 31 = column 19.
    const QPoint inside(qBound(area.left(), pos.x(), area.right()), qBound(area.top(), pos.y(), area.bottom()));
    const int c = qBound(0, (inside.x() - column0X()) / l.dayPitch(), m_model.dayCount() - 1);
    const int r = qBound(0, (inside.y() - ChartLayout::headerHeight() + verticalScrollBar()->value()) / l.rowPitch(),
                         m_model.rowCount() - 1);
    // Moves within one cell end here, so listeners get a signal per new cell and not per pixel.
    if (r == m_focusRow && c == m_focusColumn)
        return;
    // The focus is set directly, because setFocusCell would also scroll a partly visible edge cell
    // fully into view and make the chart jump during the drag.
    m_focusRow = r;
    m_focusColumn = c;
    selectRect(m_anchorRow, m_anchorColumn, r, c, m_dragKeepRooms);
    emit selectionChangedByUser();
}

void ChartView::mouseReleaseEvent(QMouseEvent *event)
{
    m_autoScrollTimer.stop();
    if (m_resizing != Border::None) {
        // The release position is applied before finishResize, which clears m_resizing and with it
        // the meaning of the start values.
        applyResize(event->position().toPoint());
        finishResize();
        return;
    }
    if (m_dragging) {
        m_dragging = false;
        emit chartClicked();
    }
}

void ChartView::applyResize(const QPoint &pos)
{
    const int delta = (m_resizing == Border::Row ? pos.y() : pos.x()) - m_resizeStart;
    const int size = m_resizeOriginal + delta;
    switch (m_resizing) {
    case Border::DayColumn: m_settings.szerokoscKolumn = ChartSettings::clampDayWidth(size); break;
    case Border::Row: m_settings.wysokoscWierszy = ChartSettings::clampRowHeight(size); break;
    case Border::NumberColumn: m_settings.kolumnaNumer = ChartSettings::clampFixedColumn(size); break;
    case Border::StandardColumn: m_settings.kolumnaStandard = ChartSettings::clampFixedColumn(size); break;
    case Border::None: return;
    }
    const ChartLayout layout = layoutFromSettings();
    if (layout.dayWidth != chartLayout().dayWidth || layout.rowHeight != chartLayout().rowHeight
        || layout.numberWidth != chartLayout().numberWidth || layout.standardWidth != chartLayout().standardWidth) {
        m_painter.setLayout(layout);
        // While dragging the pictures are only stretched; they are made again when the drag ends.
        updateScrollBars();
        viewport()->update();
    }
}

void ChartView::finishResize()
{
    // Has to be read before m_resizing is cleared. Resizing a fixed column leaves the day cells as
    // they were, so their pictures need not be made again.
    const bool pictures = m_resizing == Border::DayColumn || m_resizing == Border::Row;
    m_resizing = Border::None;
    if (pictures && m_pictures)
        m_pictures->PreparePictures(chartLayout().dayWidth, chartLayout().rowHeight);
    // Strips painted while dragging used the stretched pictures.
    m_painter.invalidate();
    viewport()->update();
    // Sent once when the drag ends; by then the settings already hold the new sizes.
    emit sizesChanged();
}

void ChartView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const Hit hit = hitTest(event->position().toPoint());
    if (event->button() != Qt::LeftButton || hit.area != Area::Day)
        return;
    // The first click may have started the wait for the info popup. It is stopped and its id
    // cleared, so the popup does not come up over the editor.
    m_infoTimer.stop();
    m_pendingInfoId = 0;
    if (m_model.selection().hasBooking())
        emit editRequested();
}

// ------------------------------------------------------------------ keyboard

void ChartView::keyPressEvent(QKeyEvent *event)
{
    const int rows = m_model.rowCount();
    const int days = m_model.dayCount();
    if (rows == 0 || days == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    int r = m_focusRow;
    int c = m_focusColumn;
    const int pageRows = qMax(1, dayArea().height() / chartLayout().rowPitch());
    switch (event->key()) {
    case Qt::Key_Left: --c; break;
    case Qt::Key_Right: ++c; break;
    case Qt::Key_Up: --r; break;
    case Qt::Key_Down: ++r; break;
    case Qt::Key_PageUp: r -= pageRows; break;
    case Qt::Key_PageDown: r += pageRows; break;
    case Qt::Key_Home: c = 0; break;
    case Qt::Key_End: c = days - 1; break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    r = qBound(0, r, rows - 1);
    c = qBound(0, c, days - 1);
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    if (!extend) {
        m_anchorRow = r;
        m_anchorColumn = c;
    }
    setFocusCell(r, c);
    // Selecting by keys works whatever was selected before: Shift extends
    // the days and rooms (a booking is let go), a plain move selects what
    // is under the cursor, as a click does.
    m_model.selectByKeyboard(m_anchorRow, m_anchorColumn, r, c, extend, event->modifiers() & Qt::ControlModifier);
    viewport()->update();
    if (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)
        m_homeEndTimer.start();
    emit selectionChangedByUser();
    emit chartClicked();
    event->accept();
}

bool ChartView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // Enter (edit) and Ctrl+Del (delete) act on the booking under the
        // cursor, or on none: never on one selected elsewhere (the list tab,
        // a reload). The actions are brought up to date before the key is
        // matched against them.
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier;
        const bool remove = key->key() == Qt::Key_Delete && mods == Qt::ControlModifier;
        if ((enter || remove) && m_model.rowCount() > 0 && m_model.dayCount() > 0
            && m_model.followCursor(m_focusRow, m_focusColumn)) {
            viewport()->update();
            emit selectionChangedByUser();
        }
    }
    return QAbstractScrollArea::event(event);
}

void ChartView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_painter.setFont(font());
        applySettings();
    }
}

// The dotted frame of the focused cell is drawn only while the view has the focus, so gaining or
// losing it needs a repaint.
void ChartView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void ChartView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// ------------------------------------------------------------------ hints

bool ChartView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const Hit hit = hitTest(help->pos());
        if (hit.area == Area::DateHeader) {
            const ChartDay &day = m_model.day(hit.column);
            // The rectangle ties the hint to this date: Qt hides it as soon as the pointer leaves
            // the cell.
            QToolTip::showText(help->globalPos(), hintHtml(dateHeaderHint(day.dayName, day.key, day.holiday)),
                               viewport(), dateHeaderRect(hit.column));
            return true;
        }
        QToolTip::hideText();
        // No popup opens during a drag, where it would cover the cells being selected.
        if (hit.area == Area::Day && m_settings.qInfoRezerwacji == ChartSettings::InfoOnHover && !m_dragging) {
            const qint64 id = m_model.reservationAt(hit.row, hit.column, hit.rightHalf);
            if (id != 0)
                showReservationInfo(id, help->globalPos());
        }
        event->accept();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

} // namespace hv
