// Document number patterns, counter names, and the titles and templates the
// print-as setting gives.
#include "invoicing/InvoiceNumbering.h"
#include "invoicing/InvoiceReportValues.h"

#include <QDate>
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace hv::invoicing;

namespace {

// Each row gives a pattern, an issue date, a number and the expected text. The digit in a number
// tag is a minimum width filled with zeros, so 5 under <nr3> becomes 005, while 100 under <nr2>
// keeps all three digits. The two year tags take four or two digits of the same date: 2005 gives
// 2005 and 05.
TEST(Numbering, PatternsExpand)
{
    struct Case { const char *pattern; QDate issued; qint64 number; const char *expected; };
    const Case cases[] = {
        {"FV/<rrrr>/<nr>", QDate(2025, 3, 3), 1, "FV/2025/1"},
        {"Pro/<rrrr>/<nr>", QDate(2025, 3, 3), 17, "Pro/2025/17"},
        {"<nr3>/<mc>/<rr>", QDate(2025, 7, 9), 7, "007/07/25"},
        {"<nr2>", QDate(2025, 1, 1), 100, "100"},                 // wider than the padding: in full
        {"<nr2>", QDate(2025, 1, 1), 123, "123"},
        {"<nr2>|<nr3>|<nr4>|<nr5>|<nr6>|<nr7>|<nr8>|<nr9>", QDate(2025, 1, 1), 5,
         "05|005|0005|00005|000005|0000005|00000005|000000005"},
        {"<nr9>", QDate(2025, 1, 1), 1234567890, "1234567890"},
        {"<NR>/<nr >/<Nr>/< nr>/<nr10>/<RRRR>/<MC>", QDate(2025, 1, 1), 4,
         "<NR>/<nr >/<Nr>/< nr>/<nr10>/<RRRR>/<MC>"},            // other spellings stay as typed
        {"<nr>-<nr>/<rr><rr>", QDate(2025, 1, 1), 5, "5-5/2525"},  // every occurrence
        {"<rrrr><rr><mc>", QDate(2005, 1, 31), 1, "20050501"},
        {"<mc>/<rrrr>", QDate(2026, 12, 1), 1, "12/2026"},
        {"FAKTURA", QDate(2025, 1, 1), 9, "FAKTURA"},             // no number: the same text each time
        {"", QDate(2025, 1, 1), 9, ""},
        {"FV <nr4> z dnia <mc>.<rrrr>", QDate(2025, 11, 5), 42, "FV 0042 z dnia 11.2025"},
    };
    // EXPECT lets the loop run on after a mismatch, so the pattern and number are streamed to tell
    // which row failed.
    for (const Case &c : cases)
        EXPECT_EQ(expandPattern(QString::fromUtf8(c.pattern), c.issued, c.number), QString::fromUtf8(c.expected))
            << c.pattern << " " << c.number;
}

// A counter name joins the type letter and the four-digit year, so 'F' with 2025 gives
// ANumerF2025, and another type or year leads to another counter.
TEST(Numbering, DefaultsKeysAndCounterNames)
{
    EXPECT_EQ(defaultPattern('F'), "FV/<rrrr>/<nr>");
    EXPECT_EQ(defaultPattern('P'), "Pro/<rrrr>/<nr>");
    EXPECT_EQ(patternKey('F'), "FormatNumeru");
    EXPECT_EQ(patternKey('P'), "FormatProforma");
    EXPECT_EQ(counterKey('F', 2025), "ANumerF2025");
    EXPECT_EQ(counterKey('P', 2026), "ANumerP2026");
}

TEST(Numbering, TitlesAndTemplates)
{
    struct Case { char type; const char *printAs; const char *title; const char *caption; };
    const Case cases[] = {
        {'F', "Faktura", "FAKTURA VAT", "Faktura"},
        {'F', "Rachunek", "RACHUNEK", "Rachunek"},
        {'F', "faktura", "FAKTURA VAT", "faktura"},
        {'F', "Nota księgowa", "NOTA KSIĘGOWA", "Nota księgowa"},
        {'P', "Faktura", "PROFORMA", "Proforma"},
        {'P', "Rachunek", "PROFORMA", "Proforma"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(documentTitle(c.type, QString::fromUtf8(c.printAs)), QString::fromUtf8(c.title)) << c.printAs;
        // As issued before structured invoices; a structured one is a "Faktura" whatever the title.
        EXPECT_EQ(typeCaption(c.type, QString::fromUtf8(c.printAs), true), QString::fromUtf8(c.caption)) << c.printAs;
        EXPECT_EQ(typeCaption(c.type, QString::fromUtf8(c.printAs), false),
                  c.type == 'F' ? QStringLiteral("Faktura") : QString::fromUtf8(c.caption))
            << c.printAs;
    }

    struct Tpl { const char *printAs; const char *file; };
    const Tpl templates[] = {
        {"Faktura", "Faktura.hvr"}, {"Rachunek", "Rachunek.hvr"}, {"rachunek", "Rachunek.hvr"},
        {"Nota", "Faktura.hvr"}, {"../../etc/passwd", "Faktura.hvr"}, {"", "Faktura.hvr"},
        {"Rachunek.fr3", "Faktura.hvr"},
    };
    // The print-as title chooses the layout of a document issued outside KSeF ...
    InvoiceReportContext outside;
    outside.ksefState = QStringLiteral("P");
    for (const Tpl &t : templates) {
        outside.printAs = QString::fromUtf8(t.printAs);
        EXPECT_EQ(printoutInfo(invoicePrintout(outside)).templateFile, QString::fromUtf8(t.file)) << t.printAs;
    }
    // ... a KSeF invoice (a draft too) always prints as the invoice, titled "FAKTURA VAT".
    for (const char *state : {"", "W", "K", "O"}) {
        InvoiceReportContext c;
        c.printAs = QStringLiteral("Rachunek");
        c.ksefState = QString::fromLatin1(state);
        EXPECT_EQ(printoutInfo(invoicePrintout(c)).templateFile, QStringLiteral("Faktura.hvr")) << state;
        EXPECT_EQ(invoiceReportValue(c, QStringLiteral("DOKUMENT.TYP"), false), QStringLiteral("FAKTURA VAT")) << state;
    }
    outside.printAs = QStringLiteral("Rachunek");
    EXPECT_EQ(invoiceReportValue(outside, QStringLiteral("DOKUMENT.TYP"), false), QStringLiteral("RACHUNEK"));
}

} // namespace
