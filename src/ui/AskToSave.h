#pragma once

#include <QString>

#include <functional>

namespace hv {

// "Czy zapisać zmiany?" asked when a window with unsaved changes is closed.
// Yes runs save, whose result says whether the caller goes on closing; No
// goes on closing without saving; Cancel keeps the window open (false).
// A window whose "OK" saves and closes by itself passes a save that does
// that and returns false.
bool closeAfterAskingToSave(const QString &caption, const std::function<bool()> &save);

} // namespace hv
