#include "masterdata/ui/SeasonCalendarView.h"

#include "data/HtmlText.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <algorithm>

namespace hv {

namespace {

QColor fromBgr(quint32 v)
{
    // The lowest byte is red and the third is blue; a fourth is ignored. 0xFF8000 gives red 0,
    // green 128 and blue 255.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

const QColor kGridLine(192, 192, 192);
const QColor kHatch(160, 160, 160);
const QColor kGreyOutline(128, 128, 128);

} // namespace

SeasonCalendarView::SeasonCalendarView(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, move events arrive only while a button is held, which is all that dragging
    // a run needs.
    setMouseTracking(false);
    // Promises Qt that every pixel is painted here, so paintEvent() has to fill the whole widget
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    measure();
}

void SeasonCalendarView::setCalendar(const SeasonCalendar *calendar)
{
    // Only the pointer is kept: the calendar must outlive its use here or be replaced by null.
    // Passing the same one again still repaints, which shows changes made to it.
    m_calendar = calendar;
    update();
}

void SeasonCalendarView::setFocusedCell(const CalendarCell &cell, bool extend)
{
    if (!cell.isValid())
        return;
    // Extending keeps the anchor and moves the other end; otherwise both ends are the new cell and
    // the run is one day long.
    setRun(extend ? m_run.anchor() : cell, cell);
}

void SeasonCalendarView::setRun(const CalendarCell &anchor, const CalendarCell &current)
{
    if (!anchor.isValid() || !current.isValid())
        return;
    // An unchanged run neither repaints nor signals, so dragging within one cell stays quiet and a
    // listener may set the same run again without a loop.
    if (anchor == m_run.anchor() && current == m_run.current())
        return;
    // Stored before the signal, so that listeners reading the run get the new one.
    m_run = CalendarRun(anchor, current);
    update();
    emit runChanged();
}

// --------------------------------------------------------------- geometry

void SeasonCalendarView::measure()
{
    const QFontMetrics fm = fontMetrics();
    m_rowHeight = fm.height() + 6;
    // Wide enough for two digits and always a little wider than high. With a font height of 16 the
    // row is 22, and digits 12 wide give max(22, 24) = 24.
    m_cellWidth = std::max(fm.horizontalAdvance(QStringLiteral("88")) + 10, m_rowHeight + 2);
    int widest = 0;
    for (int m = 1; m <= SeasonCalendar::kMonths; ++m)
        widest = std::max(widest, fm.horizontalAdvance(seasondate::monthHeading(m)));
    m_monthWidth = widest + 14;
    updateGeometry();
}

QSize SeasonCalendarView::sizeHint() const
{
    // One extra row holds the day numbers; the extra pixel each way leaves room for the closing
    // grid line.
    return {m_monthWidth + SeasonCalendar::kDays * m_cellWidth + 1, (SeasonCalendar::kMonths + 1) * m_rowHeight + 1};
}

QRect SeasonCalendarView::cellRect(const CalendarCell &cell) const
{
    // Row 0 is the header, so the month number serves directly as the row, while days start at 1
    // after the month column.
    return QRect(m_monthWidth + (cell.day - 1) * m_cellWidth, cell.month * m_rowHeight, m_cellWidth, m_rowHeight);
}

CalendarCell SeasonCalendarView::cellAt(const QPoint &pos) const
{
    if (pos.x() < m_monthWidth || pos.y() < m_rowHeight)
        return {0, 0};
    // The reverse of cellRect(). With a month column of 80, cells 24 wide and rows 22 high, the
    // point (130, 50) gives month 50 / 22 = 2 and day 50 / 24 + 1 = 3.
    const CalendarCell cell{pos.y() / m_rowHeight, (pos.x() - m_monthWidth) / m_cellWidth + 1};
    return cell.isValid() ? cell : CalendarCell{0, 0};
}

QString SeasonCalendarView::hintFor(const CalendarCell &cell) const
{
    if (!m_calendar || !cell.isValid())
        return {};
    const qint64 id = m_calendar->numberIn(cell);
    return id > 0 ? m_calendar->name(id) : QString();
}

// --------------------------------------------------------------- painting

void SeasonCalendarView::paintDay(QPainter &p, const CalendarCell &cell) const
{
    const QRect r = cellRect(cell);
    // Stands in when no calendar is set, so LookOf() always has one to ask and the empty grid can
    // still show the run.
    static const SeasonCalendar empty;
    const SeasonCalendar &calendar = m_calendar ? *m_calendar : empty;
    const CalendarCellLook look = LookOf(calendar, m_run, cell, m_run.current());

    p.fillRect(r, look.selected ? skyBlue() : QColor(Qt::white));
    if (look.missing) {
        // Grey diagonal hatching, lines 2 pixels wide and 6 pixels apart.
        p.save();
        p.setClipRect(r);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(QPen(kHatch, 2));
        // Starts one cell height left of the cell, because the lines slant to the right and would
        // otherwise leave the upper left corner bare. The clipping cuts off what falls outside.
        for (int x = r.left() - r.height(); x < r.right() + 1; x += 6)
            p.drawLine(QPoint(x, r.bottom() + 1), QPoint(x + r.height() + 1, r.top()));
        p.restore();
    } else if (look.filled) {
        // Inside a selected run a wider sky-blue margin keeps the run visible over the colours.
        const int m = look.selected ? 4 : 2;
        // drawRect() with a thin pen covers one pixel more than the rectangle to the right and
        // below, hence the extra -1. A cell of 24 by 22 with m = 2 gives 19 by 17, drawn as 20 by
        // 18, which leaves 2 pixels on each side.
        const QRect inner = r.adjusted(m, m, -m - 1, -m - 1);
        p.fillRect(inner, fromBgr(look.color));
        p.setPen(look.blackOutline ? QColor(Qt::black) : kGreyOutline);
        p.drawRect(inner);
    }
    if (cell == m_run.current() && hasFocus()) {
        p.save();
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawRect(r.adjusted(1, 1, -2, -2));
        p.restore();
    }
}

void SeasonCalendarView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const QColor headerBack = palette().color(QPalette::Button);
    const QColor headerText = palette().color(QPalette::ButtonText);

    // Header row: day numbers; header column: month names.
    p.fillRect(QRect(0, 0, m_monthWidth + SeasonCalendar::kDays * m_cellWidth, m_rowHeight), headerBack);
    p.fillRect(QRect(0, 0, m_monthWidth, (SeasonCalendar::kMonths + 1) * m_rowHeight), headerBack);
    p.setPen(headerText);
    for (int d = 1; d <= SeasonCalendar::kDays; ++d) {
        const QRect r(m_monthWidth + (d - 1) * m_cellWidth, 0, m_cellWidth, m_rowHeight);
        p.drawText(r, Qt::AlignCenter, QString::number(d));
    }
    for (int m = 1; m <= SeasonCalendar::kMonths; ++m) {
        const QRect r(0, m * m_rowHeight, m_monthWidth, m_rowHeight);
        p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, seasondate::monthHeading(m));
    }

    // The days come before the grid lines, since each cell's fill also covers the pixels on which
    // its left and top lines run.
    for (int m = 1; m <= SeasonCalendar::kMonths; ++m)
        for (int d = 1; d <= SeasonCalendar::kDays; ++d)
            paintDay(p, {m, d});

    // Grid lines.
    p.setPen(kGridLine);
    const int right = m_monthWidth + SeasonCalendar::kDays * m_cellWidth;
    const int bottom = (SeasonCalendar::kMonths + 1) * m_rowHeight;
    for (int m = 0; m <= SeasonCalendar::kMonths + 1; ++m)
        p.drawLine(0, m * m_rowHeight, right, m * m_rowHeight);
    p.drawLine(0, 0, 0, bottom);
    for (int d = 0; d <= SeasonCalendar::kDays; ++d)
        p.drawLine(m_monthWidth + d * m_cellWidth, 0, m_monthWidth + d * m_cellWidth, bottom);
}

// --------------------------------------------------------------- input

bool SeasonCalendarView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const CalendarCell cell = cellAt(help->pos());
        const QString hint = hintFor(cell);
        if (hint.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            // A season's name is text: Qt would render markup typed into it.
            QToolTip::showText(help->globalPos(), htmlHint(hint), this, cellRect(cell));
        }
        return true;
    }
    return QWidget::event(event);
}

void SeasonCalendarView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    const CalendarCell cell = cellAt(event->position().toPoint());
    if (cell.isValid())
        setFocusedCell(cell, event->modifiers() & Qt::ShiftModifier);
}

void SeasonCalendarView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return QWidget::mouseMoveEvent(event);
    const CalendarCell cell = cellAt(event->position().toPoint());
    // Outside the days nothing is set, so the run keeps the last cell the drag passed over.
    if (cell.isValid())
        setFocusedCell(cell, true);
}

void SeasonCalendarView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    const CalendarCell cell = cellAt(event->position().toPoint());
    if (cell.isValid()) {
        // The run shrinks to this one day before the signal, so a receiver finds the selection
        // already matching the cell.
        setFocusedCell(cell, false);
        emit cellDoubleClicked(cell);
    }
}

void SeasonCalendarView::keyPressEvent(QKeyEvent *event)
{
    CalendarCell c = m_run.current();
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    // Moves stop at the edges instead of wrapping to the next month. Right runs up to kDays in
    // every month, while End goes by the length of the current one.
    switch (event->key()) {
    case Qt::Key_Left: c.day = std::max(1, c.day - 1); break;
    case Qt::Key_Right: c.day = std::min(SeasonCalendar::kDays, c.day + 1); break;
    case Qt::Key_Up: c.month = std::max(1, c.month - 1); break;
    case Qt::Key_Down: c.month = std::min(SeasonCalendar::kMonths, c.month + 1); break;
    case Qt::Key_Home: c.day = 1; break;
    case Qt::Key_End: c.day = SeasonCalendar::daysInMonth(c.month); break;
    case Qt::Key_PageUp: c.month = 1; break;
    case Qt::Key_PageDown: c.month = SeasonCalendar::kMonths; break;
    default:
        // Other keys go to the base class, which leaves them to the parent, so keys such as Esc
        // still reach the dialog.
        return QWidget::keyPressEvent(event);
    }
    setFocusedCell(c, extend);
    event->accept();
}

void SeasonCalendarView::changeEvent(QEvent *event)
{
    // Cell sizes derive from the font, so they are measured again before the next painting.
    if (event->type() == QEvent::FontChange)
        measure();
    QWidget::changeEvent(event);
}

void SeasonCalendarView::focusInEvent(QFocusEvent *event)
{
    // The dotted frame of the current day depends on hasFocus(), so gaining or losing the focus
    // needs a repaint.
    update();
    QWidget::focusInEvent(event);
}

void SeasonCalendarView::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

} // namespace hv
