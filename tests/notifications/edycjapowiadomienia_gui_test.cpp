// The notification editor over the rows supplied with a temporary database:
// opening, every tool, the field menu, highlighting, the context menus,
// the modified flag and its question, saving and loading back.
#include "notifications/ui/TForm_EdycjaPowiadomienia.h"

#include "documents/richtext/RichTextHtml.h"
#include "notifications/NotificationFieldMenu.h"
#include "notifications/ui/FieldHighlighter.h"

#include "support/NextModal.h"
#include "support/ScriptedPrompts.h"
#include "support/ServicesFixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QClipboard>
#include <QColorDialog>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace hv;
using hv::test::NextModal;
using hv::test::ScriptedPrompts;
using Answer = Prompts::Answer;
using Kind = ScriptedPrompts::Kind;

namespace {

class EdycjaPowiadomieniaTest : public hv::test::ServicesFixture
{
protected:
    // The base goes first because the window reads its rows through the services set up there. The
    // clipboard belongs to the whole application, so text left by an earlier test would change
    // which paste commands are enabled.
    void SetUp() override
    {
        ServicesFixture::SetUp();
        QApplication::clipboard()->clear();
        prompts = std::make_unique<ScriptedPrompts>();
        window = std::make_unique<TForm_EdycjaPowiadomienia>();
    }
    // Takes things down in reverse order. Left to the member destructors, the window would go only
    // after the base TearDown had already run.
    void TearDown() override
    {
        window.reset();
        prompts.reset();
        ServicesFixture::TearDown();
    }

    // The row has to exist. Waiting for the window to become active matters because
    // focus-dependent commands and focusWidget() give no dependable answer before that. A failed
    // ASSERT leaves only this helper, and the calling test carries on.
    void openAndShow(qint64 id = 1)
    {
        ASSERT_TRUE(window->open(id));
        window->show();
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The body replaced by plain text, "beta" selected, not counted as a change.
    void plainBody()
    {
        window->body()->setPlainText(QStringLiteral("Alfa beta gama"));
        window->body()->document()->setModified(false);
        // Offsets used throughout: "Alfa" is 0 to 3, "beta" 5 to 8, "gama" 10 to 13, with spaces
        // at 4 and 9. The end of a selection is exclusive, so 5 to 9 covers exactly "beta".
        select(5, 9);
    }
    // The anchor goes to the first position and the caret to the second, so equal values give a
    // bare caret. Focus moves to the body as well, since "Dodaj pole" is enabled only there.
    void select(int from, int to)
    {
        QTextCursor c(window->body()->document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        window->body()->setTextCursor(c);
        window->body()->setFocus();
    }
    QTextCharFormat formatAt(int pos) const
    {
        QTextCursor c(window->body()->document());
        c.setPosition(pos);
        // A cursor reports the format of the character before its position. Moving to pos + 1
        // therefore reads the character at pos itself, and pos must lie before the end of the
        // text.
        c.setPosition(pos + 1, QTextCursor::KeepAnchor);
        return c.charFormat();
    }
    void trigger(const char *name)
    {
        QAction *a = window->action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        // Triggering a disabled action silently does nothing, so without this check a test would
        // fail later, far from the cause.
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }
    // Menu entries are found by object name, for example "pole_KLIENT.NAZWA". The search is
    // recursive, so entries in nested submenus are found too. An unknown code gives null.
    QAction *fieldAction(const QString &code) const
    {
        return window->fieldMenu()->findChild<QAction *>(QStringLiteral("pole_") + code);
    }
    QString storedBody(qint64 id)
    {
        // Reads the row through a store of its own, so the result is what was saved and not what
        // the editor holds. The row must exist, because the result is dereferenced at once.
        return NotificationStore().load(id)->body;
    }
    QString storedSubject(qint64 id)
    {
        return NotificationStore().load(id)->subject;
    }
    // The highlighted ranges of the body, as the text they cover.
    QStringList highlighted() const
    {
        QStringList texts;
        for (QTextBlock b = window->body()->document()->begin(); b.isValid(); b = b.next())
            for (const QTextLayout::FormatRange &r : b.layout()->formats())
                if (r.format.background().color() == FieldHighlighter::colour())
                    texts << b.text().mid(r.start, r.length);
        return texts;
    }
    // PNG is lossless, so a test can later compare a pixel with the exact colour given here. The
    // file lives in the scratch directory and disappears with the fixture.
    QString pngFile(const QString &name, QColor colour)
    {
        QImage image(12, 8, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = tmp.filePath(name);
        image.save(path, "PNG");
        return path;
    }

    QTemporaryDir tmp;
    std::unique_ptr<ScriptedPrompts> prompts;
    std::unique_ptr<TForm_EdycjaPowiadomienia> window;
};

TEST_F(EdycjaPowiadomieniaTest, OpeningARowFillsTheFields)
{
    openAndShow(1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Edycja Powiadomienia"));
    EXPECT_EQ(window->nameEdit()->text(), QStringLiteral("Nowa rezerwacja"));
    EXPECT_TRUE(window->nameEdit()->isReadOnly());
    EXPECT_EQ(window->subjectEdit()->text(), QStringLiteral("Potwierdzenie rezerwacji nr «REZERWACJA.NUMER»"));
    EXPECT_EQ(window->subjectEdit()->maxLength(), 64);
    EXPECT_TRUE(window->body()->toPlainText().startsWith(QStringLiteral("«MIEJSCOWOSC», «DATA»\nSzanowni Państwo,")));
    EXPECT_EQ(window->body()->textCursor().position(), 0);
    EXPECT_EQ(QApplication::focusWidget(), window->body());
    EXPECT_FALSE(window->isModified());
    EXPECT_TRUE(window->action(QStringLiteral("actPodswietl"))->isChecked());
    EXPECT_FALSE(window->action(QStringLiteral("actCofnij"))->isEnabled());   // loading is not undoable

    // "Dodaj pole" only while the body has the focus.
    EXPECT_TRUE(window->action(QStringLiteral("actDodajPole"))->isEnabled());
    window->subjectEdit()->setFocus();
    EXPECT_FALSE(window->action(QStringLiteral("actDodajPole"))->isEnabled());
    window->body()->setFocus();
    EXPECT_TRUE(window->action(QStringLiteral("actDodajPole"))->isEnabled());

    // Under the body the editor says what the guest's mail program gets.
    ASSERT_NE(window->plainTextNoteLabel(), nullptr);
    EXPECT_TRUE(window->plainTextNoteLabel()->isVisible());
    EXPECT_TRUE(window->plainTextNoteLabel()->text().contains(QStringLiteral("obrazki nie są wysyłane")));
    EXPECT_GT(window->plainTextNoteLabel()->geometry().top(), window->body()->geometry().bottom());
    EXPECT_TRUE(window->action(QStringLiteral("actObrazek"))->toolTip().contains(QStringLiteral("nie są wysyłane")));

    if (const QByteArray dir = qgetenv("HV_GRAB_DIR"); !dir.isEmpty())
        window->grab().save(QString::fromLocal8Bit(dir) + "/edycjapowiadomienia.png");
}

TEST_F(EdycjaPowiadomieniaTest, AMissingRowIsToldAndNotOpened)
{
    // Queued before open(), which has to show the message itself and then return false.
    prompts->expectWarn(QStringLiteral("Powiadomienie nr 99 nie istnieje."));
    EXPECT_FALSE(window->open(99));
}

TEST_F(EdycjaPowiadomieniaTest, CharacterToolsFormatTheSelectionOnly)
{
    openAndShow();
    struct Case
    {
        const char *action;
        std::function<bool(const QTextCharFormat &)> has;
    };
    // Each tool is paired with a test of the one property it should set, so the same steps can be
    // run for all three.
    const Case cases[] = {
        {"actPogrubienie", [](const QTextCharFormat &f) { return f.fontWeight() == QFont::Bold; }},
        {"actKursywa", [](const QTextCharFormat &f) { return f.fontItalic(); }},
        {"actPodkreslenie", [](const QTextCharFormat &f) { return f.fontUnderline(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        plainBody();
        EXPECT_FALSE(window->action(QString::fromLatin1(c.action))->isChecked());
        trigger(c.action);
        // Positions 5 and 8 are the first and last letters of "beta", while 3 and 10 are the
        // nearest letters outside it. Together they catch a format that stops short or spills
        // over.
        EXPECT_TRUE(c.has(formatAt(5)));
        EXPECT_TRUE(c.has(formatAt(8)));
        EXPECT_FALSE(c.has(formatAt(3)));
        EXPECT_FALSE(c.has(formatAt(10)));
        EXPECT_TRUE(window->isModified());
        select(6, 7);   // the tool shows the caret's format, and a second press takes it off
        EXPECT_TRUE(window->action(QString::fromLatin1(c.action))->isChecked());
        trigger(c.action);
        // Only the "e" at 6 was selected for the second press, so the "b" at 5 has to stay
        // formatted.
        EXPECT_FALSE(c.has(formatAt(6)));
        EXPECT_TRUE(c.has(formatAt(5)));
    }
}

TEST_F(EdycjaPowiadomieniaTest, ColoursComeFromTheColourDialog)
{
    openAndShow();
    plainBody();
    // Set up before the trigger because the dialog is modal: trigger() returns only once the
    // handler has closed it. seen() afterwards tells that a dialog really appeared, since
    // otherwise the handler's checks would never have run.
    NextModal text([](QWidget *w) {
        auto *dialog = qobject_cast<QColorDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Kolor tekstu"));
        dialog->setCurrentColor(QColor(200, 0, 0));
        dialog->accept();
    });
    trigger("actKolorTekstu");
    EXPECT_TRUE(text.seen());
    EXPECT_EQ(formatAt(6).foreground().color(), QColor(200, 0, 0));
    EXPECT_NE(formatAt(2).foreground().color(), QColor(200, 0, 0));

    NextModal background([](QWidget *w) {
        auto *dialog = qobject_cast<QColorDialog *>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->setCurrentColor(QColor(0, 200, 0));
        dialog->accept();
    });
    trigger("actKolorTla");
    EXPECT_TRUE(background.seen());
    EXPECT_EQ(formatAt(6).background().color(), QColor(0, 200, 0));

    NextModal cancelled([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
    // "Alfa" has not been coloured so far, so a colour found there could only come from the
    // cancelled dialog.
    select(0, 4);
    trigger("actKolorTekstu");
    EXPECT_TRUE(cancelled.seen());
    // Asks for the property and not for a colour, so even a brush in the default text colour would
    // be noticed.
    EXPECT_FALSE(formatAt(1).hasProperty(QTextFormat::ForegroundBrush));
}

TEST_F(EdycjaPowiadomieniaTest, ParagraphToolsShapeTheParagraph)
{
    openAndShow();
    plainBody();
    // Fetched anew on each call, so every check sees the paragraph as the last tool left it.
    auto block = [this] { return window->body()->textCursor().block(); };
    // Left comes last because it is where a plain paragraph starts. Tested first, it would pass
    // even if the tool did nothing.
    const struct { const char *action; Qt::Alignment align; } aligns[] = {
        {"actDoSrodka", Qt::AlignHCenter}, {"actDoPrawej", Qt::AlignRight}, {"actDoLewej", Qt::AlignLeft}};
    for (const auto &a : aligns) {
        SCOPED_TRACE(a.action);
        trigger(a.action);
        EXPECT_EQ(block().blockFormat().alignment() & Qt::AlignHorizontal_Mask, a.align);
        EXPECT_TRUE(window->action(QString::fromLatin1(a.action))->isChecked());
    }

    trigger("actWciecie");
    trigger("actWciecie");
    EXPECT_EQ(block().blockFormat().indent(), 2);
    trigger("actCofnijWciecie");
    trigger("actCofnijWciecie");
    // One step more than was indented: 2, 1, 0, and then still 0. The indent must not go below
    // zero.
    trigger("actCofnijWciecie");
    EXPECT_EQ(block().blockFormat().indent(), 0);

    const struct { const char *action; QTextListFormat::Style style; } lists[] = {
        {"actWypunktowanie", QTextListFormat::ListDisc}, {"actNumerowanie", QTextListFormat::ListDecimal}};
    for (const auto &l : lists) {
        SCOPED_TRACE(l.action);
        trigger(l.action);
        ASSERT_NE(block().textList(), nullptr);
        EXPECT_EQ(block().textList()->format().style(), l.style);
        EXPECT_TRUE(window->action(QString::fromLatin1(l.action))->isChecked());
        trigger(l.action);   // pressed again: the paragraph leaves the list
        EXPECT_EQ(block().textList(), nullptr);
        EXPECT_FALSE(window->action(QString::fromLatin1(l.action))->isChecked());
    }
    // A bullet list turned into a numbered one.
    trigger("actWypunktowanie");
    // The other list tool has to change the style of the list, not take the paragraph out of it as
    // a second press of the same tool does.
    trigger("actNumerowanie");
    ASSERT_NE(block().textList(), nullptr);
    EXPECT_EQ(block().textList()->format().style(), QTextListFormat::ListDecimal);
    // None of the paragraph tools above may add or remove a character.
    EXPECT_EQ(window->body()->toPlainText(), QStringLiteral("Alfa beta gama"));
}

TEST_F(EdycjaPowiadomieniaTest, HyperlinkIsSetOnTheSelectionAndRemovedWithAnEmptyAddress)
{
    openAndShow();
    plainBody();
    // Builds a handler that types the given address and accepts the dialog. The text is captured
    // by value because the handler runs after this function has returned.
    auto answer = [](const QString &text) {
        return [text](QWidget *w) {
            auto *dialog = qobject_cast<QInputDialog *>(w);
            ASSERT_NE(dialog, nullptr);
            dialog->setTextValue(text);
            dialog->accept();
        };
    };
    {
        // The inner scope ends this watcher before the next one is made, so each dialog meets only
        // its own answer.
        NextModal modal(answer(QStringLiteral("https://example.pl/oferta")));
        trigger("actHiperlacze");
        EXPECT_TRUE(modal.seen());
    }
    EXPECT_TRUE(formatAt(5).isAnchor());
    EXPECT_EQ(formatAt(8).anchorHref(), QStringLiteral("https://example.pl/oferta"));
    EXPECT_FALSE(formatAt(10).isAnchor());
    EXPECT_TRUE(richTextToHtml(*window->body()->document()).contains(QStringLiteral("href=\"https://example.pl/oferta\"")));
    {
        // The dialog is accepted with an empty text, which is not the same as cancelling it: here
        // it means that the link should go.
        NextModal modal(answer(QString()));
        trigger("actHiperlacze");
        EXPECT_TRUE(modal.seen());
    }
    EXPECT_FALSE(formatAt(5).isAnchor());
    // Removing the link must also take its underline away, or the words would still look like one.
    EXPECT_FALSE(formatAt(5).fontUnderline());
    // Without a selection the address goes in as a link.
    select(0, 0);
    {
        NextModal modal(answer(QStringLiteral("www.example.pl")));
        trigger("actHiperlacze");
        EXPECT_TRUE(modal.seen());
    }
    EXPECT_EQ(window->body()->toPlainText(), QStringLiteral("www.example.plAlfa beta gama"));
    EXPECT_EQ(formatAt(3).anchorHref(), QStringLiteral("www.example.pl"));
    // The address is 14 characters long and fills 0 to 13, so 14 is the "A" of "Alfa". The link
    // must end before it.
    EXPECT_FALSE(formatAt(14).isAnchor());
}

TEST_F(EdycjaPowiadomieniaTest, EditToolsCutCopyPasteUndoRedo)
{
    openAndShow();
    plainBody();
    trigger("actKopiuj");
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("beta"));
    EXPECT_FALSE(window->isModified());
    trigger("actWytnij");
    // Both spaces around the removed word remain, which leaves 10 characters.
    EXPECT_EQ(window->body()->toPlainText(), QStringLiteral("Alfa  gama"));
    EXPECT_FALSE(window->action(QStringLiteral("actWytnij"))->isEnabled());   // nothing selected now
    // 10 is the end of the shortened text, so the paste lands after "gama".
    select(10, 10);
    trigger("actWklej");
    EXPECT_EQ(window->body()->toPlainText(), QStringLiteral("Alfa  gamabeta"));
    // The first undo takes back the paste, the second the cut. The single redo further down then
    // repeats only the cut.
    trigger("actCofnij");
    trigger("actCofnij");
    EXPECT_EQ(window->body()->toPlainText(), QStringLiteral("Alfa beta gama"));
    EXPECT_FALSE(window->isModified());   // undone to where it was
    trigger("actPonow");
    EXPECT_EQ(window->body()->toPlainText(), QStringLiteral("Alfa  gama"));
    EXPECT_TRUE(window->isModified());
}

TEST_F(EdycjaPowiadomieniaTest, PictureComesThroughTheOpenFileDialogAndIsSavedInTheBody)
{
    openAndShow();
    plainBody();
    select(4, 4);
    const QString path = pngFile(QStringLiteral("logo.png"), QColor(10, 20, 30));
    prompts->expectOpenFile(path, QStringLiteral("Wstaw obrazek"));
    trigger("actObrazek");
    // A picture takes up one character in the text, the object replacement character, here at
    // position 4 where the caret was.
    EXPECT_EQ(window->body()->toPlainText(), QStringLiteral("Alfa%1 beta gama").arg(QString(QChar::ObjectReplacementCharacter)));
    EXPECT_TRUE(formatAt(4).isImageFormat());
    EXPECT_TRUE(window->isModified());
    const QString html = richTextToHtml(*window->body()->document());
    EXPECT_TRUE(html.contains(QStringLiteral("src=\"data:image/png;base64,"))) << qPrintable(html);
    // The picture travels inside the body as base64 data. A path to a local file would mean
    // nothing once the file is gone or the message is read elsewhere.
    EXPECT_FALSE(html.contains(path));

    // A cancelled dialog changes nothing; a file that is no picture is told.
    prompts->expectOpenFile(QString());
    trigger("actObrazek");
    QFile bad(tmp.filePath(QStringLiteral("bad.png")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The name ends in .png but the content is text, so the refusal has to come from reading the
    // file and not from its extension. It is closed before use so that the bytes are on disk.
    bad.write("not a picture");
    bad.close();
    prompts->expectOpenFile(bad.fileName());
    prompts->expectWarn(QStringLiteral("Nie można wczytać obrazka z pliku:\n") + bad.fileName());
    trigger("actObrazek");
    // Still just the first picture, after both the cancelled and the unreadable one.
    EXPECT_EQ(window->body()->toPlainText().count(QChar::ObjectReplacementCharacter), 1);
}

TEST_F(EdycjaPowiadomieniaTest, AddFieldInsertsTheCodeInTheBodyOrTheSubject)
{
    openAndShow();
    plainBody();
    trigger("actDodajPole");
    EXPECT_TRUE(window->fieldMenu()->isVisible());
    fieldAction(QStringLiteral("KLIENT.NAZWA"))->trigger();
    // Triggering an entry from code does not close the menu as a click would, so the test closes
    // it itself.
    window->fieldMenu()->close();
    // The selected "beta" is replaced by the code and its guillemets, not pushed aside.
    EXPECT_EQ(window->body()->toPlainText(), QStringLiteral("Alfa «KLIENT.NAZWA» gama"));
    EXPECT_EQ(highlighted(), QStringList{QStringLiteral("«KLIENT.NAZWA»")});
    EXPECT_TRUE(window->isModified());

    // Every entry of the menu, at every level, inserts its own code.
    const QStringList codes = notificationFieldCodes();
    for (const QString &code : codes) {
        SCOPED_TRACE(qPrintable(code));
        plainBody();
        window->action(QStringLiteral("actDodajPole"))->trigger();
        QAction *a = fieldAction(code);
        ASSERT_NE(a, nullptr);
        a->trigger();
        window->fieldMenu()->close();
        EXPECT_EQ(window->body()->toPlainText(), QStringLiteral("Alfa «%1» gama").arg(code));
    }
    EXPECT_EQ(fieldAction(QStringLiteral("OBIEKT.KONTO"))->text(), QStringLiteral("Nr konta"));

    // From the subject's context menu the code replaces the subject's selection.
    window->subjectEdit()->setText(QStringLiteral("Wpłata nr X"));
    window->subjectEdit()->setFocus();
    // In "Wpłata nr X" the X stands at index 10, so exactly that one character is selected.
    window->subjectEdit()->setSelection(10, 1);
    QMenu *menu = window->contextMenuFor(window->subjectEdit(), window->subjectEdit()->mapToGlobal(QPoint(5, 5)));
    menu->findChild<QAction *>(QStringLiteral("ctxDodajPole"))->trigger();
    EXPECT_TRUE(window->fieldMenu()->isVisible());
    fieldAction(QStringLiteral("REZERWACJA.NUMER"))->trigger();
    window->fieldMenu()->close();
    EXPECT_EQ(window->subjectEdit()->text(), QStringLiteral("Wpłata nr «REZERWACJA.NUMER»"));

    // A code that would not fit in the subject whole is not put in at all.
    window->subjectEdit()->setText(QString(60, u'x'));
    // 60 characters plus the 6 of «DATA» make 66, over the limit of 64. Cutting the code short
    // would leave a broken field in the subject, so the text stays as it was and a beep tells the
    // user.
    window->subjectEdit()->setCursorPosition(60);
    window->contextMenuFor(window->subjectEdit(), QPoint())->findChild<QAction *>(QStringLiteral("ctxDodajPole"))->trigger();
    fieldAction(QStringLiteral("DATA"))->trigger();
    window->fieldMenu()->close();
    EXPECT_EQ(window->subjectEdit()->text(), QString(60, u'x'));
    EXPECT_EQ(prompts->beepCount(), 1);
}

TEST_F(EdycjaPowiadomieniaTest, HighlightingShowsEveryCodeAndIsNeverSaved)
{
    openAndShow();
    // Six texts in guillemets, of which four are to be marked. The lower-case one and the unknown
    // one stay plain, and the repeated «DATA» counts twice.
    window->body()->setPlainText(QStringLiteral("«DATA» i «OBIEKT.WWW», «DATA»\n«klient.nazwa» «NIEZNANE» «KLIENT.PESEL»"));
    QStringList marks = highlighted();
    // The ranges come in document order. Sorting gives a fixed order to compare while keeping
    // duplicates.
    marks.sort();
    EXPECT_EQ(marks, (QStringList{QStringLiteral("«DATA»"), QStringLiteral("«DATA»"), QStringLiteral("«KLIENT.PESEL»"),
                                  QStringLiteral("«OBIEKT.WWW»")}));
    // Taken while the marks are shown and compared again once they are off: equal text means that
    // they never enter the document.
    const QString html = richTextToHtml(*window->body()->document());
    trigger("actPodswietl");
    EXPECT_FALSE(window->action(QStringLiteral("actPodswietl"))->isChecked());
    EXPECT_TRUE(highlighted().isEmpty());
    EXPECT_EQ(richTextToHtml(*window->body()->document()), html);
    trigger("actPodswietl");
    EXPECT_EQ(highlighted().size(), 4);

    // The marks are switched on again before saving, since that is the case in which they could
    // leak into the stored body.
    ASSERT_TRUE(window->save());
    const QString stored = storedBody(1);
    EXPECT_EQ(stored, html);
    EXPECT_FALSE(stored.contains(QStringLiteral("background"), Qt::CaseInsensitive)) << qPrintable(stored);
}

TEST_F(EdycjaPowiadomieniaTest, TheLoadedBodyIsHighlightedAndUnmodified)
{
    openAndShow();
    const QStringList marks = highlighted();
    EXPECT_GT(marks.size(), 20);
    EXPECT_TRUE(marks.contains(QStringLiteral("«REZERWACJA.POZOSTALO»")));
    // Marking the codes of a freshly loaded body must not count as an edit, or closing an
    // untouched window would ask about saving.
    EXPECT_FALSE(window->isModified());
}

TEST_F(EdycjaPowiadomieniaTest, ClosingWithChangesAsksWhetherToSave)
{
    struct Case
    {
        const char *name;
        Answer answer;
        bool staysOpen;
        bool saved;
    };
    // The answer, whether the window then stays open, and whether the row changes.
    const Case cases[] = {
        {"Tak", Answer::Yes, false, true},
        {"Nie", Answer::No, false, false},
        {"Anuluj", Answer::Cancel, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Read afresh on each pass, because "Tak" really stores its subject. For "Nie" and
        // "Anuluj" the value to be kept is therefore "Nowy temat Tak".
        const QString before = storedSubject(1);
        window = std::make_unique<TForm_EdycjaPowiadomienia>();
        openAndShow(1);
        const QString subject = QStringLiteral("Nowy temat ") + QString::fromLatin1(c.name);
        window->subjectEdit()->setText(subject);
        EXPECT_TRUE(window->isModified());
        prompts->expectAsk(QStringLiteral("Czy zapisać zmiany?"), c.answer, appTitle());
        window->close();
        // close() puts the question before it returns, so an answer still waiting here means that
        // nothing was asked.
        ASSERT_EQ(prompts->pending(), 0);
        const auto asks = prompts->callsOf(Kind::Ask);
        ASSERT_FALSE(asks.empty());
        EXPECT_EQ(asks.back().buttons, Prompts::Buttons::YesNoCancel);
        EXPECT_EQ(window->isVisible(), c.staysOpen);
        EXPECT_EQ(storedSubject(1), c.saved ? subject : before);
        // A result is checked only for a window that closed. One that stays open must still hold
        // its changes.
        if (!c.staysOpen)
            EXPECT_EQ(window->result(), c.saved ? QDialog::Accepted : QDialog::Rejected);
        else
            EXPECT_TRUE(window->isModified());
    }
    // Esc asks as the close button does.
    window = std::make_unique<TForm_EdycjaPowiadomienia>();
    // The window left open by "Anuluj" has just been replaced, so this part starts from an
    // unmodified one.
    openAndShow(1);
    QTest::keyClicks(window->body(), QStringLiteral("x"));
    EXPECT_TRUE(window->isModified());
    // With Cancel as the answer, Esc has to leave the window open. Without the question it would
    // simply close the dialog.
    prompts->expectAsk(QStringLiteral("Czy zapisać zmiany?"), Answer::Cancel);
    QTest::keyClick(window->body(), Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(prompts->pending(), 0);
}

TEST_F(EdycjaPowiadomieniaTest, NoQuestionWithoutChangesOrForAnuluj)
{
    openAndShow(2);
    window->close();
    EXPECT_FALSE(window->isVisible());

    window = std::make_unique<TForm_EdycjaPowiadomienia>();
    openAndShow(2);
    const QString body = storedBody(2);
    // Swaps the text but clears the modified flag, so the bold set next is the only change the
    // window knows of.
    plainBody();
    trigger("actPogrubienie");
    EXPECT_TRUE(window->isModified());   // a format alone is a change
    // The Cancel button drops the changes without asking, while closing the window with changes
    // asks first.
    QTest::mouseClick(window->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_EQ(storedBody(2), body);
    // Covers both halves of the test: the unchanged window and the one given up on purpose.
    EXPECT_EQ(prompts->count(Kind::Ask), 0);
}

TEST_F(EdycjaPowiadomieniaTest, SavedBodyLoadsBackUnchanged)
{
    openAndShow(3);
    plainBody();
    trigger("actPogrubienie");
    trigger("actWypunktowanie");
    // The caret goes to the very start, so the picture ends up in the first block, where the end
    // of the test looks for it. Bold text, a list, a picture and a field then go through one save
    // together.
    select(0, 0);
    prompts->expectOpenFile(pngFile(QStringLiteral("a.png"), QColor(250, 128, 0)));
    trigger("actObrazek");
    trigger("actDodajPole");
    fieldAction(QStringLiteral("REZERWACJA.POKOI"))->trigger();
    window->fieldMenu()->close();
    window->subjectEdit()->setText(QStringLiteral("Anulowanie «REZERWACJA.NUMER»"));
    // Taken before OK is pressed, as the reference for both the stored text and the body loaded
    // back.
    const QString html = richTextToHtml(*window->body()->document());
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), QDialog::Accepted);

    // Looks at the table with a query of its own, so the check does not lean on the store that
    // wrote the row.
    EXPECT_EQ(committed(QStringLiteral("select TEMAT from POWIADOM where ID = 3")),
              QStringList{QStringLiteral("Anulowanie «REZERWACJA.NUMER»")});
    EXPECT_EQ(storedBody(3), html);

    window = std::make_unique<TForm_EdycjaPowiadomienia>();
    openAndShow(3);
    EXPECT_FALSE(window->isModified());
    EXPECT_EQ(richTextToHtml(*window->body()->document()), html);
    EXPECT_EQ(window->subjectEdit()->text(), QStringLiteral("Anulowanie «REZERWACJA.NUMER»"));
    QTextDocument *doc = window->body()->document();
    EXPECT_TRUE(window->body()->toPlainText().contains(QStringLiteral("«REZERWACJA.POKOI»")));
    EXPECT_NE(doc->begin().textList(), nullptr);
    // The picture is shown again from the stored text.
    QString src;
    // Walks the fragments of the first block and keeps the name of the image format, which holds
    // the whole data address of the picture.
    for (auto it = doc->begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat())
            src = it.fragment().charFormat().toImageFormat().name();
    ASSERT_TRUE(src.startsWith(QStringLiteral("data:image/png")));
    // Asks the document for the picture under that address. An image that decodes to nothing would
    // be null and would show as an empty frame.
    const QImage shown = doc->resource(QTextDocument::ImageResource, QUrl(src)).value<QImage>();
    ASSERT_FALSE(shown.isNull());
    // Any point inside the 12 by 8 picture would do, as it is filled with one colour.
    EXPECT_EQ(shown.pixelColor(3, 3), QColor(250, 128, 0));
}

TEST_F(EdycjaPowiadomieniaTest, AFailedSaveIsToldAndTheWindowStaysWithTheChanges)
{
    openAndShow(1);
    window->subjectEdit()->setText(QStringLiteral("Temat"));
    // The row vanishes behind the open window, so saving has nothing left to update and must
    // report a failure instead of closing as if all went well.
    exec(QStringLiteral("delete from POWIADOM where ID = 1"));
    // The wording is left open here, and its beginning is checked below, since the rest depends on
    // the cause of the failure.
    prompts->expectWarn(std::nullopt);
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isModified());
    ASSERT_EQ(prompts->count(Kind::Warn), 1);
    EXPECT_TRUE(prompts->callsOf(Kind::Warn)[0].text.startsWith(QStringLiteral("Nie udało się zapisać powiadomienia:")));
    EXPECT_TRUE(logText().contains(QStringLiteral("Nie udało się zapisać powiadomienia")));
}

TEST_F(EdycjaPowiadomieniaTest, ContextMenuEnablingFollowsSelectionAndClipboard)
{
    openAndShow();
    plainBody();
    // Writes the state of cut, copy, paste and add field as four digits, in that order: "1101"
    // means that only paste is disabled. The menu is requested anew on each call, so it reflects
    // the selection and clipboard of that moment.
    auto state = [this](QWidget *field) {
        QMenu *menu = window->contextMenuFor(field, QPoint());
        QString s;
        for (const char *name : {"ctxWytnij", "ctxKopiuj", "ctxWklej", "ctxDodajPole"})
            s += menu->findChild<QAction *>(QString::fromLatin1(name))->isEnabled() ? u'1' : u'0';
        return s;
    };
    QLineEdit *subject = window->subjectEdit();
    subject->setText(QStringLiteral("Temat"));

    QApplication::clipboard()->clear();
    select(0, 0);
    subject->deselect();
    // With no selection and an empty clipboard only "Dodaj pole" is left. It is enabled for the
    // subject even though the body has the focus, unlike the toolbar action.
    EXPECT_EQ(state(subject), QStringLiteral("0001"));
    EXPECT_EQ(state(window->body()), QStringLiteral("0001"));

    select(5, 9);
    subject->setSelection(0, 2);
    EXPECT_EQ(state(subject), QStringLiteral("1101"));
    EXPECT_EQ(state(window->body()), QStringLiteral("1101"));

    QApplication::clipboard()->setText(QStringLiteral("schowek"));
    EXPECT_EQ(state(subject), QStringLiteral("1111"));
    EXPECT_EQ(state(window->body()), QStringLiteral("1111"));
    EXPECT_TRUE(window->action(QStringLiteral("actWklej"))->isEnabled());

    // Something the body cannot take and the subject has no text of.
    auto *mime = new QMimeData;
    mime->setData(QStringLiteral("application/x-halvora-test"), "1");
    // The clipboard takes ownership of the data, so the test must not delete it.
    QApplication::clipboard()->setMimeData(mime);
    EXPECT_EQ(state(subject), QStringLiteral("1101"));
    EXPECT_EQ(state(window->body()), QStringLiteral("1101"));
    EXPECT_FALSE(window->action(QStringLiteral("actWklej"))->isEnabled());

    // Formatted text without a plain one: the body can paste it, the subject cannot.
    auto *formatted = new QMimeData;
    formatted->setHtml(QStringLiteral("<b>pogrubione</b>"));
    QApplication::clipboard()->setMimeData(formatted);
    EXPECT_EQ(state(subject), QStringLiteral("1101"));
    // Only the third digit differs between the two fields: the body accepts HTML, a line edit
    // needs plain text.
    EXPECT_EQ(state(window->body()), QStringLiteral("1111"));

    // The items act on their own field.
    QApplication::clipboard()->setText(QStringLiteral("X"));
    subject->setSelection(0, 2);
    window->contextMenuFor(subject, QPoint())->findChild<QAction *>(QStringLiteral("ctxWklej"))->trigger();
    // "Te" was selected in "Temat" and is replaced by the X.
    EXPECT_EQ(subject->text(), QStringLiteral("Xmat"));
    EXPECT_EQ(window->body()->toPlainText(), QStringLiteral("Alfa beta gama"));
    // "beta" is still selected in the body from before, as working on the subject did not touch
    // that selection.
    window->contextMenuFor(window->body(), QPoint())->findChild<QAction *>(QStringLiteral("ctxWytnij"))->trigger();
    EXPECT_EQ(window->body()->toPlainText(), QStringLiteral("Alfa  gama"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("beta"));
}

} // namespace
