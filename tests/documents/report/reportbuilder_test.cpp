#include "documents/report/ReportBuilder.h"
#include "documents/report/TemplateReader.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hv::report;

namespace {

// A5-sized page with 10 mm margins: 190 mm of height for the body minus the footer.
QByteArray listTemplate(const char *dataText = "[Line#]. [rows.\"NAME\"]", const char *extra = "")
{
    // `dataText` goes into the XML as it stands, so tags in it must be well formed; `extra`
    // follows the page footer band. Some tests address the rows band as bands[3], after title,
    // page header and group header, and its first text as objects[0], so this order must be kept.
    return QByteArray(R"(<report>
  <page width="148" height="210" margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>
  <band type="title" height="10"><text x="0" y="0" width="128" height="10">Tytuł [MIEJSCOWOSC]</text></band>
  <band type="page-header" height="5"><text x="0" y="0" width="128" height="5">Nagłówek strony</text></band>
  <band type="group-header" height="6"><text x="0" y="0" width="128" height="6" frame="all">Kolumny</text></band>
  <band type="data" height="5" grows="yes" dataset="rows">
    <text x="0" y="0" width="60" height="5" grows="yes" frame="all">)") + dataText + R"(</text>
    <text x="60" y="0" width="20" height="5" frame="all">x</text>
  </band>
  <band type="group-footer" height="5"><text x="0" y="0" width="128" height="5">Razem</text></band>
  <band type="data" height="5" dataset="vat"><text x="0" y="0" width="60" height="5">VAT [vat."RATE"]</text></band>
  <band type="summary" height="5"><text x="0" y="0" width="128" height="5">Koniec</text></band>
  <band type="page-footer" height="6"><text x="0" y="0" width="128" height="6">Strona [Page#]/[TotalPages#]</text></band>
)" + extra + "</report>";
}

// Numbers from 1, as [Line#] does, so a printed row reads "32. Pozycja 32" and a slip between the
// two would show.
QVector<QVariantList> names(int count, const QString &name = QStringLiteral("Pozycja"))
{
    QVector<QVariantList> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("%1 %2").arg(name).arg(i + 1)});
    return rows;
}

// `sources` points into this object: at rows, at vat and, through the lambda, at log. It must
// therefore not be copied or moved, while assigning new data to `rows` is fine because the address
// stays the same.
struct Fixture
{
    explicit Fixture(int rowCount, const QByteArray &xml = listTemplate())
        : tpl(readTemplate(xml, QStringLiteral("Lista.hvr"))),
          rows({QStringLiteral("NAME")}, names(rowCount)),
          vat({QStringLiteral("RATE")}, {{QStringLiteral("23")}, {QStringLiteral("8")}})
    {
        sources.datasets.insert(QStringLiteral("rows"), &rows);
        sources.datasets.insert(QStringLiteral("vat"), &vat);
        sources.variable = [](const QString &n) { return n == u"MIEJSCOWOSC" ? QStringLiteral("Gdańsk") : QString(); };
        sources.log = [this](const QString &l) { log << l; };
    }
    PreparedReport build() { return ReportBuilder(tpl, sources).build(); }

    ReportTemplate tpl;
    // vat feeds the second data band, whose two rows are expected after the group footer of the
    // first.
    MemoryDataset rows, vat;
    ReportSources sources;
    QStringList log;
};

int count(const QString &text, const QString &what)
{
    return int(text.count(what));
}

// Compares the whole text, so "Strona 1/1" does not match "Strona 1/13". The pointer leads into
// the given page and lives no longer than it. It is nullptr when nothing matches, so a caller that
// uses the result at once needs the text to be there.
const PageItem *findText(const Page &page, const QString &text)
{
    for (const PageItem &item : page.items) {
        if (item.kind == ObjectKind::Text && item.text.plainText() == text)
            return &item;
    }
    return nullptr;
}

} // namespace

TEST(ReportBuilder, OnePageInBandOrder)
{
    Fixture f(3);
    f.rows.setPosition(2);
    const PreparedReport r = f.build();
    ASSERT_EQ(r.pages.size(), 1);
    EXPECT_EQ(r.pageMm, QSizeF(148, 210));
    const QString text = r.pages[0].plainText();
    // Page header and footer come first among the page's items, although the footer prints at the
    // bottom. The body bands follow in template order, each data band running through its rows
    // before the next begins.
    EXPECT_EQ(text, QStringLiteral("Nagłówek strony\nStrona 1/1\nTytuł Gdańsk\nKolumny\n1. Pozycja 1\nx\n"
                                   "2. Pozycja 2\nx\n3. Pozycja 3\nx\nRazem\nVAT 23\nVAT 8\nKoniec"));
    EXPECT_EQ(f.rows.position(), 2) << "the caller's row comes back";

    const Page &p = r.pages[0];
    // Tops add up from the 10 mm margin: page header 10 to 15, title to 25, group header to 31,
    // then rows of 5 mm at 31 and 36. The footer is placed from the bottom instead, at 194.
    EXPECT_EQ(findText(p, QStringLiteral("Nagłówek strony"))->rectMm, QRectF(10, 10, 128, 5));
    EXPECT_EQ(findText(p, QStringLiteral("Tytuł Gdańsk"))->rectMm.top(), 15);
    EXPECT_EQ(findText(p, QStringLiteral("Kolumny"))->rectMm.top(), 25);
    EXPECT_EQ(findText(p, QStringLiteral("1. Pozycja 1"))->rectMm.top(), 31);
    EXPECT_EQ(findText(p, QStringLiteral("2. Pozycja 2"))->rectMm.top(), 36);
    EXPECT_EQ(findText(p, QStringLiteral("Strona 1/1"))->rectMm.top(), 210 - 10 - 6);
    EXPECT_TRUE(f.log.isEmpty()) << f.log.join(u'\n').toStdString();
}

TEST(ReportBuilder, VariableMarkupPrintsBoldAndOnSeparateLines)
{
    Fixture f(1, listTemplate("[rows.\"NAME\"]"));
    // If a field were parsed as markup, the unclosed <b> would vanish and turn the rest bold.
    f.rows = MemoryDataset({QStringLiteral("NAME")}, {{QStringLiteral("<b>Kowal & Syn")}});
    f.sources.variable = [](const QString &n) {
        return n == u"MIEJSCOWOSC" ? QStringLiteral("<b>Filtr</b>: \r\n    Klient: 'Kowal' \r\n") : QString();
    };
    // value(0) returns a copy, so pointers into `p` stay valid after the report returned by
    // build() is gone.
    const Page p = f.build().pages.value(0);
    const PageItem *title = nullptr;
    for (const PageItem &item : p.items) {
        if (item.text.plainText().startsWith(QStringLiteral("Tytuł")))
            title = &item;
    }
    ASSERT_NE(title, nullptr);
    // The two line breaks in the variable give three lines, the last one empty.
    ASSERT_EQ(title->text.lines.size(), 3) << title->text.plainText().toStdString();
    const LaidLine &first = title->text.lines[0];
    // Template text and variable share the first line: "Tytuł" plain, "Filtr" bold, the colon
    // plain again.
    ASSERT_EQ(first.runs.size(), 3);
    EXPECT_FALSE(first.runs[0].style.bold);
    EXPECT_EQ(first.runs[1].style.text, QStringLiteral("Filtr"));
    EXPECT_TRUE(first.runs[1].style.bold);
    EXPECT_FALSE(first.runs[2].style.bold);
    // The indent after a line break stays; only wrapped lines lose their leading spaces.
    EXPECT_EQ(title->text.plainText(), QStringLiteral("Tytuł Filtr:\n    Klient: 'Kowal'\n"));
    EXPECT_NE(findText(p, QStringLiteral("<b>Kowal & Syn")), nullptr) << "a field prints literally";
}

// The document's name: fields from the datasets' current rows, variables
// without their markup; no title gives none.
TEST(ReportBuilder, TheTitleIsFilledInAsPlainText)
{
    QByteArray xml = listTemplate();
    xml.replace("<report>", R"(<report title='Lista [rows."NAME"] &lt;[MIEJSCOWOSC]&gt;'>)");
    Fixture f(3, xml);
    f.rows.setPosition(1);
    f.sources.variable = [](const QString &n) { return n == u"MIEJSCOWOSC" ? QStringLiteral("<b>Gdańsk</b>") : QString(); };
    EXPECT_EQ(f.build().title, QStringLiteral("Lista Pozycja 2 <Gdańsk>"));
    EXPECT_EQ(f.rows.position(), 1);

    Fixture untitled(1);
    EXPECT_EQ(untitled.build().title, QString());
}

TEST(ReportBuilder, DataBandGrowsWithWrappedText)
{
    const QString longName = QStringLiteral("Nocleg w pokoju dwuosobowym z widokiem na morze i śniadaniem dla dwóch osób");
    Fixture f(0);
    f.rows = MemoryDataset({QStringLiteral("NAME")}, {{longName}, {QStringLiteral("Krótko")}});
    const Page p = f.build().pages.value(0);
    const PageItem *grown = nullptr;
    for (const PageItem &item : p.items) {
        if (item.text.plainText().startsWith(QStringLiteral("1. Nocleg")))
            grown = &item;
    }
    ASSERT_NE(grown, nullptr);
    EXPECT_GE(grown->text.lines.size(), 2);
    // Wrapped at spaces: joining the lines with a space gives the text back.
    EXPECT_EQ(grown->text.plainText().replace(u'\n', u' '), QStringLiteral("1. ") + longName);
    // The cell is 60 mm wide with padding on both sides, and a line may use only what lies
    // between.
    for (const LaidLine &l : grown->text.lines)
        EXPECT_LE(l.widthMm, 60 - 2 * kTextPaddingMm + 0.01);
    EXPECT_GT(grown->rectMm.height(), 5);
    // The neighbour cell reaching the band's bottom follows it; the next row starts below.
    const PageItem *cell = nullptr;
    for (const PageItem &item : p.items) {
        // `!cell` keeps the first x, which belongs to row 1; row 2 has one too.
        if (item.text.plainText() == u"x" && !cell)
            cell = &item;
    }
    ASSERT_NE(cell, nullptr);
    EXPECT_DOUBLE_EQ(cell->rectMm.bottom(), grown->rectMm.bottom());
    EXPECT_DOUBLE_EQ(findText(p, QStringLiteral("2. Krótko"))->rectMm.top(), grown->rectMm.bottom());
}

// Nothing is cut at a box's edge: a word longer than its line breaks where it
// allows (after "@", a dot, a hyphen; else between letters); a text that may
// neither wrap nor grow is set smaller until it fits.
TEST(ReportBuilder, NothingIsCutAtACellsEdge)
{
    const QByteArray xml = R"(<report>
  <page width="148" height="210" margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>
  <band type="data" height="5" grows="yes" dataset="rows">
    <text x="0" y="0" width="25" height="5" grows="yes">[rows."NAME"]</text>
    <text x="25" y="0" width="35" height="5" wrap="no">[rows."NAME"]</text>
    <text x="60" y="0" width="30" height="5">[rows."NAME"]</text>
  </band>
</report>)";
    const QStringList values{QStringLiteral("anna.maria.kowalska@example.com"), QStringLiteral("Zażółćgęśląjaźńzażółćgęśląjaźń"),
                             QStringLiteral("Wiśniewska-Brzęczyszczykiewicz"), QStringLiteral("Ala ma kota i psa i rybki")};
    QVector<QVariantList> rows;
    for (const QString &v : values)
        rows.append({v});
    Fixture f(0, xml);
    f.rows = MemoryDataset({QStringLiteral("NAME")}, rows);
    const PreparedReport r = f.build();
    ASSERT_EQ(r.pages.size(), 1);
    QVector<const PageItem *> wrapping, single, fixed;
    for (const PageItem &item : r.pages[0].items) {
        (item.rectMm.x() < 20 ? wrapping : item.rectMm.x() < 60 ? single : fixed) << &item;
    }
    ASSERT_EQ(wrapping.size(), values.size());
    for (int i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i].toStdString());
        for (const PageItem *item : {wrapping[i], single[i], fixed[i]}) {
            for (const LaidLine &line : item->text.lines)
                EXPECT_LE(line.widthMm, item->rectMm.width() - 2 * kTextPaddingMm + 1e-6) << item->rectMm.x();
            EXPECT_LE(item->text.heightMm, item->rectMm.height() - 2 * kTextPaddingMm + 1e-6) << item->rectMm.x();
        }
        // Broken words lose nothing; whole words still wrap at spaces.
        EXPECT_EQ(wrapping[i]->text.plainText().replace(QStringLiteral("\n"), i == 3 ? QStringLiteral(" ") : QString()), values[i]);
        EXPECT_EQ(wrapping[i]->font.pointSizeF(), 9) << "wrapping text keeps its size";
        EXPECT_EQ(single[i]->text.lines.size(), 1);
        EXPECT_EQ(single[i]->text.plainText(), values[i]);
        EXPECT_LT(single[i]->font.pointSizeF(), 9) << "set smaller to fit its width";
    }
    const QStringList mailLines = wrapping[0]->text.plainText().split(u'\n');
    ASSERT_GE(mailLines.size(), 2);
    for (const QString &line : mailLines.mid(0, mailLines.size() - 1))
        EXPECT_TRUE(line.endsWith(u'.') || line.endsWith(u'@')) << line.toStdString();
    EXPECT_TRUE(wrapping[2]->text.plainText().startsWith(QStringLiteral("Wiśniewska-\n")));
    EXPECT_TRUE(f.log.isEmpty()) << f.log.join(u'\n').toStdString();
    // A short text in a fixed box keeps its size.
    Fixture small(0, xml);
    small.rows = MemoryDataset({QStringLiteral("NAME")}, {{QStringLiteral("Nowak")}});
    for (const PageItem &item : small.build().pages.value(0).items)
        EXPECT_EQ(item.font.pointSizeF(), 9);
    // Half the size is as small as it gets: a box too small for its text is a
    // fault of the template, written to the log once.
    Fixture tooLong(0, xml);
    tooLong.rows = MemoryDataset({QStringLiteral("NAME")}, {{QString(40, u'W')}, {QString(41, u'W')}});
    tooLong.build();
    EXPECT_EQ(tooLong.log, (QStringList{QStringLiteral("Szablon Lista.hvr, wiersz 5: tekst nie mieści się w polu (35 × 5 mm)"),
                                        QStringLiteral("Szablon Lista.hvr, wiersz 6: tekst nie mieści się w polu (30 × 5 mm)")}));
}

TEST(ReportBuilder, PageBreaksRepeatHeadersAndCountPages)
{
    // Body: 190 - 5 (page header) - 6 (footer) = 179 mm; first page: title 10,
    // group header 6, so 32 rows of 5 mm; later pages 33 rows each.
    Fixture f(70);
    const PreparedReport r = f.build();
    ASSERT_EQ(r.pages.size(), 3);
    for (int i = 0; i < r.pages.size(); ++i) {
        const QString text = r.pages[i].plainText();
        EXPECT_EQ(count(text, QStringLiteral("Nagłówek strony")), 1) << i;
        EXPECT_EQ(count(text, QStringLiteral("Kolumny")), 1) << "group header on page " << i;
        EXPECT_TRUE(text.contains(QStringLiteral("Strona %1/3").arg(i + 1))) << text.toStdString();
        // 200 is the page height less the 10 mm bottom margin, so the bound holds for the footer
        // as well as the rows.
        for (const PageItem &item : r.pages[i].items)
            EXPECT_LE(item.rectMm.bottom(), 200.001) << item.text.plainText().toStdString();
    }
    EXPECT_EQ(count(r.pages[0].plainText(), QStringLiteral("Tytuł")), 1);
    EXPECT_EQ(count(r.pages[1].plainText(), QStringLiteral("Tytuł")), 0);
    // Title and group header leave 179 - 16 = 163 mm: 32 rows take 160, and the remaining 3 mm
    // cannot hold row 33.
    EXPECT_TRUE(r.pages[0].plainText().contains(QStringLiteral("32. Pozycja 32")));
    EXPECT_FALSE(r.pages[0].plainText().contains(QStringLiteral("33. Pozycja 33")));
    EXPECT_TRUE(r.pages[1].plainText().contains(QStringLiteral("33. Pozycja 33")));
    EXPECT_TRUE(r.pages[2].plainText().contains(QStringLiteral("70. Pozycja 70\nx\nRazem\nVAT 23\nVAT 8\nKoniec")));
    // After the footer the group header is no longer repeated.
    EXPECT_EQ(findText(r.pages[1], QStringLiteral("Kolumny"))->rectMm.top(), 15);
}

TEST(ReportBuilder, PageCountIsFilledInWithoutASecondLayout)
{
    // The count also inside growing rows and centred, where it moves the text.
    Fixture f(70, listTemplate("[Line#] z [TotalPages#]"));
    f.tpl.bands[3].objects[0].align = Qt::AlignHCenter | Qt::AlignTop;
    QList<int> passes;
    int rows = 0;
    // `passes` gathers the different pass numbers and `rows` keeps the value of the last call. A
    // second layout would show up as pass 2.
    f.sources.progress = [&](const BuildProgress &p) {
        if (!passes.contains(p.pass))
            passes << p.pass;
        rows = p.rows;
        return true;
    };
    const PreparedReport r = f.build();
    ASSERT_EQ(r.pages.size(), 3);
    EXPECT_EQ(passes, QList<int>{1});
    EXPECT_EQ(rows, 70 + 2) << "each row laid out once (and the two VAT rows)";
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(findText(r.pages[i], QStringLiteral("Strona %1/3").arg(i + 1)), nullptr) << i;
    const PageItem *row = findText(r.pages[2], QStringLiteral("70 z 3"));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->text.lines.size(), 1);
    const double inner = 60 - 2 * kTextPaddingMm;
    // The reference is a fresh layout of the finished text in the same font and inner width. A
    // line width kept from the time the marker stood in the text would fail here unless marker and
    // digit were equally wide.
    EXPECT_NEAR(row->text.lines[0].widthMm,
                layoutText({StyledRun{QStringLiteral("70 z 3")}}, row->font, inner, true).lines[0].widthMm, 1e-9)
        << "measured with the count, not its stand-in";
    for (const Page &p : r.pages)
        EXPECT_FALSE(p.plainText().contains(QString::fromUtf16(kPageCountMarker)));
}

TEST(ReportBuilder, PageCountWideningAGrowingTextLaysOutAgain)
{
    // A growing cell just wide enough for "a" and the count's stand-in but not
    // for "a 13": once the count is known the rows grow, so pages change.
    Fixture probe(1);
    // The widths must be measured in the font the report will use; the probe is there only to give
    // its family and size.
    QFont font(probe.tpl.fontFamily);
    font.setPointSizeF(probe.tpl.fontSize);
    // 1000 mm is far more than these short texts need, so they stay on one line and lines[0] holds
    // the full width.
    const auto width = [&](const QString &t) {
        return layoutText({StyledRun{t}}, font, 1000, false).lines[0].widthMm;
    };
    const double stand = width(QStringLiteral("a ") + QString::fromUtf16(kPageCountMarker));
    const double real = width(QStringLiteral("a 13"));
    // The cell width chosen below has to fall clearly between the two; when they are closer than
    // 0.2 mm the case cannot be set up reliably.
    if (real <= stand + 0.2)
        GTEST_SKIP() << "the stand-in is as wide as two digits in this font";
    // 400 rows of 5 mm are 2000 mm and a page body has at most 179, so even the first layout needs
    // 12 pages or more and the count has two digits.
    Fixture f(400, listTemplate("a [TotalPages#]"));
    f.tpl.bands[3].objects[0].rectMm.setWidth((stand + real) / 2 + 2 * kTextPaddingMm);
    QList<int> passes;
    f.sources.progress = [&](const BuildProgress &p) {
        if (!passes.contains(p.pass))
            passes << p.pass;
        return true;
    };
    const PreparedReport r = f.build();
    // Pass 2 lays out with the count known, and no third pass may follow.
    EXPECT_EQ(passes, (QList<int>{1, 2}));
    const int total = int(r.pages.size());
    ASSERT_GE(total, 10);
    int rows = 0;
    for (int i = 0; i < total; ++i) {
        EXPECT_NE(findText(r.pages[i], QStringLiteral("Strona %1/%2").arg(i + 1).arg(total)), nullptr) << i;
        for (const PageItem &item : r.pages[i].items) {
            // Only the growing cells start with a small a, so this counts the data rows.
            if (item.text.plainText().startsWith(u'a')) {
                ++rows;
                // The number must be the final page count, not one left from the first pass.
                EXPECT_EQ(item.text.plainText(), QStringLiteral("a\n%1").arg(total));
                // 194 is where the footer starts, 210 - 10 - 6, and no row may grow into it.
                EXPECT_LE(item.rectMm.bottom(), 194.001);
            }
        }
    }
    EXPECT_EQ(rows, 400);
}

TEST(ReportBuilder, MissingDatasetsAndFieldsPrintEmptyAndLogOnce)
{
    // NOPE is a field the dataset lacks, "gone" a dataset that is not registered. Both print as
    // nothing, so row 4 reads "4::".
    Fixture f(4, listTemplate("[Line#]:[rows.\"NOPE\"]:[gone.\"X\"]"));
    // Without vat the second data band prints no row, and "Koniec" follows "Razem" directly.
    f.sources.datasets.remove(QStringLiteral("vat"));
    const PreparedReport r = f.build();
    ASSERT_EQ(r.pages.size(), 1);
    EXPECT_TRUE(r.pages[0].plainText().contains(QStringLiteral("4::\nx\nRazem\nKoniec")))
        << r.pages[0].plainText().toStdString();
    // Three gaps give three lines, although the four rows meet the first two again and again.
    EXPECT_EQ(f.log.size(), 3) << f.log.join(u'\n').toStdString();
    EXPECT_EQ(f.log.filter(QStringLiteral("NOPE")).size(), 1);
    EXPECT_EQ(f.log.filter(QStringLiteral("\"gone\"")).size(), 1);
    EXPECT_EQ(f.log.filter(QStringLiteral("\"vat\"")).size(), 1);
}

TEST(ReportBuilder, GroupsStartNewPagesWhenTheirConditionChanges)
{
    // Inside the attribute the quotes of the field name have to be written as &quot;, while in
    // element text they can stand as they are.
    QByteArray xml = R"(<report>
  <page width="148" height="210" margin-left="10" margin-top="10" margin-right="10" margin-bottom="10"/>
  <band type="group-header" height="6" condition="[rows.&quot;GRP&quot;]" new-page="yes">
    <text x="0" y="0" width="128" height="6">Grupa [rows."GRP"]</text></band>
  <band type="data" height="5" dataset="rows"><text x="0" y="0" width="60" height="5">[Line#] [rows."NAME"]</text></band>
  <band type="group-footer" height="5"><text x="0" y="0" width="128" height="5">Koniec grupy</text></band>
</report>)";
    const ReportTemplate tpl = readTemplate(xml, QStringLiteral("G.hvr"));
    // GRP runs 1, 1, 2, so the condition changes once, before row c.
    MemoryDataset rows({QStringLiteral("GRP"), QStringLiteral("NAME")},
                       {{1, QStringLiteral("a")}, {1, QStringLiteral("b")}, {2, QStringLiteral("c")}});
    ReportSources sources;
    sources.datasets.insert(QStringLiteral("rows"), &rows);
    const PreparedReport r = ReportBuilder(tpl, sources).build();
    // new-page puts no empty page before the first group: two groups give two pages.
    ASSERT_EQ(r.pages.size(), 2);
    EXPECT_EQ(r.pages[0].plainText(), QStringLiteral("Grupa 1\n1 a\n2 b\nKoniec grupy"));
    // [Line#] starts again with the group, so c is number 1 and not 3. The footer of group 1 was
    // printed before the break.
    EXPECT_EQ(r.pages[1].plainText(), QStringLiteral("Grupa 2\n1 c\nKoniec grupy"));
}

TEST(ReportBuilder, PaintsOntoImagesAndPdf)
{
    // The extra summary band has two pictures: one looked up by name among the images given to the
    // builder, one by a file name that has to end up in the log.
    Fixture f(40, listTemplate("<b>[Line#]</b> [rows.\"NAME\"]",
                               R"(<band type="summary" height="20"><picture x="0" y="0" width="20" height="20" name="wykres"/>
                                  <picture x="30" y="0" width="20" height="20" file="brak.png"/></band>)"));
    QImage chart(10, 10, QImage::Format_RGB32);
    chart.fill(Qt::red);
    const PreparedReport r = ReportBuilder(f.tpl, f.sources, QString(), {{QStringLiteral("wykres"), chart}}).build();
    // 32 rows fill page 1 and the other eight share page 2 with the summaries, so pages[1] shows
    // texts and pictures together.
    ASSERT_EQ(r.pages.size(), 2);
    EXPECT_EQ(f.log.filter(QStringLiteral("brak.png")).size(), 1) << f.log.join(u'\n').toStdString();

    const double scale = 4;   // px per mm
    QImage page(int(148 * scale), int(210 * scale), QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The block ends the painter before the pixels are read.
        QPainter p(&page);
        paintPage(p, r.pages[1], scale);
    }
    int dark = 0, red = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            dark += c.lightness() < 100;
            red += c == QColor(Qt::red);
        }
    }
    EXPECT_GT(dark, 500) << "texts and frames are drawn";
    // The picture's box is 20 mm square, 80 by 80 px at this scale. The low threshold asks only
    // that the picture is there, not how it fills the box.
    EXPECT_GT(red, 100) << "the caller's picture is drawn";
    // Nothing lands in the left margin.
    for (int y = 0; y < page.height(); ++y) {
        // The margin is 40 px wide and only the first 36 are checked, which leaves room for a
        // frame line drawn on its edge. ASSERT_ stops at the first coloured pixel instead of
        // reporting thousands.
        for (int x = 0; x < int(9 * scale); ++x)
            ASSERT_EQ(page.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
    }

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("Lista.pdf"));
    {
        // The painter is declared after the writer and so is destroyed first. The PDF is complete
        // only once painting has ended, which is why the file is opened after this block.
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(r.pageMm, QPageSize::Millimeter));
        // Item rectangles are measured from the paper's edge and already contain the margins;
        // margins of the writer would shift them a second time.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter p(&writer);
        // Dots per inch become dots per millimetre: 1200 dpi would give about 47.2.
        const double pxPerMm = writer.resolution() / 25.4;
        for (int i = 0; i < r.pages.size(); ++i) {
            // The writer starts with an open page, so a newPage() before the first would leave a
            // blank one.
            if (i > 0)
                writer.newPage();
            paintPage(p, r.pages[i], pxPerMm);
        }
    }
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The character after "Page" tells page objects from the "/Type /Pages" node, which a plain
    // search would count as well.
    EXPECT_EQ(bytes.count("/Type /Page\n") + bytes.count("/Type /Page\r") + bytes.count("/Type /Page "), 2);
}
