// Invoices on paper: the editor's and the list's printing through the real
// print window with the supplied templates, exported to PDF and read back.
#include "invoicing/ui/TForm_FakturyEdycja.h"

#include "data/base/AppPaths.h"
#include "data/fb/Dataset.h"
#include "documents/ui/TForm_Drukuj.h"
#include "ui/grid/ListGrid.h"

#include "support/InvoicePrintFixture.h"
#include "support/NextModal.h"
#include "support/PdfText.h"
#include "support/PrintCapture.h"
#include "support/ScriptedPrompts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;
using Kind = ScriptedPrompts::Kind;

using hv::test::pdfText;

namespace {

class InvoicePrintTest : public hv::test::InvoicePrintFixture
{
protected:
    void SetUp() override
    {
        InvoicePrintFixture::SetUp();
        // Invoice 5 was closed before structured invoices: "poza KSeF".
        exec(QStringLiteral("update FAKTURY set KSEF = 'P' where ID = 5"));
    }

    // Runs trigger; exports what the print window shows to a PDF and returns its text.
    QString exportedBy(const std::function<void()> &trigger)
    {
        // Every export gets its own file name. A test that prints twice could otherwise read the
        // first PDF again and pass without a second export.
        const QString path = out.filePath(QStringLiteral("faktura%1.pdf").arg(++m_exports));
        EXPECT_TRUE(test::inPrintWindow(
            [&](TForm_Drukuj *window) {
                reportName = window->reportName();
                // The answer to the save dialog is queued before the click, because the click
                // opens the dialog and does not return until it is answered.
                prompts.expectSaveFile(path);
                window->exportButton()->click();
            },
            trigger));
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        return pdfText(path);
    }

    QTemporaryDir out;
    QString reportName;
    int m_exports = 0;
};

TEST_F(InvoicePrintTest, AVatInvoicePrintsWithItsNumberLinesTotalsAndWords)
{
    fb::Dataset &list = invoices(5);
    const QString text = exportedBy([&] { form.Print(list, 5); });
    EXPECT_EQ(reportName, QStringLiteral("Faktura"));
    for (const char *expected : {
             "FAKTURA VAT nr FV/2025/3",
             "Data wystawienia: 05-04-2025", "Data sprzedaży: 03-04-2025", "Sposób zapłaty: przelew",
             "Termin zapłaty: 19-04-2025 (14 dni)",
             "Hotel Pod Lipą", "Sp. z o.o.", "NIP: 6760001111", "Bank Spółdzielczy",
             "Nowak Sp. z o.o.", "ul. Długa 5, 30-001 Kraków", "NIP: 5260001122",
             "Pobyt, pokój 101", "01-04-2025 ÷ 02-04-2025", "55.10 1 pobyt 123,00 123,00 23 %",
             "55.10 1 pobyt 216,00 216,00",
             "Razem: 339,00",
             "poza KSeF",
             "Do zapłaty: 339,00 PLN",
             "Słownie: trzysta trzydzieści dziewięć [00/100]",
             "ZAPŁACONO",
             "Dziękujemy & zapraszamy <ponownie>",
             "Strona 1/1"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("???"))) << text.toStdString();
    // The table of rates, 23 % before 8 %, and its total row: net, VAT and gross.
    // (pdftotext reads a centred "8 %" as "8%", wherever it finds its line.)
    EXPECT_TRUE(text.contains(QStringLiteral("23 % 100,00 23,00 123,00 8% 200,00 16,00 216,00 "
                                             "Razem: 300,00 39,00 339,00 Do zapłaty")))
        << text.toStdString();
    // Issued outside KSeF: no verification code, no warning.
    EXPECT_FALSE(text.contains(QStringLiteral("OFFLINE")));
    EXPECT_FALSE(text.contains(QStringLiteral("NIE WYDAWAĆ")));
    // The list stays on its row.
    EXPECT_EQ(list.currentId(), 5);
}

// Issued outside KSeF, the invoice prints its lines' own sums; the editor's
// footer shows the same figures. A stored net one grosz off the gross method
// (200,01 at 8 % of 216,00) tells the two methods apart.
TEST_F(InvoicePrintTest, TheEditorsFooterOfAnInvoiceOutsideKsefIsWhatItPrints)
{
    exec(QStringLiteral("update FAKTURYDETAL set NETTO = 200.01 where FAKTURA_ID = 5 and SVAT = '8 %'"));
    fb::Dataset &list = invoices(5);
    QStringList footer, rates;
    NextModal modal([&](QWidget *) {
        for (int i : {1, 3, 4})
            footer << form.footerCell(i)->text();
        for (int r = 0; r < form.rateRowCount(); ++r) {
            QStringList row;
            for (int i = 1; i < 5; ++i)
                row << form.rateCell(r, i)->text();
            rates << row.join(u' ');
        }
        // Its lines keep their own net and VAT.
        EXPECT_EQ(form.grid()->cellText(1, QStringLiteral("NETTO")), QStringLiteral("200,01"));
        EXPECT_EQ(form.grid()->cellText(1, QStringLiteral("_KwotaVat")), QStringLiteral("15,99"));
        test::grabIfAsked(&form, QStringLiteral("fakturyedycja_pozaksef"));
        form.reject();
    });
    form.Open(list, 0);
    ASSERT_TRUE(modal.seen());
    EXPECT_EQ(footer, QStringList({"300,01", "38,99", "339,00"}));
    EXPECT_EQ(rates, QStringList({"100,00 23 % 23,00 123,00", "200,01 8 % 15,99 216,00"}));

    const QString text = exportedBy([&] { form.Print(list, 5); });
    EXPECT_TRUE(text.contains(QStringLiteral("23 % 100,00 23,00 123,00 8% 200,01 15,99 216,00 "
                                             "Razem: 300,01 38,99 339,00 Do zapłaty")))
        << text.toStdString();
}

TEST_F(InvoicePrintTest, AProformaIsTitledProformaAndSpellsItsMillions)
{
    fb::Dataset &list = invoices(3);
    const QString text = exportedBy([&] { form.Print(list, 3); });
    EXPECT_TRUE(text.contains(QStringLiteral("PROFORMA nr Pro/2025/2"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("FAKTURA VAT")));
    // The thousands are grouped with spaces; pdfText() has already made non-breaking ones
    // ordinary, so plain blanks match.
    EXPECT_TRUE(text.contains(QStringLiteral("Do zapłaty: 1 082 160,00 PLN"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Słownie: jeden milion osiemdziesiąt dwa tysiące sto sześćdziesiąt [00/100]")))
        << text.toStdString();
    // Unpaid and no text for it: nothing in its place.
    EXPECT_FALSE(text.contains(QStringLiteral("ZAPŁACONO")));
}

TEST_F(InvoicePrintTest, ThePrintAsTitleRachunekPrintsRachunekFromItsTemplate)
{
    // The form was built before this row existed, so the title has to be read from the parameters
    // later than that, not in the constructor.
    exec(QStringLiteral("insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('Faktura', 'DrukujJako', 'Rachunek')"));
    fb::Dataset &list = invoices(5);
    QString text = exportedBy([&] { form.Print(list, 5); });
    EXPECT_EQ(reportName, QStringLiteral("Rachunek"));
    EXPECT_TRUE(text.contains(QStringLiteral("RACHUNEK nr FV/2025/3"))) << text.toStdString();
    // A pro-forma stays a pro-forma.
    fb::Dataset &proformas = invoices(3);
    text = exportedBy([&] { form.Print(proformas, 3); });
    EXPECT_TRUE(text.contains(QStringLiteral("PROFORMA nr Pro/2025/2"))) << text.toStdString();
}

TEST_F(InvoicePrintTest, ATitleThatNamesNoInvoiceTemplatePrintsWithFaktura)
{
    // The title also selects the template, and this one would lead out of the invoice templates.
    // Such a value falls back to Faktura, so a wrong setting never keeps the invoice from being
    // printed.
    exec(QStringLiteral("insert into PARAMETRY (GRUPA, NAZWA, WARTOSC) values ('Faktura', 'DrukujJako', '../Klienci')"));
    fb::Dataset &list = invoices(5);
    const QString text = exportedBy([&] { form.Print(list, 5); });
    EXPECT_EQ(reportName, QStringLiteral("Faktura"));
    EXPECT_TRUE(text.contains(QStringLiteral("nr FV/2025/3"))) << text.toStdString();
}

TEST_F(InvoicePrintTest, TheEditorPrintsAClosedInvoiceWithItsGridFrozenAndBackOnItsLine)
{
    fb::Dataset &list = invoices(5);
    // Kept outside the callback, since the checks on it run after the editor has closed.
    hv::test::PrintCapture printed;
    NextModal modal([&](QWidget *) {
        ASSERT_TRUE(form.printAction()->isEnabled());
        // Record numbers start at 0, so this is the second line. Printing walks through the lines,
        // and starting away from the first one shows that the position is really restored.
        form.lines()->setRecNo(1);
        printed = hv::test::capturePrint(form.grid(), [&] {
            QTest::keyClick(form.grid(), Qt::Key_P, Qt::ControlModifier);
        });
        EXPECT_FALSE(form.grid()->isFrozen());
        EXPECT_EQ(form.lines()->recNo(), 1);
        EXPECT_EQ(form.grid()->currentIndex().row(), 1);
        // Open() returns when the dialog ends, so without this the test would wait forever.
        form.reject();
    });
    form.Open(list, 0);
    ASSERT_TRUE(modal.seen());
    ASSERT_TRUE(printed.shown);
    EXPECT_TRUE(printed.listFrozen);
    ASSERT_EQ(printed.pages.size(), 1);
    EXPECT_TRUE(printed.text().contains(QStringLiteral("FAKTURA VAT nr FV/2025/3"))) << printed.text().toStdString();
    EXPECT_TRUE(printed.text().contains(QStringLiteral("trzysta trzydzieści dziewięć [00/100]")));
}

// The editor stores through its own edit: what was typed before closing is
// what goes on paper.
TEST_F(InvoicePrintTest, AnInvoiceClosedInTheEditorPrintsWhatWasTypedBeforeClosing)
{
    prepareIssuing();
    fb::Dataset &list = invoices(2);
    hv::test::PrintCapture printed;
    NextModal modal([&](QWidget *) {
        form.paymentBox()->setEditText(QStringLiteral("karta"));
        form.daysEdit()->setValue(30);
        // Closing issues it (on today's date, the term kept in days).
        prompts.expectAsk(std::nullopt, Prompts::Answer::Yes);
        form.closedBox()->click();
        ASSERT_TRUE(form.printAction()->isEnabled());
        printed = hv::test::capturePrint(form.grid(), [&] {
            QTest::keyClick(form.grid(), Qt::Key_P, Qt::ControlModifier);
        });
        form.reject();
    });
    form.Open(list, 0);
    ASSERT_TRUE(modal.seen());
    ASSERT_TRUE(printed.shown);
    const QString text = printed.text().simplified();
    const QString due = QDate::currentDate().addDays(30).toString(QStringLiteral("dd-MM-yyyy"));
    for (const QString &expected : {QStringLiteral("FAKTURA VAT nr FV/2025/1"), QStringLiteral("Sposób zapłaty: karta"),
                                    QStringLiteral("Termin zapłaty: %1 (30 dni)").arg(due)})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(list.currentId(), 2);
}

TEST_F(InvoicePrintTest, AnOpenInvoiceIsNotPrinted)
{
    fb::Dataset &list = invoices(2, false);
    const bool shown = test::inPrintWindow([](TForm_Drukuj *) {}, [&] {
        form.Print(list, 2);
        // Gives a window that is opened through the event loop time to appear, so that its absence
        // means something. The beep is the user's sign that the command was refused.
        QTest::qWait(50);
    });
    EXPECT_FALSE(shown);
    EXPECT_GE(prompts.beepCount(), 1);
}

TEST_F(InvoicePrintTest, ABrokenTemplateIsReportedWithTheListsTagAndShown)
{
    QTemporaryDir program;
    ASSERT_TRUE(QDir(program.path()).mkpath(QStringLiteral("Reports")));
    QFile broken(program.filePath(QStringLiteral("Reports/Faktura.hvr")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The XML breaks off inside a tag, so it can't be parsed. The file takes the place of the
    // supplied Faktura template by way of the folder override.
    broken.write("<report><band type=\"title\"");
    broken.close();
    AppPaths::setProgramFolderOverride(program.path() + u'/');
    fb::Dataset &list = invoices(5);
    // Must be queued before Print(), which raises the warning while it runs. The tag tells which
    // caller printed: Print() uses the list's by default and the editor's when its third argument
    // is false.
    prompts.expectWarn(std::nullopt, QStringLiteral("UFE.DF.522"));
    form.Print(list, 5);
    EXPECT_TRUE(logText().contains(QStringLiteral("[UFE.DF.522]")));
    // From the editor the editor's tag.
    prompts.expectWarn(std::nullopt, QStringLiteral("UFE.aDE.152"));
    form.Print(list, 5, false);
}

} // namespace
