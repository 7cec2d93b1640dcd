#pragma once

#include <QString>

class QTextDocument;

namespace hv {

// A rich-text document stored as one HTML text: its pictures go into the text
// as data: URLs, so nothing lives beside it. Saving what was just loaded gives
// the same text again.
QString richTextToHtml(const QTextDocument &document);
// Replaces the document's content by the stored text (empty: an empty document).
void loadRichText(QTextDocument &document, const QString &html);

// What a reader of the stored text sees, as plain text: line breaks as "\n",
// an empty line between paragraphs set apart by a margin, list items with
// their marks, a link as its text followed by its address in brackets
// ("naszej stronie (https://hotel.example.pl)"; once when the text is the
// address), no pictures, no markup and no trailing empty lines.
QString richTextReadable(const QString &html);

} // namespace hv
