/*
 * Derives a report's file names from a requested name by cutting the last extension and putting
 * another in its place.
 */
#include "documents/report/TemplateNames.h"

#include <QFileInfo>

namespace hv::report {

QString templateFileName(const QString &requestedName)
{
    const QFileInfo info(requestedName);
    const QString base = info.completeBaseName();
    if (base.isEmpty())
        return QString();
    // QFileInfo gives "." for a name without a directory; dropping it keeps "Faktura.fr3" from
    // becoming "./Faktura.hvr".
    const QString dir = info.path() == QLatin1String(".") && !requestedName.startsWith(u"./")
                            ? QString()
                            : info.path() + u'/';
    return dir + base + QString::fromUtf16(kTemplateSuffix);
}

QString pdfFileName(const QString &templateName)
{
    const QString base = QFileInfo(templateName).completeBaseName();
    return base.isEmpty() ? QString() : base + QStringLiteral(".pdf");
}

} // namespace hv::report
