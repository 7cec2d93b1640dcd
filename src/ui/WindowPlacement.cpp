#include "ui/WindowPlacement.h"

#include "data/base/IniFile.h"

#include <QGuiApplication>
#include <QMargins>
#include <QPoint>
#include <QScreen>
#include <QWidget>

#include <algorithm>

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

// Stored values may be anything (a hand-edited file, a screen that is gone),
// so the arithmetic runs in 64 bits.
struct Box
{
    qint64 x, y, width, height;
};

qint64 overlap(const QRect &area, const Box &b)
{
    const qint64 w = std::min<qint64>(qint64(area.x()) + area.width(), b.x + b.width) - std::max<qint64>(area.x(), b.x);
    const qint64 h = std::min<qint64>(qint64(area.y()) + area.height(), b.y + b.height) - std::max<qint64>(area.y(), b.y);
    return w > 0 && h > 0 ? w * h : 0;
}

// The screen showing most of the box; null when none shows any of it.
QScreen *screenShowing(const Box &b)
{
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (QScreen *s : QGuiApplication::screens()) {
        const qint64 area = overlap(s->availableGeometry(), b);
        if (area > bestArea) {
            best = s;
            bestArea = area;
        }
    }
    return best;
}

// Moved and shrunk as little as needed to lie wholly within area.
QRect fitInto(const QRect &area, const Box &b)
{
    const qint64 w = std::clamp<qint64>(b.width, 1, std::max(area.width(), 1));
    const qint64 h = std::clamp<qint64>(b.height, 1, std::max(area.height(), 1));
    const qint64 x = std::clamp<qint64>(b.x, area.x(), qint64(area.x()) + area.width() - w);
    const qint64 y = std::clamp<qint64>(b.y, area.y(), qint64(area.y()) + area.height() - h);
    return QRect(int(x), int(y), int(w), int(h));
}

// Where the window goes: on the screen that shows most of it, else (its
// screen is gone or the values are absurd) at its current position, else on
// the primary screen; always within that screen's available geometry.
QRect placeOnScreen(Box b, const QRect &current, const QWidget *window)
{
    QScreen *screen = screenShowing(b);
    if (!screen) {
        b.x = current.x();
        b.y = current.y();
        screen = screenShowing(b);
    }
    if (!screen)
        screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return QRect(current.topLeft(), QSize(int(std::clamp<qint64>(b.width, 1, QWIDGETSIZE_MAX)),
                                              int(std::clamp<qint64>(b.height, 1, QWIDGETSIZE_MAX))));
    return fitInto(screen->availableGeometry(), b);
}
} // namespace

bool LoadWindowPlacement(QWidget *window, const IniFile &ini, const QString &section,
                         bool withPosition, bool withState)
{
    if (!window)
        return false;
    const bool saved = (withPosition && (ini.hasKey(section, kLeft) || ini.hasKey(section, kTop)))
                       || ini.hasKey(section, kWidth) || ini.hasKey(section, kHeight)
                       || (withState && ini.hasKey(section, kState));
    if (!saved)
        return false;   // the window keeps the placement it was made with

    const int currentState = stateNumber(window);
    QRect current = window->normalGeometry();
    if (!current.isValid())
        current = window->geometry();

    Box b{current.x(), current.y(), current.width(), current.height()};
    if (withPosition) {
        b.x = ini.readInt(section, kLeft, current.x());
        b.y = ini.readInt(section, kTop, current.y());
    }
    const int width = ini.readInt(section, kWidth, current.width());
    const int height = ini.readInt(section, kHeight, current.height());
    b.width = width > 0 ? width : current.width();
    b.height = height > 0 ? height : current.height();
    const QRect r = placeOnScreen(b, current, window);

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
    return true;
}

void PlaceCentred(QWidget *window, const QSize &size)
{
    if (!window)
        return;
    const QWidget *parent = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    QScreen *screen = parent ? parent->screen() : window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QPoint centre;
    if (parent && parent->isVisible())
        centre = parent->frameGeometry().center();
    else if (screen)
        centre = screen->availableGeometry().center();
    else
        centre = window->geometry().center();
    if (QScreen *under = QGuiApplication::screenAt(centre))
        screen = under;

    // The frame, where the window system has told it already, goes on the screen too.
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    const QMargins frame(std::max(0, inner.left() - outer.left()), std::max(0, inner.top() - outer.top()),
                         std::max(0, outer.right() - inner.right()), std::max(0, outer.bottom() - inner.bottom()));
    const int width = std::max(size.width(), window->minimumWidth());
    const int height = std::max(size.height(), window->minimumHeight());
    const Box b{qint64(centre.x()) - width / 2, qint64(centre.y()) - height / 2, width, height};
    window->setGeometry(screen ? fitInto(screen->availableGeometry().marginsRemoved(frame), b)
                               : QRect(int(b.x), int(b.y), width, height));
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
