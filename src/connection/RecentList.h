#pragma once

#include <QString>
#include <QStringList>

namespace hv {

class IniFile;

// The recent server addresses ("FBHosts") and database paths ("FBDatabases")
// of the settings file: keys P01, P02, … in list order.
namespace recent {

inline QString hostsSection() { return QStringLiteral("FBHosts"); }
inline QString databasesSection() { return QStringLiteral("FBDatabases"); }
constexpr int kMaxChosen = 10;

// The trimmed text, when not empty, goes to the top (moved or inserted) and
// entries beyond the tenth are dropped; then each fixed entry missing from
// the list is appended.
QStringList tidy(QStringList items, const QString &text, const QStringList &fixed,
                 Qt::CaseSensitivity cs = Qt::CaseSensitive);

// Fixed entries: "localhost" and this computer's IPv4 addresses / the default database file.
QStringList fixedHosts(const QStringList &ownAddresses);
QStringList fixedDatabases();

// Values of the P-numbered keys by their number; empty values are skipped.
QStringList read(const IniFile &ini, const QString &section);
// Replaces the section with P01, P02, … .
void write(IniFile &ini, const QString &section, const QStringList &items);

} // namespace recent
} // namespace hv
