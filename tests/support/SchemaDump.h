#pragma once

#include <QStringList>

namespace hv::fb { class Connection; }

namespace hv::test {

// The user metadata of a database read from the system tables, as text lines
// in a fixed order, to compare two databases' structure: relations, fields
// (position, type, length, scale, character set, nullability, default),
// indices with their segments, constraints (NOT NULL ones by their field,
// since their names are made up by the engine), reference rules, generators
// and triggers.
QStringList dumpMetadata(hv::fb::Connection &connection);

} // namespace hv::test
