// Reading the holiday files: byte-order marks, the system code page and the
// three kinds of line ends.
#include "calendar/TextLines.h"

#include "support/Fifo.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using hv::decodeTextLines;

namespace {

QByteArray utf16(const QString &text, bool bigEndian)
{
    QByteArray bytes;
    bytes.append(bigEndian ? "\xFE\xFF" : "\xFF\xFE");
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8);
        const char lo = char(c.unicode() & 0xFF);
        bytes.append(bigEndian ? hi : lo);
        bytes.append(bigEndian ? lo : hi);
    }
    return bytes;
}

const QString kText = QStringLiteral("12.25=Boże Narodzenie\r\n05.03=Święto Konstytucji\r\n");
const QStringList kLines = {QStringLiteral("12.25=Boże Narodzenie"), QStringLiteral("05.03=Święto Konstytucji")};

TEST(TextLines, DecodesEveryEncodingTheFilesMayCome)
{
    const struct { const char *name; QByteArray bytes; } cases[] = {
        {"UTF-8 without a mark", kText.toUtf8()},
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF") + kText.toUtf8()},
        {"UTF-16 LE", utf16(kText, false)},
        {"UTF-16 BE", utf16(kText, true)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeTextLines(c.bytes), kLines) << c.name;
}

TEST(TextLines, SplitsAtCrLfCrAndLf)
{
    const struct { QByteArray bytes; QStringList expected; } cases[] = {
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\n", {"a"}},
        {"a\n\n", {"a", ""}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"a\n\rb", {"a", "", "b"}},
        {"", {}},
        {"\xEF\xBB\xBF", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(decodeTextLines(c.bytes), c.expected) << c.bytes.toHex().toStdString();
}

TEST(TextLines, DamagedBytesBecomeReplacementCharacters)
{
    // A lone byte after UTF-16 text, and a byte that is not UTF-8.
    EXPECT_EQ(decodeTextLines(utf16(QStringLiteral("ab"), false) + 'x'), QStringList({QStringLiteral("ab\uFFFD")}));
    EXPECT_EQ(decodeTextLines(QByteArray("a\xFF" "b")), QStringList({QStringLiteral("a\uFFFDb")}));
    // Only the first mark is a mark; a second one is text.
    EXPECT_EQ(decodeTextLines(utf16(QStringLiteral("\uFEFFa"), true)), QStringList({QStringLiteral("\uFEFFa")}));
}

TEST(TextLines, ReadsAFileOrSaysItCannot)
{
    QTemporaryDir dir;
    QStringList lines{"stare"};
    EXPECT_FALSE(hv::readTextLines(dir.filePath("brak.txt"), lines));
    EXPECT_TRUE(lines.isEmpty());

    QFile f(dir.filePath("plik.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(utf16(kText, true));
    f.close();
    ASSERT_TRUE(hv::readTextLines(f.fileName(), lines));
    EXPECT_EQ(lines, kLines);

    // A named pipe is no file to read: refused, not waited on.
    const hv::test::Fifo pipe(dir.filePath("rura.txt"));
    ASSERT_TRUE(pipe.isValid());
    bool read = true;
    ASSERT_TRUE(hv::test::finishesWithin([&] { read = hv::readTextLines(pipe.path(), lines); }, pipe));
    EXPECT_FALSE(read);
    EXPECT_TRUE(lines.isEmpty());
}

} // namespace
