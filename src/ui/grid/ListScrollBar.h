#pragma once

#include <QScrollBar>
#include <QTimer>

namespace hv {

class ListGrid;

// The vertical scroll bar of a grid over a list held in part (read in
// blocks, or a window on it after a far jump): its range is the whole list
// and its position the place in it of the top row shown, so dragging it
// anywhere, its arrows and its page areas reach that place, reading back,
// reading on or opening a window there. It lies over the grid's own bar,
// which goes on following the rows held; over a list held whole it hides
// and the grid's own bar is the one used.
class ListScrollBar : public QScrollBar
{
    Q_OBJECT

public:
    explicit ListScrollBar(ListGrid *grid);

    // The grid's rows, their scrolling or its size changed.
    void sync();
    // Shown over the grid's own bar: the list is held in part.
    bool isActive() const { return m_active; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onValueChanged(int value);
    void goTo(int position);
    int visibleRows() const;
    int topRow() const;

    ListGrid *m_grid;
    QTimer m_dragTimer;            // a drag far away reads once it rests
    int m_pending = -1;            // the place a resting drag goes to
    bool m_syncing = false;
    bool m_active = false;
    bool m_countWanted = false;    // counted after the grid's next paint
    Qt::ScrollBarPolicy m_ownPolicy = Qt::ScrollBarAsNeeded;
};

} // namespace hv
