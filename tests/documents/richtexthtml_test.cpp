#include "documents/richtext/RichTextHtml.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>
#include <gtest/gtest.h>

using namespace hv;

namespace {

// One pixel, at (3, 2), differs from the fill, so a picture that came back shifted or replaced by
// a plain one would show up in the pixel checks.
QImage picture()
{
    QImage image(12, 8, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 40));
    image.setPixelColor(3, 2, QColor(10, 220, 30));
    return image;
}

// What a user makes in the editor: formatting, a list and a picture.
void compose(QTextDocument &doc)
{
    QTextCursor c(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Szanowni Państwo, "), bold);
    QTextCharFormat red;
    red.setForeground(QColor(180, 0, 0));
    red.setFontItalic(true);
    c.insertText(QStringLiteral("«KLIENT.NAZWA»"), red);
    c.insertBlock();
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    c.insertText(QStringLiteral("zażółć <gęślą> & jaźń"), QTextCharFormat());
    c.insertList(QTextListFormat::ListDisc);
    c.insertText(QStringLiteral("pierwszy"));
    c.insertBlock();
    c.insertText(QStringLiteral("drugi"));
    // A fresh block format belongs to no list, so the picture's block stands after the list and
    // not as a third item.
    c.insertBlock(QTextBlockFormat());
    // The image fragment carries only a name; the pixels are found through the resource stored
    // under the same URL, so the two strings must agree. The width of 24 is only for display: the
    // picture stays 12 by 8, as checked after loading.
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mypicture://logo")), picture());
    QTextImageFormat image;
    image.setName(QStringLiteral("mypicture://logo"));
    image.setWidth(24);
    c.insertImage(image);
}

// Goes through the blocks and their fragments to the first image and looks its name up among the
// document's resources. A document without an image gives a null QImage.
QImage imageIn(const QTextDocument &doc)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
            if (f.isValid())
                return doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
        }
    return {};
}

} // namespace

TEST(RichTextHtml, FormattingAndPicturesSurviveSaveLoadAndSaveAgain)
{
    QTextDocument original;
    compose(original);
    const QString first = richTextToHtml(original);
    EXPECT_TRUE(first.contains(QLatin1String("data:image/png;base64,")));
    EXPECT_FALSE(first.contains(QLatin1String("mypicture://")));
    // Saving leaves the document being edited as it was.
    EXPECT_FALSE(original.toHtml().contains(QLatin1String("data:image")));

    QTextDocument loaded;
    loadRichText(loaded, first);
    EXPECT_EQ(loaded.toPlainText(), original.toPlainText());
    // Saving the loaded copy must give the very same string, so a text does not drift when it is
    // opened and saved again and again.
    EXPECT_EQ(richTextToHtml(loaded), first);

    const QImage image = imageIn(loaded);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(12, 8));
    EXPECT_EQ(image.pixelColor(3, 2), QColor(10, 220, 30));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(200, 30, 40));

    QTextCursor c(&loaded);
    // A cursor reports the format of the character before it, here the second letter of the bold
    // greeting.
    c.setPosition(2);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    const QTextBlock second = loaded.begin().next();
    EXPECT_EQ(second.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_NE(second.next().textList(), nullptr);
}

TEST(RichTextHtml, APictureGivenAsAFilesBytesKeepsItsOwnFormat)
{
    QImage source(6, 4, QImage::Format_RGB32);
    source.fill(QColor(0, 0, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The resource is given as encoded BMP bytes, not as a QImage, so the HTML can be compared
    // with exactly these bytes in base64; a picture encoded anew as PNG would fail.
    ASSERT_TRUE(source.save(&buffer, "BMP"));

    QTextDocument doc;
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("file:///tmp/logo.bmp")), bytes);
    QTextImageFormat image;
    image.setName(QStringLiteral("file:///tmp/logo.bmp"));
    QTextCursor(&doc).insertImage(image);
    const QString html = richTextToHtml(doc);
    EXPECT_TRUE(html.contains(QStringLiteral("data:image/bmp;base64,") + QString::fromLatin1(bytes.toBase64())));
    EXPECT_FALSE(html.contains(QLatin1String("file:")));

    QTextDocument loaded;
    loadRichText(loaded, html);
    EXPECT_EQ(imageIn(loaded).pixelColor(1, 1), QColor(0, 0, 255));
}

TEST(RichTextHtml, AnEmptyBodyLoadsAsAnEmptyDocument)
{
    QTextDocument doc;
    // The document holds text beforehand, so loading an empty body has to remove it, not merely
    // add nothing.
    doc.setPlainText(QStringLiteral("stare"));
    loadRichText(doc, QString());
    EXPECT_TRUE(doc.isEmpty());
    QTextDocument again;
    loadRichText(again, richTextToHtml(doc));
    EXPECT_TRUE(again.isEmpty());
    EXPECT_EQ(richTextReadable(QString()), QString());
}

TEST(RichTextHtml, ReadableTextHasNoMarkup)
{
    QTextDocument doc;
    compose(doc);
    // Blocks saved from the document are parted by one line break, while the bare paragraphs of
    // the page below get an empty line between them. The picture at the end of the sample leaves
    // no trace in the text.
    EXPECT_EQ(richTextReadable(richTextToHtml(doc)),
              QStringLiteral("Szanowni Państwo, «KLIENT.NAZWA»\nzażółć <gęślą> & jaźń\n\u2022 pierwszy\n\u2022 drugi"));
    EXPECT_EQ(richTextReadable(QStringLiteral("<html><body><p>Pan &lt;Jan&gt; &amp; syn<br />ul. Długa</p>"
                                              "<p>Z&nbsp;poważaniem</p><ol><li>raz</li><li>dwa</li></ol></body></html>")),
              QStringLiteral("Pan <Jan> & syn\nul. Długa\n\nZ poważaniem\n\n1. raz\n2. dwa"));
}

// A link is written as its text and its address in brackets; once when the
// text is the address; a link over two styles gets its address once.
TEST(RichTextHtml, ReadableTextKeepsTheAddressesOfLinks)
{
    const struct { const char *html, *text; } cases[] = {
        {"<p>Zobacz <a href=\"https://hotel.example.pl/\">naszą stronę</a>.</p>",
         "Zobacz naszą stronę (https://hotel.example.pl/)."},
        {"<p><a href=\"https://hotel.example.pl\">https://hotel.example.pl/</a></p>", "https://hotel.example.pl/"},
        {"<p><a href=\"https://hotel.example.pl\">hotel.example.pl</a></p>", "hotel.example.pl"},
        {"<p><a href=\"mailto:biuro@hotel.pl\">napisz</a> lub <a href=\"mailto:biuro@hotel.pl\">biuro@hotel.pl</a></p>",
         "napisz (biuro@hotel.pl) lub biuro@hotel.pl"},
        {"<p><a href=\"https://a.pl/x\">pogrubiony <b>link</b></a> dalej</p>", "pogrubiony link (https://a.pl/x) dalej"},
        {"<p><a href=\"https://a.pl\">pierwszy</a><a href=\"https://b.pl\">drugi</a></p>",
         "pierwszy (https://a.pl)drugi (https://b.pl)"},
        {"<p><a name=\"kotwica\">bez adresu</a> <img src=\"data:image/png;base64,AAAA\"></p>", "bez adresu"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(richTextReadable(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
}
