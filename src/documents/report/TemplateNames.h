#pragma once

#include <QString>

namespace hv::report {

// Our templates' extension.
inline constexpr char16_t kTemplateSuffix[] = u".hvr";

// The one place where the callers' historical template names ("Faktura.fr3",
// "Klienci.fr3", ...) become our file names ("Faktura.hvr", ...). A name that
// already has our extension is kept; any other extension is replaced.
QString templateFileName(const QString &requestedName);

// The proposed PDF name: the template's base name with ".pdf".
QString pdfFileName(const QString &templateName);

// A document's name (an invoice number, a list's title) as a file name:
// "/", "\\", ":", "*", "?", quotes, "<", ">", "|" and control characters become
// "_", so "FV/11/01/2027" gives "FV_11_01_2027"; no leading or trailing
// spaces or dots. Empty when nothing is left.
QString documentFileName(const QString &documentName);

} // namespace hv::report
