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

QString documentFileName(const QString &documentName)
{
    // Characters no file name may hold on the systems a PDF travels to.
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    QString out;
    out.reserve(documentName.size());
    for (const QChar c : documentName)
        out += c.category() == QChar::Other_Control || c.category() == QChar::Other_Format || forbidden.contains(c)
                   ? QChar(u'_')
                   : c;
    while (!out.isEmpty() && (out.front().isSpace() || out.front() == u'.'))
        out.remove(0, 1);
    while (!out.isEmpty() && (out.back().isSpace() || out.back() == u'.'))
        out.chop(1);
    return out;
}

} // namespace hv::report
