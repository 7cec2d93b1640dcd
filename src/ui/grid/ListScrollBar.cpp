#include "ui/grid/ListScrollBar.h"

#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "ui/WaitCursor.h"
#include "ui/grid/ListGrid.h"

#include <QEvent>
#include <QHeaderView>
#include <algorithm>
#include <limits>

namespace hv {

namespace {
constexpr int kDragRestMs = 120;
}

ListScrollBar::ListScrollBar(ListGrid *grid)
    : QScrollBar(Qt::Vertical, grid->verticalScrollBar())
    , m_grid(grid)
{
    hide();
    setFocusPolicy(Qt::NoFocus);
    // Opaque, so the grid's own bar it covers is not painted beneath it.
    setAutoFillBackground(true);
    QScrollBar *own = grid->verticalScrollBar();
    own->installEventFilter(this);
    grid->viewport()->installEventFilter(this);
    connect(own, &QScrollBar::rangeChanged, this, [this] { sync(); });
    connect(own, &QScrollBar::valueChanged, this, [this] { sync(); });
    connect(this, &QScrollBar::valueChanged, this, &ListScrollBar::onValueChanged);
    m_dragTimer.setSingleShot(true);
    m_dragTimer.setInterval(kDragRestMs);
    connect(&m_dragTimer, &QTimer::timeout, this, [this] {
        if (m_pending >= 0)
            goTo(m_pending);
    });
    connect(this, &QScrollBar::sliderReleased, this, [this] {
        if (m_dragTimer.isActive()) {
            m_dragTimer.stop();
            goTo(m_pending);
        }
        sync();
    });
}

bool ListScrollBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->verticalScrollBar() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        setGeometry(m_grid->verticalScrollBar()->rect());
    // The list is counted once its first rows are on the screen.
    if (watched == m_grid->viewport() && event->type() == QEvent::Paint && m_countWanted) {
        m_countWanted = false;
        QMetaObject::invokeMethod(this, [this] {
            fb::Dataset *ds = m_grid->dataset();
            if (!ds || !ds->isOpen())
                return;
            try {
                ds->listCount();
            } catch (const fb::Error &) {
                // The bar spans the rows held.
            }
            sync();
        }, Qt::QueuedConnection);
    }
    return QScrollBar::eventFilter(watched, event);
}

int ListScrollBar::visibleRows() const
{
    // The rows the grid's own bar counts as one screen (whole rows, from the bottom).
    if (m_grid->verticalScrollMode() == QAbstractItemView::ScrollPerItem && m_grid->verticalScrollBar()->pageStep() > 0)
        return m_grid->verticalScrollBar()->pageStep();
    return std::max(1, m_grid->viewport()->height() / std::max(1, m_grid->verticalHeader()->defaultSectionSize()));
}

int ListScrollBar::topRow() const
{
    // At its end the grid shows its last row whole, the row above the screen's part cut.
    if (m_grid->verticalScrollMode() == QAbstractItemView::ScrollPerItem)
        return m_grid->verticalScrollBar()->value();
    return std::max(0, m_grid->rowAt(0));
}

void ListScrollBar::sync()
{
    fb::Dataset *ds = m_grid->dataset();
    // Only a list that reaches a far place by a window holds it in part for good.
    const bool active = ds && ds->isOpen() && ds->fetchBlock() > 0 && ds->farJumps()
                        && (ds->rowsBefore() > 0 || ds->canFetchMore());
    if (active != m_active) {
        m_active = active;
        // The whole list may be longer than the screen while the rows held are not.
        if (active) {
            m_ownPolicy = m_grid->verticalScrollBarPolicy();
            m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            setGeometry(m_grid->verticalScrollBar()->rect());
        } else {
            m_grid->setVerticalScrollBarPolicy(m_ownPolicy);
        }
        setVisible(active);
    }
    if (!active) {
        m_countWanted = false;
        return;
    }
    raise();
    const qint64 held = ds->rowsBefore() + ds->rowCount();
    qint64 total = ds->knownListCount();
    if (total < 0) {
        if (!m_countWanted)
            m_grid->viewport()->update();
        m_countWanted = true;
        total = held;
    }
    const int page = visibleRows();
    const qint64 top = ds->rowsBefore() + topRow();
    const qint64 maximum = std::max<qint64>({total - page, top, 0});
    m_syncing = true;
    setRange(0, int(std::min<qint64>(maximum, std::numeric_limits<int>::max())));
    setPageStep(page);
    setSingleStep(1);
    // The thumb stays under a dragging mouse.
    if (!isSliderDown())
        setValue(int(std::min<qint64>(top, maximum)));
    m_syncing = false;
}

void ListScrollBar::onValueChanged(int value)
{
    fb::Dataset *ds = m_grid->dataset();
    if (m_syncing || !m_active || !ds || !ds->isOpen())
        return;
    const qint64 row = qint64(value) - ds->rowsBefore();
    const int page = visibleRows();
    // Within the rows held: the grid's own scrolling (which reads the next block at their end).
    if (row >= 0 && ds->rowCount() > 0 && (row + page <= ds->rowCount() || !ds->canFetchMore())) {
        m_dragTimer.stop();
        m_pending = -1;
        m_grid->scrollRowToTop(int(std::min<qint64>(row, ds->rowCount() - 1)));
        return;
    }
    if (isSliderDown()) {
        m_pending = value;
        m_dragTimer.start();
        return;
    }
    goTo(value);
}

void ListScrollBar::goTo(int position)
{
    m_pending = -1;
    fb::Dataset *ds = m_grid->dataset();
    if (!ds || !ds->isOpen())
        return;
    int row = -1;
    try {
        WaitCursor wait;
        row = ds->goToPosition(position);
    } catch (const fb::Error &e) {
        emit m_grid->fetchFailed(e.message());
    }
    if (row >= 0)
        m_grid->scrollRowToTop(row);
    sync();
}

} // namespace hv
