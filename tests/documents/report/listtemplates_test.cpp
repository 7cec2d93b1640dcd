#include "documents/report/PageSearch.h"
#include "documents/report/PdfExport.h"
#include "documents/report/ReportBuilder.h"
#include "documents/report/TemplateReader.h"

#include "data/Money.h"

#include <QDate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::report;
using namespace hv::report::test;

namespace {

// One supplied list template with rows as its window hands them.
struct ListCase
{
    // Name under resources/Reports. It also appears in the expected log lines and, cut at the
    // first dot, names the kept picture.
    const char *file;
    const char *dataset;
    QStringList fields;
    // Gives one value per entry of `fields`, in the same order. The values carry no names, so a
    // field added there needs its value at the same index here.
    std::function<QVariantList(int i)> row;           // i from 1
    QStringList titles;                               // column titles, left to right
    // Text as printed, not as stored: a T becomes Tak, a discount of 5 becomes 5,00%. Must be as
    // long as `titles`, since both are indexed by the same column number.
    QStringList firstRow;                             // the cells of row 1, left to right
    const char *heading;
};

const QVector<ListCase> &cases()
{
    // Built on the first call and kept for the whole run, so the references the tests loop over
    // stay valid.
    static const QVector<ListCase> all = {
        {"Klienci.hvr", "frxKlienci",
         {QStringLiteral("ID"), QStringLiteral("NAZWISKO"), QStringLiteral("ADRES"), QStringLiteral("KONTAKT"),
          QStringLiteral("EMAIL"), QStringLiteral("NIP"), QStringLiteral("PESEL"), QStringLiteral("NRDOWODU"),
          QStringLiteral("RABAT"), QStringLiteral("OPIS")},
         [](int i) {
             // The & and <1> look like markup, and firstRow expects them back unchanged, so a
             // field parsed as markup would fail. The contact number is padded to three digits:
             // row 1 gives 600 100 001.
             return QVariantList{i, QStringLiteral("Żółkiewski & Syn <%1>").arg(i), QStringLiteral("ul. Łąkowa %1, Łódź").arg(i),
                                 QStringLiteral("600 100 %1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("k%1@example.pl").arg(i),
                                 QStringLiteral("5260001122"), QStringLiteral("80010112345"), QStringLiteral("ABC123456"),
                                 QVariant::fromValue(Money::fromInt(5)), QStringLiteral("stały gość")};
         },
         {QStringLiteral("L.p."), QStringLiteral("Nazwisko / nazwa"), QStringLiteral("Adres"), QStringLiteral("Kontakt"),
          QStringLiteral("E-mail"), QStringLiteral("NIP"), QStringLiteral("Rabat")},
         {QStringLiteral("1"), QStringLiteral("Żółkiewski & Syn <1>"), QStringLiteral("ul. Łąkowa 1, Łódź"),
          QStringLiteral("600 100 001"), QStringLiteral("k1@example.pl"), QStringLiteral("5260001122"), QStringLiteral("5,00%")},
         "Lista klientów"},
        {"Pokoje.hvr", "frxPokoje",
         {QStringLiteral("ID"), QStringLiteral("STANDARD_ID"), QStringLiteral("KOLEJ"), QStringLiteral("NUMER"),
          QStringLiteral("MIEJSC"), QStringLiteral("DOSTAWEK"), QStringLiteral("AKTYWNY"), QStringLiteral("POSPRZATANY"),
          QStringLiteral("OPIS"), QStringLiteral("_StandardNazwa")},
         [](int i) {
             // Odd rows carry T in POSPRZATANY and even ones N, so row 1 expects Tak. NUMER is 100
             // + i: 101 in row 1 and 220 in row 120, the last cell of the many-rows test.
             return QVariantList{i, 1, i, QStringLiteral("%1").arg(100 + i), 2, 1, QStringLiteral("T"),
                                 i % 2 ? QStringLiteral("T") : QStringLiteral("N"), QStringLiteral("Widok na góry"),
                                 QStringLiteral("Dwuosobowy")};
         },
         {QStringLiteral("Numer"), QStringLiteral("Standard"), QStringLiteral("Miejsc"), QStringLiteral("Dostawek"),
          QStringLiteral("Aktywny"), QStringLiteral("Posprzątany"), QStringLiteral("Opis")},
         {QStringLiteral("101"), QStringLiteral("Dwuosobowy"), QStringLiteral("2"), QStringLiteral("1"),
          QStringLiteral("Tak"), QStringLiteral("Tak"), QStringLiteral("Widok na góry")},
         "Lista pokoi"},
        {"PokojeNP.hvr", "frxPokojeNP",
         {QStringLiteral("ID"), QStringLiteral("NUMER"), QStringLiteral("AKTYWNY"), QStringLiteral("POSPRZATANY"),
          QStringLiteral("OPIS")},
         [](int i) {
             // POSPRZATANY is N from row 1 on, and the cell expected for it is empty, not a word
             // for no.
             return QVariantList{i, QStringLiteral("%1").arg(100 + i), QStringLiteral("T"), QStringLiteral("N"),
                                 QStringLiteral("Pościel do wymiany")};
         },
         {QStringLiteral("Numer"), QStringLiteral("Aktywny"), QStringLiteral("Posprzątany"), QStringLiteral("Opis")},
         {QStringLiteral("101"), QStringLiteral("Tak"), QString(), QStringLiteral("Pościel do wymiany")},
         "Pokoje do sprzątania"},
    };
    return all;
}

// Keeps the template, data, hooks and log of one build together. `sources` holds the address of
// `rows` and lambdas that captured `this`, so the object must stay where it was constructed: a
// copy would still read the rows and write the log of the original.
struct ListReport
{
    ListReport(const ListCase &c, int rowCount)
        : tpl(readTemplateFile(QStringLiteral(HV_SOURCE_DIR "/resources/Reports/") + QString::fromUtf8(c.file))),
          rows(c.fields, makeRows(c, rowCount))
    {
        // The pointer stays good when a test assigns another MemoryDataset to `rows`, because that
        // replaces the contents and not the object.
        sources.datasets.insert(QString::fromUtf8(c.dataset), &rows);
        sources.printDate = QDate(2026, 1, 2);
        // As the windows answer: the name with line breaks, the filter as markup,
        // AKTYWNY from the row being printed; anything else empty.
        sources.variable = [this](const QString &name) {
            if (name == u"OBIEKT.NAZWA")
                return QStringLiteral("Hotel Pod Lipą\nZakopane");
            // Mixes a tag, \r\n line ends, an indent and trailing spaces. The one-page test
            // expects plain \n, the indent kept and the spaces before the breaks gone.
            if (name == u"FILTR")
                return QStringLiteral("<b>Filtr</b>: \r\n    Nazwisko: 'Żół' \r\n");
            // Reads the dataset at its current position, so the answer follows the printed row
            // only because the builder moves this same object.
            if (name == u"AKTYWNY")
                return rows.value(QStringLiteral("AKTYWNY")).toString() == u"T" ? QStringLiteral("Tak") : QString();
            return QString();
        };
        // Tests read the log as a result: empty when fields and dataset were found, otherwise one
        // line for each gap.
        sources.log = [this](const QString &line) { log << line; };
    }
    // Counts from 1 so that the first row matches firstRow; a count of 0 gives no rows.
    static QVector<QVariantList> makeRows(const ListCase &c, int count)
    {
        QVector<QVariantList> out;
        for (int i = 1; i <= count; ++i)
            out << c.row(i);
        return out;
    }
    // The log is not cleared here, so a second build() on the same object would add to the lines
    // of the first.
    PreparedReport build() { return ReportBuilder(tpl, sources).build(); }

    ReportTemplate tpl;
    MemoryDataset rows;
    ReportSources sources;
    QStringList log;
};

// The clients' list is printed across the page: its e-mail addresses, phones and NIPs need the room.
double pageWidth(const ListCase &c)
{
    return QByteArray(c.file) == "Klienci.hvr" ? 297 : 210;
}

// The column titles of a page in one framed row; returns their cells left to right.
QVector<const PageItem *> columnTitles(const Page &page, const ListCase &c)
{
    QVector<const PageItem *> cells;
    for (const QString &t : c.titles) {
        const auto found = textsOn(page, t);
        EXPECT_EQ(found.size(), 1) << c.file << " " << t.toStdString() << "\n" << page.plainText().left(400).toStdString();
        if (found.size() != 1)
            return {};
        cells << found.first();
    }
    for (int i = 0; i < cells.size(); ++i) {
        EXPECT_TRUE(cells[i]->frame.any() && cells[i]->font.bold()) << c.file;
        EXPECT_EQ(cells[i]->rectMm.y(), cells[0]->rectMm.y()) << c.file;
        if (i > 0) {
            EXPECT_NEAR(cells[i]->rectMm.x(), cells[i - 1]->rectMm.right(), 0.01) << c.file;
        }
    }
    EXPECT_NEAR(cells.first()->rectMm.x(), 15, 0.01) << c.file;
    EXPECT_NEAR(cells.last()->rectMm.right(), pageWidth(c) - 15, 0.01) << c.file;
    return cells;
}

} // namespace

TEST(ListTemplates, AFewRowsOnOnePage)
{
    for (const ListCase &c : cases()) {
        SCOPED_TRACE(c.file);
        ListReport list(c, 3);
        const PreparedReport r = list.build();
        ASSERT_EQ(r.pages.size(), 1);
        EXPECT_EQ(r.pageMm, pageWidth(c) == 297 ? QSizeF(297, 210) : QSizeF(210, 297));
        EXPECT_TRUE(list.log.isEmpty()) << list.log.join(u'\n').toStdString();
        const Page &p = r.pages[0];

        const PageItem *title = textStartingWith(p, QStringLiteral("Hotel Pod Lipą"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text.plainText(), QStringLiteral("Hotel Pod Lipą\nZakopane\n\n%1\nFiltr:\n    Nazwisko: 'Żół'\n")
                                               .arg(QString::fromUtf8(c.heading)));
        EXPECT_TRUE(title->text.lines[0].runs[0].style.bold);
        EXPECT_TRUE(title->text.lines[4].runs[0].style.bold) << "the filter's label";
        EXPECT_FALSE(title->text.lines[5].runs[0].style.bold);
        EXPECT_EQ(title->rectMm.topLeft(), QPointF(15, 15));
        const PageItem *date = textOn(p, QStringLiteral("Wydruk: 02-01-2026"));
        ASSERT_NE(date, nullptr);
        EXPECT_TRUE(date->align & Qt::AlignRight);
        EXPECT_NEAR(date->rectMm.right(), pageWidth(c) - 15, 0.01);

        const auto titles = columnTitles(p, c);
        ASSERT_FALSE(titles.isEmpty());
        EXPECT_GE(titles[0]->rectMm.top(), title->rectMm.bottom() - 0.01) << "below the grown title";
        // Row 1 sits under the titles, cell by cell in the same columns.
        for (int col = 0; col < titles.size(); ++col) {
            const PageItem *cell = nullptr;
            for (const PageItem &item : p.items) {
                if (item.kind == ObjectKind::Text && qAbs(item.rectMm.y() - titles[col]->rectMm.bottom()) < 0.01
                    && qAbs(item.rectMm.x() - titles[col]->rectMm.x()) < 0.01)
                    cell = &item;
            }
            ASSERT_NE(cell, nullptr) << col;
            EXPECT_EQ(spaced(cell->text.plainText()), c.firstRow[col]) << col;
            EXPECT_NEAR(cell->rectMm.width(), titles[col]->rectMm.width(), 0.01);
            EXPECT_TRUE(cell->frame.any());
            EXPECT_EQ(cell->font.pointSizeF(), 9) << "readable 9 pt";
        }
        const PageItem *pageNo = textOn(p, QStringLiteral("Strona 1/1"));
        ASSERT_NE(pageNo, nullptr);
        EXPECT_TRUE(pageNo->align & Qt::AlignRight);
        EXPECT_LE(pageNo->rectMm.bottom(), r.pageMm.height() - 15 + 0.001);
        EXPECT_NE(textOn(p, QStringLiteral("Wydruk z programu Halvora 2 — 02-01-2026")), nullptr);
        EXPECT_EQ(linesOn(p).size(), 1) << "the line over the footer";
        EXPECT_FALSE(keepPicture(r, QStringLiteral("%1_strona1.png").arg(QString::fromUtf8(c.file).section(u'.', 0, 0)))
                         .isEmpty());
    }
}

TEST(ListTemplates, ManyRowsRunOverPagesWithTitlesOnEach)
{
    for (const ListCase &c : cases()) {
        SCOPED_TRACE(c.file);
        ListReport list(c, 120);
        list.rows.setPosition(7);
        const PreparedReport r = list.build();
        ASSERT_GE(r.pages.size(), 3);
        EXPECT_EQ(list.rows.position(), 7) << "the window's row comes back";
        QStringList firstColumn;
        for (int i = 0; i < r.pages.size(); ++i) {
            const Page &p = r.pages[i];
            const auto titles = columnTitles(p, c);
            ASSERT_FALSE(titles.isEmpty()) << "page " << i + 1;
            if (i > 0) {
                EXPECT_NEAR(titles[0]->rectMm.top(), 15, 0.01) << "titles at the top of page " << i + 1;
            }
            EXPECT_EQ(textsOn(p, QStringLiteral("Wydruk: 02-01-2026")).size(), i == 0 ? 1 : 0);
            EXPECT_NE(textOn(p, QStringLiteral("Strona %1/%2").arg(i + 1).arg(r.pages.size())), nullptr);
            for (const PageItem &item : p.items) {
                EXPECT_LE(item.rectMm.bottom(), r.pageMm.height() - 15 + 0.001);
                if (item.kind == ObjectKind::Text && item.rectMm.x() == 15 && !item.font.bold()
                    && item.rectMm.width() == titles[0]->rectMm.width()
                    && item.rectMm.top() > titles[0]->rectMm.top())
                    firstColumn << item.text.plainText();
            }
        }
        ASSERT_EQ(firstColumn.size(), 120) << "every row once";
        EXPECT_EQ(firstColumn.first(), c.firstRow[0]);
        EXPECT_EQ(firstColumn.last(), c.fields[0] == u"ID" && c.titles[0] == u"L.p." ? QStringLiteral("120")
                                                                                      : QStringLiteral("220"));
    }
}

TEST(ListTemplates, MissingFieldsAndDatasetsPrintEmptyWithOneLogLine)
{
    for (const ListCase &c : cases()) {
        SCOPED_TRACE(c.file);
        // Only the first data column is supplied.
        ListReport list(c, 40);
        // Replaces the 40 generated rows with two that lack several columns. It takes more than
        // one row to show that a missing field is logged once and not once per row.
        list.rows = MemoryDataset({QStringLiteral("ID"), QStringLiteral("NUMER"), QStringLiteral("NAZWISKO")},
                                  {{1, QStringLiteral("7"), QStringLiteral("Nowak")}, {2, QStringLiteral("8"), QStringLiteral("Lis")}});
        const PreparedReport r = list.build();
        ASSERT_EQ(r.pages.size(), 1);
        EXPECT_FALSE(columnTitles(r.pages[0], c).isEmpty());
        const QStringList missing = list.log.filter(QString::fromUtf8(c.dataset));
        // Nothing else may be in the log: each line has to name the dataset.
        EXPECT_EQ(missing.size(), list.log.size());
        // removeDuplicates() returns how many entries it removed, so 0 means that no line came
        // twice.
        EXPECT_EQ(list.log.removeDuplicates(), 0) << "one line per field";
        EXPECT_GE(list.log.size(), 2) << list.log.join(u'\n').toStdString();
        for (const QString &line : list.log)
            EXPECT_TRUE(line.startsWith(QStringLiteral("Szablon %1: brak pola").arg(QString::fromUtf8(c.file))))
                << line.toStdString();

        ListReport none(c, 0);
        // The template still asks for its dataset, but none is registered. Titles and footer have
        // to print anyway, and one line stands for the whole dataset instead of one for each of
        // its fields.
        none.sources.datasets.clear();
        const PreparedReport empty = none.build();
        ASSERT_EQ(empty.pages.size(), 1);
        EXPECT_FALSE(columnTitles(empty.pages[0], c).isEmpty());
        EXPECT_NE(textOn(empty.pages[0], QStringLiteral("Strona 1/1")), nullptr);
        ASSERT_EQ(none.log.size(), 1) << none.log.join(u'\n').toStdString();
        EXPECT_EQ(none.log[0], QStringLiteral("Szablon %1: brak zbioru danych \"%2\"")
                                   .arg(QString::fromUtf8(c.file), QString::fromUtf8(c.dataset)));
    }
}

// Clients with the longest contact data a receptionist types: nothing runs
// past its cell's edge or out of its bottom, a phone number and a NIP stay on
// one line, an e-mail address too long for its column breaks after its
// "@" or a dot and loses nothing.
TEST(ListTemplates, ClientsCellsHoldLongAddressesNipsAndPhones)
{
    const QString longMail = QStringLiteral("malgorzata.brzeczyszczykiewicz@biuro-podrozy-zakopane.com.pl");
    const QStringList phones{QStringLiteral("+48 600 123 456"), QStringLiteral("+48 (12) 345 67 89"),
                             QStringLiteral("600123456")};
    const QStringList nips{QStringLiteral("PL 526-000-11-22"), QStringLiteral("526-000-11-22"),
                           QStringLiteral("5260001122")};
    const QStringList mails{longMail, QStringLiteral("jan.kowalski@example.com"), QStringLiteral("x@y.pl")};
    ListCase c = cases()[0];
    c.row = [&](int i) {
        return QVariantList{i, QStringLiteral("Brzęczyszczykiewicz-Kowalska Małgorzata"),
                            QStringLiteral("ul. Długa 15/7, 00-001 Warszawa"), phones[i - 1], mails[i - 1], nips[i - 1],
                            QString(), QString(), QVariant::fromValue(Money::fromInt(i == 1 ? 100 : 5)), QString()};
    };
    ListReport list(c, 3);
    const PreparedReport r = list.build();
    ASSERT_EQ(r.pages.size(), 1);
    const Page &p = r.pages[0];
    for (const PageItem &item : p.items) {
        if (item.kind != ObjectKind::Text)
            continue;
        const double room = item.rectMm.width() - 2 * kTextPaddingMm;
        for (const LaidLine &line : item.text.lines)
            EXPECT_LE(line.widthMm, room + 1e-6) << "runs past its edge: " << item.text.plainText().toStdString();
        EXPECT_LE(item.text.heightMm, item.rectMm.height() - 2 * kTextPaddingMm + 1e-6)
            << "cut at the bottom: " << item.text.plainText().toStdString();
    }
    for (const QString &one : phones + nips)
        EXPECT_NE(textOn(p, one), nullptr) << "on one line: " << one.toStdString();
    const PageItem *mail = textStartingWith(p, QStringLiteral("malgorzata."));
    ASSERT_NE(mail, nullptr);
    EXPECT_GT(mail->text.lines.size(), 1);
    EXPECT_EQ(mail->text.plainText().remove(u'\n'), longMail) << "nothing lost";
    for (const LaidLine &line : mail->text.lines.mid(0, mail->text.lines.size() - 1)) {
        QString text;
        for (const LaidRun &run : line.runs)
            text += run.style.text;
        EXPECT_TRUE(text.endsWith(u'@') || text.endsWith(u'.') || text.endsWith(u'-')) << text.toStdString();
    }
    EXPECT_NE(textOn(p, QStringLiteral("jan.kowalski@example.com")), nullptr) << "an ordinary address on one line";
    EXPECT_NE(textOn(p, QStringLiteral("100,00%")), nullptr);
    EXPECT_FALSE(keepPicture(r, QStringLiteral("Klienci_dlugie_dane.png")).isEmpty());

    // What the PDF holds, read back by poppler.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("klienci.pdf"));
    ASSERT_EQ(writePdf(r, pdf, {}, QStringLiteral("Lista klientów")), QString());
    const QString text = runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    ASSERT_FALSE(text.isEmpty()) << "pdftotext (poppler-utils) is needed";
    for (const QString &whole : phones + nips + QStringList{QStringLiteral("jan.kowalski@example.com")})
        EXPECT_TRUE(text.contains(whole)) << whole.toStdString() << "\n" << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("brzeczyszczykiewicz@biuro-"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("podrozy-zakopane.com.pl"))) << text.toStdString();
}
