// The corrections from the invoice list: Ctrl+Shift+K opens a draft correction of
// the current invoice in the editor, "Błędny NIP nabywcy" corrects to zero and
// opens the new draft for the chosen buyer, "Korekta techniczna" is offered
// only for a rejected invoice and says when the rejection needs other content.
#include "invoicing/ui/TForm_Faktury.h"
#include "invoicing/ui/TForm_FakturyEdycja.h"

#include "data/base/AppPaths.h"
#include "data/fb/Dataset.h"
#include "data/fb/Transaction.h"
#include "invoicing/InvoiceDocuments.h"
#include "invoicing/InvoiceIssue.h"
#include "ui/Choosers.h"
#include "ui/DateRangeFilter.h"
#include "ui/grid/ListGrid.h"

#include "support/Grab.h"
#include "support/IssueRows.h"
#include "support/NextModal.h"
#include "support/ScriptedPrompts.h"
#include "support/ServicesFixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace hv;
using namespace hv::invoicing;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;
using Kind = ScriptedPrompts::Kind;

namespace {

class KorektaListaTest : public hv::test::ServicesFixture
{
protected:
    QString fixture() const override
    {
        return QString::fromUtf8(hv::test::kPropertyRows) + QString::fromUtf8(hv::test::kIssueRows)
               + QStringLiteral("insert into KLIENCI (ID, NAZWISKO, ADRES, NIP, RODZAJ, KRAJ) values (6, "
                                "'Właściwa Firma S.A.', 'ul. Prosta 6', '5260001105', 'F', 'PL');\n");
    }

    void SetUp() override
    {
        ServicesFixture::SetUp();
        AppPaths::setProgramFolderOverride(QStringLiteral(HV_PROGRAM_DIR));
        window = std::make_unique<TForm_Faktury>();
        Choosers::client() = [this](qint64) { return chosen; };
    }
    void TearDown() override
    {
        Choosers::client() = nullptr;
        window.reset();
        AppPaths::setProgramFolderOverride(QString());
        ServicesFixture::TearDown();
    }

    fb::Transaction &tr() { return session.transaction(); }

    qint64 issued(const char *gross)
    {
        TDaneDoFaktury d;
        d.clientId = 1;
        d.payment = QStringLiteral("przelew");
        d.currency = QStringLiteral("PLN");
        d.issued = d.sold = QDate::currentDate();
        d.due = d.issued.addDays(14);
        const qint64 id = createDocument(tr(), d);
        const qint64 stay = ++m_stay;
        exec(QStringLiteral("insert into REZERWACJE (ID, POKOJ_ID, KLIENT_ID, UNIA_ID, DATA1, DATA2, MELDUNEK, NETTO, "
                            "SVAT, BRUTTO, FAKTURA, PROFORMA) values (%1, 1, 1, 10, '2026-05-10', '2026-05-12', 'N', 0, "
                            "'8 %', %2, 0, 0)").arg(stay).arg(QLatin1String(gross)));
        TZobow z;
        z.name1 = QStringLiteral("Pobyt, pokój 101");
        z.vatRate = QStringLiteral("8 %");
        Money::fromDecimalText(QString::fromLatin1(gross), z.gross);
        z.table = QStringLiteral("REZERWACJE");
        z.record = stay;
        addLines(tr(), id, kVatInvoice, {z});
        const IssueOutcome out = issueInvoice(tr(), *tdm, id, QStringLiteral("recepcja-1"));
        EXPECT_TRUE(out.ok()) << out.message().toStdString();
        tr().commit();
        return id;
    }

    void openAll()
    {
        window->prepare(0, QString());
        window->dateFilter()->setRange(QDate(2020, 1, 1), QDate(2099, 12, 31));
        window->reloadList();
    }
    void goTo(qint64 id)
    {
        ASSERT_TRUE(window->dataset()->locate(id)) << id;
        window->updateActions();
    }
    QString value(const QString &sql) { return committed(sql).value(0, QStringLiteral("-")); }

    ScriptedPrompts prompts;
    std::unique_ptr<TForm_Faktury> window;
    ChosenClient chosen{6, QStringLiteral("Właściwa Firma S.A."), QString()};
    qint64 m_stay = 1000;
};

TEST_F(KorektaListaTest, CorrectionsAreMadeFromTheListAndOpenInTheEditor)
{
    const qint64 a = issued("500");
    const qint64 b = issued("300");
    openAll();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    test::grabIfAsked(window.get(), QStringLiteral("korekta_lista"));

    // Ctrl+Shift+K in the list: the draft correction opens in the editor.
    goTo(a);
    EXPECT_TRUE(window->correctionAction()->isEnabled());
    EXPECT_TRUE(window->wrongNipAction()->isEnabled());
    EXPECT_FALSE(window->technicalCorrectionAction()->isEnabled());
    NextModal editor([&](QWidget *w) {
        EXPECT_EQ(w, window->editor());
        EXPECT_EQ(window->editor()->typeLabel()->text(), QStringLiteral("Korekta"));
        EXPECT_EQ(window->editor()->clientEdit()->text(), QStringLiteral("Nowak Sp. z o.o."));
        QTest::keyClick(window->editor()->grid(), Qt::Key_Escape);
    });
    window->grid()->setFocus();
    QTest::keyClick(window->grid(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(editor.seen());
    EXPECT_EQ(value(QStringLiteral("select count(*) || '|' || min(KLIENT_ID) from FAKTURY where TYP = 'K' "
                                   "and KORYGOWANA = %1 and KSEF is null").arg(a)),
              "1|1");
    // The draft correction is on the list, and itself not corrected.
    const qint64 k = value(QStringLiteral("select ID from FAKTURY where KORYGOWANA = %1").arg(a)).toLongLong();
    goTo(k);
    EXPECT_FALSE(window->correctionAction()->isEnabled());

    // "Błędny NIP nabywcy" on the other: asked, the buyer chosen, the zero correction issued, the new draft opened.
    goTo(b);
    prompts.expectAsk(std::nullopt, Prompts::Answer::Yes).expectAsk(std::nullopt, Prompts::Answer::Yes);
    NextModal draft([&](QWidget *w) {
        EXPECT_EQ(w, window->editor());
        EXPECT_EQ(window->editor()->typeLabel()->text(), QStringLiteral("Faktura"));
        EXPECT_EQ(window->editor()->clientEdit()->text(), QStringLiteral("Właściwa Firma S.A."));
        EXPECT_EQ(window->editor()->numberEdit()->text(), QStringLiteral("(szkic)"));
        QTest::keyClick(window->editor()->grid(), Qt::Key_Escape);
    });
    window->wrongNipAction()->trigger();
    EXPECT_TRUE(draft.seen());
    EXPECT_EQ(value(QStringLiteral("select NUMER || '|' || KSEF || '|' || PRZYCZYNAKOR from FAKTURY where TYP = 'K' "
                                   "and KORYGOWANA = %1").arg(b)),
              QStringLiteral("KOR/%1/1|W|Błędny NIP nabywcy").arg(QDate::currentDate().year()));
    EXPECT_EQ(value("select count(*) || '|' || sum(D.BRUTTO) from FAKTURY F join FAKTURYDETAL D on D.FAKTURA_ID = F.ID "
                    "where F.TYP = 'F' and F.KLIENT_ID = 6 and F.KSEF is null"),
              "1|300.0000");
    window->reloadList();
    test::grabIfAsked(window.get(), QStringLiteral("korekta_lista_po"));
    // The zero correction waits for the original's KSeF number, and the list says so.
    const qint64 zero = value(QStringLiteral("select ID from FAKTURY where TYP = 'K' and KORYGOWANA = %1").arg(b)).toLongLong();
    const QString waiting = window->ksefCell(window->dataset()->findRow(window->dataset()->idField(), zero)).text;
    EXPECT_TRUE(waiting.startsWith(QStringLiteral("do wysłania do "))) << waiting.toStdString();
    EXPECT_TRUE(waiting.endsWith(QStringLiteral(", po numerze KSeF faktury korygowanej · nie wydawać"))) << waiting.toStdString();

    // A rejection for permissions offers no technical correction and says why.
    exec(QStringLiteral("update FAKTURY set KSEF = 'O', KSEFKOD = 410, KSEFPOWOD = 'Nieprawidłowy zakres uprawnień' "
                        "where ID = %1").arg(a));
    tr().commit();
    window->reloadList();
    goTo(a);
    EXPECT_FALSE(window->correctionAction()->isEnabled());
    ASSERT_TRUE(window->technicalCorrectionAction()->isEnabled());
    prompts.expectWarn(std::nullopt, QStringLiteral("Korekta techniczna"));
    window->technicalCorrectionAction()->trigger();
    const auto warns = prompts.callsOf(Kind::Warn);
    ASSERT_FALSE(warns.empty());
    EXPECT_TRUE(warns.back().text.contains(QStringLiteral("treści lub uprawnień"))) << warns.back().text.toStdString();
    EXPECT_EQ(value(QStringLiteral("select KSEF || coalesce(KSEFPLIKKOR, '-') from FAKTURY where ID = %1").arg(a)), "O-");

    // A rejection of the file: the buyer's address put right, rebuilt after the question, back in the queue.
    exec(QStringLiteral("update FAKTURY set KSEFKOD = 430, KSEFPOWOD = 'Błąd weryfikacji pliku faktury' "
                        "where ID = %1").arg(a));
    exec("update KLIENCI set ADRES = 'ul. Polna 1A' || ascii_char(13) || ascii_char(10) || '30-001 Kraków' where ID = 1");
    tr().commit();
    window->reloadList();
    goTo(a);
    prompts.expectAsk(std::nullopt, Prompts::Answer::Yes).expectInform(std::nullopt, QStringLiteral("Korekta techniczna"));
    window->technicalCorrectionAction()->trigger();
    EXPECT_EQ(value(QStringLiteral("select KSEF || '|' || iif(KSEFSKROTKOR <> KSEFSKROT, 'nowy', 'ten sam') "
                                   "from FAKTURY where ID = %1").arg(a)),
              "W|nowy");
}

} // namespace
