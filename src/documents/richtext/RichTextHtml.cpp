#include "documents/richtext/RichTextHtml.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <memory>

namespace hv {

namespace {

bool isDataUrl(const QString &name)
{
    return name.startsWith(QLatin1String("data:"), Qt::CaseInsensitive);
}

// The picture a document shows under name, as a data: URL; empty when it has none.
QString embedded(const QTextDocument &document, const QString &name)
{
    const QVariant res = document.resource(QTextDocument::ImageResource, QUrl(name));
    QByteArray bytes;
    QByteArray mime;
    if (res.typeId() == QMetaType::QByteArray) {
        // A file's own bytes: kept as they are when Qt can read them.
        bytes = res.toByteArray();
        QBuffer buffer(&bytes);
        const QByteArray format = QImageReader::imageFormat(&buffer);
        if (format.isEmpty())
            return {};
        mime = "image/" + (format == "jpg" ? QByteArray("jpeg") : format);
    } else {
        QImage image;
        if (res.typeId() == QMetaType::QImage)
            image = res.value<QImage>();
        else if (res.typeId() == QMetaType::QPixmap)
            image = res.value<QPixmap>().toImage();
        if (image.isNull())
            return {};
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        mime = "image/png";
    }
    return QStringLiteral("data:%1;base64,%2").arg(QString::fromLatin1(mime), QString::fromLatin1(bytes.toBase64()));
}

} // namespace

QString richTextToHtml(const QTextDocument &document)
{
    std::unique_ptr<QTextDocument> copy(document.clone());
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextImageFormat format = fragment.charFormat().toImageFormat();
            if (!format.isValid() || isDataUrl(format.name()))
                continue;
            const QString url = embedded(document, format.name());
            if (url.isEmpty())
                continue;
            format.setName(url);
            QTextCursor cursor(copy.get());
            cursor.setPosition(fragment.position());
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
        if (comma < 0 || !url.left(comma).endsWith(QLatin1String(";base64"), Qt::CaseInsensitive))
            continue;
        QImage image;
        if (image.loadFromData(QByteArray::fromBase64(url.mid(comma + 1).toLatin1())))
            document.addResource(QTextDocument::ImageResource, QUrl(url), image);
    }
    document.setHtml(html);
}

QString richTextReadable(const QString &html)
{
    QTextDocument document;
    document.setHtml(html);
    // Pictures have no text: their placeholder characters go.
    return document.toPlainText().remove(QChar::ObjectReplacementCharacter);
}

} // namespace hv
