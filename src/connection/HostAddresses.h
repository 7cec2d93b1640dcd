#pragma once

#include <QString>
#include <QStringList>

namespace hv {

// This computer's IPv4 addresses in dotted form: its host name resolved for
// stream connections of any address family, IPv4 results only, each once.
// Empty when the name does not resolve.
QStringList ownIPv4Addresses();

// The same for a given host name (tests).
QStringList resolveIPv4(const QString &hostName);

} // namespace hv
