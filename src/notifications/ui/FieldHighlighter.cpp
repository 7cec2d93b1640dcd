/*
 * Colours the background of known field codes in a text document, block by block as Qt asks for
 * it, while switched on.
 */
#include "notifications/ui/FieldHighlighter.h"

#include "notifications/NotificationFieldMenu.h"

#include <QTextCharFormat>

namespace hv {

FieldHighlighter::FieldHighlighter(const QStringList &codes, QTextDocument *document)
    : QSyntaxHighlighter(document)
{
    for (const QString &code : codes)
        m_fields << fieldText(code);
}

QColor FieldHighlighter::colour()
{
    return QColor(255, 255, 128);
}

void FieldHighlighter::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    // Runs highlightBlock() over the whole document again; when off it sets no format, which
    // removes the old marks.
    rehighlight();
}

void FieldHighlighter::highlightBlock(const QString &text)
{
    if (!m_on)
        return;
    QTextCharFormat mark;
    mark.setBackground(colour());
    for (const QString &field : m_fields) {
        // The search goes on behind each match, so repeated codes in a block are all marked.
        for (qsizetype at = text.indexOf(field); at >= 0; at = text.indexOf(field, at + field.size()))
            setFormat(int(at), int(field.size()), mark);
    }
}

} // namespace hv
