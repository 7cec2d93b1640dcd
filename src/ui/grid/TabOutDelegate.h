#pragma once

#include <QStyledItemDelegate>

namespace hv {

// An item delegate whose in-place editors take their value on Tab and
// Shift+Tab and pass the focus on to the next (previous) widget of the
// window, as Tab does in the grid itself when it has no Tab navigation of its
// own: the grid is one stop of the window's Tab order, not a ring.
class TabOutDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
};

} // namespace hv
