#pragma once

#include "masterdata/SeasonCalendar.h"

#include <QColor>
#include <QWidget>

namespace hv {

// The "Grafik" page of the seasons window: twelve month rows by 31 day
// columns under a header row of day numbers and beside a column of month
// names. Each day shows the colour of its season; the days from the anchor
// to the focused day (in reading order) form the selected run.
class SeasonCalendarView : public QWidget
{
    Q_OBJECT

public:
    explicit SeasonCalendarView(QWidget *parent = nullptr);

    // The painted calendar shown (owned by the caller; repaint after changes).
    void setCalendar(const SeasonCalendar *calendar);
    const SeasonCalendar *calendar() const { return m_calendar; }

    CalendarCell focusedCell() const { return m_run.current(); }
    const CalendarRun &run() const { return m_run; }
    // Moves the focused day; with extend the anchor stays, otherwise the run
    // becomes that day alone.
    void setFocusedCell(const CalendarCell &cell, bool extend = false);
    // The run from anchor to current (both valid cells).
    void setRun(const CalendarCell &anchor, const CalendarCell &current);

    // Geometry, in widget coordinates.
    QRect cellRect(const CalendarCell &cell) const;
    // The day under a point; an invalid cell (month 0) in the headers or outside.
    CalendarCell cellAt(const QPoint &pos) const;
    int cellWidth() const { return m_cellWidth; }
    int rowHeight() const { return m_rowHeight; }
    int monthColumnWidth() const { return m_monthWidth; }

    // The hint of a day: its season's name, empty for an empty day.
    QString hintFor(const CalendarCell &cell) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static QColor skyBlue() { return QColor(166, 202, 240); }

signals:
    // The focused day or the run changed.
    void runChanged();
    void cellDoubleClicked(const hv::CalendarCell &cell);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void measure();
    void paintDay(QPainter &p, const CalendarCell &cell) const;

    const SeasonCalendar *m_calendar = nullptr;
    CalendarRun m_run;
    int m_cellWidth = 24;
    int m_rowHeight = 20;
    int m_monthWidth = 100;
};

} // namespace hv
