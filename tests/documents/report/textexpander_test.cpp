/*
 * Checks how bracketed names in template text become printed text, and how values are formatted
 * and escaped. The fixture's ReportSources points to a small dataset and has callbacks that record
 * requested variables and logged lines, so tests can check lookups as well as output. Plain text
 * goes through expand(), while styled text goes through parseMarkup() and then expandRuns().
 * Fields are read from the dataset's current row at the time of the call, so a test picks the row
 * first. The value formatter, the escaping helper and the dataset's row handling are also tested
 * without the fixture.
 */
#include "documents/report/TextExpander.h"

#include "data/Money.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::report;

namespace {

// '_' stands for the U+00A0 between thousands.
QString grouped(const char *text)
{
    // A non-breaking space looks like an ordinary one in source, so the expected values use a
    // visible mark. An expected text therefore cannot contain a real underscore.
    return QString::fromUtf8(text).replace(u'_', QChar(0x00A0));
}

class TextExpanderTest : public ::testing::Test
{
protected:
    // Money units here are ten-thousandths: 12345678905 is 1234567.8905 and -5 is -0.0005. PUSTE
    // is null in both rows, to test empty values.
    TextExpanderTest()
        : lines({QStringLiteral("NAZWA"), QStringLiteral("NETTO"), QStringLiteral("DATAW"),
                 QStringLiteral("ILOSC"), QStringLiteral("PUSTE")},
                {{QStringLiteral("Nocleg"), QVariant::fromValue(Money::fromUnits(12345678905)),
                  QDate(2025, 3, 14), 1234567, QVariant()},
                 {QStringLiteral("Śniadanie"), QVariant::fromValue(Money::fromUnits(-5)),
                  QDate(2025, 12, 1), 7, QVariant()}})
    {
        // The sources get the address of the dataset, so it is a fixture member that lives as long
        // as they are in use.
        sources.datasets.insert(QStringLiteral("frxFakturyDetal"), &lines);
        // Names other than MIEJSCOWOSC come back in angle brackets, so the output shows exactly
        // which name was looked up after trimming.
        sources.variable = [this](const QString &name) {
            asked << name;
            return name == u"MIEJSCOWOSC" ? QStringLiteral("Kraków") : QStringLiteral("<%1>").arg(name);
        };
        sources.log = [this](const QString &line) { logged << line; };
    }

    // Declared before the sources that point to it, so it is built first and destroyed last.
    MemoryDataset lines;
    ReportSources sources;
    QStringList asked;
    QStringList logged;
};

} // namespace

TEST_F(TextExpanderTest, ExpandsTheTable)
{
    sources.printDate = QDate(2026, 1, 2);
    TextExpander ex(sources, QStringLiteral("Faktura.hvr"));
    const PrintPosition at{3, 2, 5};
    // Dataset and field names match in any letter case. The column without a format still prints
    // by its type: money with two decimals, dates as dd-MM-yyyy. A null value prints as nothing
    // even under "money", an unclosed bracket stays as written, and unknown fields vanish while
    // the text around them remains.
    const struct { QString text, format, expected; } cases[] = {
        {QStringLiteral("[MIEJSCOWOSC], dnia"), QString(), QStringLiteral("Kraków, dnia")},
        {QStringLiteral("[SUMA.BRUTTO] [WALUTA]"), QString(), QStringLiteral("<SUMA.BRUTTO> <WALUTA>")},
        {QStringLiteral("[frxFakturyDetal.\"NAZWA\"]"), QString(), QStringLiteral("Nocleg")},
        {QStringLiteral("[frxfakturydetal.\"nazwa\"]"), QString(), QStringLiteral("Nocleg")},
        {QStringLiteral("[Line#]. [Page#]/[TotalPages#]"), QString(), QStringLiteral("3. 2/5")},
        {QStringLiteral("[frxFakturyDetal.\"NETTO\"]"), QStringLiteral("money"),
         grouped("1_234_567,89")},
        {QStringLiteral("[frxFakturyDetal.\"NETTO\"]"), QString(), grouped("1_234_567,89")},
        {QStringLiteral("[frxFakturyDetal.\"NETTO\"]"), QStringLiteral("number:1"),
         grouped("1_234_567,9")},
        {QStringLiteral("[frxFakturyDetal.\"ILOSC\"]"), QStringLiteral("number"), grouped("1_234_567")},
        {QStringLiteral("[frxFakturyDetal.\"ILOSC\"]"), QStringLiteral("money"),
         grouped("1_234_567,00")},
        {QStringLiteral("[frxFakturyDetal.\"DATAW\"]"), QString(), QStringLiteral("14-03-2025")},
        {QStringLiteral("[frxFakturyDetal.\"DATAW\"]"), QStringLiteral("date:dd.MM.yyyy"), QStringLiteral("14.03.2025")},
        {QStringLiteral("[frxFakturyDetal.\"DATAW\"]"), QStringLiteral("date:d MMMM yyyy"), QStringLiteral("14 marca 2025")},
        {QStringLiteral("[frxFakturyDetal.\"PUSTE\"]"), QStringLiteral("money"), QString()},
        {QStringLiteral("[frxFakturyDetal.\"PUSTE\"]"), QStringLiteral("tak"), QString()},
        {QStringLiteral("[Date#]"), QString(), QStringLiteral("02-01-2026")},
        {QStringLiteral("a [ b ] [unclosed"), QString(), QStringLiteral("a <b> [unclosed")},
        {QStringLiteral("[frxFakturyDetal.\"BRAK\"]|[frxNic.\"X\"]|"), QString(), QStringLiteral("||")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ex.expand(c.text, c.format, at), c.expected) << c.text.toStdString() << " " << c.format.toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("MIEJSCOWOSC")));
    // A field reference must go straight to the dataset; asking the variable callback as well
    // would leave its name in this list.
    EXPECT_FALSE(asked.contains(QStringLiteral("frxFakturyDetal.\"NAZWA\""))) << "fields are not variables";
}

TEST(FormatValue, TakForTheYesCode)
{
    // Only the code T counts, in either case and with surrounding spaces ignored. The word "Tak"
    // itself is not the code and prints as nothing.
    const struct { QVariant value; QString expected; } cases[] = {
        {QStringLiteral("T"), QStringLiteral("Tak")}, {QStringLiteral("t "), QStringLiteral("Tak")},
        {QStringLiteral("N"), QString()},            {QString(), QString()},
        {QVariant(), QString()},                     {QStringLiteral("Tak"), QString()},
    };
    for (const auto &c : cases) {
        // Preset to a mark that is never expected, so an empty result proves the formatter really
        // wrote to it.
        QString out = QStringLiteral("?");
        EXPECT_TRUE(formatValue(c.value, QStringLiteral("tak"), out));
        EXPECT_EQ(out, c.expected) << c.value.toString().toStdString();
    }
}

TEST_F(TextExpanderTest, DateIsTodayUnlessTheCallerSetsIt)
{
    TextExpander today(sources, QStringLiteral("Klienci.hvr"));
    EXPECT_EQ(today.expand(QStringLiteral("[Date#]"), QString(), {}), QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
    EXPECT_TRUE(asked.isEmpty()) << "a built-in value, not a variable";
}

TEST_F(TextExpanderTest, ReadsTheCurrentRowAndRoundsMoneyAwayFromZero)
{
    TextExpander ex(sources, QStringLiteral("Faktura.hvr"));
    // The expander already exists when the row changes, so the new name shows that it reads the
    // row on each call instead of keeping a copy.
    lines.next();
    EXPECT_EQ(ex.expand(QStringLiteral("[frxFakturyDetal.\"NAZWA\"]"), QString(), {}), QStringLiteral("Śniadanie"));
    // -0,0005 rounds to -0,00 without a minus sign before zero.
    EXPECT_EQ(ex.expand(QStringLiteral("[frxFakturyDetal.\"NETTO\"]"), QStringLiteral("money"), {}),
              QStringLiteral("0,00"));
    // The default position carries no line number, so the result is empty, not a zero.
    EXPECT_EQ(ex.expand(QStringLiteral("[Line#]"), QString(), {}), QString()) << "no line number outside data bands";
}

TEST_F(TextExpanderTest, MissingNamesPrintEmptyAndLogOnce)
{
    TextExpander ex(sources, QStringLiteral("Klienci.hvr"));
    // Nine calls contain three distinct problems: an unknown dataset, an unknown field and an
    // unknown format. Repeating them through one expander must still give three log lines. The
    // unknown format falls back to the plain value.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ex.expand(QStringLiteral("[frxKlienci.\"NAZWISKO\"]"), QString(), {}), QString());
        EXPECT_EQ(ex.expand(QStringLiteral("[frxFakturyDetal.\"BRAK\"]"), QString(), {}), QString());
        EXPECT_EQ(ex.expand(QStringLiteral("[frxFakturyDetal.\"NAZWA\"]"), QStringLiteral("kolor"), {}),
                  QStringLiteral("Nocleg"));
    }
    // Fatal, because the entries are indexed next; they follow the order in which the problems
    // first occurred.
    ASSERT_EQ(logged.size(), 3) << logged.join(u'\n').toStdString();
    EXPECT_TRUE(logged[0].contains(QStringLiteral("Klienci.hvr")) && logged[0].contains(QStringLiteral("frxKlienci")));
    EXPECT_TRUE(logged[1].contains(QStringLiteral("BRAK")));
    EXPECT_TRUE(logged[2].contains(QStringLiteral("kolor")));

    // Both callbacks are unset, so the expander has to test them before calling. The brackets
    // around the two names are literal text and remain.
    ReportSources bare;   // no variable function, no log: still no crash
    TextExpander quiet(bare, QStringLiteral("X.hvr"));
    EXPECT_EQ(quiet.expand(QStringLiteral("<[A]>[ds.\"F\"]"), QString(), {}), QStringLiteral("<>"));
}

namespace {

// Runs written back as markup-like text: "{b}" marks bold runs, "{i}" italic, "{u}" underlined.
QString describe(const QVector<StyledRun> &runs)
{
    // Boundaries between plain runs do not show in the result, so the tests do not fix how
    // unstyled text is split.
    QString out;
    for (const StyledRun &r : runs) {
        QString style;
        if (r.bold)
            style += u'b';
        if (r.italic)
            style += u'i';
        if (r.underline)
            style += u'u';
        out += style.isEmpty() ? r.text : QStringLiteral("{%1}%2{/}").arg(style, r.text);
    }
    return out;
}

} // namespace

TEST_F(TextExpanderTest, VariablesAreMarkupFieldsArePlainText)
{
    // The value looks like markup on purpose: as a field it must print its tags and ampersand
    // literally.
    MemoryDataset clients({QStringLiteral("NAZWISKO")}, {{QStringLiteral("<b>Kowal & Syn</b>\nx")}});
    clients.first();
    sources.datasets.insert(QStringLiteral("frxKlienci"), &clients);
    // These values are read as markup, unlike fields. They cover the line ending forms \r\n, \n
    // and a lone \r, a tag left open, bare & and > characters, and text escaped beforehand by
    // markupFromText().
    const QHash<QString, QString> values{
        {QStringLiteral("FILTR"), QStringLiteral("<b>Filtr</b>: \r\n    Klient: 'Kowal' \r\n")},
        {QStringLiteral("OBIEKT.NAZWA"), QStringLiteral("Hotel Pod Lipą\nul. Długa 1\rKraków")},
        {QStringLiteral("OTWARTE"), QStringLiteral("<b>tylko początek")},
        {QStringLiteral("ZNAKI"), QStringLiteral("a &lt; b &amp; c > d & e<br/>f")},
        {QStringLiteral("TEKST"), markupFromText(QStringLiteral("<i>Kowal & Syn</i>\r\nWarszawa\r"))},
    };
    // Replaces the fixture's callback; names absent from the table give an empty string, which is
    // why "[BRAK]." prints just the dot.
    sources.variable = [&](const QString &name) { return values.value(name); };
    TextExpander ex(sources, QStringLiteral("Klienci.hvr"));
    // A variable's styles add to those around it: bold FILTR inside italic text gives a bold
    // italic run, then plain italic again. A tag left open in a value ends with that value, so " i
    // dalej" is not bold.
    const struct { QString markup, expected; } cases[] = {
        {QStringLiteral("[FILTR]"), QStringLiteral("{b}Filtr{/}: \n    Klient: 'Kowal' \n")},
        {QStringLiteral("<i>Lista: [FILTR]</i>"), QStringLiteral("{i}Lista: {/}{bi}Filtr{/}{i}: \n    Klient: 'Kowal' \n{/}")},
        {QStringLiteral("[OBIEKT.NAZWA]"), QStringLiteral("Hotel Pod Lipą\nul. Długa 1\nKraków")},
        {QStringLiteral("[OTWARTE] i dalej"), QStringLiteral("{b}tylko początek{/} i dalej")},
        {QStringLiteral("[ZNAKI]"), QStringLiteral("a < b & c > d & e\nf")},
        {QStringLiteral("[TEKST]"), QStringLiteral("<i>Kowal & Syn</i>\nWarszawa\n")},
        {QStringLiteral("Klient: <b>[frxKlienci.\"NAZWISKO\"]</b>"), QStringLiteral("Klient: {b}<b>Kowal & Syn</b>\nx{/}")},
        {QStringLiteral("[frxKlienci.\"NAZWISKO\"] &amp; [Line#]"), QStringLiteral("<b>Kowal & Syn</b>\nx & 3")},
        {QStringLiteral("[BRAK]."), QStringLiteral(".")},
    };
    for (const auto &c : cases) {
        // The template is parsed before names are replaced, so tags inside a field value never
        // reach this parse.
        const auto runs = ex.expandRuns(parseMarkup(c.markup), QString(), PrintPosition{3, 1, 1});
        EXPECT_EQ(describe(runs), c.expected) << c.markup.toStdString();
    }
}

TEST(MarkupFromText, EscapesAndKeepsLineBreaks)
{
    // An ampersand is escaped even when it already begins an entity, so "&amp;" prints as those
    // five characters. The pair \r\n gives one break, not two.
    const struct { QString text, markup; } cases[] = {
        {QString(), QString()},
        {QStringLiteral("Kowal & Syn"), QStringLiteral("Kowal &amp; Syn")},
        {QStringLiteral("<b>x</b>"), QStringLiteral("&lt;b&gt;x&lt;/b&gt;")},
        {QStringLiteral("&amp;"), QStringLiteral("&amp;amp;")},
        {QStringLiteral("a\r\nb\nc\rd"), QStringLiteral("a<br>b<br>c<br>d")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(markupFromText(c.text), c.markup) << c.text.toStdString();
        // Read back as markup it prints the text itself (breaks as '\n').
        QString back;
        for (const StyledRun &r : parseMarkup(c.markup)) {
            EXPECT_FALSE(r.bold || r.italic || r.underline);
            back += r.text;
        }
        // The pair must be replaced before the lone \r; the other way round "\r\n" would become
        // two line breaks. The copy is needed because replace() changes the string in place.
        EXPECT_EQ(back, QString(c.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
    }
}

TEST(MemoryDataset, WalksRowsAndRestoresTheCallersRow)
{
    MemoryDataset ds({QStringLiteral("A")}, {{1}, {2}, {3}});
    ds.setPosition(1);
    {
        // The inner block matters: the row is put back when this object is destroyed, before the
        // last position check.
        RowRestorer keep(ds);
        ASSERT_TRUE(ds.first());
        int sum = ds.value(QStringLiteral("a")).toInt();
        while (ds.next())
            sum += ds.value(QStringLiteral("A")).toInt();
        EXPECT_EQ(sum, 6);
        // Positions count from 0, and the next() that returned false left the dataset on its last
        // row.
        EXPECT_EQ(ds.position(), 2);
    }
    EXPECT_EQ(ds.position(), 1);
    // With no rows, first() reports failure and a read gives an invalid value.
    MemoryDataset empty({QStringLiteral("A")}, {});
    EXPECT_FALSE(empty.first());
    EXPECT_FALSE(empty.value(QStringLiteral("A")).isValid());
}
