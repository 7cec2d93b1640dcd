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

// The column edges in mm from the page's left edge (15 mm margin): the lines
// as the structured invoice has them, and the table of rates under them.
constexpr double kColumnX[] = {15, 23, 89, 109, 119, 131, 157, 183, 195};
const char *const kTitles[] = {"L.p.", "Nazwa", "PKWiU", "Ilość", "J.m.", "Cena jedn. brutto", "Wartość brutto",
                               "VAT %"};
constexpr int kColumns = 8;
constexpr double kRateX[] = {109, 129, 151, 173, 195};

// A text whose lines, joined with spaces, read text (a title wrapped in its box).
const PageItem *wrappedTextOn(const Page &page, const QString &text)
{
    for (const PageItem &item : page.items) {
        if (item.kind == ObjectKind::Text && item.text.plainText().replace(u'\n', u' ') == text)
            return &item;
    }
    return nullptr;
}

// A negative y leaves the top unchecked, for items whose height above is not known in advance. The
// ASSERT leaves only this function, not the calling test, so a caller that goes on to use the item
// needs its own null check.
void expectRect(const PageItem *item, double x, double y, double w, const char *what)
{
    ASSERT_NE(item, nullptr) << what;
    EXPECT_NEAR(item->rectMm.x(), x, 0.01) << what;
    if (y >= 0) {
        EXPECT_NEAR(item->rectMm.y(), y, 0.01) << what;
    }
    EXPECT_NEAR(item->rectMm.width(), w, 0.01) << what;
}

// False for a missing item as well, so the result can go straight into an EXPECT.
bool framed(const PageItem *item)
{
    return item && item->frame.left && item->frame.top && item->frame.right && item->frame.bottom;
}

// align is a set of flags, so the bit is tested and a vertical alignment beside it does not
// matter.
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
                // Bold can come from the run or from the item's font. Each laid line has its own
                // runs, so bold text over two lines gives two parts, as in "Hotel Pod Lipą|Sp. z
                // o.o.".
                if (r.style.bold || item->font.bold())
                    out << r.style.text;
            }
        }
    }
    return out.join(u'|');
}

// Checks that the column titles stand in one framed row at y; returns its bottom.
double expectColumnTitles(const Page &page, double y)
{
    double bottom = 0;
    for (int c = 0; c < kColumns; ++c) {
        const PageItem *t = wrappedTextOn(page, QString::fromUtf8(kTitles[c]));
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
    // Each line: quantity 1 "pobyt", its gross as the unit price and the value, the rate.
    const struct { const char *cells[kColumns]; } rows[] = {
        {{"1", "Nocleg\nPokój 12, 3 noce", "55.10.10.0", "1", "pobyt", "1 333,32", "1 333,32", "8"}},
        {{"2", "Śniadanie\n6 osób", "56.10.11.0", "1", "pobyt", "162,00", "162,00", "8"}},
        {{"3", "Parking\n", "52.21.24.0", "1", "pobyt", "25,00", "25,00", "23"}},
    };
    for (const auto &row : rows) {
        const PageItem *name = textOn(p, QString::fromUtf8(row.cells[1]));
        ASSERT_NE(name, nullptr) << row.cells[1];
        const double rowY = name->rectMm.y();
        EXPECT_NEAR(rowY, y, 0.01) << row.cells[1];
        EXPECT_EQ(name->text.lines.size(), 2) << "two name lines";
        for (int c = 0; c < kColumns; ++c) {
            const PageItem *cell = nullptr;
            QString text = QString::fromUtf8(row.cells[c]);
            if (c == 5 || c == 6)
                text.replace(u' ', QChar(0x00A0));
            for (const PageItem *t : textsOn(p, text)) {
                if (qAbs(t->rectMm.y() - rowY) < 0.01 && qAbs(t->rectMm.x() - kColumnX[c]) < 0.01)
                    cell = t;
            }
            ASSERT_NE(cell, nullptr) << row.cells[1] << " column " << c;
            EXPECT_TRUE(framed(cell));
            EXPECT_NEAR(cell->rectMm.height(), name->rectMm.height(), 0.01) << "the row's cells grow together";
            if (c == 0 || c == 4 || c == 7) {
                EXPECT_TRUE(cell->align & Qt::AlignHCenter) << row.cells[c];
            }
            if (c == 3 || c == 5 || c == 6) {
                EXPECT_TRUE(right(cell)) << row.cells[c];
            }
        }
        y = name->rectMm.bottom();
    }

    // The gross total under the values.
    const auto sums = textsOn(p, QStringLiteral("Razem:"));
    ASSERT_EQ(sums.size(), 2);
    expectRect(sums[0], kColumnX[5], y, kColumnX[6] - kColumnX[5], "Razem under the lines");
    const PageItem *grossUnderLines = nullptr;
    for (const PageItem *t : textsOn(p, QStringLiteral("1 520,32")))
        grossUnderLines = qAbs(t->rectMm.y() - y) < 0.01 ? t : grossUnderLines;
    expectRect(grossUnderLines, kColumnX[6], y, kColumnX[7] - kColumnX[6], "gross total");
    EXPECT_TRUE(framed(grossUnderLines) && right(grossUnderLines));

    // The table of rates: its titles, one row per rate, then its totals.
    const char *const rateTitles[] = {"Stawka VAT", "Netto", "Kwota VAT", "Brutto"};
    const PageItem *rateTitle = textOn(p, QStringLiteral("Stawka VAT"));
    ASSERT_NE(rateTitle, nullptr);
    EXPECT_GT(rateTitle->rectMm.y(), grossUnderLines->rectMm.bottom());
    for (int c = 0; c < 4; ++c)
        expectRect(textOn(p, QString::fromUtf8(rateTitles[c])), kRateX[c], rateTitle->rectMm.y(),
                   kRateX[c + 1] - kRateX[c], rateTitles[c]);
    y = rateTitle->rectMm.bottom();
    const struct { const char *cells[4]; } vatRows[] = {{{"8", "1 384,56", "110,76", "1 495,32"}},
                                                        {{"23", "20,33", "4,67", "25,00"}},
                                                        {{"Razem:", "1 404,89", "115,43", "1 520,32"}}};
    for (const auto &row : vatRows) {
        double bottom = y;
        for (int c = 0; c < 4; ++c) {
            const PageItem *cell = nullptr;
            QString text = QString::fromUtf8(row.cells[c]);
            if (&row != &vatRows[2])   // dataset amounts; the totals row prints the variables as given
                text.replace(u' ', QChar(0x00A0));
            for (const PageItem *t : textsOn(p, text)) {
                if (qAbs(t->rectMm.y() - y) < 0.01 && qAbs(t->rectMm.x() - kRateX[c]) < 0.01)
                    cell = t;
            }
            ASSERT_NE(cell, nullptr) << row.cells[0] << " " << row.cells[c];
            EXPECT_TRUE(framed(cell)) << row.cells[c];
            if (c > 0) {
                EXPECT_TRUE(right(cell)) << row.cells[c];
            }
            bottom = cell->rectMm.bottom();
        }
        y = bottom;
    }
    EXPECT_EQ(textOn(p, QStringLiteral("w tym:")), nullptr);

    // Summary.
    const PageItem *due = textOn(p, QStringLiteral("Do zapłaty: 1 520,32 PLN"));
    ASSERT_NE(due, nullptr) << p.plainText().toStdString();
    EXPECT_GE(due->rectMm.top(), y);
    EXPECT_EQ(boldText(due), QStringLiteral("1 520,32"));
    const PageItem *words = textOn(p, QStringLiteral("Słownie: tysiąc pięćset dwadzieścia złotych 32/100\n"
                                                     "Zapłacono przelewem.\n\n"
                                                     "w KSeF: 6760001111-20250314-0100A0B1C2D3-4F\n"
                                                     "Dziękujemy za pobyt!"));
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

// The band of the verification codes prints only for a document that has
// them, the warning only for one that may not be handed over; a code not
// handed over (no KOD II) leaves its place empty without a complaint.
TEST(InvoiceTemplate, KsefCodesAndTheHandOverWarningPrintOnlyWhenTheirDocumentHasThem)
{
    Invoice plain;
    const PreparedReport a = plain.build();
    ASSERT_EQ(a.pages.size(), 1);
    for (const PageItem &item : a.pages[0].items)
        EXPECT_NE(item.kind, ObjectKind::Picture);
    EXPECT_EQ(textStartingWith(a.pages[0], QStringLiteral("Kody weryfikujące")), nullptr);
    EXPECT_TRUE(plain.log.isEmpty()) << plain.log.join(u'\n').toStdString();

    Invoice ksef;
    Invoice::open(ksef.ksef);
    Invoice::open(ksef.warning);
    QImage code(490, 490, QImage::Format_RGB32);
    code.fill(Qt::black);
    ksef.pictures.insert(QStringLiteral("KodI"), code);
    ksef.pictures.insert(QStringLiteral("KodII"), QImage());
    ksef.variables[QStringLiteral("KSEF.UWAGA")] = QStringLiteral("NIE WYDAWAĆ NABYWCY");
    ksef.variables[QStringLiteral("KOD1.OPIS")] = QStringLiteral("OFFLINE");
    const PreparedReport b = ksef.build();
    ASSERT_EQ(b.pages.size(), 1);
    EXPECT_TRUE(ksef.log.isEmpty()) << ksef.log.join(u'\n').toStdString();
    const Page &p = b.pages[0];
    QVector<const PageItem *> pictures;
    for (const PageItem &item : p.items) {
        if (item.kind == ObjectKind::Picture)
            pictures << &item;
    }
    ASSERT_EQ(pictures.size(), 2);
    EXPECT_EQ(pictures[0]->image.size(), QSize(490, 490));
    EXPECT_TRUE(pictures[1]->image.isNull()) << "KOD II's place stays empty";
    EXPECT_NEAR(pictures[0]->rectMm.width(), 30, 0.01);
    EXPECT_NEAR(pictures[0]->rectMm.height(), 30, 0.01);
    const PageItem *due = textStartingWith(p, QStringLiteral("Do zapłaty:"));
    ASSERT_NE(due, nullptr);
    EXPECT_GT(pictures[0]->rectMm.top(), due->rectMm.bottom()) << "the codes below the totals";
    const PageItem *label = textOn(p, QStringLiteral("OFFLINE"));
    ASSERT_NE(label, nullptr);
    EXPECT_NEAR(label->rectMm.top(), pictures[0]->rectMm.bottom(), 0.01) << "the label under KOD I";
    EXPECT_NEAR(label->rectMm.left(), pictures[0]->rectMm.left(), 0.01);

    // The warning in large red letters, framed, between the parties and the lines.
    const PageItem *warning = textOn(p, QStringLiteral("NIE WYDAWAĆ NABYWCY"));
    ASSERT_NE(warning, nullptr);
    EXPECT_GE(warning->font.pointSizeF(), 14);
    EXPECT_TRUE(warning->font.bold());
    EXPECT_GT(warning->color.red(), 150);
    EXPECT_LT(warning->color.green(), 60);
    EXPECT_TRUE(framed(warning));
    EXPECT_NEAR(warning->rectMm.width(), 180, 0.01);
    const PageItem *buyerBlock = textStartingWith(p, QStringLiteral("Kowalski & Syn"));
    ASSERT_NE(buyerBlock, nullptr);
    EXPECT_GE(warning->rectMm.top(), textStartingWith(p, QStringLiteral("Hotel Pod Lipą"))->rectMm.bottom());
    EXPECT_LT(warning->rectMm.bottom(), textOn(p, QStringLiteral("L.p."))->rectMm.top());
}

TEST(InvoiceTemplate, TheBillHasTheInvoicesLayout)
{
    Invoice invoice, bill(0, QStringLiteral("Rachunek.hvr"));
    // Must be set before build(), which reads the variables.
    bill.variables[QStringLiteral("DOKUMENT.TYP")] = QStringLiteral("RACHUNEK");
    const PreparedReport a = invoice.build(), b = bill.build();
    ASSERT_EQ(b.pages.size(), 1);
    // The items are compared pair by pair, so equal counts have to be certain first. The two
    // templates must therefore also place their items in the same order.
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
    EXPECT_EQ(textsOn(r.pages[2], QStringLiteral("Razem:")).size(), 2) << "under the lines and the rates";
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
                             "ul. Źródlana 5, 00-950 Warszawa", "PKWiU", "Pozycja 1", "10,80", "Strona 1/3"}) {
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
    // Pages are numbered from 1 and written in list order. Returning true from the callback lets
    // the export go on.
    ASSERT_EQ(writePdf(r, pdf, {3, 1}, QStringLiteral("x"), [&](int done, int total) {
                  progress << done << total;
                  return true;
              }),
              QString());
    // Two calls, (1, 2) and (2, 2): the total is the number of pages asked for, not the report's
    // 3.
    EXPECT_EQ(progress, (QList<int>{1, 2, 2, 2}));
    EXPECT_TRUE(runTool(QStringLiteral("pdfinfo"), {pdf}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))));
    // n counts pages within the file, so page(1) is expected to hold the report's page 3.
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
