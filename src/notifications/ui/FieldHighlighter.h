#pragma once

#include <QStringList>
#include <QSyntaxHighlighter>

namespace hv {

// Marks every "«CODE»" of the given codes in a document. It only colours the
// display: the document's own formats, and so what is saved, stay as they are.
class FieldHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    FieldHighlighter(const QStringList &codes, QTextDocument *document);

    bool isOn() const { return m_on; }
    void setOn(bool on);

    static QColor colour();

protected:
    void highlightBlock(const QString &text) override;

private:
    QStringList m_fields;   // with their angle quotes
    bool m_on = true;
};

} // namespace hv
