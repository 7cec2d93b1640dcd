#include "ui/WindowPlacement.h"

#include "core/IniFile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace hv {

namespace {
const QString kLeft = QStringLiteral("OdLewej");
const QString kTop = QStringLiteral("OdGory");
const QString kWidth = QStringLiteral("Szer");
const QString kHeight = QStringLiteral("Wys");
const QString kState = QStringLiteral("Stan");

int stateNumber(const QWidget *w)
{
    if (w->isMaximized())
        return 2;
    if (w->isMinimized())
        return 1;
    return 0;
}

// A position saved on a screen that is gone would put the window out of reach.
bool onSomeScreen(const QRect &rect)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return true;
    for (const QScreen *s : screens)
        if (s->availableGeometry().intersects(rect))
            return true;
    return false;
}
} // namespace

void LoadWindowPlacement(QWidget *window, const IniFile &ini, const QString &section,
                         bool withPosition, bool withState)
{
    if (!window)
        return;
    const int currentState = stateNumber(window);
    QRect current = window->normalGeometry();
    if (!current.isValid())
        current = window->geometry();

    QRect r = current;
    if (withPosition) {
        r.moveLeft(ini.readInt(section, kLeft, current.x()));
        r.moveTop(ini.readInt(section, kTop, current.y()));
        if (!onSomeScreen(r))
            r.moveTopLeft(current.topLeft());
    }
    const int width = ini.readInt(section, kWidth, current.width());
    const int height = ini.readInt(section, kHeight, current.height());
    r.setSize(QSize(width > 0 ? width : current.width(), height > 0 ? height : current.height()));

    const int state = withState ? ini.readInt(section, kState, currentState) : currentState;

    // The normal geometry can only be set while the window is in the normal state.
    Qt::WindowStates ws = window->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
    window->setWindowState(ws);
    if (withPosition)
        window->setGeometry(r);
    else
        window->resize(r.size());
    if (state == 2)
        ws |= Qt::WindowMaximized;
    else if (state == 1)
        ws |= Qt::WindowMinimized;
    window->setWindowState(ws);
}

void SaveWindowPlacement(const QWidget *window, IniFile &ini, const QString &section,
                         bool withPosition, bool withState)
{
    if (!window)
        return;
    // normalGeometry() is the restored geometry of a maximised or minimised window.
    QRect r = window->normalGeometry();
    if (!r.isValid())
        r = window->geometry();
    if (withPosition) {
        ini.writeInt(section, kLeft, r.x());
        ini.writeInt(section, kTop, r.y());
    }
    ini.writeInt(section, kWidth, r.width());
    ini.writeInt(section, kHeight, r.height());
    if (withState)
        ini.writeInt(section, kState, window->isMaximized() ? 2 : 0);
}

} // namespace hv
