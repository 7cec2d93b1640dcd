#include "data/HtmlText.h"

#include <QRegularExpression>

namespace hv {

QString htmlText(const QString &text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    return text.toHtmlEscaped().replace(lineBreak, QStringLiteral("<br />"));
}

QString htmlHint(const QString &text)
{
    return text.isEmpty() ? QString() : QStringLiteral("<html>") + htmlText(text) + QStringLiteral("</html>");
}

} // namespace hv
