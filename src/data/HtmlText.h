#pragma once

#include <QString>

namespace hv {

// Text from the database or from the user, written into HTML the program
// shows or sends: "&", "<", ">" and quotes escaped, line breaks as <br />,
// so that a name holding markup stays the text it is.
QString htmlText(const QString &text);

// Such text as a hint (tooltip): marked as HTML, so that Qt neither renders
// markup in it nor shows the escapes themselves.
QString htmlHint(const QString &text);

} // namespace hv
