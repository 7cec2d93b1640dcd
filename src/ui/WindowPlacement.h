#pragma once

#include <QString>

class QSize;

class QWidget;

namespace hv {

class IniFile;

// A window's position, size and state in the settings file, in section
// `section` (the window's class name): "OdLewej", "OdGory" (with position),
// "Szer", "Wys", and "Stan" (with state: 0 normal, 1 minimised, 2 maximised).
// Missing keys keep the window's current values. The window always ends up
// within the available geometry of a screen: moved onto the screen showing
// most of it, or back to its current position when no screen shows any of it
// (a monitor unplugged), and shrunk to fit. False, and the window left as it
// is, when the section holds none of the keys asked for.
bool LoadWindowPlacement(QWidget *window, const IniFile &ini, const QString &section,
                         bool withPosition, bool withState);

// Gives the window size and puts it centred over its parent's window (over
// its screen when it has none), within the available geometry of the screen
// under that centre (its frame too, when known), shrunk to fit when needed,
// never below the window's minimum size.
void PlaceCentred(QWidget *window, const QSize &size);

// A maximised window keeps its last normal position and size and is written
// with "Stan" 2; a minimised one is written as normal (0).
void SaveWindowPlacement(const QWidget *window, IniFile &ini, const QString &section,
                         bool withPosition, bool withState);

} // namespace hv
