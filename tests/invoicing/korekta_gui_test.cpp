// A correction in the invoice editor as the receptionist works it, by keyboard
// alone: what it corrects shown, the lines before the change fixed, a line
// after the change typed in (F2), the footer showing the differences, the
// reason kept, and closing issuing it with its own number and a valid file.
#include "invoicing/ui/TForm_FakturyEdycja.h"

#include "data/fb/Dataset.h"
#include "data/fb/Transaction.h"
#include "invoicing/InvoiceCorrection.h"
#include "invoicing/InvoiceDocuments.h"
#include "invoicing/InvoiceIssue.h"
#include "invoicing/IssuedInvoice.h"
#include "invoicing/ui/CorrectedLineDialog.h"
#include "ui/grid/ListGrid.h"

#include "data/base/AppPaths.h"
#include "documents/ui/TForm_Drukuj.h"

#include "support/Grab.h"
#include "support/PrintCapture.h"
#include "support/IssueRows.h"
#include "support/KsefSchema.h"
#include "support/NextModal.h"
#include "support/ScriptedPrompts.h"
#include "support/StayDraft.h"
#include "support/ServicesFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;

namespace {

class KorektaGuiTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override
    {
        return QString::fromUtf8(hv::test::kPropertyRows) + QString::fromUtf8(hv::test::kIssueRows);
    }

    fb::Transaction &tr() { return session.transaction(); }

    // FV/<year>/1 of client 1: two stays, 8 % and 23 %, issued.
    qint64 issuedInvoice()
    {
        qint64 stay = 1000;
        const qint64 id = hv::test::draftWithStays(tr(), 1, {{"Pobyt, pokój 101", "8 %", "750"}, {"Parking", "23 %", "300"}},
                                                   stay, QDate::currentDate());
        const IssueOutcome out = issueInvoice(tr(), *tdm, id, QStringLiteral("recepcja-1"));
        EXPECT_TRUE(out.ok()) << out.message().toStdString();
        return id;
    }

    fb::Dataset &invoices(qint64 id)
    {
        m_invoices = std::make_unique<fb::Dataset>(tr());
        m_invoices->setSql(invoiceListSql(InvoiceFilter{}));
        m_invoices->setUpdateTable(QStringLiteral("FAKTURY"));
        m_invoices->open();
        EXPECT_TRUE(m_invoices->locate(id)) << id;
        if (m_invoices->value(QStringLiteral("ZAMKNIETE")).toString() == u"N")
            m_invoices->edit();
        return *m_invoices;
    }

    QString value(const QString &sql) { return committed(sql).value(0, QStringLiteral("-")); }

    ScriptedPrompts prompts;
    TForm_FakturyEdycja form;
    std::unique_ptr<fb::Dataset> m_invoices;
};

TEST_F(KorektaGuiTest, ALineAfterTheChangeIsTypedByKeyboardAndClosingIssuesTheCorrection)
{
    HV_REQUIRE_KSEF_SCHEMA();
    const qint64 original = issuedInvoice();
    const QString originalNumber = value(QStringLiteral("select NUMER from FAKTURY where ID = %1").arg(original));
    const qint64 k = createCorrection(tr(), original, QDate::currentDate(), QString());
    tr().commit();

    fb::Dataset &list = invoices(k);
    NextModal editor([&](QWidget *) {
        EXPECT_EQ(form.typeLabel()->text(), QStringLiteral("Korekta"));
        EXPECT_EQ(form.numberEdit()->text(), QStringLiteral("(szkic)"));
        EXPECT_TRUE(form.correctedLabel()->isVisible());
        EXPECT_EQ(form.correctedLabel()->text(),
                  QStringLiteral("do faktury %1 z dnia %2")
                      .arg(originalNumber, QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))));
        EXPECT_EQ(form.effectBox()->currentText(), QStringLiteral("w dacie korekty"));
        // No stays to add, none to delete: the lines are the corrected invoice's.
        EXPECT_FALSE(form.addAction()->isEnabled());
        EXPECT_FALSE(form.deleteAction()->isEnabled());
        ListGrid *grid = form.grid();
        ASSERT_EQ(grid->model()->rowCount(), 4);
        EXPECT_EQ(grid->cellText(0, QStringLiteral("_Stan")), QStringLiteral("przed korektą"));
        EXPECT_EQ(grid->cellText(2, QStringLiteral("_Stan")), QStringLiteral("po korekcie"));
        EXPECT_EQ(form.footerCell(4)->text(), QStringLiteral("0,00"));

        // A line before the change is not changed.
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_FALSE(form.correctLineAction()->isEnabled());
        // The first line after the change: one night less.
        QTest::keyClick(grid, Qt::Key_Down);
        QTest::keyClick(grid, Qt::Key_Down);
        EXPECT_TRUE(form.correctLineAction()->isEnabled());
        NextModal line([&](QWidget *w) {
            CorrectedLineDialog *d = form.correctedLineDialog();
            EXPECT_EQ(w, d);
            EXPECT_EQ(QApplication::focusWidget(), d->grossEdit());
            EXPECT_EQ(d->grossEdit()->selectedText(), QStringLiteral("750,00"));
            QTest::keyClicks(d->grossEdit(), QStringLiteral("600"));
            // Back over the rate to Nazwa 2.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            // Nazwa 2 now: the period one night shorter.
            EXPECT_EQ(QApplication::focusWidget(), d->name2Edit());
            // (Typed text of ASCII: the test keyboard has no "÷".)
            d->name2Edit()->selectAll();
            QTest::keyClicks(d->name2Edit(), QStringLiteral("10-05-2026 - 11-05-2026"));
            test::grabIfAsked(d, QStringLiteral("korekta_pozycja"));
            QTest::keyClick(d->name2Edit(), Qt::Key_Return);
        });
        QTest::keyClick(grid, Qt::Key_F2);
        EXPECT_TRUE(line.seen());
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        // The footer shows the differences.
        EXPECT_EQ(form.footerCell(4)->text(), QStringLiteral("-150,00"));
        EXPECT_EQ(form.footerCell(0)->text(), QStringLiteral("Pozycji: 4"));

        // The reason, reached by its shortcut.
        QTest::keyClick(&form, Qt::Key_P, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), form.reasonEdit());
        QTest::keyClicks(form.reasonEdit(), QStringLiteral("Krotszy pobyt o 1 noc"));
        test::grabIfAsked(&form, QStringLiteral("korekta_edycja"));

        // Closing issues it after the one question.
        prompts.expectAsk(QStringLiteral("Wystawić korektę faktury %1? Wystawionej korekty nie można zmienić ani usunąć.")
                              .arg(originalNumber),
                          Prompts::Answer::Yes);
        form.closedBox()->setFocus();
        QTest::keyClick(form.closedBox(), Qt::Key_Space);
        EXPECT_FALSE(form.isEditable());
        EXPECT_EQ(form.numberEdit()->text(), QStringLiteral("KOR/%1/1").arg(QDate::currentDate().year()));
        EXPECT_FALSE(form.reasonEdit()->isEnabled() && !form.reasonEdit()->isReadOnly());
        test::grabIfAsked(&form, QStringLiteral("korekta_wystawiona"));
        QTest::keyClick(form.grid(), Qt::Key_Escape);
    });
    form.Open(list, 0);
    EXPECT_TRUE(editor.seen());

    EXPECT_EQ(value(QStringLiteral("select NUMER || '|' || KSEF || '|' || PRZYCZYNAKOR from FAKTURY where ID = %1").arg(k)),
              QStringLiteral("KOR/%1/1|W|Krotszy pobyt o 1 noc").arg(QDate::currentDate().year()));
    const auto issued = readIssuedInvoice(tr(), k);
    ASSERT_TRUE(issued.has_value());
    const hv::test::SchemaCheck check = hv::test::validateFa3(issued->xml);
    EXPECT_TRUE(check.valid) << check.output.toStdString();
    const auto f = hv::test::fa3Fields(issued->xml);
    EXPECT_EQ(f.value(QStringLiteral("Faktura/Fa/PrzyczynaKorekty")).join(u';'), QStringLiteral("Krotszy pobyt o 1 noc"));
    EXPECT_EQ(f.value(QStringLiteral("Faktura/Fa/FaWiersz/P_7")).value(2),
              QStringLiteral("Pobyt, pokój 101 10-05-2026 - 11-05-2026"));
    EXPECT_EQ(f.value(QStringLiteral("Faktura/Fa/FaWiersz/P_11A")).join(u';'),
              QStringLiteral("750.00;300.00;600.00;300.00"));
    EXPECT_EQ(f.value(QStringLiteral("Faktura/Fa/P_15")).join(u';'), QStringLiteral("-150.00"));
}

TEST_F(KorektaGuiTest, TheIssuedCorrectionPrintsWhatItCorrectsBothStatesAndTheDifferences)
{
    AppPaths::setProgramFolderOverride(QStringLiteral(HV_PROGRAM_DIR));
    const qint64 original = issuedInvoice();
    const QString originalNumber = value(QStringLiteral("select NUMER from FAKTURY where ID = %1").arg(original));
    const qint64 k = createCorrection(tr(), original, QDate::currentDate(), QStringLiteral("Krótszy pobyt"));
    const qint64 after = value(QStringLiteral("select min(ID) from FAKTURYDETAL where FAKTURA_ID = %1 and STANPRZED is null")
                                   .arg(k)).toLongLong();
    setCorrectedLine(tr(), after, QStringLiteral("Pobyt, pokój 101"), QStringLiteral("10-05-2026 ÷ 11-05-2026"),
                     QStringLiteral("8 %"), Money::fromInt(600));
    ASSERT_TRUE(issueInvoice(tr(), *tdm, k, QStringLiteral("recepcja-1")).ok());
    tr().commit();

    fb::Dataset &list = invoices(k);
    QStringList pages;
    const bool shown = test::inPrintWindow(
        [&](TForm_Drukuj *w) {
            for (const report::Page &page : w->prepared().pages)
                pages << page.plainText();
            test::grabIfAsked(w, QStringLiteral("korekta_wydruk"));
        },
        [&] { form.Print(list, k); });
    AppPaths::setProgramFolderOverride(QString());
    ASSERT_TRUE(shown);
    const QString text = pages.join(u'\n').simplified();
    const QString year = QString::number(QDate::currentDate().year());
    for (const QString &expected : {
             QStringLiteral("FAKTURA KORYGUJĄCA"), QStringLiteral("KOR/%1/1").arg(year),
             QStringLiteral("Korekta faktury nr %1 z dnia %2. Przyczyna korekty: Krótszy pobyt.")
                 .arg(originalNumber, QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy"))),
             QStringLiteral("Przed korektą: Pobyt, pokój 101"), QStringLiteral("Po korekcie: Pobyt, pokój 101"),
             QStringLiteral("-150,00"), QStringLiteral("OFFLINE")}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
    }
    EXPECT_FALSE(text.contains(QStringLiteral("???"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Termin zapłaty: %1 (14 dni)")
                                  .arg(QDate::currentDate().addDays(14).toString(QStringLiteral("dd-MM-yyyy")))))
        << text.toStdString();
}

TEST_F(KorektaGuiTest, TheLineDialogRefusesWhatTheStructureCannotHold)
{
    CorrectedLineDialog d;
    CorrectedLineDialog::Values out;
    NextModal modal([&](QWidget *) {
        d.grossEdit()->setText(QStringLiteral("-5"));
        QTest::keyClick(d.grossEdit(), Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), d.grossEdit());
        EXPECT_TRUE(d.findChild<QLabel *>(QStringLiteral("lbBlad"))->text().contains(QStringLiteral("brutto")));
        d.grossEdit()->setText(QStringLiteral("12,5"));
        d.rateBox()->setEditText(QStringLiteral("17 %"));
        QTest::keyClick(d.grossEdit(), Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_TRUE(d.findChild<QLabel *>(QStringLiteral("lbBlad"))->text().contains(QStringLiteral("17 %")));
        d.rateBox()->setEditText(QStringLiteral("zw"));
        QTest::keyClick(d.grossEdit(), Qt::Key_Return);
    });
    ASSERT_TRUE(d.edit({QStringLiteral("Nocleg"), {}, QStringLiteral("8 %"), Money::fromInt(100)},
                       {QStringLiteral("Nocleg"), {}, QStringLiteral("8 %"), Money::fromInt(100)}, out));
    EXPECT_EQ(out.vatRate, QStringLiteral("zw"));
    EXPECT_EQ(out.gross, Money::fromUnits(125000));
}

} // namespace
