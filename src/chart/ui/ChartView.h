#pragma once

#include "chart/ui/ChartPainter.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <QTimer>
#include <functional>

namespace hv {

class ChartModel;
class ReservationPopup;
class TFunGDIPlus;
struct ChartSettings;

// The occupancy chart: three frozen header rows over the days, the frozen
// standard and room-number columns, and the day cells of the room rows,
// scrolled by pixels. Only what is visible is painted (ChartPainter paints
// each cell); the mouse and the keyboard act on the ChartModel.
class ChartView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class Area { None, Corner, SeasonHeader, MonthHeader, DateHeader, Standard, RoomNumber, Day };
    struct Hit
    {
        Area area = Area::None;
        int row = -1;        // room row (Standard, RoomNumber, Day)
        int column = -1;     // day column (headers, Day)
        bool rightHalf = false;
    };
    // What a drag from a border would resize.
    enum class Border { None, StandardColumn, NumberColumn, DayColumn, Row };

    ChartView(ChartModel &model, ChartSettings &settings, TFunGDIPlus *pictures, QWidget *parent = nullptr);
    ~ChartView() override;

    ChartModel &model() { return m_model; }
    ChartPainter &chartPainter() { return m_painter; }
    const ChartLayout &chartLayout() const { return m_painter.layout(); }
    ReservationPopup *popup() const { return m_popup; }

    // Sizes from the settings (clamped) and the pictures prepared for them.
    void applySettings();
    // The settings' sizes, the standard column widened to show its names whole.
    ChartLayout layoutFromSettings() const;
    // After the model reloaded: scroll ranges; when the model kept the
    // selection the focus stays on its room and day, else it goes to the
    // chart date's column (the selection follows it); repaint.
    void modelReloaded();
    // The chart date moved inside the range: focus to its column.
    void focusDate(const QDate &date);

    // Geometry in viewport coordinates.
    Hit hitTest(const QPoint &pos) const;
    Border borderAt(const QPoint &pos, int *index = nullptr) const;
    QRect dayCellRect(int row, int column) const;
    QRect roomNumberRect(int row) const;
    QRect dateHeaderRect(int column) const;
    int column0X() const;     // x of day column 0's left edge
    void ensureVisible(int row, int column);

    int focusRow() const { return m_focusRow; }
    int focusColumn() const { return m_focusColumn; }

    // Paints everything within rect of the viewport (paint events, benchmark, tests).
    void paintChart(QPainter &p, const QRect &rect);

    // Builds the popup text of a reservation (default: TDM's rooms of the booking).
    void setRoomsTextProvider(std::function<QString(qint64 bookingId)> provider);
    // Shows the info popup of a reservation at a global position.
    void showReservationInfo(qint64 reservationId, const QPoint &globalPos);
    bool infoPending() const { return m_infoTimer.isActive(); }

signals:
    // The user changed the selection (days, rooms, reservation).
    void selectionChangedByUser();
    // Any click on the chart: the chart date follows the focused column.
    void chartClicked();
    // Double click on a day cell with a booking selected.
    void editRequested();
    void reservationMenuRequested(const QPoint &globalPos);
    void roomsMenuRequested(const QPoint &globalPos);
    // A link of the info popup: "UID:<n>" or "USER:<n>".
    void infoLinkActivated(const QString &link);
    // A column or the rows were resized by the user (settings written).
    void sizesChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Before a reload: the focus and anchor cells by room and day.
    void rememberFocus();
    void updateScrollBars();
    QRect dayArea() const;
    int visibleFirstColumn() const;
    void setFocusCell(int row, int column);
    void selectRect(int r1, int c1, int r2, int c2, bool keepRooms);
    void dayClick(const Hit &hit, const QPoint &globalPos);
    void leftPress(QMouseEvent *event, const Hit &hit);
    void rightPress(QMouseEvent *event, const Hit &hit);
    void dragTo(const QPoint &pos);
    void applyResize(const QPoint &pos);
    void finishResize();
    void showPendingInfo();
    void report(const QString &tag, const QString &message) const;

    ChartModel &m_model;
    ChartSettings &m_settings;
    TFunGDIPlus *m_pictures;
    ChartPainter m_painter;
    ReservationPopup *m_popup;
    std::function<QString(qint64)> m_roomsText;

    int m_focusRow = 0;
    int m_focusColumn = 0;
    int m_anchorRow = 0;
    int m_anchorColumn = 0;
    qint64 m_keptFocusRoom = 0;
    qint64 m_keptAnchorRoom = 0;
    QDate m_keptFocusDate;
    QDate m_keptAnchorDate;
    bool m_dragging = false;
    bool m_dragKeepRooms = false;

    Border m_resizing = Border::None;
    int m_resizeStart = 0;       // pointer x or y at the start
    int m_resizeOriginal = 0;    // size at the start

    QTimer m_infoTimer;          // click on the selected booking: popup after the double-click time
    qint64 m_pendingInfoId = 0;
    QPoint m_pendingInfoPos;
    QTimer m_homeEndTimer;
    QTimer m_autoScrollTimer;
    QPoint m_lastDragPos;
};

} // namespace hv
