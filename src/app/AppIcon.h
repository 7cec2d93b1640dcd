#pragma once

#include <QIcon>

namespace hv {

// The program's icon: "Images/Halvora2.png" of the program folder; a standard
// icon when the file is missing.
QIcon applicationIcon();

// Without a desktop's own icon theme (a bare X session, offscreen) the
// installed Adwaita theme is used, so toolbar buttons are not blank.
void ensureIconTheme();

} // namespace hv
