#pragma once

#include <QString>

class QHeaderView;

namespace hv {

// The width a section of the header needs to show text whole, by the
// header's font and style (margins, and room for a sort mark).
int headerWidth(const QHeaderView *header, const QString &text);

} // namespace hv
