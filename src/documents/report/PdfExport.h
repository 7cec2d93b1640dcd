#pragma once

#include "documents/report/PageModel.h"

#include <QList>
#include <QString>
#include <functional>

namespace hv::report {

// The program's name written into every PDF as its creator.
inline constexpr char16_t kPdfCreator[] = u"Halvora 2";

// Writes the prepared pages to a PDF file: vector text with the fonts
// embedded, so it can be searched. pages are numbers from 1 in the order to
// write them; empty = every page. The file is replaced only when the whole
// document was written. progress(done, total) may return false to stop.
// Returns the Polish reason of a failure; empty when the file was written.
QString writePdf(const PreparedReport &report, const QString &fileName, const QList<int> &pages,
                 const QString &title, const std::function<bool(int done, int total)> &progress = {});
// The same from pages laid out as they are written.
QString writePdf(PageSource &source, const QString &fileName, const QList<int> &pages, const QString &title,
                 const std::function<bool(int done, int total)> &progress = {});

} // namespace hv::report
