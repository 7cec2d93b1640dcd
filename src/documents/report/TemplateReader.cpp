#include "documents/report/TemplateReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace hv::report {

// The whole message goes into the base class as UTF-8, while the parts are also kept separately
// for the accessors.
TemplateError::TemplateError(const QString &fileName, qint64 line, const QString &reason)
    : std::runtime_error(QStringLiteral("Błąd w szablonie %1, wiersz %2: %3")
                             .arg(fileName).arg(line).arg(reason).toStdString()),
      m_fileName(fileName), m_line(line), m_reason(reason)
{
}

QString TemplateError::message() const
{
    // toStdString wrote UTF-8 and fromStdString reads UTF-8, so the Polish letters survive the way
    // through what().
    return QString::fromStdString(what());
}

namespace {

// Marks a folded line break until unfold() decides whether it becomes a space. XML 1.0 does not
// allow this character in a document, so it cannot be mistaken for the template's own text.
constexpr QChar kFold = QChar(0x0001);

// Resolves the fold marks of readMarkup once the whole text is known, because a mark's neighbours
// may come from later XML tokens. "Razem", a break element, a fold and "brutto" give
// "Razem<br>brutto", while "Razem", a fold and "brutto" give "Razem brutto".
QString unfold(QString markup)
{
    markup.replace(QString(kFold) + QStringLiteral("<br>"), QStringLiteral("<br>"));
    markup.replace(QStringLiteral("<br>") + kFold, QStringLiteral("<br>"));
    while (markup.startsWith(kFold))
        markup.remove(0, 1);
    while (markup.endsWith(kFold))
        markup.chop(1);
    // Must come last: the marks still left stand between pieces of text or tags, and there a line
    // break of the file counts as a space.
    markup.replace(kFold, u' ');
    return markup;
}

class Reader
{
public:
    Reader(const QByteArray &xml, const QString &fileName) : m_xml(xml), m_fileName(fileName) {}

    ReportTemplate read()
    {
        m_result.fileName = m_fileName;
        if (!m_xml.readNextStartElement())
            fail(QStringLiteral("plik nie zawiera szablonu"));
        if (m_xml.name() != u"report")
            fail(QStringLiteral("oczekiwano elementu <report>, jest <%1>").arg(m_xml.name()));
        checkAttributes({u"title"});
        m_result.title = text(u"title").trimmed();
        bool pageSeen = false;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"page") {
                if (pageSeen)
                    fail(QStringLiteral("drugi element <page>"));
                pageSeen = true;
                readPage();
            } else if (m_xml.name() == u"band") {
                m_result.bands.append(readBand());
            } else {
                unknownElement();
            }
        }
        checkXml();
        return m_result;
    }

private:
    // Takes the line from the cursor, so the message points to the place reached so far, not
    // necessarily to the start of the element.
    [[noreturn]] void fail(const QString &reason)
    {
        throw TemplateError(m_fileName, m_xml.lineNumber(), reason);
    }

    void checkXml()
    {
        if (m_xml.hasError())
            fail(QStringLiteral("niepoprawny XML (%1)").arg(m_xml.errorString()));
    }

    [[noreturn]] void unknownElement()
    {
        // A parser error is the more exact message, so it goes first.
        checkXml();
        fail(QStringLiteral("nieznany element <%1>").arg(m_xml.name()));
    }

    // Refuses attributes outside the list, so a misspelt "heigth" is reported instead of silently
    // leaving a default in force.
    void checkAttributes(std::initializer_list<const char16_t *> known)
    {
        for (const auto &a : m_xml.attributes()) {
            bool ok = false;
            for (const char16_t *k : known)
                ok = ok || a.name() == QStringView(k);
            if (!ok)
                fail(QStringLiteral("nieznany atrybut %1 elementu <%2>").arg(a.name(), m_xml.name()));
        }
    }

    // The fallback replaces a missing attribute only; one that is present but empty gives the
    // empty string.
    QString text(const char16_t *name, const QString &fallback = QString()) const
    {
        const auto attrs = m_xml.attributes();
        return attrs.hasAttribute(QString::fromUtf16(name)) ? attrs.value(QString::fromUtf16(name)).toString() : fallback;
    }

    // Reads a non-negative number. With required set, a missing attribute throws and the fallback
    // is never used; an attribute that is present but empty throws in either case, since it does
    // not convert.
    double number(const char16_t *name, double fallback, bool required = false)
    {
        const auto attrs = m_xml.attributes();
        if (!attrs.hasAttribute(QString::fromUtf16(name))) {
            if (required)
                fail(QStringLiteral("brak atrybutu %1").arg(QStringView(name)));
            return fallback;
        }
        bool ok = false;
        // Accepts the Polish decimal comma: "12,5" becomes "12.5" and reads as 12.5.
        const double v = attrs.value(QString::fromUtf16(name)).toString().replace(u',', u'.').toDouble(&ok);
        if (!ok || v < 0)
            fail(QStringLiteral("atrybut %1 musi być nieujemną liczbą, jest „%2”")
                     .arg(QStringView(name), attrs.value(QString::fromUtf16(name))));
        return v;
    }

    // Compares without regard to case, so "YES" works. An empty attribute counts as missing here,
    // unlike in number().
    bool flag(const char16_t *name, bool fallback)
    {
        const QString v = text(name).toLower();
        if (v.isEmpty())
            return fallback;
        if (v == u"yes")
            return true;
        if (v == u"no")
            return false;
        fail(QStringLiteral("atrybut %1 przyjmuje yes albo no, jest „%2”").arg(QStringView(name), v));
    }

    // An empty or missing attribute gives the fallback as it is, even an invalid QColor, which
    // readText passes for fill; only a colour that was written must be valid.
    QColor color(const char16_t *name, const QColor &fallback)
    {
        const QString v = text(name);
        if (v.isEmpty())
            return fallback;
        const QColor c = QColor::fromString(v);
        if (!c.isValid())
            fail(QStringLiteral("nieznany kolor „%1”").arg(v));
        return c;
    }

    void readPage()
    {
        checkAttributes({u"width", u"height", u"margin-left", u"margin-top", u"margin-right",
                         u"margin-bottom", u"font", u"size"});
        // Without attributes the page is A4 upright, 210 by 297 mm.
        m_result.pageMm = QSizeF(number(u"width", 210), number(u"height", 297));
        m_result.marginsMm = QMarginsF(number(u"margin-left", 15), number(u"margin-top", 15),
                                       number(u"margin-right", 15), number(u"margin-bottom", 15));
        // Some printable area must remain: margins of 105 and 105 on a width of 210 are refused,
        // as their sum reaches the width.
        if (m_result.marginsMm.left() + m_result.marginsMm.right() >= m_result.pageMm.width()
            || m_result.marginsMm.top() + m_result.marginsMm.bottom() >= m_result.pageMm.height())
            fail(QStringLiteral("marginesy nie mieszczą się na stronie"));
        m_result.fontFamily = text(u"font", m_result.fontFamily);
        m_result.fontSize = number(u"size", m_result.fontSize);
        if (m_result.fontSize <= 0)
            fail(QStringLiteral("rozmiar czcionki musi być większy od zera"));
        // Moves to the closing tag and passes over any children. It has to follow the attribute
        // reads, because the attributes are gone once the cursor moves.
        m_xml.skipCurrentElement();
    }

    // Reads the band's attributes and then its objects, which are appended in file order.
    Band readBand()
    {
        checkAttributes({u"type", u"height", u"grows", u"dataset", u"condition", u"new-page"});
        static const struct { const char16_t *name; BandKind kind; } kinds[] = {
            {u"title", BandKind::Title},          {u"page-header", BandKind::PageHeader},
            {u"group-header", BandKind::GroupHeader}, {u"data", BandKind::Data},
            {u"group-footer", BandKind::GroupFooter}, {u"summary", BandKind::Summary},
            {u"page-footer", BandKind::PageFooter},
        };
        Band band;
        // Noted before the children are read, since the cursor's line grows with them.
        band.line = int(m_xml.lineNumber());
        const QString type = text(u"type");
        bool known = false;
        for (const auto &k : kinds) {
            if (type == QStringView(k.name)) {
                band.kind = k.kind;
                known = true;
            }
        }
        if (!known)
            fail(QStringLiteral("nieznany rodzaj pasma „%1”").arg(type));
        band.heightMm = number(u"height", 0, true);
        band.grows = flag(u"grows", false);
        band.dataset = text(u"dataset");
        band.condition = text(u"condition");
        band.newPage = flag(u"new-page", false);
        // Only data bands must name a dataset; other kinds may leave it empty.
        if (band.kind == BandKind::Data && band.dataset.isEmpty())
            fail(QStringLiteral("pasmo danych bez atrybutu dataset"));

        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"text")
                band.objects.append(readText());
            else if (m_xml.name() == u"line")
                band.objects.append(readLine());
            else if (m_xml.name() == u"picture")
                band.objects.append(readPicture());
            else
                unknownElement();
        }
        checkXml();
        return band;
    }

    QRectF rect()
    {
        return QRectF(number(u"x", 0, true), number(u"y", 0, true), number(u"width", 0, true),
                      number(u"height", 0, true));
    }

    // Builds the frame from a list of sides separated by spaces: "left top" sets two sides, "all"
    // sets four, and a missing attribute sets none. Repeated sides do no harm. Width and colour
    // fall back to the defaults of Frame.
    Frame frame()
    {
        Frame f;
        const QStringList sides = text(u"frame").split(u' ', Qt::SkipEmptyParts);
        for (const QString &s : sides) {
            if (s == u"all")
                f.left = f.top = f.right = f.bottom = true;
            else if (s == u"left")
                f.left = true;
            else if (s == u"top")
                f.top = true;
            else if (s == u"right")
                f.right = true;
            else if (s == u"bottom")
                f.bottom = true;
            else
                fail(QStringLiteral("nieznany bok ramki „%1”").arg(s));
        }
        f.widthMm = number(u"frame-width", f.widthMm);
        f.color = color(u"frame-color", f.color);
        return f;
    }

    // All attributes are read before readMarkup(), which moves the cursor to the end tag. A
    // missing font or size is kept as an empty name or 0.
    ReportObject readText()
    {
        checkAttributes({u"x", u"y", u"width", u"height", u"font", u"size", u"bold", u"italic",
                         u"align", u"valign", u"wrap", u"grows", u"frame", u"frame-width",
                         u"frame-color", u"fill", u"color", u"format"});
        ReportObject o;
        o.kind = ObjectKind::Text;
        o.line = int(m_xml.lineNumber());
        o.rectMm = rect();
        o.fontFamily = text(u"font");
        o.fontSize = number(u"size", 0);
        o.bold = flag(u"bold", false);
        o.italic = flag(u"italic", false);
        o.wordWrap = flag(u"wrap", true);
        o.grows = flag(u"grows", false);
        o.frame = frame();
        o.fill = color(u"fill", QColor());
        o.color = color(u"color", Qt::black);
        o.format = text(u"format");
        Qt::Alignment h = Qt::AlignLeft, v = Qt::AlignTop;
        const QString align = text(u"align", QStringLiteral("left"));
        if (align == u"center")
            h = Qt::AlignHCenter;
        else if (align == u"right")
            h = Qt::AlignRight;
        else if (align != u"left")
            fail(QStringLiteral("nieznane wyrównanie „%1”").arg(align));
        const QString valign = text(u"valign", QStringLiteral("top"));
        if (valign == u"middle")
            v = Qt::AlignVCenter;
        else if (valign == u"bottom")
            v = Qt::AlignBottom;
        else if (valign != u"top")
            fail(QStringLiteral("nieznane wyrównanie pionowe „%1”").arg(valign));
        o.align = h | v;
        o.markup = readMarkup();
        return o;
    }

    // The content of <text> as our markup: literal text escaped, <b> <i> <u> kept, <br/> as <br>.
    QString readMarkup()
    {
        // depth counts the open style tags. For "A<b>B</b>" it goes to 1 and back to 0, so the
        // next end tag can only be that of the text element itself.
        QString out;
        int depth = 0;
        while (!m_xml.atEnd()) {
            switch (m_xml.readNext()) {
            case QXmlStreamReader::Characters: {
                // A line break of the file with its indentation is one space,
                // none at the start, the end or beside <br/>.
                QString t = m_xml.text().toString();
                // The stream reader has already decoded the entities, so they are escaped again
                // here. The ampersand goes first; otherwise the "&" of a fresh "&lt;" would be
                // escaped a second time.
                t.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;"))
                    .replace(u'>', QStringLiteral("&gt;"));
                static const QRegularExpression newline(QStringLiteral("\\s*\\n\\s*"));
                t.replace(newline, QString(kFold));
                out += t;
                break;
            }
            case QXmlStreamReader::StartElement: {
                const auto name = m_xml.name();
                if (name == u"br") {
                    out += QStringLiteral("<br>");
                    // Consumes the end tag of the break as well, so it never reaches the depth
                    // count below.
                    m_xml.skipCurrentElement();
                } else if (name == u"b" || name == u"i" || name == u"u") {
                    out += u'<' + name.toString() + u'>';
                    ++depth;
                } else {
                    fail(QStringLiteral("w tekście dozwolone są tylko <b>, <i>, <u> i <br/>, jest <%1>").arg(name));
                }
                break;
            }
            case QXmlStreamReader::EndElement:
                if (depth == 0)
                    return unfold(out);
                --depth;
                out += QStringLiteral("</") + m_xml.name().toString() + u'>';
                break;
            default:
                break;
            }
        }
        // The loop runs out only when the input ends before the text element does, which the
        // parser reports as an error.
        checkXml();
        return unfold(out);
    }

    // The end points go through number(), so all four coordinates are required and none may be
    // negative.
    ReportObject readLine()
    {
        checkAttributes({u"x1", u"y1", u"x2", u"y2", u"width", u"color"});
        ReportObject o;
        o.kind = ObjectKind::Line;
        o.line = int(m_xml.lineNumber());
        o.lineMm = QLineF(number(u"x1", 0, true), number(u"y1", 0, true), number(u"x2", 0, true),
                          number(u"y2", 0, true));
        o.penMm = number(u"width", 0.2);
        o.color = color(u"color", Qt::black);
        m_xml.skipCurrentElement();
        return o;
    }

    ReportObject readPicture()
    {
        checkAttributes({u"x", u"y", u"width", u"height", u"file", u"name", u"frame",
                         u"frame-width", u"frame-color"});
        ReportObject o;
        o.kind = ObjectKind::Picture;
        o.line = int(m_xml.lineNumber());
        o.rectMm = rect();
        o.pictureFile = text(u"file");
        o.pictureName = text(u"name");
        o.frame = frame();
        // Equal answers mean that both attributes are filled or both are empty. With only a file
        // given the comparison is false == true, and the picture is accepted.
        if (o.pictureFile.isEmpty() == o.pictureName.isEmpty())
            fail(QStringLiteral("obraz wymaga dokładnie jednego z atrybutów file albo name"));
        m_xml.skipCurrentElement();
        return o;
    }

    QXmlStreamReader m_xml;
    QString m_fileName;
    ReportTemplate m_result;
};

} // namespace

ReportTemplate readTemplate(const QByteArray &xml, const QString &fileName)
{
    return Reader(xml, fileName).read();
}

ReportTemplate readTemplateFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TemplateError(path, 0, QStringLiteral("nie można odczytać pliku (%1)").arg(file.errorString()));
    return readTemplate(file.readAll(), path);
}

} // namespace hv::report
