#pragma once

#include <QString>

namespace hv::test {

// The text of a PDF file read back by pdftotext, with every run of blanks
// (non-breaking ones too) as one space; empty when it could not be read.
QString pdfText(const QString &path);

} // namespace hv::test
