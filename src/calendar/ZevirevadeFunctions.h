#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace hv::zevirevade {

// The date functions of the script language, read from fixed token places
// (the function name being token 1):
//   date       — tokens 3, 5, 7: year, month, day             → "YYYY-MM-DD"
//   formatdate — token 3: a date "YYYY-MM-DD"; tokens 5, 7, 9: format, prefix
//                and suffix, each without its first and last character
//                → prefix + formatted date + suffix, trimmed
//   incday     — token 3: a date; token 5: days, or when it is "-", minus token 6
// A bad argument or an impossible date gives "Error: " + the reason.
// nullopt when the first token (case ignored) names no function.
std::optional<QString> callFunction(const QStringList &tokens);

// The usual date-format letters, case ignored: d, dd, ddd (short weekday),
// dddd (weekday), ddddd (short date), dddddd (long date), m, mm, mmm (short
// month), mmmm (month), yy, yyyy; text in '…' or "…" is copied as it stands,
// every other character too. Names are Polish.
QString formatDate(const QDate &date, const QString &format);

// "YYYY-MM-DD"; dates are kept within the years 1 to 9999 so the year always
// has four digits.
QString writeDate(const QDate &date);

} // namespace hv::zevirevade
