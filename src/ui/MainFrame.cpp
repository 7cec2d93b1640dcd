/*
 * Finds a main window among the application's top-level widgets, preferring the active one, and
 * runs commands on request.
 */
#include "ui/MainFrame.h"

#include <QAction>
#include <QApplication>

namespace hv {

MainFrame *MainFrame::find()
{
    if (auto *active = qobject_cast<MainFrame *>(QApplication::activeWindow()))
        return active;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *main = qobject_cast<MainFrame *>(w))
            return main;
    return nullptr;
}

bool MainFrame::trigger(Command command)
{
    // Refreshed first, so the enabled test below does not rely on an outdated state.
    UpdateActions();
    QAction *a = commandAction(command);
    if (!a || !a->isEnabled())
        return false;
    a->trigger();
    return true;
}

} // namespace hv
