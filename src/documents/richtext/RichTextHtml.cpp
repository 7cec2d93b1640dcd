#include "documents/richtext/RichTextHtml.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QUrl>

#include <memory>

namespace hv {

namespace {

// Compared without regard to case, because URL schemes are case-insensitive.
bool isDataUrl(const QString &name)
{
    return name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

// The picture a document shows under name, as a data: URL; empty when it has none.
QString embedded(const QTextDocument &document, const QString &name)
{
    // The type of the variant depends on how the picture was added: raw file bytes, a QImage or a
    // QPixmap.
    const QVariant res = document.resource(QTextDocument::ImageResource, QUrl(name));
    QByteArray bytes;
    QByteArray mime;
    if (res.typeId() == QMetaType::QByteArray) {
        // A file's own bytes: kept as they are when Qt can read them.
        bytes = res.toByteArray();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        // The format is told from the bytes, not from the name. An empty result means no reader
        // knows them, and the caller then leaves the picture's name as it was.
        const QByteArray format = QImageReader::imageFormat(&buffer);
        if (format.isEmpty())
            return {};
        // The MIME subtype for "jpg" is "jpeg"; other formats keep Qt's name, so "png" gives
        // image/png.
        mime = "image/" + (format == "jpg" ? QByteArray("jpeg") : format);
    } else {
        QImage image;
        if (res.typeId() == QMetaType::QImage)
            image = res.value<QImage>();
        else if (res.typeId() == QMetaType::QPixmap)
            image = res.value<QPixmap>().toImage();
        // Also reached when the variant held neither type, as the image then stays null.
        if (image.isNull())
            return {};
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // PNG is lossless, so encoding the decoded picture costs no quality.
        image.save(&buffer, "PNG");
        mime = "image/png";
    }
    return QStringLiteral("data:%1;base64,%2").arg(QString::fromLatin1(mime), QString::fromLatin1(bytes.toBase64()));
}

// A link's address as a reader types it: without "mailto:".
QString shownAddress(const QString &href)
{
    return href.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive) ? href.mid(7) : href;
}

// Whether a link's text already is its address (so it need not be written twice).
bool isItsAddress(QString text, QString address)
{
    const auto bare = [](QString t) {
        t = t.trimmed();
        for (const char *scheme : {"https://", "http://", "mailto:"}) {
            if (t.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
                t = t.mid(int(qstrlen(scheme)));
        }
        while (t.endsWith(u'/'))
            t.chop(1);
        return t.toLower();
    };
    return bare(std::move(text)) == bare(std::move(address));
}

// A block's text with each link followed by its address in brackets.
QString blockText(const QTextBlock &block)
{
    QString text;
    QString href;       // of the link being written
    QString linkText;
    const auto closeLink = [&] {
        if (!href.isEmpty() && !isItsAddress(linkText, href))
            text += QStringLiteral(" (%1)").arg(shownAddress(href));
        href.clear();
        linkText.clear();
    };
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        const QString fragmentHref = format.isAnchor() ? format.anchorHref().trimmed() : QString();
        if (fragmentHref != href)
            closeLink();
        href = fragmentHref;
        if (!href.isEmpty())
            linkText += fragment.text();
        text += fragment.text();
    }
    closeLink();
    return text;
}

} // namespace

QString richTextToHtml(const QTextDocument &document)
{
    std::unique_ptr<QTextDocument> copy(document.clone());
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            // Text fragments give an invalid image format. Pictures that are data: URLs already
            // need no second encoding.
            if (!format.isValid() || isDataUrl(format.name()))
                continue;
            const QString url = embedded(document, format.name());
            if (url.isEmpty())
                continue;
            format.setName(url);
            QTextCursor cursor(copy.get());
            cursor.setPosition(fragment.position());
            // Equal pictures in a row can share one fragment, so its whole length is selected, not
            // just one character.
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            cursor.setCharFormat(format);
        }
    }
    return copy->toHtml();
}

void loadRichText(QTextDocument &document, const QString &html)
{
    // The pictures are handed over first, so that the document never looks
    // for a data: URL as a file.
    static const QRegularExpression sources(QStringLiteral("<img\\b[^>]*\\bsrc=\"(data:[^\"]*)\""),
                                            QRegularExpression::CaseInsensitiveOption);
    for (auto it = sources.globalMatch(html); it.hasNext();) {
        const QString url = it.next().captured(1);
        const qsizetype comma = url.indexOf(QLatin1Char(','));
        // "data:image/png;base64,AAAA" passes, as the part before the comma ends with ";base64"; a
        // percent-encoded URL is skipped.
        if (comma < 0 || !url.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
            continue;
        QImage image;
        // The resource name must be the very URL in the markup, or the document would not find it.
        // Bytes that do not decode register nothing.
        if (image.loadFromData(QByteArray::fromBase64(url.mid(comma + 1).toLatin1())))
            document.addResource(QTextDocument::ImageResource, QUrl(url), image);
    }
    document.setHtml(html);
}

QString richTextReadable(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    // Paragraphs set apart by a margin get an empty line between them, as a
    // reader of the message would see them; list items get their marks; a
    // link keeps its address, in brackets after its text.
    QStringList lines;
    QTextBlock previous;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QString text = blockText(block);
        text.replace(QChar::LineSeparator, QLatin1Char('\n'));
        text.replace(QChar::Nbsp, QLatin1Char(' '));
        text.remove(QChar::ObjectReplacementCharacter);   // pictures have no text
        if (QTextList *list = block.textList()) {
            const QString mark = list->format().style() == QTextListFormat::ListDisc
                                         || list->format().style() == QTextListFormat::ListCircle
                                         || list->format().style() == QTextListFormat::ListSquare
                                     ? QStringLiteral("\u2022")
                                     : list->itemText(block);
            text = mark + QLatin1Char(' ') + text;
        }
        if (previous.isValid()) {
            const bool sameList = previous.textList() && previous.textList() == block.textList();
            if (!sameList && (previous.blockFormat().bottomMargin() > 0 || block.blockFormat().topMargin() > 0))
                lines << QString();
        }
        lines << text;
        previous = block;
    }
    QString text = lines.join(QLatin1Char('\n'));
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

} // namespace hv
