#pragma once

#include <QStringList>
#include <QTextStream>
#include <optional>

namespace hv {

// The administrator's command line of the program: work done without a window.
// Returns the exit code when the arguments asked for such work (or were wrong),
// nullopt when the program should start normally.
std::optional<int> runAdminCommand(const QStringList &arguments, QTextStream &out, QTextStream &err);

// Whether the arguments ask for command-line work (decided before any window
// system is touched).
bool isAdminCommand(const QStringList &arguments);

QString adminUsage();

} // namespace hv
