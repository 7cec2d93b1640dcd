#pragma once

#include <QIcon>
#include <QString>

namespace hv {

// Pictures the icon themes lack or draw in grey: drawn here, so they look the
// same on every desktop.

// A small calendar sheet with a label (range kinds, "Dzisiaj").
QIcon calendarIcon(const QString &label);
// Chart moves: direction -1 (left) or +1 (right); size 1 one arrow, 2 two
// arrows, 3 an arrow against a bar.
QIcon moveIcon(int direction, int size);
// A circular arrow ("Przeładuj").
QIcon reloadIcon();
// A star (room standards).
QIcon starIcon();

} // namespace hv
