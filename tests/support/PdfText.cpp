#include "support/PdfText.h"

#include "support/ToolRun.h"

namespace hv::test {

QString pdfText(const QString &path)
{
    const ToolRun run = runTool(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    QString text = QString::fromUtf8(run.out);
    text.replace(QChar(0x00A0), QLatin1Char(' '));
    return text.simplified();
}

} // namespace hv::test
