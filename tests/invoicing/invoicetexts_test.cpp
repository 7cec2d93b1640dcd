// Texts of invoicing without a database: line names from the templates, tax
// identifiers, the list statement's order and filters, and the printout's values.
#include "invoicing/InvoiceDocuments.h"
#include "invoicing/InvoiceReportValues.h"
#include "invoicing/StayLines.h"
#include "data/TaxIds.h"

#include "data/Money.h"

#include <QDate>
#include "support/PrintedValue.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing;

namespace {

// Runs the text functions of invoicing over tables of inputs and expected results, each failure
// naming the input that caused it. Placeholders, check digits and sort orders need nothing but
// their arguments, while the list statement and the report values are built from a filter or
// context that a test changes step by step, so later checks there depend on the fields set before
// them. Amounts for the report tests are parsed from decimal text, and a text that does not parse
// fails the test without stopping it.
Money money(const char *t)
{
    Money m;
    EXPECT_TRUE(Money::fromDecimalText(QString::fromLatin1(t), m)) << t;
    return m;
}

TEST(LineNames, TemplatesExpand)
{
    // Placeholders match by exact letter case, so <POKOJ> and <Dni> stay as they are, and a
    // repeated one is replaced each time. The days are the difference of the dates: 10 to 13 May
    // gives 3, not 4, and 30 December to 2 January also gives 3.
    struct Case { const char *tpl; const char *room; QDate from, to; const char *expected; };
    const Case cases[] = {
        {"Pobyt w hotelu, pokój <pokoj>", "12", QDate(2025, 5, 10), QDate(2025, 5, 13), "Pobyt w hotelu, pokój 12"},
        {"<pokoj>: <okres> (<dni>)", "101", QDate(2025, 5, 10), QDate(2025, 5, 13), "101: 10-05-2025 ÷ 13-05-2025 (3)"},
        {"<pokoj>/<pokoj> <POKOJ> <Dni>", "7", QDate(2025, 5, 10), QDate(2025, 5, 11), "7/7 <POKOJ> <Dni>"},
        {"<dni> nocy", "1", QDate(2025, 12, 30), QDate(2026, 1, 2), "3 nocy"},
        {"", "1", QDate(2025, 1, 1), QDate(2025, 1, 2), ""},
        {"Nocleg", "1", QDate(2025, 1, 1), QDate(2025, 1, 2), "Nocleg"},
    };
    // The templates hold Polish letters, so they are read as UTF-8; Latin-1 would garble "pokój".
    for (const Case &c : cases)
        EXPECT_EQ(expandLineName(QString::fromUtf8(c.tpl), QString::fromUtf8(c.room), c.from, c.to),
                  QString::fromUtf8(c.expected)) << c.tpl;
}

TEST(TaxIds, NipChecksum)
{
    struct Case { const char *nip; bool valid; };
    const Case cases[] = {
        {"5260001128", true}, {"526-000-11-28", true}, {"526 000 11 28", true}, {"PL5260001128", true},
        {"pl 526-000-11-28", true}, {"1234563218", true}, {"7770001111", true},
        {"5260001127", false},    // wrong check digit
        {"6760001110", false},    // checksum 10 is never valid
        {"526000112", false}, {"52600011288", false}, {"", false}, {"52600O1128", false}, {"DE5260001128", false},
        {"0000000000", false},    // the checksum holds, but no tax office is 000
        {"0123456789", false}, {"1000000006", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isValidNip(QString::fromLatin1(c.nip)), c.valid) << c.nip;
    // What the structured invoice carries: the ten digits alone.
    EXPECT_EQ(nipDigits(QStringLiteral("pl 526-000-11-28")), QStringLiteral("5260001128"));
    EXPECT_EQ(nipDigits(QStringLiteral("5260001127")), QString());
}

TEST(TaxIds, PeselChecksum)
{
    // Weights 1, 3, 7, 9 repeat over the first ten digits, and the last digit brings the sum up to
    // a multiple of 10: 4405140135 sums to 101, so the check digit is 9. In 02290412347 the month
    // 29 means September of the 2000s, so months above 12 must not be refused.
    struct Case { const char *pesel; bool valid; };
    const Case cases[] = {
        {"44051401359", true}, {"02290412347", true}, {" 44051401359 ", true},
        {"44051401358", false}, {"4405140135", false}, {"440514013590", false}, {"4405140135a", false},
        {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isValidPesel(QString::fromLatin1(c.pesel)), c.valid) << c.pesel;
}

TEST(InvoiceList, OrderOnlyByTheListsColumns)
{
    struct Case { const char *order; const char *expected; };
    const Case cases[] = {
        {"ID", "ID"}, {"NUMER", "NUMER"}, {"numer desc", "NUMER desc"}, {"DATAW  DESC", "DATAW desc"},
        {"NAZWISKO", "NAZWISKO"}, {"NRFAKPROF desc", "NRFAKPROF desc"},
        {"_TerminDni", "20"}, {"_TerminDni desc", "20 desc"},   // computed: by its place in the select
        {"KSEF desc", "KSEF desc"},
        {"TYP", "TYP"}, {"DATAS", "DATAS"}, {"TERMIN", "TERMIN"}, {"SPOSOB", "SPOSOB"}, {"WALUTA", "WALUTA"},
        {"ZAMKNIETE", "ZAMKNIETE"}, {"ZAPLACONO desc", "ZAPLACONO desc"},
        {"KLIENT_ID", "ID"}, {"ADRES", "ID"}, {"", "ID"}, {"NUMER asc", "ID"}, {"NUMER, ID", "ID"},
        {"ID; delete from FAKTURY", "ID"}, {"1", "ID"}, {"NUMER desc desc", "ID"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(invoiceOrderBy(QString::fromLatin1(c.order)), QString::fromLatin1(c.expected)) << c.order;
}

TEST(InvoiceList, FiltersArePartsOfFixedText)
{
    InvoiceFilter f;
    QString sql = invoiceListSql(f);
    EXPECT_FALSE(sql.contains(QLatin1String(":KlientID")));
    EXPECT_FALSE(sql.contains(QLatin1String(":Data1")));
    EXPECT_FALSE(sql.contains(QLatin1String("TYP = ")));
    EXPECT_TRUE(sql.endsWith(QLatin1String("\norder by ID"))) << sql.toStdString();

    f.clientId = 5;
    f.dates = true;
    f.dateColumn = QStringLiteral("TERMIN");
    f.type = 'P';
    f.orderBy = QStringLiteral("NUMER desc");
    sql = invoiceListSql(f);
    EXPECT_TRUE(sql.contains(QLatin1String("F.KLIENT_ID = :KlientID")));
    EXPECT_TRUE(sql.contains(QLatin1String("F.TERMIN >= :Data1 and F.TERMIN <= :Data2")));
    EXPECT_TRUE(sql.contains(QLatin1String("F.TYP || '' = 'P'")));
    // Narrowed, the list sorts its rows (the key settles ties) rather than walking an index.
    EXPECT_TRUE(sql.endsWith(QLatin1String("\norder by NUMER desc, F.ID"))) << sql.toStdString();
    EXPECT_FALSE(sql.contains(QLatin1String("5")));   // the client only as a parameter

    // A date column from anywhere else falls back to the issue date.
    f.dateColumn = QStringLiteral("DATAW; delete from FAKTURY");
    sql = invoiceListSql(f);
    EXPECT_TRUE(sql.contains(QLatin1String("F.DATAW >= :Data1 and F.DATAW <= :Data2")));
    EXPECT_FALSE(sql.contains(QLatin1String("delete")));
}

// The invoice's values beside the property's, as the printout answers them.
QString printed(const InvoiceReportContext &c, const PropertyData &property, const QString &name, bool vatFirstRow)
{
    return test::printedValue(property, invoiceReportValues(c, [vatFirstRow] { return vatFirstRow; }), name);
}

TEST(ReportValues, EveryVariable)
{
    InvoiceReportContext c;
    PropertyData property;
    c.type = 'F';
    c.printAs = QStringLiteral("Faktura");
    property.name = QStringLiteral("Hotel Pod Lipą¦Sp. z o.o.");
    property.address = QStringLiteral("ul. Długa 1¦31-100 Kraków");
    property.nip = QStringLiteral("6760001111");
    property.bank = QStringLiteral("Bank Spółdzielczy");
    property.account = QStringLiteral("12 3456");
    property.town = QStringLiteral("Kraków");
    c.figures = invoiceFigures({PrintedLine{{}, {}, {}, QStringLiteral("23 %"), money("100"), money("123"), 12300},
                                PrintedLine{{}, {}, {}, QStringLiteral("8 %"), money("200"), money("216"), 21600}},
                               true);
    c.currency = QStringLiteral("PLN");
    c.paid = false;
    c.paidText = QStringLiteral("ZAPŁACONO");
    c.unpaidText = QString();
    c.note = QStringLiteral("Dziękujemy\r\nza pobyt");

    struct Case { const char *name; bool first; const char *value; };
    const Case cases[] = {
        {"DOKUMENT.TYP", false, "FAKTURA VAT"},
        {"OBIEKT.NAZWA", false, "Hotel Pod Lipą\nSp. z o.o."},
        {"OBIEKT.ADRES", false, "ul. Długa 1\n31-100 Kraków"},
        {"OBIEKT.NIP", false, "6760001111"},
        {"OBIEKT.BANK", false, "Bank Spółdzielczy"},
        {"OBIEKT.KONTO", false, "12 3456"},
        {"SUMA.NETTO", false, "300,00"},
        {"SUMA.KWOTA", false, "39,00"},
        {"SUMA.BRUTTO", false, "339,00"},
        {"WTYM", true, "W tym:"},
        {"WTYM", false, ""},
        {"WALUTA", false, "PLN"},
        {"SLOWNIE", false, "trzysta trzydzieści dziewięć [00/100]"},
        {"ZAPLACONO", false, ""},
        {"DOPISEK", false, "Dziękujemy\r\nza pobyt"},
        {"MIEJSCOWOSC", false, "Kraków"},
        {"dokument.typ", false, "???"},
        {"", false, "???"},
    };
    for (const Case &k : cases)
        EXPECT_EQ(printed(c, property, QString::fromUtf8(k.name), k.first), QString::fromUtf8(k.value)) << k.name;

    c.paid = true;
    EXPECT_EQ(printed(c, property, QStringLiteral("ZAPLACONO"), false), QStringLiteral("ZAPŁACONO"));
    c.type = 'P';
    EXPECT_EQ(printed(c, property, QStringLiteral("DOKUMENT.TYP"), false), QStringLiteral("PROFORMA"));
    c.type = 'F';
    c.printAs = QStringLiteral("Rachunek");
    EXPECT_EQ(printed(c, property, QStringLiteral("DOKUMENT.TYP"), false), QStringLiteral("FAKTURA VAT"));
    c.ksefState = QStringLiteral("P");
    EXPECT_EQ(printed(c, property, QStringLiteral("DOKUMENT.TYP"), false), QStringLiteral("RACHUNEK"));
}

// Issued outside KSeF: amounts of four decimals printed as they were issued.
TEST(ReportValues, PrintedTotalsAddUpAndTheWordsFollowTheGross)
{
    InvoiceReportContext c;
    const PropertyData property;
    const auto outside = [](const char *net, const char *gross) {
        return invoiceFigures({PrintedLine{{}, {}, {}, QStringLiteral("23 %"), money(net), money(gross), {}}}, false);
    };
    // Net and VAT each end in a half grosz: printed separately they would not add up.
    c.figures = outside("0.0050", "0.0100");
    EXPECT_EQ(printed(c, property, QStringLiteral("SUMA.NETTO"), false), QStringLiteral("0,01"));
    EXPECT_EQ(printed(c, property, QStringLiteral("SUMA.BRUTTO"), false), QStringLiteral("0,01"));
    EXPECT_EQ(printed(c, property, QStringLiteral("SUMA.KWOTA"), false), QStringLiteral("0,00"));
    EXPECT_EQ(printed(c, property, QStringLiteral("SLOWNIE"), false), QStringLiteral("zero [01/100]"));

    c.figures = outside("1404.8888", "1520.3250");
    EXPECT_EQ(printed(c, property, QStringLiteral("SUMA.NETTO"), false), QStringLiteral("1\u00A0404,89"));
    EXPECT_EQ(printed(c, property, QStringLiteral("SUMA.BRUTTO"), false), QStringLiteral("1\u00A0520,33"));
    EXPECT_EQ(printed(c, property, QStringLiteral("SUMA.KWOTA"), false), QStringLiteral("115,44"));
    EXPECT_EQ(printed(c, property, QStringLiteral("SLOWNIE"), false),
              QStringLiteral("jeden tysiąc pięćset dwadzieścia [33/100]"));
}

// A correction that lowers the amount tells what is to be given back, without a sign.
TEST(InvoiceTexts, ALoweringCorrectionIsMoneyToGiveBack)
{
    InvoiceReportContext c;
    const PropertyData property;
    const auto gross = [](const char *before, const char *after) {
        PrintedLine was{{}, {}, {}, QStringLiteral("8 %"), {}, money(before), {}};
        was.before = true;
        return invoiceFigures({was, PrintedLine{{}, {}, {}, QStringLiteral("8 %"), {}, money(after), {}}}, true);
    };
    const struct { const char *before, *after, *label, *amount, *words; } cases[] = {
        {"450.00", "300.00", "Do zwrotu:", "150,00", "sto pięćdziesiąt [00/100]"},
        {"300.00", "450.00", "Do zapłaty:", "150,00", "sto pięćdziesiąt [00/100]"},
        {"300.00", "300.00", "Do zapłaty:", "0,00", "zero [00/100]"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.label);
        c.figures = gross(k.before, k.after);
        EXPECT_EQ(printed(c, property, QStringLiteral("DOZAPLATY.OPIS"), false), QString::fromUtf8(k.label));
        EXPECT_EQ(printed(c, property, QStringLiteral("DOZAPLATY.KWOTA"), false), QString::fromUtf8(k.amount));
        EXPECT_EQ(printed(c, property, QStringLiteral("SLOWNIE"), false), QString::fromUtf8(k.words));
    }
}

} // namespace
