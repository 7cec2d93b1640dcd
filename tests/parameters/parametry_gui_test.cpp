// The parameters window driven as the receptionist drives it: opening on a
// page, the fields and their stored forms, the notification switches and
// editor, the placeholder menus, the counters, OK and the ways of closing.
#include "parameters/ui/TForm_Parametry.h"

#include "notifications/ui/TForm_EdycjaPowiadomienia.h"
#include "parameters/ParameterValues.h"
#include "parameters/ui/KsefPage.h"
#include "data/SecretBox.h"
#include "data/base/AppPaths.h"
#include "invoicing/ksef/KsefCredentials.h"
#include "invoicing/ksef/KsefEndpoint.h"
#include "invoicing/ksef/KsefSenderSetup.h"
#include "invoicing/ksef/KsefSettings.h"
#include "data/DbAccess.h"
#include "data/fb/Connection.h"
#include "data/fb/Transaction.h"

#include "support/NextModal.h"
#include "support/Grab.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompts.h"
#include "support/ServicesFixture.h"
#include "support/TestCertificates.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;
using Answer = Prompts::Answer;

namespace {

// Read once at program start, so the fixture rows, the keys looked up and the expected years name
// the same year throughout the run.
const int kYear = QDate::currentDate().year();

// gtest builds a new fixture object for each test, but within one test run() reopens the same
// form. A second run() therefore also checks that the window loads its values afresh instead of
// showing what the last opening left behind.
class ParametryTest : public hv::test::ServicesFixture
{
protected:
    // The rows leave gaps on purpose: there is no ANumerP row for the current year, so that
    // counter has to read 0, and "Paragon" is a title the print combo does not offer. The ¦ in the
    // name stands for a line break.
    QString fixture() const override
    {
        // The adjacent literals are joined before arg runs, so %1 is replaced in the whole script.
        // A further %1 in another row would be replaced by the year too.
        return QStringLiteral(
            "insert into PARAMETRY values ('DaneObiektu', 'ObjNazwa', 'Hotel Lipa¦Spa');\n"
            "insert into PARAMETRY values ('DaneObiektu', 'ObjTelef', '22 111 11 11');\n"
            "insert into PARAMETRY values ('Faktura', 'DrukujJako', 'Paragon');\n"
            "insert into PARAMETRY values ('Faktura', 'ANumerF2023', '480');\n"
            "insert into PARAMETRY values ('Faktura', 'ANumerP2023', '12');\n"
            "insert into PARAMETRY values ('Faktura', 'ANumerF%1', '4');\n").arg(kYear);
    }

    // Opens the window on page; handle acts in it. Whatever handle leaves open
    // is closed with "Anuluj". Returns what Open returned.
    bool run(const QString &page, std::function<void()> handle)
    {
        // Set up before Open, because Open returns only after the window has been closed; the
        // handler has to be waiting by then.
        NextModal modal([&](QWidget *) {
            // A failed ASSERT inside handle returns from that lambda alone. Control comes back
            // here, and the check below closes a window still open, so Open can return and the
            // test does not hang.
            handle();
            if (form.isVisible())
                form.cancelButton()->click();
        });
        const bool saved = form.Open(page);
        // If Open came back without showing a window, the checks in handle would not have run and
        // the test would pass for nothing.
        EXPECT_TRUE(modal.seen());
        return saved;
    }

    // Gives "missing" where there is no row, so that a test can tell an absent parameter from one
    // stored as empty text. It reads committed rows, so it may also be called while the window is
    // open.
    QString stored(const QString &group, const QString &name)
    {
        const QStringList rows = committed(QStringLiteral(
            "select WARTOSC from PARAMETRY where GRUPA = '%1' and NAZWA = '%2'").arg(group, name));
        return rows.isEmpty() ? QStringLiteral("missing") : rows.first();
    }
    // Each row reads like "N|subject". The order by ID makes the index predictable: index 1 is the
    // notification with ID 2, index 2 the one with ID 3.
    QStringList notifications() { return committed(QStringLiteral("select AKTYW, TEMAT from POWIADOM order by ID")); }

    // Plays a second workstation. The write has its own connection and is committed before the
    // method returns, so the window meets it at its next look at the database.
    void otherWrites(const QString &group, const QString &name, const QString &value)
    {
        fb::Connection other;
        openOther(other);
        fb::Transaction t(other);
        writeParameter(t, group, name, value);
        t.commit();
    }

    // Sends key events instead of setting the text, so the memo goes through the same path as with
    // a user at the keyboard. The old text is deleted first, since keyClicks inserts at the
    // cursor.
    void typeInto(QPlainTextEdit *memo, const QString &text)
    {
        memo->setFocus();
        memo->selectAll();
        QTest::keyClick(memo, Qt::Key_Delete);
        QTest::keyClicks(memo, text);
    }

    // Declared before the form, so it is built first and destroyed last and outlives the window
    // that asks the questions.
    ScriptedPrompts prompts;
    TForm_Parametry form;
};

TEST_F(ParametryTest, OpensOnTheNamedPageWithTheTreeFocusedAndNothingModified)
{
    struct Case
    {
        QString asked;
        const char *page;
        const char *caption;
    };
    const std::vector<Case> cases{
        {QString(), "tsDaneObiektu", "Dane Obiektu"},
        {QStringLiteral("tsFaktura"), "tsFaktura", "Faktura"},
        {QStringLiteral("Powiadomienia"), "tsPowiadomienia", "Powiadomienia"},
        {QStringLiteral("KSeF"), "tsKSeF", "KSeF"},
        {QStringLiteral("nieznana"), "tsDaneObiektu", "Dane Obiektu"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.asked.toStdString());
        run(c.asked, [&] {
            EXPECT_EQ(form.windowTitle(), "Parametry  (wspólne)");
            EXPECT_EQ(form.currentPageName(), c.page);
            EXPECT_EQ(form.captionBar()->text(), c.caption);
            EXPECT_EQ(QApplication::focusWidget(), form.tree());
            EXPECT_FALSE(form.isModified());
            test::grabIfAsked(&form, QStringLiteral("parametry_") + QString::fromLatin1(c.page));
        });
    }
    QStringList nodes;
    for (int i = 0; i < form.tree()->topLevelItemCount(); ++i)
        nodes << form.tree()->topLevelItem(i)->text(0);
    EXPECT_EQ(nodes, (QStringList{"Dane Obiektu", "Powiadomienia", "Rezerwacja", "Faktura", "KSeF", "Inne"}));
}

TEST_F(ParametryTest, FieldsShowTheStoredValuesAndTheDefaults)
{
    run(QString(), [&] {
        // Stored as "Hotel Lipa¦Spa"; the separator becomes a line break in the memo.
        EXPECT_EQ(form.nameEdit()->toPlainText(), "Hotel Lipa\nSpa");
        EXPECT_FALSE(form.nipEdit()->isReadOnly());
        // From here to the payment methods the fixture has no rows, so the fields show their
        // defaults.
        EXPECT_EQ(form.nazwa1Edit()->text(), "Pobyt w hotelu, pokój <pokoj>");
        EXPECT_EQ(form.formatNumeruEdit()->text(), "FV/<rrrr>/<nr>");
        EXPECT_EQ(form.formatProformaEdit()->text(), "Pro/<rrrr>/<nr>");
        EXPECT_EQ(form.paymentMethodsEdit()->toPlainText(), "gotówka\nprzelew");
        // A stored title that is neither choice selects none.
        EXPECT_EQ(form.printAsCombo()->currentIndex(), -1);
        QStringList years;
        for (int i = 0; i < form.yearCombo()->count(); ++i)
            years << form.yearCombo()->itemText(i);
        // The years come from the stored counter keys. 2023 has both an ANumerF and an ANumerP row
        // and is still listed once.
        EXPECT_EQ(years, (QStringList{"2023", QString::number(kYear)}));
        EXPECT_EQ(form.yearCombo()->currentText(), QString::number(kYear));
        EXPECT_EQ(form.invoiceCounterEdit()->value(), 4);
        // No ANumerP row exists for the current year, and a missing counter shows as 0.
        EXPECT_EQ(form.proformaCounterEdit()->value(), 0);
        QTableWidget *grid = form.notificationGrid();
        // An ASSERT, because item() gives a null pointer for a row that is not there and the lines
        // below dereference it.
        ASSERT_EQ(grid->rowCount(), 4);
        EXPECT_EQ(grid->horizontalHeaderItem(0)->text(), " ");
        EXPECT_EQ(grid->horizontalHeaderItem(3)->text(), "Edytuj");
        EXPECT_EQ(grid->columnWidth(1), 140);
        EXPECT_EQ(grid->item(0, 1)->text(), "Nowa rezerwacja");
        EXPECT_EQ(grid->item(0, 0)->checkState(), Qt::Unchecked);
        EXPECT_FALSE(grid->item(0, 1)->flags().testFlag(Qt::ItemIsEditable));
        EXPECT_FALSE(grid->item(0, 3)->flags().testFlag(Qt::ItemIsEnabled)) << "the focus never goes there";
    });
}

// OK returns true even with nothing to write. The comparison covers the whole table, so a default
// shown in a field, such as the invoice number pattern, must not turn into a stored row.
TEST_F(ParametryTest, OkWithoutChangesWritesNothing)
{
    const QStringList before = committed(QStringLiteral("select GRUPA, NAZWA, WARTOSC from PARAMETRY"));
    EXPECT_TRUE(run(QString(), [&] { form.okButton()->click(); }));
    EXPECT_EQ(committed(QStringLiteral("select GRUPA, NAZWA, WARTOSC from PARAMETRY")), before);
}

TEST_F(ParametryTest, TwoLineNameAndPaymentMethodsAreStoredAndReadBack)
{
    EXPECT_TRUE(run(QString(), [&] {
        typeInto(form.nameEdit(), QStringLiteral("Hotel Pod Lipami"));
        QTest::keyClick(form.nameEdit(), Qt::Key_Return);
        QTest::keyClicks(form.nameEdit(), QStringLiteral("ul. Krotka 5"));
        typeInto(form.paymentMethodsEdit(), QStringLiteral("przelew"));
        // Three presses of Return leave three empty lines after "przelew". The stored value
        // expected below has none of them, so trailing empty lines must be dropped on saving.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(form.paymentMethodsEdit(), Qt::Key_Return);
        EXPECT_TRUE(form.isModified());
        form.okButton()->click();
        EXPECT_FALSE(form.isVisible());
    }));
    EXPECT_EQ(stored("DaneObiektu", "ObjNazwa"), "Hotel Pod Lipami¦ul. Krotka 5");
    EXPECT_EQ(stored("Faktura", "SposobyZaplaty"), "przelew");
    // A field nobody touched keeps its stored value.
    EXPECT_EQ(stored("DaneObiektu", "ObjTelef"), "22 111 11 11");
    run(QString(), [&] {
        EXPECT_EQ(form.nameEdit()->toPlainText(), "Hotel Pod Lipami\nul. Krotka 5");
        EXPECT_EQ(form.paymentMethodsEdit()->toPlainText(), "przelew");
    });
}

// OK may write just the fields edited here. The form still holds the old name and the counter 4
// from its opening; writing them back would undo "Hotel Dąb" and the counter 5.
TEST_F(ParametryTest, ValuesChangedElsewhereWhileOpenAreKept)
{
    EXPECT_TRUE(run(QString(), [&] {
        otherWrites(QStringLiteral("DaneObiektu"), QStringLiteral("ObjNazwa"), QStringLiteral("Hotel Dąb"));
        otherWrites(QStringLiteral("Faktura"), QStringLiteral("ANumerF%1").arg(kYear), QStringLiteral("5"));
        form.nipEdit()->setText(QStringLiteral("521-000-11-22"));
        form.okButton()->click();
    }));
    EXPECT_EQ(stored("DaneObiektu", "ObjNazwa"), "Hotel Dąb");
    EXPECT_EQ(stored("Faktura", QStringLiteral("ANumerF%1").arg(kYear)), "5");
    EXPECT_EQ(stored("DaneObiektu", "ObjNIP"), "521-000-11-22");
}

// A counter edited here and changed elsewhere is a conflict: loaded as 4, set to 2 here, stored as
// 5 by the other side. The whole save is refused, including the fields that had no conflict.
TEST_F(ParametryTest, CounterChangedElsewhereIsToldAndNothingIsSaved)
{
    const QString key = QStringLiteral("ANumerF%1").arg(kYear);
    EXPECT_TRUE(run(QStringLiteral("tsFaktura"), [&] {
        form.invoiceCounterEdit()->setValue(2);   // lowered: numbers 3 and 4 would repeat
        // This counter and the NIP are in no conflict. They are edited to show that the refusal is
        // all or nothing.
        form.proformaCounterEdit()->setValue(9);
        form.nipEdit()->setText(QStringLiteral("521-000-11-22"));
        otherWrites(QStringLiteral("Faktura"), key, QStringLiteral("5"));
        // The expected answer has to be queued before the click, because the warning comes up
        // while OK is being handled.
        prompts.expectWarn(std::nullopt, form.windowTitle());
        form.okButton()->click();
        // An ASSERT, since front() on an empty list is undefined. If it fails, run() still closes
        // the window.
        ASSERT_EQ(prompts.callsOf(ScriptedPrompts::Kind::Warn).size(), 1u);
        const QString told = prompts.callsOf(ScriptedPrompts::Kind::Warn).front().text;
        EXPECT_TRUE(told.contains(QStringLiteral("faktur roku %1").arg(kYear))) << told.toStdString();
        EXPECT_TRUE(told.contains("Nie zapisano")) << told.toStdString();
        EXPECT_TRUE(form.isVisible()) << "the user decides again";
        EXPECT_EQ(form.invoiceCounterEdit()->value(), 5) << "the counter as it stands now";
        EXPECT_EQ(stored("DaneObiektu", "ObjNIP"), "missing");
        EXPECT_EQ(stored("Faktura", QStringLiteral("ANumerP%1").arg(kYear)), "missing");
        // Saved again, the proforma counter typed still goes; the refreshed invoice counter is kept.
        EXPECT_EQ(form.proformaCounterEdit()->value(), 9);
        // No second warning is scripted. The counter was refreshed to 5 and now matches the
        // database, so it no longer counts as a change and this save goes through.
        form.okButton()->click();
        EXPECT_FALSE(form.isVisible());
    }));
    EXPECT_EQ(stored("Faktura", key), "5");
    EXPECT_EQ(stored("Faktura", QStringLiteral("ANumerP%1").arg(kYear)), "9");
    EXPECT_EQ(stored("DaneObiektu", "ObjNIP"), "521-000-11-22");
}

TEST_F(ParametryTest, ChoosingAnotherYearShowsItsCountersAndSavesThem)
{
    EXPECT_TRUE(run(QStringLiteral("tsFaktura"), [&] {
        form.invoiceCounterEdit()->setValue(40);   // dropped with the year change
        // The counter fields now belong to 2023. The 40 typed for the current year must not be
        // saved under either year, which is why both invoice counters are checked at the end.
        form.yearCombo()->setCurrentText(QStringLiteral("2023"));
        EXPECT_EQ(form.invoiceCounterEdit()->value(), 480);
        EXPECT_EQ(form.proformaCounterEdit()->value(), 12);
        form.proformaCounterEdit()->setValue(13);
        form.okButton()->click();
    }));
    EXPECT_EQ(stored("Faktura", "ANumerP2023"), "13");
    EXPECT_EQ(stored("Faktura", "ANumerF2023"), "480");
    EXPECT_EQ(stored("Faktura", QStringLiteral("ANumerF%1").arg(kYear)), "4");
}

TEST_F(ParametryTest, TickedNotificationIsSavedOnlyWithOk)
{
    const QStringList before = notifications();
    struct Case
    {
        const char *name;
        std::function<void()> close;
        bool saved;
    };
    // The order matters. The cases share one database and each expects the second notification
    // unticked at the start, because Space toggles it. The one case that saves therefore comes
    // last.
    const std::vector<Case> cases{
        {"Anuluj", [&] { form.cancelButton()->click(); }, false},
        {"close, No", [&] {
             prompts.expectAsk(QStringLiteral("Czy zapisać zmiany?"), Answer::No, form.windowTitle());
             form.close();
         }, false},
        {"Esc, Cancel then Anuluj", [&] {
             // Cancel keeps the window open with the tick still pending. "Anuluj" then drops it
             // without asking again, so a single question is scripted.
             prompts.expectAsk(QStringLiteral("Czy zapisać zmiany?"), Answer::Cancel);
             QTest::keyClick(&form, Qt::Key_Escape);
             EXPECT_TRUE(form.isVisible());
             form.cancelButton()->click();
         }, false},
        {"close, Yes", [&] {
             prompts.expectAsk(QStringLiteral("Czy zapisać zmiany?"), Answer::Yes);
             form.close();
         }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        run(QStringLiteral("tsPowiadomienia"), [&] {
            QTableWidget *grid = form.notificationGrid();
            grid->setFocus();
            grid->setCurrentCell(1, 0);
            QTest::keyClick(grid, Qt::Key_Space);
            EXPECT_EQ(grid->item(1, 0)->checkState(), Qt::Checked);
            EXPECT_TRUE(form.isModified());
            // The tick is written to the database at once and stays uncommitted. OK has to commit
            // it and the other ways of closing have to roll it back.
            EXPECT_EQ(seen(QStringLiteral("select AKTYW from POWIADOM where ID = 2")), QStringList{"T"});
            c.close();
            EXPECT_FALSE(form.isVisible());
        });
        QStringList expected = before;
        // Only the first character, the AKTYW flag, is swapped: "N|subject" becomes "T|subject".
        if (c.saved)
            expected[1].replace(0, 1, QStringLiteral("T"));
        EXPECT_EQ(notifications(), expected);
        // After a refusal the window's own side must be back to the old rows as well, not just the
        // committed view.
        EXPECT_EQ(seen(QStringLiteral("select AKTYW, TEMAT from POWIADOM order by ID")), expected);
    }
}

TEST_F(ParametryTest, NotificationEditorSavesArePendingUntilOk)
{
    const QStringList before = notifications();
    struct Case
    {
        const char *way;
        std::function<void(QTableWidget *)> openEditor;   // on the third row
        bool ok;
    };
    // Three ways into the editor for the same row. The first two end with "Anuluj", so the rows
    // read before the loop still hold when the third case starts.
    const std::vector<Case> cases{
        {"Edytuj, Anuluj", [](QTableWidget *grid) { grid->findChild<QPushButton *>("btnEdytuj2")->click(); }, false},
        {"Enter, Anuluj", [](QTableWidget *grid) {
             grid->setFocus();
             grid->setCurrentCell(2, 0);
             QTest::keyClick(grid, Qt::Key_Return);
         }, false},
        {"double click, OK", [](QTableWidget *grid) {
             // A real double click: the press, then the double click.
             const QPoint at = grid->visualItemRect(grid->item(2, 1)).center();
             QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
         }, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.way);
        run(QStringLiteral("tsPowiadomienia"), [&] {
            // A second modal inside the first. It must be waiting before openEditor runs, because
            // the editor is opened, filled in and closed within that call.
            NextModal editor([&](QWidget *w) {
                EXPECT_EQ(w, form.notificationEditor());
                EXPECT_EQ(form.notificationEditor()->definition().id, 3);
                form.notificationEditor()->subjectEdit()->setText(QStringLiteral("Usunięto rezerwację"));
                // This is the editor's own OK. It hands the new subject to the grid, while the
                // commit waits for the OK of the parameters window.
                form.notificationEditor()->okButton()->click();
            });
            c.openEditor(form.notificationGrid());
            EXPECT_TRUE(editor.seen());
            EXPECT_EQ(form.notificationGrid()->item(2, 2)->text(), "Usunięto rezerwację");
            EXPECT_TRUE(form.isModified());
            EXPECT_EQ(notifications(), before) << "nothing is committed before OK";
            (c.ok ? form.okButton() : form.cancelButton())->click();
        });
        QStringList expected = before;
        if (c.ok)
            expected[2] = QStringLiteral("N|Usunięto rezerwację");
        EXPECT_EQ(notifications(), expected);
    }
}

TEST_F(ParametryTest, PlaceholderMenusAppendAndSelectThePlaceholder)
{
    run(QStringLiteral("tsRezerwacja"), [&] {
        form.nazwa2Edit()->setText(QStringLiteral("Okres: "));
        // The click returns while the menu is still showing, so the test can go on to inspect it
        // and pick an entry.
        form.nazwa2Button()->click();
        EXPECT_TRUE(form.lineNameMenu()->isVisible());
        EXPECT_TRUE(form.nazwa2Button()->isDown());
        EXPECT_EQ(QApplication::focusWidget(), form.nazwa2Edit());
        EXPECT_EQ(form.nazwa2Edit()->selectedText(), "Okres: ");
        QStringList captions;
        for (QAction *a : form.lineNameMenu()->actions())
            captions << a->text();
        EXPECT_EQ(captions, (QStringList{"Numer pokoju - <pokoj>", "Okres pobytu - <okres>", "Ilość dni - <dni>"}));
        // The whole text "Okres: " is selected at this point, yet the placeholder is added at the
        // end and does not replace the selection. Afterwards just the new part is selected, ready
        // to be typed over.
        form.lineNameMenu()->actions().at(1)->trigger();
        // trigger() runs the action without closing the menu as a mouse click would, so it is
        // hidden by hand.
        form.lineNameMenu()->hide();
        EXPECT_EQ(form.nazwa2Edit()->text(), "Okres: <okres>");
        EXPECT_EQ(form.nazwa2Edit()->selectedText(), "<okres>");
        // The button may come up a little after the menu has gone, so the check waits for up to
        // two seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !form.nazwa2Button()->isDown(); }, 2000));

        form.tree()->setCurrentItem(form.tree()->topLevelItem(3));
        form.formatProformaButton()->click();
        // Both number pattern fields use this one menu. It acts on the field whose button was
        // clicked last, which is why the same restore action gives the proforma default first and
        // the invoice default after the second click.
        QMenu *menu = form.patternMenu();
        ASSERT_TRUE(menu->isVisible());
        QMenu *padded = nullptr;
        QAction *restore = nullptr;
        for (QAction *a : menu->actions()) {
            if (a->menu())
                padded = a->menu();
            if (a->text() == "Przywróć format domyślny")
                restore = a;
        }
        ASSERT_TRUE(padded && restore);
        EXPECT_EQ(padded->actions().size(), 8);
        form.formatProformaEdit()->setText(QStringLiteral("P/"));
        // The submenu starts at two digits, so index 1 is the three-digit entry and "P/" becomes
        // "P/<nr3>".
        padded->actions().at(1)->trigger();   // 3 digits
        EXPECT_EQ(form.formatProformaEdit()->text(), "P/<nr3>");
        restore->trigger();
        menu->hide();
        EXPECT_EQ(form.formatProformaEdit()->text(), "Pro/<rrrr>/<nr>");
        form.formatNumeruEdit()->setText(QStringLiteral("X"));
        form.formatNumeruButton()->click();
        restore->trigger();
        menu->hide();
        EXPECT_EQ(form.formatNumeruEdit()->text(), "FV/<rrrr>/<nr>");
    });
}

TEST_F(ParametryTest, MemosHoldAtMost250Characters)
{
    run(QStringLiteral("tsFaktura"), [&] {
        // Setting the text from code involves no key presses, so the limit must hold for inserted
        // text too: of 300 characters kMemoLength remain.
        form.noteEdit()->setPlainText(QString(300, u'x'));
        EXPECT_EQ(form.noteEdit()->toPlainText().size(), TForm_Parametry::kMemoLength);
    });
}

} // namespace

namespace {

namespace ks = hv::invoicing::ksef;
namespace pm = hv::parameters;
using hv::test::TestCertificates;

// The KSeF page, with a fixed machine identity for the workstation's certificate.
class ParametryKsefTest : public ParametryTest
{
protected:
    void SetUp() override
    {
        ParametryTest::SetUp();
        useMachineId("00112233445566778899aabbccddeeff");
        ASSERT_TRUE(certs.isValid());
        made = certs.make(QStringLiteral("hotel"), TestCertificates::Key::Rsa, QStringLiteral("01F20A5D352AE590"));
        ASSERT_TRUE(made.ok) << made.error.toStdString();
    }
    void TearDown() override
    {
        SecretBox::setMachineIdPathOverride(QString());
        ParametryTest::TearDown();
    }
    void useMachineId(const QByteArray &id)
    {
        const QString path = dataDir.filePath(QStringLiteral("machine-id-") + QString::fromLatin1(id.left(4)));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(id + "\n");
        f.close();
        SecretBox::setMachineIdPathOverride(path);
    }
    // The answers of choosing the certificate with its password-protected key, one wrong password first.
    void expectChoice()
    {
        prompts.expectOpenFile(made.certificatePem, QStringLiteral("Certyfikat KSeF typu Offline: plik certyfikatu"));
        prompts.expectOpenFile(made.encryptedKeyPem, QStringLiteral("Certyfikat KSeF typu Offline: klucz prywatny"));
        prompts.expectPassword(QStringLiteral("zle-haslo"));
        prompts.expectWarn(QStringLiteral("Nieprawidłowe hasło klucza prywatnego."));
        prompts.expectPassword(QStringLiteral("tajne-haslo"));
    }
    KsefPage *page() { return form.ksefPage(); }
    // The whole page, not only what its scroll area shows.
    void grabPage(const QString &name)
    {
        QCoreApplication::processEvents();
        test::grabIfAsked(page()->findChild<QScrollArea *>()->widget(), name);
    }

    TestCertificates certs;
    TestCertificates::Made made;
};

TEST_F(ParametryKsefTest, EnvironmentExemptionAndPaymentFormsAreSavedWithOk)
{
    EXPECT_TRUE(run(QStringLiteral("KSeF"), [&] {
        EXPECT_EQ(form.currentPageName(), "tsKSeF");
        EXPECT_EQ(page()->environmentCombo()->currentText(), "Produkcyjne");
        EXPECT_EQ(page()->addressLabel()->text(), "https://qr.ksef.mf.gov.pl");
        // The methods of the invoice page, each with its usual form.
        QTableWidget *grid = page()->paymentGrid();
        ASSERT_EQ(grid->rowCount(), 2);
        EXPECT_EQ(grid->item(0, 0)->text(), "gotówka");
        EXPECT_EQ(page()->paymentFormCombo(0)->currentText(), "1 – gotówka");
        EXPECT_EQ(grid->item(1, 0)->text(), "przelew");
        EXPECT_EQ(page()->paymentFormCombo(1)->currentText(), "6 – przelew");
        EXPECT_FALSE(form.isModified());
        test::grabIfAsked(&form, QStringLiteral("parametry_ksef"));

        // By keyboard: the environment, the basis, its source, a form.
        QComboBox *environment = page()->environmentCombo();
        environment->setFocus();
        QTest::keyClick(environment, Qt::Key_Down);
        QTest::keyClick(environment, Qt::Key_Down);
        EXPECT_EQ(environment->currentText(), "Testowe");
        EXPECT_EQ(page()->addressLabel()->text(), "https://qr-test.ksef.mf.gov.pl");
        QTest::keyClick(environment, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), page()->basisEdit());
        QTest::keyClicks(page()->basisEdit(), QStringLiteral("art. 43 ust. 1 pkt 36 ustawy"));
        QTest::keyClick(page()->basisEdit(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), page()->sourceCombo());
        QTest::keyClick(page()->sourceCombo(), Qt::Key_Down);
        EXPECT_EQ(page()->sourceCombo()->currentData().toString(), "dyrektywa");
        QTest::keyClick(page()->sourceCombo(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), page()->paymentFormCombo(0));
        QTest::keyClick(page()->paymentFormCombo(0), Qt::Key_Down);
        EXPECT_EQ(page()->paymentFormCombo(0)->currentText(), "2 – karta");
        EXPECT_TRUE(form.isModified());

        // A method added on the invoice page gets its row; the choice made stays.
        form.paymentMethodsEdit()->setPlainText(QString::fromUtf8("gotówka\nprzelew\nBLIK\nVoucher hotelowy"));
        ASSERT_EQ(grid->rowCount(), 4);
        EXPECT_EQ(page()->paymentFormCombo(0)->currentText(), "2 – karta");
        EXPECT_EQ(page()->paymentFormCombo(2)->currentText(), "7 – mobilna");
        EXPECT_EQ(page()->paymentFormCombo(3)->currentText(), "(nie podawać)");
        form.okButton()->click();
        EXPECT_FALSE(form.isVisible());
    }));
    EXPECT_EQ(stored("KSeF", "Srodowisko"), "test");
    EXPECT_EQ(stored("KSeF", "PodstawaZwolnienia"), "art. 43 ust. 1 pkt 36 ustawy");
    EXPECT_EQ(stored("KSeF", "ZrodloZwolnienia"), "dyrektywa");
    EXPECT_EQ(stored("KSeF", "FormyPlatnosci"), QString::fromUtf8("gotówka=2\r\nprzelew=6\r\nBLIK=7"));
    run(QStringLiteral("KSeF"), [&] {
        EXPECT_EQ(page()->environmentCombo()->currentText(), "Testowe");
        EXPECT_EQ(page()->sourceCombo()->currentData().toString(), "dyrektywa");
        EXPECT_EQ(page()->paymentFormCombo(0)->currentText(), "2 – karta");
        EXPECT_FALSE(form.isModified());
    });
}

TEST_F(ParametryKsefTest, TheOfflineCertificateIsChosenShownAndKeptSealedOnlyWithOk)
{
    // Chosen, then the window cancelled: nothing is kept.
    expectChoice();
    prompts.expectAsk(std::nullopt, Answer::No);   // leave without saving
    run(QStringLiteral("KSeF"), [&] {
        EXPECT_FALSE(page()->offlineGroup()->removeButton()->isEnabled());
        EXPECT_TRUE(page()->offlineGroup()->text().startsWith("Nie wybrano certyfikatu")) << qPrintable(page()->offlineGroup()->text());
        page()->offlineGroup()->chooseButton()->click();
        EXPECT_TRUE(form.isModified());
        form.reject();
    });
    EXPECT_EQ(ks::KsefCredentials::read(ks::credentialUse::Offline).status, ks::KsefCredentials::Status::Missing);

    expectChoice();
    EXPECT_TRUE(run(QStringLiteral("KSeF"), [&] {
        page()->offlineGroup()->chooseButton()->click();
        const QString shown = page()->offlineGroup()->text();
        EXPECT_TRUE(shown.contains("CN=Hotel Testowy")) << qPrintable(shown);
        EXPECT_TRUE(shown.contains("Numer seryjny: 01F20A5D352AE590")) << qPrintable(shown);
        EXPECT_TRUE(shown.contains("Ważny: od " + QDate::currentDate().toString("dd-MM-yyyy"))) << qPrintable(shown);
        EXPECT_TRUE(shown.contains("Klucz: RSA 2048")) << qPrintable(shown);
        EXPECT_TRUE(shown.contains("po naciśnięciu OK")) << qPrintable(shown);
        grabPage(QStringLiteral("parametry_ksef_certyfikat"));
        form.okButton()->click();
    }));
    const auto kept = ks::KsefCredentials::read(ks::credentialUse::Offline);
    ASSERT_EQ(kept.status, ks::KsefCredentials::Status::Ok);
    EXPECT_EQ(kept.credential->serialHex, "01F20A5D352AE590");
    EXPECT_EQ(kept.credential->certificateDer, TestCertificates::readFile(made.certificateDer));
    EXPECT_EQ(prompts.pending(), 0);

    // Neither the database, the settings file nor the log holds it.
    const QByteArray keyBody = TestCertificates::readFile(made.keyPem).split('\n').value(1);
    const QByteArray certBody = TestCertificates::readFile(made.certificatePem).split('\n').value(1);
    const QByteArray database = committed(QStringLiteral("select GRUPA || NAZWA || coalesce(WARTOSC, '') from PARAMETRY"))
                                    .join('\n').toUtf8();
    for (const QByteArray &where : {database, TestCertificates::readFile(AppPaths::settingsFile()),
                                    TestCertificates::readFile(logPath()),
                                    TestCertificates::readFile(ks::KsefCredentials::filePath())}) {
        EXPECT_FALSE(where.contains(keyBody));
        EXPECT_FALSE(where.contains(certBody));
        EXPECT_FALSE(where.contains(kept.credential->privateKey.toBase64().mid(0, 40)));
    }

    // Shown as kept when the window opens again; removed only with OK.
    prompts.expectAsk(QString::fromUtf8("Usunąć certyfikat KSeF typu Offline z tego stanowiska?\n"
                                        "Bez niego faktura, której nie ma jeszcze w KSeF, nie może być wydana nabywcy."),
                      Answer::Yes);
    EXPECT_TRUE(run(QStringLiteral("KSeF"), [&] {
        const QString shown = page()->offlineGroup()->text();
        EXPECT_TRUE(shown.contains("01F20A5D352AE590")) << qPrintable(shown);
        EXPECT_FALSE(shown.contains("po naciśnięciu OK")) << qPrintable(shown);
        EXPECT_FALSE(form.isModified());
        page()->offlineGroup()->removeButton()->setFocus();
        QTest::keyClick(page()->offlineGroup()->removeButton(), Qt::Key_Space);
        EXPECT_TRUE(page()->offlineGroup()->text().contains("zostanie usunięty"));
        EXPECT_EQ(ks::KsefCredentials::read(ks::credentialUse::Offline).status, ks::KsefCredentials::Status::Ok);
        form.okButton()->click();
    }));
    EXPECT_EQ(ks::KsefCredentials::read(ks::credentialUse::Offline).status, ks::KsefCredentials::Status::Missing);
}

TEST_F(ParametryKsefTest, WrongFilesAreRefusedAndACopyFromAnotherComputerIsSaid)
{
    const auto other = certs.make(QStringLiteral("inny"), TestCertificates::Key::Ec, QStringLiteral("1122334455667788"));
    const auto notKsef = certs.make(QStringLiteral("obcy"), TestCertificates::Key::Rsa, QStringLiteral("1234"));
    ASSERT_TRUE(other.ok && notKsef.ok);
    // A key that is not the certificate's; a certificate without KSeF's serial; a key file given as the certificate.
    prompts.expectOpenFile(made.certificateDer);
    prompts.expectOpenFile(other.keyPem);
    prompts.expectWarn(QStringLiteral("Klucz prywatny nie należy do wybranego certyfikatu."));
    prompts.expectOpenFile(notKsef.certificatePem);
    prompts.expectWarn(QStringLiteral("Numer seryjny certyfikatu (1234) nie ma 16 cyfr szesnastkowych: "
                                      "to nie jest certyfikat KSeF."));
    prompts.expectOpenFile(made.keyPem);
    prompts.expectWarn(QStringLiteral("Plik nie zawiera certyfikatu X.509 (PEM ani DER).\n") + made.keyPem);
    run(QStringLiteral("KSeF"), [&] {
        for (int i = 0; i < 3; ++i)
            page()->offlineGroup()->chooseButton()->click();
        EXPECT_FALSE(form.isModified());
        EXPECT_TRUE(page()->offlineGroup()->text().startsWith("Nie wybrano certyfikatu")) << qPrintable(page()->offlineGroup()->text());
    });
    EXPECT_EQ(prompts.pending(), 0);

    // Kept here, then the data folder seen from another computer.
    KsefPage here;
    expectChoice();
    here.offlineGroup()->chooseCertificate();
    ASSERT_TRUE(here.saveCredentials());
    useMachineId("ffeeddccbbaa99887766554433221100");
    run(QStringLiteral("KSeF"), [&] {
        EXPECT_TRUE(page()->offlineGroup()->text().contains("należy do innego komputera"))
            << qPrintable(page()->offlineGroup()->text());
        EXPECT_TRUE(page()->offlineGroup()->removeButton()->isEnabled());
    });
}

const QString kToken = QStringLiteral("20260105-EC-0123456789-ABCDEF0123-45|nip-7251801126|0f1e2d3c4b5a69788796a5b4c3d2e1f0");
const QString kTokenSecret = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0");

// Every text the window and its prompts showed.
QStringList shownTexts(const QWidget &form, const ScriptedPrompts &prompts)
{
    QStringList texts;
    for (const QLabel *label : form.findChildren<QLabel *>())
        texts << label->text() << label->toolTip();
    for (const QLineEdit *edit : form.findChildren<QLineEdit *>())
        texts << edit->displayText() << edit->placeholderText();
    for (const auto &call : prompts.calls())
        texts << call.caption << call.text;
    return texts;
}

TEST_F(ParametryKsefTest, TheAuthenticationTokenIsTypedKeptSealedAndNeverShownAgain)
{
    // Typed by keyboard into a password field; kept only with OK.
    EXPECT_TRUE(run(QStringLiteral("KSeF"), [&] {
        KsefCredentialGroup *auth = page()->authenticationGroup();
        EXPECT_TRUE(auth->text().startsWith("Nie wybrano certyfikatu ani tokenu")) << qPrintable(auth->text());
        EXPECT_FALSE(auth->removeButton()->isEnabled());
        QLineEdit *token = auth->tokenEdit();
        ASSERT_TRUE(token);
        EXPECT_EQ(token->echoMode(), QLineEdit::Password);
        token->setFocus();
        QTest::keyClicks(token, kToken);
        EXPECT_TRUE(form.isModified());
        EXPECT_EQ(auth->text(), "Token zostanie zapisany na tym stanowisku po naciśnięciu OK.");
        EXPECT_EQ(ks::KsefCredentials::read(ks::credentialUse::Authentication).status,
                  ks::KsefCredentials::Status::Missing);
        for (const QString &text : shownTexts(form, prompts))
            EXPECT_FALSE(text.contains(kTokenSecret)) << qPrintable(text);
        grabPage(QStringLiteral("parametry_ksef_token"));
        QTest::keyClick(token, Qt::Key_Return);   // the window's default button: OK
        EXPECT_FALSE(form.isVisible());
    }));
    const auto kept = ks::KsefCredentials::read(ks::credentialUse::Authentication);
    ASSERT_EQ(kept.status, ks::KsefCredentials::Status::Ok);
    EXPECT_EQ(kept.credential->kind, ks::KsefCredential::Kind::Token);
    EXPECT_EQ(kept.credential->token, kToken);
    EXPECT_EQ(ks::KsefCredentials::read(ks::credentialUse::Offline).status, ks::KsefCredentials::Status::Missing);

    // Neither the database, the settings file, the log nor the store holds it in clear.
    const QByteArray database = committed(QStringLiteral("select GRUPA || NAZWA || coalesce(WARTOSC, '') from PARAMETRY"))
                                    .join('\n').toUtf8();
    for (const QByteArray &where : {database, TestCertificates::readFile(AppPaths::settingsFile()),
                                    TestCertificates::readFile(logPath()),
                                    TestCertificates::readFile(ks::KsefCredentials::filePath())}) {
        EXPECT_FALSE(where.contains(kTokenSecret.toUtf8()));
        EXPECT_FALSE(where.contains(kTokenSecret.toUtf8().toBase64()));
    }

    // Opened again: only that a token is kept; removed, after asking, with OK.
    prompts.expectAsk(QString::fromUtf8("Usunąć z tego stanowiska certyfikat lub token do uwierzytelniania w KSeF?\n"
                                        "Bez nich to stanowisko nie wysyła faktur do KSeF."),
                      Answer::Yes, QStringLiteral("Uwierzytelnianie w KSeF"));
    EXPECT_TRUE(run(QStringLiteral("KSeF"), [&] {
        KsefCredentialGroup *auth = page()->authenticationGroup();
        EXPECT_TRUE(auth->text().startsWith("Na tym stanowisku zapisano token KSeF")) << qPrintable(auth->text());
        EXPECT_TRUE(auth->tokenEdit()->text().isEmpty());
        EXPECT_FALSE(form.isModified());
        for (const QString &text : shownTexts(form, prompts))
            EXPECT_FALSE(text.contains(kTokenSecret)) << qPrintable(text);
        auth->removeButton()->setFocus();
        QTest::keyClick(auth->removeButton(), Qt::Key_Space);
        EXPECT_TRUE(auth->text().contains("Zostaną usunięte po naciśnięciu OK.")) << qPrintable(auth->text());
        EXPECT_EQ(ks::KsefCredentials::read(ks::credentialUse::Authentication).status, ks::KsefCredentials::Status::Ok);
        form.okButton()->click();
    }));
    EXPECT_EQ(ks::KsefCredentials::read(ks::credentialUse::Authentication).status,
              ks::KsefCredentials::Status::Missing);
    EXPECT_EQ(prompts.pending(), 0);
}

TEST_F(ParametryKsefTest, ACertificateIsChosenForAuthenticationAndATokenTypedReplacesIt)
{
    prompts.expectOpenFile(made.certificatePem, QStringLiteral("Uwierzytelnianie w KSeF: plik certyfikatu"));
    prompts.expectOpenFile(made.keyPem, QStringLiteral("Uwierzytelnianie w KSeF: klucz prywatny"));
    EXPECT_TRUE(run(QStringLiteral("KSeF"), [&] {
        KsefCredentialGroup *auth = page()->authenticationGroup();
        auth->chooseButton()->click();
        const QString shown = auth->text();
        EXPECT_TRUE(shown.contains("Podmiot: CN=Hotel Testowy")) << qPrintable(shown);
        EXPECT_TRUE(shown.contains("Numer seryjny: 01F20A5D352AE590")) << qPrintable(shown);
        EXPECT_TRUE(shown.contains("Ważny: od ")) << qPrintable(shown);
        EXPECT_TRUE(shown.contains("po naciśnięciu OK")) << qPrintable(shown);
        EXPECT_TRUE(page()->offlineGroup()->text().startsWith("Nie wybrano certyfikatu")) << "the other use stays";
        grabPage(QStringLiteral("parametry_ksef_uwierzytelnianie"));
        form.okButton()->click();
    }));
    auto kept = ks::KsefCredentials::read(ks::credentialUse::Authentication);
    ASSERT_EQ(kept.status, ks::KsefCredentials::Status::Ok);
    EXPECT_EQ(kept.credential->kind, ks::KsefCredential::Kind::Certificate);
    EXPECT_EQ(kept.credential->certificateDer, TestCertificates::readFile(made.certificateDer));
    EXPECT_EQ(ks::KsefCredentials::read(ks::credentialUse::Offline).status, ks::KsefCredentials::Status::Missing);

    // A token with a space (pasted with the next line) is refused before anything is kept; one typed right replaces the certificate.
    prompts.expectWarn(QString::fromUtf8("Token KSeF nie może zawierać spacji, znaków końca wiersza ani polskich liter: "
                                         "wklej go dokładnie tak, jak wydał go KSeF.\n"
                                         "Nie zapisano żadnych zmian parametrów."));
    EXPECT_TRUE(run(QStringLiteral("KSeF"), [&] {
        KsefCredentialGroup *auth = page()->authenticationGroup();
        EXPECT_TRUE(auth->text().contains("01F20A5D352AE590")) << qPrintable(auth->text());
        auth->tokenEdit()->setText(kToken + QStringLiteral(" nip"));
        EXPECT_EQ(auth->text(), "Token zostanie zapisany na tym stanowisku po naciśnięciu OK i zastąpi wybrany certyfikat.");
        form.okButton()->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), auth->tokenEdit());
        EXPECT_EQ(ks::KsefCredentials::read(ks::credentialUse::Authentication).credential->kind,
                  ks::KsefCredential::Kind::Certificate);
        auth->tokenEdit()->setText(kToken);
        form.okButton()->click();
        EXPECT_FALSE(form.isVisible());
    }));
    kept = ks::KsefCredentials::read(ks::credentialUse::Authentication);
    ASSERT_EQ(kept.status, ks::KsefCredentials::Status::Ok);
    EXPECT_EQ(kept.credential->kind, ks::KsefCredential::Kind::Token);
    EXPECT_TRUE(kept.credential->certificateDer.isEmpty());
    EXPECT_EQ(prompts.pending(), 0);
}

TEST_F(ParametryKsefTest, TheStandInAddressAndAuthorityAreSavedAndSendingUsesThem)
{
    const test::TestCertificate authority = test::makeTestAuthority(certs.filePath(QString()), QStringLiteral("Zastepczy"));
    ASSERT_FALSE(authority.certificateDer.isEmpty()) << authority.error.toStdString();
    otherWrites(QStringLiteral("DaneObiektu"), QStringLiteral("ObjNIP"), QStringLiteral("725-18-01-126"));

    // A key file is no authority; then the authority's file, the address and a token by keyboard.
    prompts.expectOpenFile(made.keyPem, QStringLiteral("Dodatkowy urząd certyfikacji: plik certyfikatu (PEM)"));
    prompts.expectWarn(QString::fromUtf8("Plik nie zawiera certyfikatu urzędu certyfikacji w formacie PEM:\n") + made.keyPem,
                       QStringLiteral("Dodatkowy urząd certyfikacji"));
    prompts.expectOpenFile(authority.certificatePem);
    EXPECT_TRUE(run(QStringLiteral("KSeF"), [&] {
        EXPECT_EQ(page()->apiAddressEdit()->placeholderText(), "pusty: https://api.ksef.mf.gov.pl/v2");
        EXPECT_FALSE(page()->caClearButton()->isEnabled());
        QTest::keyClick(page()->caChooseButton(), Qt::Key_Space);
        EXPECT_TRUE(page()->caFileEdit()->text().isEmpty());
        EXPECT_FALSE(form.isModified());
        QTest::keyClick(page()->caChooseButton(), Qt::Key_Space);
        EXPECT_EQ(page()->caFileEdit()->text(), authority.certificatePem);
        EXPECT_TRUE(page()->caSubjectLabel()->text().startsWith("Podmiot: C=PL, O=Testowe CA, CN=Zastepczy\nWażny do "))
            << qPrintable(page()->caSubjectLabel()->text());
        page()->apiAddressEdit()->setFocus();
        QTest::keyClicks(page()->apiAddressEdit(), QStringLiteral(" https://127.0.0.1:8443/v2/ "));
        page()->authenticationGroup()->tokenEdit()->setText(kToken);
        grabPage(QStringLiteral("parametry_ksef_zastepczy"));
        form.okButton()->click();
        EXPECT_FALSE(form.isVisible());
    }));
    EXPECT_EQ(stored("KSeF", "AdresApi"), "https://127.0.0.1:8443/v2/");
    EXPECT_EQ(stored("KSeF", "PlikCA"), authority.certificatePem);
    const ks::KsefSettings settings = ks::readKsefSettings(TDM::instance());
    EXPECT_EQ(settings.apiAddressOverride, "https://127.0.0.1:8443/v2/");
    EXPECT_EQ(ks::ksefEndpoint(settings), (ks::KsefEndpoint{QUrl("https://127.0.0.1:8443/v2"), authority.certificatePem}));

    // What the sender is started with after OK: the stand-in and the token.
    QString why;
    const auto config = ks::senderConfig(TDM::instance(), QStringLiteral("baza"), fb::ConnectParams{}, &why);
    ASSERT_TRUE(config) << why.toStdString();
    EXPECT_EQ(config->endpoint, ks::ksefEndpoint(settings));
    EXPECT_EQ(config->credential.kind, ks::api::KsefAuthCredential::Kind::Token);
    EXPECT_EQ(config->credential.token, kToken);
    EXPECT_EQ(config->sellerNip, "7251801126");

    // Cleared again: the environment's address and only the system's authorities.
    EXPECT_TRUE(run(QStringLiteral("KSeF"), [&] {
        EXPECT_EQ(page()->apiAddressEdit()->text(), "https://127.0.0.1:8443/v2/");
        EXPECT_TRUE(page()->caSubjectLabel()->text().contains("Zastepczy"));
        page()->apiAddressEdit()->clear();
        page()->caClearButton()->click();
        EXPECT_TRUE(page()->caFileEdit()->text().isEmpty());
        form.okButton()->click();
    }));
    EXPECT_EQ(ks::ksefEndpoint(ks::readKsefSettings(TDM::instance())),
              (ks::KsefEndpoint{QUrl("https://api.ksef.mf.gov.pl/v2"), QString()}));
    EXPECT_EQ(prompts.pending(), 0);
}

TEST_F(ParametryKsefTest, AnAddressThatIsNotHttpsIsRefusedAndNothingIsSaved)
{
    const QString told = QString::fromUtf8("Adres API KSeF musi być adresem https:// serwera, np. https://localhost:8443/v2 "
                                           "(pusty: adres wybranego środowiska).\nNie zapisano żadnych zmian parametrów.");
    for (const QString address : {QStringLiteral("http://127.0.0.1:8443/v2"), QStringLiteral("127.0.0.1:8443/v2"),
                                  QStringLiteral("https://"), QStringLiteral("ftp://ksef.example.pl/v2"),
                                  QStringLiteral("https://ksef.example.pl/v2?x=1"),
                                  QStringLiteral("https://uzytkownik@ksef.example.pl/v2")}) {
        SCOPED_TRACE(address.toStdString());
        prompts.expectWarn(told, QStringLiteral("Parametry  (wspólne)"));
        run(QStringLiteral("tsDaneObiektu"), [&] {
            form.findChild<QLineEdit *>("edObjTelef")->setText(QStringLiteral("22 999 99 99"));
            page()->apiAddressEdit()->setText(address);
            page()->authenticationGroup()->tokenEdit()->setText(kToken);
            form.okButton()->click();
            // Shown where it is to be corrected.
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(form.currentPageName(), "tsKSeF");
            EXPECT_EQ(QApplication::focusWidget(), page()->apiAddressEdit());
        });
        EXPECT_EQ(stored("KSeF", "AdresApi"), "missing");
        EXPECT_EQ(stored("DaneObiektu", "ObjTelef"), "22 111 11 11");
        EXPECT_EQ(ks::KsefCredentials::read(ks::credentialUse::Authentication).status,
                  ks::KsefCredentials::Status::Missing);
    }
    // The same rule where the values are written.
    pm::ParameterValues shown = pm::readParameterValues(TDM::instance(), kYear);
    pm::ParameterValues edited = shown;
    edited.ksefApiAddress = QStringLiteral("http://127.0.0.1:8443/v2");
    EXPECT_THROW(pm::saveParameterValues(session.transaction(), shown, edited), pm::ParameterRefused);
    EXPECT_EQ(prompts.pending(), 0);
}

TEST_F(ParametryKsefTest, KeyboardWalksThroughTheCredentialsAndTheStandInFields)
{
    run(QStringLiteral("KSeF"), [&] {
        QWidget *last = page()->paymentFormCombo(page()->paymentGrid()->rowCount() - 1);
        last->setFocus();
        std::vector<QWidget *> expected{page()->authenticationGroup()->chooseButton(),
                                        page()->authenticationGroup()->tokenEdit(),
                                        page()->offlineGroup()->chooseButton(), page()->apiAddressEdit(),
                                        page()->caChooseButton()};
        for (QWidget *next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), next)
                << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "none");
        }
        // The mnemonics of the page reach the token and the address.
        QTest::keyClick(&form, Qt::Key_T, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), page()->authenticationGroup()->tokenEdit());
        QTest::keyClick(&form, Qt::Key_A, Qt::AltModifier);
        EXPECT_EQ(QApplication::focusWidget(), page()->apiAddressEdit());
    });
}

} // namespace
