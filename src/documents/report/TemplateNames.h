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

} // namespace hv::report
