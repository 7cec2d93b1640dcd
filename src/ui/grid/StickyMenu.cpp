/*
 * Triggers a plain, enabled item itself on a left release, Enter or Space and accepts the event
 * without passing it to QMenu, whose handler would close the menu; other input goes to QMenu
 * unchanged.
 */
#include "ui/grid/StickyMenu.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace hv {

StickyMenu::StickyMenu(QWidget *parent)
    : QMenu(parent)
{
}

StickyMenu::StickyMenu(const QString &title, QWidget *parent)
    : QMenu(title, parent)
{
}

bool StickyMenu::isSticky(const QAction *action)
{
    // No item under the mouse or no active item gives null, which counts as not sticky.
    return action && action->isEnabled() && action->isVisible() && !action->isSeparator() && !action->menu();
}

void StickyMenu::mouseReleaseEvent(QMouseEvent *event)
{
    QAction *action = actionAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && isSticky(action)) {
        action->trigger();
        event->accept();
        return;
    }
    QMenu::mouseReleaseEvent(event);
}

void StickyMenu::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && isSticky(activeAction())) {
        activeAction()->trigger();
        event->accept();
        return;
    }
    QMenu::keyPressEvent(event);
}

} // namespace hv
