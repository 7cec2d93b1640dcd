/*
 * Checks the reader that turns template XML into page settings, bands and the objects inside them.
 * One good template is parsed from memory and compared value by value, then broken ones are fed in
 * and the thrown TemplateError is checked for file, line and reason. The good text is also written
 * to a temporary folder to exercise readTemplateFile(), which is run over the templates in the
 * source tree as well. The tests share only that constant text, so their order does not matter.
 */
#include "documents/report/TemplateReader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hv::report;

namespace {

// Two tests count the bands in this text, so adding or removing one means changing the expected 3
// in both. The raw string ends at the first parenthesis followed by a quote, so that pair must not
// appear inside the XML.
const char *kGood = R"(<?xml version="1.0" encoding="UTF-8"?>
<report>
  <page width="148" height="210" margin-left="10" margin-top="12" margin-right="8" margin-bottom="9"
        font="DejaVu Serif" size="10"/>
  <band type="title" height="20" grows="yes">
    <text x="0" y="0" width="100" height="5" align="right" valign="middle" grows="yes"
          frame="left bottom" frame-width="0.5" fill="#dddddd" size="12" bold="yes">
      Data wystawienia: <b>[frxFaktury."DATAW"]</b><br/>
      Miejsce: [MIEJSCOWOSC] &amp; &lt;x&gt;
    </text>
    <line x1="0" y1="19" x2="128" y2="19" width="0.3"/>
  </band>
  <band type="data" height="6" dataset="frxKlienci">
    <text x="0" y="0" width="30" height="6" format="money" frame="all" wrap="no">[frxKlienci."KWOTA"]</text>
    <picture x="30" y="0" width="10" height="6" name="wykres"/>
  </band>
  <band type="page-footer" height="8"/>
</report>
)";

} // namespace

TEST(TemplateReader, ReadsPageBandsAndObjects)
{
    // The name is only a label here: the XML comes from memory and no Test.hvr exists on disk.
    const ReportTemplate t = readTemplate(QByteArray(kGood), QStringLiteral("Test.hvr"));
    EXPECT_EQ(t.pageMm, QSizeF(148, 210));
    EXPECT_EQ(t.marginsMm, QMarginsF(10, 12, 8, 9));
    EXPECT_EQ(t.fontFamily, QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(t.fontSize, 10);
    // Fatal on purpose, because the code below indexes bands 0 to 2.
    ASSERT_EQ(t.bands.size(), 3);

    const Band &title = t.bands[0];
    EXPECT_EQ(title.kind, BandKind::Title);
    EXPECT_EQ(title.heightMm, 20);
    EXPECT_TRUE(title.grows);
    ASSERT_EQ(title.objects.size(), 2);
    const ReportObject &text = title.objects[0];
    EXPECT_EQ(text.kind, ObjectKind::Text);
    EXPECT_EQ(text.rectMm, QRectF(0, 0, 100, 5));
    // Two attributes, align="right" and valign="middle", end up combined in one flags value.
    EXPECT_EQ(text.align, Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_TRUE(text.grows);
    EXPECT_TRUE(text.bold);
    // The text's own size of 12 wins over the page's default of 10.
    EXPECT_EQ(text.fontSize, 12);
    // Sides are listed by name, so the two that are not named must stay off.
    EXPECT_TRUE(text.frame.left && text.frame.bottom && !text.frame.top && !text.frame.right);
    EXPECT_EQ(text.frame.widthMm, 0.5);
    EXPECT_EQ(text.fill, QColor(0xdd, 0xdd, 0xdd));
    // File line breaks fold into nothing around <br/> and at the ends; literal
    // '<' stays escaped so that it is never taken for a tag.
    EXPECT_EQ(text.markup.toStdString(), QStringLiteral("Data wystawienia: <b>[frxFaktury.\"DATAW\"]</b><br>"
                                          "Miejsce: [MIEJSCOWOSC] &amp; &lt;x&gt;").toStdString());
    EXPECT_EQ(title.objects[1].kind, ObjectKind::Line);
    EXPECT_EQ(title.objects[1].lineMm, QLineF(0, 19, 128, 19));
    EXPECT_EQ(title.objects[1].penMm, 0.3);

    const Band &data = t.bands[1];
    EXPECT_EQ(data.kind, BandKind::Data);
    EXPECT_EQ(data.dataset, QStringLiteral("frxKlienci"));
    EXPECT_EQ(data.objects[0].format, QStringLiteral("money"));
    EXPECT_FALSE(data.objects[0].wordWrap);
    // frame="all" is checked on the top and right sides, the ones the title text above leaves off.
    EXPECT_TRUE(data.objects[0].frame.top && data.objects[0].frame.right);
    EXPECT_EQ(data.objects[1].kind, ObjectKind::Picture);
    EXPECT_EQ(data.objects[1].pictureName, QStringLiteral("wykres"));
    EXPECT_EQ(t.bands[2].kind, BandKind::PageFooter);
}

TEST(TemplateReader, FaultsNameTheFileAndLine)
{
    // Each expected line is where the offending element stands, counted from 1; the blank line in
    // the "middle" case shows that empty lines count too. The margin case gives no page width, so
    // its 150 + 100 = 250 mm of side margins must be refused against the reader's default width.
    // Only a fragment of the reason is matched, which leaves the rest of its wording free to
    // change.
    const struct { const char *xml; int line; const char *reasonPart; } cases[] = {
        {"<report>\n<band type=\"data\" height=\"5\" dataset=\"a\">\n<text x=\"1\" y=\"2\"", 3, "niepoprawny XML"},
        {"<report>\n<page width=\"abc\"/>\n</report>", 2, "width"},
        {"<report>\n\n<band type=\"middle\" height=\"5\"/>\n</report>", 3, "rodzaj pasma"},
        {"<report>\n<band type=\"data\" height=\"5\"/>\n</report>", 2, "dataset"},
        {"<report>\n<band type=\"summary\"/>\n</report>", 2, "height"},
        {"<report>\n<band type=\"summary\" height=\"5\">\n<circle/>\n</band>\n</report>", 3, "<circle>"},
        {"<report>\n<band type=\"summary\" height=\"5\">\n<text x=\"0\" y=\"0\" width=\"1\" height=\"1\" "
         "colour=\"red\"/>\n</band>\n</report>", 3, "colour"},
        {"<report>\n<band type=\"summary\" height=\"5\">\n<text x=\"0\" y=\"0\" width=\"1\" height=\"1\">"
         "a <font>b</font></text>\n</band>\n</report>", 3, "<font>"},
        {"<report>\n<band type=\"summary\" height=\"5\">\n<picture x=\"0\" y=\"0\" width=\"1\" "
         "height=\"1\"/>\n</band>\n</report>", 3, "file albo name"},
        {"<report>\n<page margin-left=\"150\" margin-right=\"100\"/>\n</report>", 2, "marginesy"},
        {"<raport/>", 1, "<report>"},
        {"", 1, "nie zawiera"},
    };
    for (const auto &c : cases) {
        try {
            readTemplate(QByteArray(c.xml), QStringLiteral("Zly.hvr"));
            // Reached only when nothing was thrown; without it an accepted bad template would
            // pass, since the other checks sit in the catch block. It does not stop the loop, so
            // the remaining cases still run.
            ADD_FAILURE() << "no error for: " << c.xml;
        } catch (const TemplateError &e) {
            EXPECT_EQ(e.fileName(), QStringLiteral("Zly.hvr")) << c.xml;
            EXPECT_EQ(e.line(), c.line) << c.xml << " -> " << e.what();
            EXPECT_TRUE(e.reason().contains(QString::fromUtf8(c.reasonPart))) << e.what();
            // Unlike the reason, this prefix is matched exactly, including the line number.
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Błąd w szablonie Zly.hvr, wiersz %1: ").arg(c.line)))
                << e.what();
        }
    }
}

TEST(TemplateReader, ReadsFilesAndReportsUnreadableOnes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Klienci.hvr"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kGood);
    // Closing flushes QFile's buffer; the reader opens the same path separately and could
    // otherwise find the file incomplete.
    f.close();
    EXPECT_EQ(readTemplateFile(path).bands.size(), 3);
    EXPECT_EQ(readTemplateFile(path).fileName, path);

    const QString missing = dir.filePath(QStringLiteral("Brak.hvr"));
    try {
        readTemplateFile(missing);
        ADD_FAILURE() << "no error for a missing file";
    } catch (const TemplateError &e) {
        // The full path must appear in the message, not just the file's base name.
        EXPECT_TRUE(e.message().contains(missing)) << e.what();
    }
}

TEST(TemplateReader, ShippedTemplatesAreReadable)
{
    // HV_SOURCE_DIR has to be a string literal, because it is joined to the next literal at
    // compile time.
    const QDir reports(QStringLiteral(HV_SOURCE_DIR "/resources/Reports"));
    const QStringList files = reports.entryList({QStringLiteral("*.hvr")}, QDir::Files);
    // The folder is listed at run time, so a new template is covered without being named here. The
    // list holds bare names, hence filePath().
    for (const QString &name : files)
        EXPECT_NO_THROW(readTemplateFile(reports.filePath(name))) << name.toStdString();
}
