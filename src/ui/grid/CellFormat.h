#pragma once

#include <QString>
#include <QVariant>
#include <functional>

namespace hv {

// Turns a raw dataset value into the text a list cell shows.
using CellFormatter = std::function<QString(const QVariant &value)>;

namespace cellformat {

// By the value's type: Money as "# ##0,00", dates as "DD-MM-YYYY", null as
// nothing, anything else as its plain text.
QString defaultText(const QVariant &value);

CellFormatter money();        // "1 234,50"
CellFormatter date();         // "14-03-2025"
CellFormatter flag();         // "T" -> "Tak", otherwise empty
// The base text followed by suffix when the base text is not empty ("10,00 %").
CellFormatter withSuffix(CellFormatter base, const QString &suffix);

} // namespace cellformat
} // namespace hv
