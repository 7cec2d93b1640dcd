/*
 * Turns the raw bytes of a text file into a list of lines. The bytes are first decoded to a
 * string, by their byte-order mark if they have one, and the string is then cut in one pass.
 * Reading from disk is a thin layer on top, so the cutting also works on bytes already in memory.
 */
#include "calendar/TextLines.h"

#include "data/base/RegularFile.h"

#include <QFile>
#include <QStringDecoder>

namespace hv {

namespace {

QString decode(const QByteArray &bytes)
{
    auto startsWith = [&](std::initializer_list<unsigned char> mark) {
        if (bytes.size() < qsizetype(mark.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char c : mark)
            if (static_cast<unsigned char>(bytes.at(i++)) != c)
                return false;
        return true;
    };
    // The mark is taken off here; whatever follows it is text, even a second
    // mark. Bad bytes and an odd last byte of UTF-16 become U+FFFD.
    auto decodeAs = [&](QStringConverter::Encoding encoding, qsizetype markSize) -> QString {
        QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
        return decoder.decode(QByteArrayView(bytes).sliced(markSize));
    };
    if (startsWith({0xEF, 0xBB, 0xBF}))
        return decodeAs(QStringConverter::Utf8, 3);
    if (startsWith({0xFF, 0xFE}))
        return decodeAs(QStringConverter::Utf16LE, 2);
    if (startsWith({0xFE, 0xFF}))
        return decodeAs(QStringConverter::Utf16BE, 2);
    // The system code page (UTF-8 for Qt on this system).
    return QString::fromLocal8Bit(bytes);
}

} // namespace

QStringList decodeTextLines(const QByteArray &bytes)
{
    const QString text = decode(bytes);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF counts as one break: "a\r\nb" gives "a" and "b", with no empty line between them.
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break is a line of its own; "a\n" leaves start equal to n and adds
    // nothing.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool readTextLines(const QString &path, QStringList &lines)
{
    lines.clear();
    QFile file;
    if (!openRegularFile(file, path, QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // readAll() can return part of a file before failing, so the error state decides, not the
    // bytes.
    if (file.error() != QFileDevice::NoError)
        return false;
    lines = decodeTextLines(bytes);
    return true;
}

} // namespace hv
