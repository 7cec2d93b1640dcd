#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace hv::csv {

// A table as Polish spreadsheets open it: UTF-8 with a byte-order mark, ";"
// between cells, CR LF between rows, numbers written with a decimal comma by
// the caller. A cell holding ";", a quote or a line break is quoted (quotes
// doubled). A cell a spreadsheet would run as a formula (starting with "=",
// "+", "-", "@", a tab or CR) gets an apostrophe in front, unless it is
// plainly a number ("-12,50").
QString cell(const QString &text);
QByteArray table(const QList<QStringList> &rows);

// Writes the table through writeFileSafely (the old file stays whole on
// failure). False with the reason, in Polish, in *error.
bool save(const QString &path, const QList<QStringList> &rows, QString *error);

} // namespace hv::csv
