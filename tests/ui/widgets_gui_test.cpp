/*
 * Exercises Qt prompts, file dialogs, window placement and a read-only value box, comparing what
 * the user sees with what the caller gets back. Message, input and file dialogs block inside their
 * call, so a helper is armed first; it inspects and closes the dialog from the nested event loop,
 * and the expectations run on the recorded values afterwards. Placement tests pass a widget's
 * geometry through an IniFile and compare rectangles or key lists. The closing test uses scripted
 * answers instead of a shown dialog. Widgets and timers are used throughout, so a QApplication
 * must already be running.
 */
#include "data/base/IniFile.h"
#include "ui/AskToSave.h"
#include "ui/ChosenValueEdit.h"
#include "ui/WidgetPrompts.h"
#include "ui/WindowPlacement.h"

#include "support/NextModal.h"
#include "support/QtPrinters.h"
#include "support/ScriptedPrompts.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <limits>

using hv::IniFile;
using hv::Prompts;
using hv::WidgetPrompts;
using hv::test::NextModal;

namespace {

// Sorting makes the result independent of the order in which the box hands out its buttons.
// Expected lists must therefore be written sorted as well, as in "Anuluj", "Nie", "Tak".
QStringList buttonTexts(QMessageBox *box)
{
    QStringList texts;
    for (QAbstractButton *b : box->buttons())
        texts << b->text();
    texts.sort();
    return texts;
}

// The label must match exactly, including case and any mnemonic ampersand. With no match it gives
// nullptr, which the caller has to check before clicking.
QAbstractButton *buttonWithText(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *b : box->buttons())
        if (b->text() == text)
            return b;
    return nullptr;
}

// Values are copied out while the box is still open, because the box may no longer exist once the
// prompt call has returned. The parent pointer is kept for comparing only. An empty defaultText
// means that the box had no default button.
struct Seen
{
    QString caption, text, defaultText;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QWidget *parent = nullptr;
};

// Opens a box, notes what it shows, and presses the button with `press` (Esc when empty).
Seen inspectAndPress(const std::function<void()> &open, const QString &press)
{
    Seen seen;
    // Must be set up before open(), which does not return until the box is closed. Capturing
    // locals by reference works because this frame stays alive during the whole blocking call.
    NextModal modal([&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        // An ASSERT returns from the function around it, which here is the lambda and not
        // inspectAndPress. That also means the lambda has to return void.
        ASSERT_NE(box, nullptr);
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.buttons = buttonTexts(box);
        seen.icon = box->icon();
        seen.parent = box->parentWidget();
        if (box->defaultButton())
            seen.defaultText = box->defaultButton()->text();
        if (press.isEmpty()) {
            // Esc lets the box pick the answer itself, so the tests can check which button it
            // treats as the way out: "Nie" for Yes/No, "Anuluj" for OK/Cancel.
            QTest::keyClick(box, Qt::Key_Escape);
        } else {
            QAbstractButton *b = buttonWithText(box, press);
            ASSERT_NE(b, nullptr) << press.toStdString();
            b->click();
        }
    });
    open();
    // Without this check a box that never appeared would look like one with empty texts. It is an
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(modal.seen());
    return seen;
}

TEST(WidgetPrompts, AskShowsPolishButtonsIconAndDefaultAndReturnsThePressedOne)
{
    QMainWindow owner;
    WidgetPrompts prompts(&owner);

    struct Case
    {
        Prompts::Buttons buttons;
        Prompts::Icon icon;
        Prompts::Answer defaultAnswer;
        QString press;              // empty: Esc
        QStringList wantButtons;    // sorted
        QMessageBox::Icon wantIcon;
        QString wantDefault;
        Prompts::Answer want;
    };
    // The default button and the answer are varied separately. In the last row the default is
    // "Tak" but "Nie" is pressed, so No must come back. In the third row Esc on a box without
    // Cancel gives No, while in the fifth Esc gives Cancel although OK is the default.
    const Case cases[] = {
        {Prompts::Buttons::YesNoCancel, Prompts::Icon::Question, Prompts::Answer::No, "Anuluj",
         {"Anuluj", "Nie", "Tak"}, QMessageBox::Question, "Nie", Prompts::Answer::Cancel},
        {Prompts::Buttons::YesNo, Prompts::Icon::Question, Prompts::Answer::Yes, "Tak",
         {"Nie", "Tak"}, QMessageBox::Question, "Tak", Prompts::Answer::Yes},
        {Prompts::Buttons::YesNo, Prompts::Icon::Question, Prompts::Answer::No, "",
         {"Nie", "Tak"}, QMessageBox::Question, "Nie", Prompts::Answer::No},
        {Prompts::Buttons::OkCancel, Prompts::Icon::Warning, Prompts::Answer::Ok, "OK",
         {"Anuluj", "OK"}, QMessageBox::Warning, "OK", Prompts::Answer::Ok},
        {Prompts::Buttons::OkCancel, Prompts::Icon::Warning, Prompts::Answer::Ok, "",
         {"Anuluj", "OK"}, QMessageBox::Warning, "OK", Prompts::Answer::Cancel},
        {Prompts::Buttons::YesNoCancel, Prompts::Icon::Information, Prompts::Answer::Yes, "Nie",
         {"Anuluj", "Nie", "Tak"}, QMessageBox::Information, "Tak", Prompts::Answer::No},
    };
    for (const Case &c : cases) {
        Prompts::Answer got = Prompts::Answer::Ok;
        // The answer reaches `got` only after the press has closed the box, so both `seen` and
        // `got` are complete when inspectAndPress returns.
        const Seen seen = inspectAndPress(
            [&] { got = prompts.ask("Tytuł", "Czy zapisać zmiany?", c.buttons, c.icon, c.defaultAnswer); }, c.press);
        SCOPED_TRACE(c.press.toStdString() + " / " + c.wantButtons.join(',').toStdString());
        EXPECT_EQ(seen.caption, "Tytuł");
        EXPECT_EQ(seen.text, "Czy zapisać zmiany?");
        EXPECT_EQ(seen.buttons, c.wantButtons);
        EXPECT_EQ(seen.icon, c.wantIcon);
        EXPECT_EQ(seen.defaultText, c.wantDefault);
        // No other modal window is open here, so the box belongs to the owner given to the
        // constructor. With a modal dialog open the parent is a different one, as
        // BoxOverAModalWindowBelongsToIt checks.
        EXPECT_EQ(seen.parent, &owner);
        EXPECT_EQ(got, c.want);
    }
}

TEST(WidgetPrompts, WarningAndInformationHaveOneOkButton)
{
    WidgetPrompts prompts;
    Seen seen = inspectAndPress([&] { prompts.warn("U1.AE1OE.000", "Coś poszło źle"); }, "OK");
    EXPECT_EQ(seen.caption, "U1.AE1OE.000");
    EXPECT_EQ(seen.text, "Coś poszło źle");
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.buttons, QStringList{"OK"});

    // The empty press sends Esc, so this also shows that a box with a single OK button can be
    // dismissed from the keyboard.
    seen = inspectAndPress([&] { prompts.inform("Halvora2", "Nie wybrano pokoi."); }, "");
    EXPECT_EQ(seen.icon, QMessageBox::Information);
    EXPECT_EQ(seen.text, "Nie wybrano pokoi.");
    EXPECT_EQ(seen.buttons, QStringList{"OK"});
}

TEST(WidgetPrompts, BoxOverAModalWindowBelongsToIt)
{
    QMainWindow owner;
    WidgetPrompts prompts(&owner);
    QDialog dialog(&owner);
    QWidget *parentSeen = nullptr;
    // Two modal loops are nested here. The outer one is dialog.exec(); once it runs, this handler
    // schedules the message box, whose own loop runs inside it. The box must then take the dialog
    // as its parent, not the owner window.
    NextModal first([&](QWidget *w) {
        ASSERT_EQ(w, &dialog);
        // The zero timer lets this handler return before the next NextModal is created and the box
        // blocks, so the two helpers do not run inside one another.
        QTimer::singleShot(0, [&] {
            const Seen seen = inspectAndPress([&] { prompts.inform("Halvora2", "x"); }, "OK");
            parentSeen = seen.parent;
            // Ends the dialog.exec() below; without it the test would stay blocked after the box
            // has gone.
            dialog.accept();
        });
    });
    dialog.exec();
    EXPECT_TRUE(first.seen());
    EXPECT_EQ(parentSeen, &dialog);
}

TEST(WidgetPrompts, PasswordInputIsMaskedAndCancelGivesNothing)
{
    WidgetPrompts prompts;
    // Starts as Normal, so the Password value expected later can only have been read from the
    // dialog.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QString label, caption;
    QStringList buttons;
    NextModal typing([&](QWidget *w) {
        auto *dialog = qobject_cast<QInputDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        echo = dialog->textEchoMode();
        label = dialog->labelText();
        caption = dialog->windowTitle();
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            buttons << b->text();
        buttons.sort();
        dialog->setTextValue("tajne hasło");
        dialog->accept();
    });
    // Blocks until the handler above has filled in the text and accepted, then carries that text
    // back as the result.
    const std::optional<QString> typed = prompts.inputPassword("Hasło", "Podaj hasło:");
    ASSERT_TRUE(typing.seen());
    EXPECT_EQ(echo, QLineEdit::Password);
    EXPECT_EQ(caption, "Hasło");
    EXPECT_EQ(label, "Podaj hasło:");
    EXPECT_EQ(buttons, (QStringList{"Anuluj", "OK"}));
    ASSERT_TRUE(typed.has_value());
    EXPECT_EQ(*typed, "tajne hasło");

    // Cancelling must give nullopt and not merely an empty string, so that a caller can tell a
    // cancelled prompt from an entered value.
    NextModal cancelling([](QWidget *w) { qobject_cast<QDialog *>(w)->reject(); });
    EXPECT_EQ(prompts.inputPassword("Hasło", "Podaj hasło:"), std::nullopt);
    EXPECT_TRUE(cancelling.seen());
}

// ---------------------------------------------------------------- file dialogs

// Runs `handle` on the file dialog once it is shown, found among the top-level
// widgets by a timer while the dialog blocks in exec(). Gives up after about
// three seconds, so a dialog that never comes fails instead of hanging.
class NextFileDialog
{
public:
    // The timer's lambda captures `this`, so the object must stay in place and outlive the
    // blocking dialog call. The timer is a member, so destroying the object also ends the
    // connection.
    explicit NextFileDialog(std::function<void(QFileDialog *)> handle)
        : m_handle(std::move(handle))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The list of top-level widgets also holds hidden ones, hence the visibility test: a
            // file dialog counts only once it is on screen.
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QFileDialog *>(w);
                if (dialog && dialog->isVisible()) {
                    // Stopped before the handler runs, because the handler may wait in an event
                    // loop of its own, as chooseAndAccept does. A timer still running would find
                    // the same dialog again and call the handler a second time.
                    m_timer.stop();
                    m_seen = true;
                    m_handle(dialog);
                    return;
                }
            }
            // Counts only ticks that found no dialog. At 10 ms each, the 301st stops the search
            // after about 3 seconds, and seen() then stays false.
            if (++m_ticks > 300)
                m_timer.stop();
        });
        m_timer.start();
    }
    // Set just before the handler is called, so true means that a dialog was found, not that the
    // handler succeeded with it.
    bool seen() const { return m_seen; }

private:
    std::function<void(QFileDialog *)> m_handle;
    QTimer m_timer;
    int m_ticks = 0;
    bool m_seen = false;
};

// Picks `file` and presses the accept button. The dialog lists its folder in
// the background and a choice made meanwhile can be lost (accepting then only
// opens the folder); a dialog that still refuses is closed so the test cannot hang.
void chooseAndAccept(QFileDialog *dialog, const QString &file)
{
    // Waits until the model has at least one row for the folder. An empty folder never gets one
    // and uses up the full 3 seconds, so callers put a file there first. The result is ignored
    // because the loop below copes with a late listing.
    if (auto *model = dialog->findChild<QFileSystemModel *>()) {
        const QString folder = dialog->directory().absolutePath();
        (void)QTest::qWaitFor([&] { return model->rowCount(model->index(folder)) > 0; }, 3000);
    }
    // The listing can still reset the choice; choose again a few times.
    for (int attempt = 0; attempt < 20 && dialog->isVisible(); ++attempt) {
        // The first attempt goes at once and the other 19 each wait 50 ms, so the retries add
        // about 950 ms at most. The wait also runs the event loop, which the background listing
        // needs to finish.
        if (attempt > 0)
            QTest::qWait(50);
        // Typed as a user does: selectFile() leaves a focused name field alone.
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(file);
        else
            dialog->selectFile(file);
        // QDialog::accept is public and virtual, so calling it through the base class still runs
        // the file dialog's own override with its checks on the chosen name.
        static_cast<QDialog *>(dialog)->accept();   // QFileDialog::accept is protected
    }
    if (dialog->isVisible()) {
        // ADD_FAILURE records the failure without returning, so the reject below still runs and
        // releases the blocked caller.
        ADD_FAILURE() << "the file dialog did not take " << file.toStdString();
        dialog->reject();
    }
}

// Leaves an empty file behind; QFile closes it on destruction. The tests need it as an entry for
// the folder listing or as an existing file to open.
void makeFile(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(WidgetPrompts, SaveFileShowsCaptionFolderNameAndFilterAndCancelGivesNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QMainWindow owner;
    WidgetPrompts prompts(&owner);
    const QString filter = "Pliki PDF (*.pdf);;Wszystkie pliki (*)";

    QString caption, directory, proposed, suffix, acceptText, rejectText;
    QStringList filters;
    // The starting mode, flag and parent all differ from the values expected below, so a handler
    // that read nothing could not pass by chance.
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    bool confirmsOverwrite = false;
    QWidget *parent = nullptr;
    NextFileDialog cancelling([&](QFileDialog *dialog) {
        caption = dialog->windowTitle();
        directory = dialog->directory().absolutePath();
        // value(0) gives an empty string when nothing is selected, where indexing an empty list
        // would be invalid.
        proposed = dialog->selectedFiles().value(0);
        filters = dialog->nameFilters();
        suffix = dialog->defaultSuffix();
        mode = dialog->acceptMode();
        // The Qt option is a negative one, so it is inverted: the option being off means that the
        // dialog asks before overwriting.
        confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        acceptText = dialog->labelText(QFileDialog::Accept);
        rejectText = dialog->labelText(QFileDialog::Reject);
        parent = dialog->parentWidget();
        dialog->reject();
    });
    const QString chosen = prompts.saveFile("Eksport do PDF", folder.path(), "Faktura.pdf", filter);
    ASSERT_TRUE(cancelling.seen());
    EXPECT_EQ(chosen, QString());
    EXPECT_EQ(caption, "Eksport do PDF");
    // The expected path goes through QDir like the dialog's own, so both sides have the same
    // absolute form.
    EXPECT_EQ(directory, QDir(folder.path()).absolutePath());
    EXPECT_EQ(proposed, QDir(folder.path()).absoluteFilePath("Faktura.pdf"));
    EXPECT_EQ(filters, (QStringList{"Pliki PDF (*.pdf)", "Wszystkie pliki (*)"}));
    // The suffix comes from the first filter, "Pliki PDF (*.pdf)", and is held without the dot.
    EXPECT_EQ(suffix, "pdf");
    EXPECT_EQ(mode, QFileDialog::AcceptSave);
    EXPECT_TRUE(confirmsOverwrite);
    EXPECT_EQ(acceptText, "Zapisz");
    EXPECT_EQ(rejectText, "Anuluj");
    EXPECT_EQ(parent, &owner);
}

TEST(WidgetPrompts, SaveFileGivesTheChosenPathWithTheFilterExtension)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Gives the listing a row to wait for. Its name differs from "Klienci.pdf", so accepting
    // raises no overwrite question that would need an answer.
    makeFile(QDir(folder.path()).absoluteFilePath("Faktura 1.pdf"));
    WidgetPrompts prompts;
    NextFileDialog typing([&](QFileDialog *dialog) {
        chooseAndAccept(dialog, "Klienci");   // a bare name gets the first filter's extension
    });
    const QString chosen =
        prompts.saveFile("Eksport do PDF", folder.path(), "Faktura.pdf", "Pliki PDF (*.pdf);;Wszystkie pliki (*)");
    ASSERT_TRUE(typing.seen());
    // "Klienci" has no extension, so the default suffix "pdf" is added and the folder put in
    // front. The proposed name "Faktura.pdf" must leave no trace.
    EXPECT_EQ(chosen, QDir(folder.path()).absoluteFilePath("Klienci.pdf"));
}

TEST(WidgetPrompts, OpenFileAsksForAnExistingFileAndGivesItsPath)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString backup = QDir(folder.path()).absoluteFilePath("hotel.fbk");
    makeFile(backup);
    WidgetPrompts prompts;
    QString caption, acceptText;
    QStringList filters;
    // Both modes start at values other than the expected ones, so they must really be read from
    // the dialog.
    QFileDialog::AcceptMode mode = QFileDialog::AcceptSave;
    QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
    NextFileDialog choosing([&](QFileDialog *dialog) {
        caption = dialog->windowTitle();
        filters = dialog->nameFilters();
        mode = dialog->acceptMode();
        fileMode = dialog->fileMode();
        acceptText = dialog->labelText(QFileDialog::Accept);
        chooseAndAccept(dialog, backup);
    });
    const QString chosen = prompts.openFile("Odtwórz bazę danych", folder.path(), "Kopie bazy (*.fbk);;Wszystkie pliki (*)");
    ASSERT_TRUE(choosing.seen());
    EXPECT_EQ(chosen, backup);
    EXPECT_EQ(caption, "Odtwórz bazę danych");
    EXPECT_EQ(filters, (QStringList{"Kopie bazy (*.fbk)", "Wszystkie pliki (*)"}));
    EXPECT_EQ(mode, QFileDialog::AcceptOpen);
    EXPECT_EQ(fileMode, QFileDialog::ExistingFile);
    EXPECT_EQ(acceptText, "Otwórz");

    // A fresh helper is needed for the second dialog, since the first stopped its timer when it
    // found its own.
    NextFileDialog cancelling([](QFileDialog *dialog) { dialog->reject(); });
    EXPECT_EQ(prompts.openFile("Odtwórz bazę danych", folder.path(), "Kopie bazy (*.fbk)"), QString());
    EXPECT_TRUE(cancelling.seen());
}

// ---------------------------------------------------------------- window placement

QStringList keyValues(const IniFile &ini, const QString &section)
{
    // The keys stay in the order the IniFile lists them and are not sorted, so comparisons also
    // fix the order in which the placement was written.
    QStringList out;
    for (const QString &k : ini.keys(section))
        out << k + "=" + ini.readString(section, k);
    return out;
}

TEST(WindowPlacement, NormalWindowWritesPositionSizeAndStateInOrder)
{
    QWidget w;
    w.setGeometry(100, 120, 640, 480);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    IniFile ini;
    hv::SaveWindowPlacement(&w, ini, "TForm_X", true, true);
    EXPECT_EQ(keyValues(ini, "TForm_X"),
              (QStringList{"OdLewej=100", "OdGory=120", "Szer=640", "Wys=480", "Stan=0"}));

    // The first flag covers the position keys and the second the state key. With both off only the
    // size is written, with no OdLewej, OdGory or Stan.
    IniFile sizeOnly;
    hv::SaveWindowPlacement(&w, sizeOnly, "TForm_X", false, false);
    EXPECT_EQ(keyValues(sizeOnly, "TForm_X"), (QStringList{"Szer=640", "Wys=480"}));
}

TEST(WindowPlacement, MaximisedWindowKeepsItsNormalGeometryAndState2)
{
    QWidget w;
    w.setGeometry(50, 60, 500, 300);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.showMaximized();
    // Maximising may take effect only after the window system responds, so the test waits for the
    // state first and for the new size next. Saving earlier could still see the 500-pixel geometry
    // and prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isMaximized(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.geometry().width() > 500; }));   // the platform has applied the maximised size
    IniFile ini;
    hv::SaveWindowPlacement(&w, ini, "TForm_X", true, true);
    EXPECT_EQ(keyValues(ini, "TForm_X"),
              (QStringList{"OdLewej=50", "OdGory=60", "Szer=500", "Wys=300", "Stan=2"}));
}

TEST(WindowPlacement, MinimisedWindowIsSavedAsNormal)
{
    QWidget w;
    w.setGeometry(50, 60, 500, 300);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    w.showMinimized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.isMinimized(); }));
    IniFile ini;
    hv::SaveWindowPlacement(&w, ini, "TForm_X", true, true);
    // The fallback of -1 matches neither expected value, so a missing key fails the check instead
    // of passing as 0.
    EXPECT_EQ(ini.readInt("TForm_X", "Stan", -1), 0);
    EXPECT_EQ(ini.readInt("TForm_X", "Szer", -1), 500);
}

TEST(WindowPlacement, LoadAppliesTheStoredValuesAndMissingKeysKeepTheCurrentOnes)
{
    {
        IniFile ini;
        ini.writeInt("TForm_X", "OdLewej", 30);
        ini.writeInt("TForm_X", "OdGory", 40);
        ini.writeInt("TForm_X", "Szer", 420);
        ini.writeInt("TForm_X", "Wys", 260);
        ini.writeInt("TForm_X", "Stan", 2);
        QWidget w;
        // Each of the four numbers differs from the stored ones, so the final rectangle shows that
        // every one was taken from the IniFile.
        w.setGeometry(10, 10, 300, 200);
        hv::LoadWindowPlacement(&w, ini, "TForm_X", true, true);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.isMaximized(); }));
        // The window is maximised by now, so the stored rectangle has to be looked for in
        // normalGeometry(), the size it returns to when restored.
        EXPECT_EQ(w.normalGeometry(), QRect(30, 40, 420, 260));
    }
    {
        IniFile ini;
        ini.writeInt("TForm_X", "Szer", 420);
        ini.writeInt("TForm_X", "OdLewej", 30);
        ini.writeInt("TForm_X", "Stan", 2);
        QWidget w;
        w.setGeometry(10, 20, 300, 200);
        // Only the width changes, from 300 to 420. The height has no key and stays 200; OdLewej=30
        // and Stan=2 are present but both flags are off, so x stays 10 and the window is not
        // maximised.
        hv::LoadWindowPlacement(&w, ini, "TForm_X", false, false);
        EXPECT_EQ(w.geometry(), QRect(10, 20, 420, 200)) << "position and state not asked for";
        EXPECT_FALSE(w.windowState() & Qt::WindowMaximized);
    }
}

TEST(WindowPlacement, PositionOutsideEveryScreenIsNotApplied)
{
    IniFile ini;
    ini.writeInt("TForm_X", "OdLewej", 50000);
    ini.writeInt("TForm_X", "OdGory", 40000);
    ini.writeInt("TForm_X", "Szer", 400);
    ini.writeInt("TForm_X", "Wys", 250);
    QWidget w;
    w.setGeometry(15, 25, 300, 200);
    // Position and size are judged separately: 50000, 40000 is dropped and the window stays at 15,
    // 25, while the stored 400 by 250 is still applied.
    hv::LoadWindowPlacement(&w, ini, "TForm_X", true, true);
    EXPECT_EQ(w.geometry(), QRect(15, 25, 400, 250));
}

TEST(WindowPlacement, AbsurdValuesAreFittedIntoTheScreenAndSavedBackSo)
{
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const int maxInt = std::numeric_limits<int>::max();
    const int minInt = std::numeric_limits<int>::min();
    // Take an available area of 1920 by 1080 at 0, 0, where right() is 1919. A left of 1919 - 99 =
    // 1820 with width 400 runs off the edge, so it moves to 1919 - 399 = 1520 and ends exactly at
    // 1919. At -300, -200 a strip of 100 by 50 is still visible, so that window is pulled to 0, 0
    // instead of being treated as off-screen.
    const struct { const char *what; int left, top, width, height; QRect expected; } cases[] = {
        // Off every screen: back where the window is, size kept.
        {"largest position", maxInt, maxInt, 400, 250, QRect(15, 25, 400, 250)},
        {"smallest position", minInt, minInt, 400, 250, QRect(15, 25, 400, 250)},
        // Half off the screen's edge: pulled in as far as needed.
        {"over the bottom right", avail.right() - 99, avail.bottom() - 49, 400, 250,
         QRect(avail.right() - 399, avail.bottom() - 249, 400, 250)},
        {"over the top left", avail.left() - 300, avail.top() - 200, 400, 250,
         QRect(avail.left(), avail.top(), 400, 250)},
        // Larger than the screen: shrunk to it.
        {"largest size", 15, 25, maxInt, maxInt, avail},
        {"wider than the screen", 15, 25, avail.width() + 500, 250, QRect(avail.left(), 25, avail.width(), 250)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        IniFile ini;
        ini.writeInt("TForm_X", "OdLewej", c.left);
        ini.writeInt("TForm_X", "OdGory", c.top);
        ini.writeInt("TForm_X", "Szer", c.width);
        ini.writeInt("TForm_X", "Wys", c.height);
        ini.writeInt("TForm_X", "Stan", 0);
        QWidget w;
        w.setGeometry(15, 25, 300, 200);
        // The result is true when something stored was used, even if it had to be adjusted;
        // NothingSavedLeavesTheWindowAlone checks the false case.
        EXPECT_TRUE(hv::LoadWindowPlacement(&w, ini, "TForm_X", true, true));
        EXPECT_EQ(w.geometry(), c.expected);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

        // The platform may still nudge it by its frame; what is saved back
        // stays on the screen all the same.
        const QMargins frame(w.geometry().left() - w.frameGeometry().left(), w.geometry().top() - w.frameGeometry().top(),
                             w.frameGeometry().right() - w.geometry().right(),
                             w.frameGeometry().bottom() - w.geometry().bottom());
        // A new IniFile, so the values read below can only come from this save and not from the
        // extreme ones loaded above.
        IniFile again;
        hv::SaveWindowPlacement(&w, again, "TForm_X", true, true);
        const QRect saved(again.readInt("TForm_X", "OdLewej", -1), again.readInt("TForm_X", "OdGory", -1),
                          again.readInt("TForm_X", "Szer", -1), again.readInt("TForm_X", "Wys", -1));
        EXPECT_EQ(saved.size(), c.expected.size());
        // The size must survive exactly, but the position may shift by the frame. With a 30-pixel
        // title bar, for example, the allowed area starts 30 pixels above the available one.
        EXPECT_TRUE(avail.marginsAdded(frame).contains(saved)) << saved.x() << "," << saved.y();
    }
}

TEST(WindowPlacement, AbsurdSizeAloneIsShrunkToTheScreen)
{
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    IniFile ini;
    ini.writeInt("TForm_X", "Szer", std::numeric_limits<int>::max());
    ini.writeInt("TForm_X", "Wys", avail.height() * 3);
    QWidget w;
    // Starts at the corner of the available area, so a window shrunk to the full screen size fits
    // without being moved; position is not asked for here.
    w.setGeometry(avail.left(), avail.top(), 300, 200);
    EXPECT_TRUE(hv::LoadWindowPlacement(&w, ini, "TForm_X", false, false));
    EXPECT_EQ(w.size(), avail.size());
}

TEST(WindowPlacement, NothingSavedLeavesTheWindowAlone)
{
    IniFile ini;
    // A position in another section must not count as one for TForm_X, so nothing that was asked
    // for is found and the load gives false.
    ini.writeInt("TForm_Other", "OdLewej", 30);
    ini.writeInt("TForm_X", "Stan", 2);   // not asked for below
    QWidget w;
    // Uses resize and not setGeometry, because setGeometry would itself set WA_Moved and spoil the
    // check below that the load did not place the window.
    w.resize(300, 200);
    EXPECT_FALSE(hv::LoadWindowPlacement(&w, ini, "TForm_X", true, false));
    EXPECT_FALSE(w.testAttribute(Qt::WA_Moved)) << "the platform still places it";
    EXPECT_EQ(w.size(), QSize(300, 200));
    EXPECT_FALSE(w.windowState() & Qt::WindowMaximized);
}

TEST(WindowPlacement, SavedPlacementComesBackTheSame)
{
    // Lives outside the inner block, so it alone carries the placement from the first window,
    // already destroyed, to the second.
    IniFile ini;
    {
        QWidget w;
        w.setGeometry(70, 80, 520, 330);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        hv::SaveWindowPlacement(&w, ini, "TForm_Y", true, true);
    }
    QWidget again;
    hv::LoadWindowPlacement(&again, ini, "TForm_Y", true, true);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_EQ(again.geometry(), QRect(70, 80, 520, 330));
    EXPECT_FALSE(again.isMaximized());
}

// --- the chosen-value box of a list's filter bar ---------------------------------------

struct ChosenKeyCase
{
    // `cleared` and `left` are how many times each signal is expected for a single key press; 0 in
    // both means that the key is swallowed without effect.
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int cleared;
    int left;
};

TEST(ChosenValueEdit, KeysClearOrLeaveAndTypingChangesNothing)
{
    const ChosenKeyCase cases[] = {
        {"Backspace", Qt::Key_Backspace, Qt::NoModifier, 1, 0},
        {"Delete", Qt::Key_Delete, Qt::NoModifier, 1, 0},
        {"Ctrl+Backspace", Qt::Key_Backspace, Qt::ControlModifier, 1, 0},
        {"Return", Qt::Key_Return, Qt::NoModifier, 0, 1},
        {"Enter", Qt::Key_Enter, Qt::KeypadModifier, 0, 1},
        {"Esc", Qt::Key_Escape, Qt::NoModifier, 0, 1},
        {"a letter", Qt::Key_A, Qt::NoModifier, 0, 0},
        {"a capital", Qt::Key_B, Qt::ShiftModifier, 0, 0},
        {"a space", Qt::Key_Space, Qt::NoModifier, 0, 0},
    };
    for (const ChosenKeyCase &c : cases) {
        SCOPED_TRACE(c.name);
        // In a dialog: Esc must not close it, and no key may reach it.
        QDialog dialog;
        auto *edit = new hv::ChosenValueEdit(&dialog);
        // Gives the focus another place to go, which makes the later check that it stayed in the
        // box meaningful.
        auto *next = new QLineEdit(&dialog);
        next->move(0, 40);
        edit->setText(QStringLiteral("Kowalski Jan"));
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        edit->setFocus();
        // The spies are attached after the text is set and the focus given, so they count only
        // what the key press causes.
        QSignalSpy cleared(edit, &hv::ChosenValueEdit::cleared);
        QSignalSpy left(edit, &hv::ChosenValueEdit::leaveRequested);
        QTest::keyClick(edit, c.key, c.modifiers);
        EXPECT_EQ(cleared.count(), c.cleared);
        EXPECT_EQ(left.count(), c.left);
        EXPECT_EQ(edit->text(), QStringLiteral("Kowalski Jan")) << "the box itself clears nothing";
        EXPECT_TRUE(edit->isReadOnly());
        EXPECT_TRUE(dialog.isVisible());
        // 0 is both the initial result and the one reject() leaves, so this catches an accept
        // only; a dialog closed by Esc is caught by the visibility check above.
        EXPECT_EQ(dialog.result(), 0);
        EXPECT_TRUE(edit->hasFocus()) << "leaving is the window's choice";
    }
}

TEST(ChosenValueEdit, TabLeavesAndCtrlShortcutsStillWork)
{
    QWidget window;
    auto *edit = new hv::ChosenValueEdit(&window);
    auto *next = new QLineEdit(&window);
    next->move(0, 40);
    edit->setText(QStringLiteral("R/12/2025"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    QSignalSpy cleared(edit, &hv::ChosenValueEdit::cleared);
    QSignalSpy left(edit, &hv::ChosenValueEdit::leaveRequested);

    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("R/12/2025")) << "Ctrl+A selects, as in any box";
    // Tab follows the focus chain, which here is creation order, so it lands in `next` and Backtab
    // comes back. Unlike Return or Esc it raises no leaveRequested, hence the count of 0 below.
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    QTest::keyClick(next, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(edit->hasFocus());
    EXPECT_EQ(cleared.count(), 0);
    EXPECT_EQ(left.count(), 0);
    EXPECT_EQ(edit->text(), QStringLiteral("R/12/2025"));
}

// --- "Czy zapisać zmiany?" on closing ------------------------------------------------------

struct AskToSaveCase
{
    // `saved` matters only where the save runs; in the No and Cancel rows the callback is never
    // called and its value has no effect.
    const char *name;
    hv::Prompts::Answer answer;
    bool saved;       // what the save gives
    bool saveRuns;
    bool goesOn;      // the caller closes
};

TEST(AskToSave, YesSavesNoClosesCancelStays)
{
    using A = hv::Prompts::Answer;
    // A failed save must keep the window open: in the second row the answer is Yes, the callback
    // runs once and returns false, so goesOn is false. No closes without running it, and Cancel
    // neither saves nor closes.
    const AskToSaveCase cases[] = {
        {"Yes, saved", A::Yes, true, true, true},
        {"Yes, not saved", A::Yes, false, true, false},
        {"No", A::No, true, false, true},
        {"Cancel", A::Cancel, true, false, false},
    };
    for (const AskToSaveCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Not passed to closeAfterAskingToSave, so it must exist before that call for its answer
        // to be used. A new one for each row keeps the recorded calls separate.
        hv::test::ScriptedPrompts prompts;
        prompts.expectAsk(QStringLiteral("Czy zapisać zmiany?"), c.answer, QStringLiteral("Okno"));
        int runs = 0;
        const bool goesOn = hv::closeAfterAskingToSave(QStringLiteral("Okno"), [&] {
            ++runs;
            return c.saved;
        });
        EXPECT_EQ(goesOn, c.goesOn);
        EXPECT_EQ(runs, c.saveRuns ? 1 : 0);
        const auto asks = prompts.callsOf(hv::test::ScriptedPrompts::Kind::Ask);
        // Must be an ASSERT, since asks[0] is read next and would be out of range if no question
        // had been asked. It also catches a question asked twice.
        ASSERT_EQ(asks.size(), 1u);
        EXPECT_EQ(asks[0].buttons, hv::Prompts::Buttons::YesNoCancel);
        EXPECT_EQ(asks[0].icon, hv::Prompts::Icon::Question);
        EXPECT_EQ(asks[0].defaultAnswer, A::Yes);
    }
}

} // namespace
