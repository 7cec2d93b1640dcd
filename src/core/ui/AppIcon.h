#pragma once

#include <QIcon>

namespace hv {

// The program's icon: "Images/Halvora2.png" of the program folder; a standard
// icon when the file is missing.
QIcon applicationIcon();

} // namespace hv
