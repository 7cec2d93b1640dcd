#include "documents/report/PageSearch.h"
#include "documents/report/PdfExport.h"
#include "documents/report/ReportBuilder.h"
#include "documents/report/TemplateReader.h"

#include "data/Money.h"
#include "data/PolishFormat.h"

#include "support/InvoiceFixture.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::report;
using namespace hv::report::test;

namespace {

using hv::test::Invoice;
using hv::test::money;
using hv::test::reportsDir;

// The column edges in mm from the page's left edge (15 mm margin).
constexpr double kColumnX[] = {15, 23, 89, 109, 131, 145, 169, 195};
const char *const kTitles[] = {"L.p.", "Nazwa", "PKWiU", "Netto", "VAT %", "Kwota VAT", "Brutto"};

void expectRect(const PageItem *item, double x, double y, double w, const char *what)
{
    ASSERT_NE(item, nullptr) << what;
    EXPECT_NEAR(item->rectMm.x(), x, 0.01) << what;
    if (y >= 0) {
        EXPECT_NEAR(item->rectMm.y(), y, 0.01) << what;
    }
    EXPECT_NEAR(item->rectMm.width(), w, 0.01) << what;
}

bool framed(const PageItem *item)
{
    return item && item->frame.left && item->frame.top && item->frame.right && item->frame.bottom;
}

bool right(const PageItem *item)
{
    return item && (item->align & Qt::AlignRight);
}

// The bold runs of a text item, joined.
QString boldText(const PageItem *item)
{
    QStringList out;
    if (item) {
        for (const LaidLine &l : item->text.lines) {
            for (const LaidRun &r : l.runs) {
                if (r.style.bold || item->font.bold())
                    out << r.style.text;
            }
        }
    }
    return out.join(u'|');
}

// Checks that the seven column titles stand in one framed row at y; returns its bottom.
double expectColumnTitles(const Page &page, double y)
{
    double bottom = 0;
    for (int c = 0; c < 7; ++c) {
        const PageItem *t = textOn(page, QString::fromUtf8(kTitles[c]));
        expectRect(t, kColumnX[c], y, kColumnX[c + 1] - kColumnX[c], kTitles[c]);
        if (!t)
            return 0;
        EXPECT_TRUE(framed(t)) << kTitles[c];
        EXPECT_TRUE(t->font.bold()) << kTitles[c];
        EXPECT_TRUE(t->align & Qt::AlignHCenter) << kTitles[c];
        bottom = t->rectMm.bottom();
    }
    return bottom;
}

} // namespace

TEST(InvoiceTemplate, LaysOutEveryBandOfTheInvoice)
{
    Invoice inv;
    inv.lines.setPosition(1);
    const PreparedReport r = inv.build();
    ASSERT_EQ(r.pages.size(), 1);
    EXPECT_EQ(r.pageMm, QSizeF(210, 297));
    EXPECT_TRUE(inv.log.isEmpty()) << inv.log.join(u'\n').toStdString();
    EXPECT_FALSE(inv.asked.contains(QStringLiteral("???")));
    EXPECT_EQ(inv.lines.position(), 1) << "the caller's row comes back";
    const Page &p = r.pages[0];

    // Title band.
    const PageItem *title = textOn(p, QStringLiteral("FAKTURA VAT nr 12/2025"));
    expectRect(title, 15, 15, 180, "title");
    EXPECT_TRUE(title->align & Qt::AlignHCenter);
    EXPECT_TRUE(title->font.bold());
    EXPECT_GT(title->font.pointSizeF(), 9);

    const PageItem *place = textOn(p, QStringLiteral("Kraków\nData wystawienia: 14-03-2025\nData sprzedaży: 13-03-2025\n"
                                                     "Sposób zapłaty: przelew\nTermin zapłaty: 28-03-2025 (14 dni)"));
    ASSERT_NE(place, nullptr) << p.plainText().toStdString();
    EXPECT_TRUE(right(place));
    EXPECT_NEAR(place->rectMm.right(), 195, 0.01);
    EXPECT_GE(place->rectMm.top(), title->rectMm.bottom());
    EXPECT_EQ(boldText(place), QStringLiteral("14-03-2025|13-03-2025|przelew|28-03-2025"));

    const PageItem *seller = textOn(p, QStringLiteral("Sprzedawca:"));
    const PageItem *buyer = textOn(p, QStringLiteral("Nabywca:"));
    const PageItem *buyerNip = textOn(p, QStringLiteral("NIP: 5260001122"));
    expectRect(seller, 15, place->rectMm.bottom() + 3, 88, "Sprzedawca");
    expectRect(buyer, 107, seller->rectMm.y(), 88, "Nabywca");
    for (const PageItem *heading : {seller, buyer}) {
        ASSERT_TRUE(heading->fill.isValid());
        EXPECT_GT(heading->fill.lightness(), 180) << "light grey";
        EXPECT_LT(heading->fill.lightness(), 255);
    }
    ASSERT_NE(buyerNip, nullptr);
    EXPECT_TRUE(right(buyerNip));
    EXPECT_NEAR(buyerNip->rectMm.right(), 195, 0.01);
    EXPECT_NEAR(buyerNip->rectMm.y(), buyer->rectMm.y(), 0.01);
    EXPECT_EQ(boldText(buyerNip), QStringLiteral("5260001122"));
    bool underline = false;
    for (const PageItem *l : linesOn(p)) {
        underline = underline || (qAbs(l->lineMm.y1() - seller->rectMm.bottom()) < 0.01 && l->lineMm.dy() == 0
                                  && l->lineMm.x1() == 15 && l->lineMm.x2() == 195);
    }
    EXPECT_TRUE(underline) << "a line under the headings";

    const PageItem *sellerBlock = textOn(p, QStringLiteral("Hotel Pod Lipą\nSp. z o.o.\nul. Długa 1, 31-100 Kraków\n"
                                                           "NIP: 6760001111\n\nBank Spółdzielczy w Żywcu\n"
                                                           "12 3456 7890 1234 5678 9012 3456"));
    expectRect(sellerBlock, 15, -1, 88, "seller block");
    EXPECT_GT(sellerBlock->rectMm.top(), seller->rectMm.bottom());
    EXPECT_EQ(boldText(sellerBlock),
              QStringLiteral("Hotel Pod Lipą|Sp. z o.o.|6760001111|12 3456 7890 1234 5678 9012 3456"));
    const PageItem *buyerBlock = textOn(p, QStringLiteral("Kowalski & Syn <sp. j.>\n\nul. Źródlana 5, 00-950 Warszawa"));
    expectRect(buyerBlock, 107, sellerBlock->rectMm.y(), 88, "buyer block");
    EXPECT_EQ(boldText(buyerBlock), QStringLiteral("Kowalski & Syn <sp. j.>"));

    // Column titles below the title band, then the lines.
    const double titlesTop = textOn(p, QStringLiteral("L.p."))->rectMm.y();
    EXPECT_GE(titlesTop, sellerBlock->rectMm.bottom());
    double y = expectColumnTitles(p, titlesTop);
    const struct { const char *cells[7]; } rows[] = {
        {{"1", "Nocleg\nPokój 12, 3 noce", "55.10.10.0", "1 234,56", "8", "98,76", "1 333,32"}},
        {{"2", "Śniadanie\n6 osób", "56.10.11.0", "150,00", "8", "12,00", "162,00"}},
        {{"3", "Parking\n", "52.21.24.0", "20,33", "23", "4,67", "25,00"}},
    };
    for (const auto &row : rows) {
        const PageItem *name = textOn(p, QString::fromUtf8(row.cells[1]));
        ASSERT_NE(name, nullptr) << row.cells[1];
        const double rowY = name->rectMm.y();
        EXPECT_NEAR(rowY, y, 0.01) << row.cells[1];
        EXPECT_EQ(name->text.lines.size(), 2) << "two name lines";
        for (int c = 0; c < 7; ++c) {
            const PageItem *cell = nullptr;
            QString text = QString::fromUtf8(row.cells[c]);
            if (c >= 3)
                text.replace(u' ', QChar(0x00A0));
            for (const PageItem *t : textsOn(p, text)) {
                if (qAbs(t->rectMm.y() - rowY) < 0.01 && qAbs(t->rectMm.x() - kColumnX[c]) < 0.01)
                    cell = t;
            }
            ASSERT_NE(cell, nullptr) << row.cells[1] << " column " << c;
            EXPECT_TRUE(framed(cell));
            EXPECT_NEAR(cell->rectMm.height(), name->rectMm.height(), 0.01) << "the row's cells grow together";
            if (c == 0) {
                EXPECT_TRUE(cell->align & Qt::AlignHCenter);
            }
            if (c >= 3) {
                EXPECT_TRUE(right(cell)) << row.cells[c];
            }
        }
        y = name->rectMm.bottom();
    }

    // Totals under the amount columns.
    const struct { const char *text; int column; } totals[] = {
        {"Razem:", 2}, {"1 404,89", 3}, {"115,43", 5}, {"1 520,32", 6}};
    for (const auto &t : totals) {
        const PageItem *cell = textOn(p, QString::fromUtf8(t.text));
        expectRect(cell, kColumnX[t.column], y, kColumnX[t.column + 1] - kColumnX[t.column], t.text);
        EXPECT_TRUE(framed(cell) && right(cell)) << t.text;
    }
    const PageItem *sum = textOn(p, QStringLiteral("Razem:"));
    bool emptyVatCell = false;
    for (const PageItem *e : textsOn(p, QString()))
        emptyVatCell = emptyVatCell || (framed(e) && e->rectMm.x() == kColumnX[4] && e->rectMm.y() == y);
    EXPECT_TRUE(emptyVatCell) << "an empty framed cell under VAT %";
    y = sum->rectMm.bottom();

    // VAT breakdown, one row per rate.
    const auto inThat = textsOn(p, QStringLiteral("w tym:"));
    ASSERT_EQ(inThat.size(), 2);
    const struct { const char *cells[4]; } vatRows[] = {{{"1 384,56", "8", "110,76", "1 495,32"}},
                                                        {{"20,33", "23", "4,67", "25,00"}}};
    for (int i = 0; i < 2; ++i) {
        expectRect(inThat[i], kColumnX[2], y, kColumnX[3] - kColumnX[2], "w tym");
        EXPECT_TRUE(inThat[i]->align & Qt::AlignHCenter);
        EXPECT_FALSE(inThat[i]->frame.any());
        for (int c = 0; c < 4; ++c) {
            const PageItem *cell = nullptr;
            for (const PageItem *t : textsOn(p, QString::fromUtf8(vatRows[i].cells[c]).replace(u' ', QChar(0x00A0)))) {
                if (qAbs(t->rectMm.y() - y) < 0.01 && qAbs(t->rectMm.x() - kColumnX[c + 3]) < 0.01)
                    cell = t;
            }
            ASSERT_NE(cell, nullptr) << vatRows[i].cells[c];
            EXPECT_TRUE(framed(cell) && right(cell)) << vatRows[i].cells[c];
        }
        y = inThat[i]->rectMm.bottom();
    }

    // Summary.
    const PageItem *due = textOn(p, QStringLiteral("Do zapłaty: 1 520,32 PLN"));
    ASSERT_NE(due, nullptr) << p.plainText().toStdString();
    EXPECT_GE(due->rectMm.top(), y);
    EXPECT_EQ(boldText(due), QStringLiteral("1 520,32"));
    const PageItem *words = textOn(p, QStringLiteral("Słownie: tysiąc pięćset dwadzieścia złotych 32/100\n"
                                                     "Zapłacono przelewem.\nDziękujemy za pobyt!"));
    ASSERT_NE(words, nullptr) << p.plainText().toStdString();
    EXPECT_GE(words->rectMm.top(), due->rectMm.top() + 5);

    // Page footer: a line above it, credit left, page number right.
    const PageItem *pageNo = textOn(p, QStringLiteral("Strona 1/1"));
    ASSERT_NE(pageNo, nullptr);
    EXPECT_TRUE(right(pageNo));
    EXPECT_NEAR(pageNo->rectMm.right(), 195, 0.01);
    EXPECT_LE(pageNo->rectMm.bottom(), 282.001);
    EXPECT_GT(pageNo->rectMm.top(), 270);
    const PageItem *credit = textStartingWith(p, QStringLiteral("Wydruk z programu Halvora 2"));
    ASSERT_NE(credit, nullptr);
    EXPECT_NEAR(credit->rectMm.x(), 15, 0.01);
    EXPECT_FALSE(right(credit));
    EXPECT_NEAR(credit->rectMm.top(), pageNo->rectMm.top(), 0.01);
    bool lineAbove = false;
    for (const PageItem *l : linesOn(p)) {
        lineAbove = lineAbove || (l->lineMm.y1() < pageNo->rectMm.top() && l->lineMm.y1() > pageNo->rectMm.top() - 3
                                  && l->lineMm.x1() == 15 && l->lineMm.x2() == 195);
    }
    EXPECT_TRUE(lineAbove);

    // Everything inside the margins.
    for (const PageItem &item : p.items) {
        const QRectF box = item.kind == ObjectKind::Line ? QRectF(item.lineMm.p1(), item.lineMm.p2()) : item.rectMm;
        EXPECT_TRUE(box.left() >= 14.999 && box.right() <= 195.001 && box.top() >= 14.999 && box.bottom() <= 282.001)
            << item.text.plainText().toStdString();
    }
}

TEST(InvoiceTemplate, TheBillHasTheInvoicesLayout)
{
    Invoice invoice, bill(0, QStringLiteral("Rachunek.hvr"));
    bill.variables[QStringLiteral("DOKUMENT.TYP")] = QStringLiteral("RACHUNEK");
    const PreparedReport a = invoice.build(), b = bill.build();
    ASSERT_EQ(b.pages.size(), 1);
    ASSERT_EQ(a.pages[0].items.size(), b.pages[0].items.size());
    for (int i = 0; i < a.pages[0].items.size(); ++i)
        EXPECT_EQ(a.pages[0].items[i].rectMm, b.pages[0].items[i].rectMm) << i;
    EXPECT_NE(textOn(b.pages[0], QStringLiteral("RACHUNEK nr 12/2025")), nullptr);
    EXPECT_TRUE(bill.log.isEmpty());
}

TEST(InvoiceTemplate, SixtyLinesRunOverPagesWithTitlesOnEach)
{
    Invoice inv(60);
    const PreparedReport r = inv.build();
    ASSERT_EQ(r.pages.size(), 3);
    QList<int> numbers;
    for (int i = 0; i < r.pages.size(); ++i) {
        const Page &p = r.pages[i];
        const double titlesTop = i == 0 ? textOn(p, QStringLiteral("L.p."))->rectMm.y() : 15;
        EXPECT_GT(expectColumnTitles(p, titlesTop), 0) << "page " << i + 1;
        EXPECT_NE(textOn(p, QStringLiteral("Strona %1/3").arg(i + 1)), nullptr) << i;
        EXPECT_EQ(textsOn(p, QStringLiteral("FAKTURA VAT nr 12/2025")).size(), i == 0 ? 1 : 0);
        for (const PageItem &item : p.items) {
            if (item.rectMm.x() == 15 && item.rectMm.width() == 8 && item.text.plainText() != u"L.p.")
                numbers << item.text.plainText().toInt();
            EXPECT_LE(item.rectMm.bottom(), 282.001);
        }
    }
    QList<int> expected;
    for (int n = 1; n <= 60; ++n)
        expected << n;
    EXPECT_EQ(numbers, expected) << "every line once, in order";
    EXPECT_NE(textOn(r.pages[2], QStringLiteral("Razem:")), nullptr);
    EXPECT_NE(textStartingWith(r.pages[2], QStringLiteral("Do zapłaty:")), nullptr);
    EXPECT_EQ(textStartingWith(r.pages[1], QStringLiteral("Do zapłaty:")), nullptr);
}

TEST(InvoiceTemplate, PdfReadsBackWithPolishTextAndCreator)
{
    Invoice inv(60);
    const PreparedReport r = inv.build();
    ASSERT_EQ(r.pages.size(), 3);
    EXPECT_FALSE(keepPicture(r, QStringLiteral("Faktura_strona1.png")).isEmpty());

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("Faktura.pdf"));
    ASSERT_EQ(writePdf(r, pdf, {}, QStringLiteral("Faktura 12/2025")), QString());
    const QString info = runTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Creator:\\s+Halvora 2\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Faktura 12/2025\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts (A4)"))) << info.toStdString();

    const QString page1 = spaced(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"),
                                                                        QStringLiteral("1"), QStringLiteral("-l"),
                                                                        QStringLiteral("1"), pdf, QStringLiteral("-")}));
    for (const char *text : {"FAKTURA VAT nr 12/2025", "Data sprzedaży: 13-03-2025", "Sprzedawca:", "Nabywca:",
                             "Hotel Pod Lipą", "Bank Spółdzielczy w Żywcu", "Kowalski & Syn <sp. j.>",
                             "ul. Źródlana 5, 00-950 Warszawa", "Kwota VAT", "Pozycja 1", "10,80", "Strona 1/3"}) {
        EXPECT_TRUE(page1.contains(QString::fromUtf8(text))) << text << "\n" << page1.toStdString();
    }
    const QString page3 = spaced(runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"),
                                                                        QStringLiteral("3"), pdf, QStringLiteral("-")}));
    for (const char *text : {"Pozycja 60", "Razem:", "1 404,89", "1 384,56", "Do zapłaty: 1 520,32 PLN",
                             "Słownie: tysiąc pięćset dwadzieścia złotych 32/100", "Strona 3/3"}) {
        EXPECT_TRUE(page3.contains(QString::fromUtf8(text))) << text << "\n" << page3.toStdString();
    }
}

TEST(PdfExport, WritesPagesInTheOrderAsked)
{
    Invoice inv(60);
    const PreparedReport r = inv.build();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("strony.pdf"));
    QList<int> progress;
    ASSERT_EQ(writePdf(r, pdf, {3, 1}, QStringLiteral("x"), [&](int done, int total) {
                  progress << done << total;
                  return true;
              }),
              QString());
    EXPECT_EQ(progress, (QList<int>{1, 2, 2, 2}));
    EXPECT_TRUE(runTool(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    const auto page = [&](int n) {
        return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"),
                                                     QString::number(n), pdf, QStringLiteral("-")});
    };
    EXPECT_TRUE(page(1).contains(QStringLiteral("Strona 3/3")));
    EXPECT_TRUE(page(2).contains(QStringLiteral("Strona 1/3")));
}

TEST(PdfExport, FailuresGiveAReasonAndKeepTheOldFile)
{
    Invoice inv(60);
    const PreparedReport r = inv.build();
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("stary.pdf"));
    const QString plainFile = dir.filePath(QStringLiteral("plik.txt"));
    for (const QString &path : {existing, plainFile}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("stara zawartość");
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("katalog.pdf")));
    const std::function<bool(int, int)> stopAfterFirst = [](int done, int) { return done < 1; };
    const struct {
        const char *what;
        QString path;
        QList<int> pages;
        std::function<bool(int, int)> progress;
        QString reason;
    } cases[] = {
        {"no such folder", dir.filePath(QStringLiteral("brak/wydruk.pdf")), {}, {}, QStringLiteral("Nie zapisano pliku")},
        {"folder is a file", plainFile + QStringLiteral("/wydruk.pdf"), {}, {}, QStringLiteral("Nie zapisano pliku")},
        {"name is a folder", dir.filePath(QStringLiteral("katalog.pdf")), {}, {}, QStringLiteral("Nie zapisano pliku")},
        {"page out of range", existing, {1, 4}, {}, QStringLiteral("Brak strony 4 (wydruk ma 3).")},
        {"cancelled", existing, {}, stopAfterFirst, QStringLiteral("Eksport przerwany.")},
    };
    for (const auto &c : cases) {
        const QString reason = writePdf(r, c.path, c.pages, QStringLiteral("x"), c.progress);
        EXPECT_TRUE(reason.startsWith(c.reason)) << c.what << ": " << reason.toStdString();
        if (c.path != existing) {
            EXPECT_FALSE(QFileInfo(c.path).isFile()) << c.what;
        }
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("stara zawartość")) << c.what;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2) << "no temporary files left";
    EXPECT_EQ(writePdf(PreparedReport{}, existing, {}, QStringLiteral("x")), QStringLiteral("Wydruk nie ma żadnej strony."));
}
