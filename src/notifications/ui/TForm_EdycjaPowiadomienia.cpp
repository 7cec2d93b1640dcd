#include "notifications/ui/TForm_EdycjaPowiadomienia.h"

#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/ErrorLog.h"
#include "data/Prompts.h"
#include "documents/richtext/RichTextHtml.h"
#include "notifications/NotificationFieldMenu.h"
#include "notifications/ui/FieldHighlighter.h"
#include "ui/AskToSave.h"
#include "ui/WaitCursor.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace hv {

namespace {

// Marks the log entry that save() writes when storing the row fails.
const QString kSaveTag = QStringLiteral("UFEP.ZAP.1");

// Runs fn over every block the cursor's selection touches (the caret's block without one).
template <typename Fn>
void forEachSelectedBlock(const QTextCursor &cursor, Fn fn)
{
    // The last block is found by position before the loop starts, so fn may change block formats
    // but must not remove or merge blocks. A selection that ends at the very start of a paragraph
    // counts that paragraph as touched, and without a selection both ends are the caret, so fn
    // runs once.
    QTextDocument *doc = cursor.document();
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    for (QTextBlock b = doc->findBlock(cursor.selectionStart()); b.isValid(); b = b.next()) {
        fn(b);
        if (b == last)
            break;
    }
}

} // namespace

TForm_EdycjaPowiadomienia::TForm_EdycjaPowiadomienia(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_EdycjaPowiadomienia"));
    setWindowTitle(QStringLiteral("Edycja Powiadomienia"));
    resize(900, 600);

    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Nazwa"));
    m_name->setReadOnly(true);
    m_name->setFocusPolicy(Qt::ClickFocus);
    m_subject = new QLineEdit(this);
    m_subject->setObjectName(QStringLiteral("Temat"));
    m_subject->setMaxLength(NotificationStore::kSubjectLength);
    m_body = new QTextEdit(this);
    m_body->setObjectName(QStringLiteral("Tresc"));
    m_body->setAcceptRichText(true);
    m_body->setTabChangesFocus(false);
    m_highlighter = new FieldHighlighter(notificationFieldCodes(), m_body->document());

    auto *form = new QFormLayout;
    auto *nameLabel = new QLabel(QStringLiteral("&Nazwa:"), this);
    nameLabel->setBuddy(m_name);
    auto *subjectLabel = new QLabel(QStringLiteral("&Temat:"), this);
    subjectLabel->setBuddy(m_subject);
    form->addRow(nameLabel, m_name);
    form->addRow(subjectLabel, m_subject);

    buildFieldMenu();
    m_editBar = new QToolBar(this);
    m_editBar->setObjectName(QStringLiteral("PasekEdycji"));
    m_formatBar = new QToolBar(this);
    m_formatBar->setObjectName(QStringLiteral("PasekFormatu"));
    for (QToolBar *bar : {m_editBar, m_formatBar})
        bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    buildEditBar();
    buildFormatBar();

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("BtnOK"));
    m_cancel = buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("BtnAnuluj"));
    // The body takes Enter for new paragraphs; OK is pressed on purpose.
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &TForm_EdycjaPowiadomienia::accept);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // "Anuluj" throws the changes away without asking.
        m_subjectChanged = false;
        m_body->document()->setModified(false);
        QDialog::reject();
    });

    // What the guest gets is plain text: the editor says so where it is written.
    m_plainTextNote = new QLabel(plainTextNote(), this);
    m_plainTextNote->setObjectName(QStringLiteral("UwagaTekst"));
    m_plainTextNote->setWordWrap(true);
    m_plainTextNote->setTextFormat(Qt::PlainText);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_editBar);
    layout->addWidget(m_formatBar);
    layout->addWidget(m_body, 1);
    layout->addWidget(m_plainTextNote);
    layout->addWidget(buttons);
    setTabOrder(m_subject, m_body);
    setTabOrder(m_body, m_ok);
    setTabOrder(m_ok, m_cancel);

    for (QWidget *field : {static_cast<QWidget *>(m_subject), static_cast<QWidget *>(m_body)}) {
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(field, &QWidget::customContextMenuRequested, this,
                [this, field](const QPoint &pos) { showContextMenu(field, pos); });
    }
    connect(m_subject, &QLineEdit::textChanged, this, [this] { m_subjectChanged = true; });
    connect(m_body, &QTextEdit::currentCharFormatChanged, this, &TForm_EdycjaPowiadomienia::showCharFormat);
    connect(m_body, &QTextEdit::cursorPositionChanged, this, &TForm_EdycjaPowiadomienia::showBlockFormat);
    connect(qApp, &QApplication::focusChanged, this, &TForm_EdycjaPowiadomienia::updateFieldTool);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TForm_EdycjaPowiadomienia::updatePaste);
    updateFieldTool();
    updatePaste();
}

TForm_EdycjaPowiadomienia::~TForm_EdycjaPowiadomienia()
{
    // The children go after this part of the window: no focus news for it then.
    disconnect(qApp, nullptr, this, nullptr);
}

// Gives the action this window as its parent, which is what lets action() find it by name among
// the direct children. The name must therefore be unique among the window's own actions.
QAction *TForm_EdycjaPowiadomienia::addTool(QToolBar *bar, const QString &name, const QString &text,
                                           const QKeySequence &key, bool checkable)
{
    auto *a = new QAction(text, this);
    a->setObjectName(name);
    a->setCheckable(checkable);
    if (!key.isEmpty()) {
        a->setShortcut(key);
        // The shortcut works wherever the focus is in the window; buildEditBar() narrows this for
        // the keys the editors handle themselves.
        a->setShortcutContext(Qt::WindowShortcut);
    }
    bar->addAction(a);
    return a;
}

// Null when no direct child action has this name. Entries of the field and context menus belong to
// their menus, so they are not found here. The state-showing methods use the result unchecked, so
// renaming an action means changing its name there too.
QAction *TForm_EdycjaPowiadomienia::action(const QString &name) const
{
    return findChild<QAction *>(name, Qt::FindDirectChildrenOnly);
}

void TForm_EdycjaPowiadomienia::buildEditBar()
{
    QAction *cut = addTool(m_editBar, QStringLiteral("actWytnij"), QStringLiteral("Wytnij"), QKeySequence::Cut);
    QAction *copy = addTool(m_editBar, QStringLiteral("actKopiuj"), QStringLiteral("Kopiuj"), QKeySequence::Copy);
    QAction *paste = addTool(m_editBar, QStringLiteral("actWklej"), QStringLiteral("Wklej"), QKeySequence::Paste);
    QAction *undo = addTool(m_editBar, QStringLiteral("actCofnij"), QStringLiteral("Cofnij"), QKeySequence::Undo);
    QAction *redo = addTool(m_editBar, QStringLiteral("actPonow"), QStringLiteral("Ponów"), QKeySequence::Redo);
    // The editor keeps its own keys for these; the tool bar acts on the body.
    for (QAction *a : {cut, copy, paste, undo, redo})
        a->setShortcutContext(Qt::WidgetShortcut);
    cut->setToolTip(QStringLiteral("Wytnij (Ctrl+X)"));
    copy->setToolTip(QStringLiteral("Kopiuj (Ctrl+C)"));
    paste->setToolTip(QStringLiteral("Wklej (Ctrl+V)"));
    undo->setToolTip(QStringLiteral("Cofnij (Ctrl+Z)"));
    redo->setToolTip(QStringLiteral("Ponów (Ctrl+Y)"));
    connect(cut, &QAction::triggered, m_body, &QTextEdit::cut);
    connect(copy, &QAction::triggered, m_body, &QTextEdit::copy);
    connect(paste, &QAction::triggered, m_body, &QTextEdit::paste);
    connect(undo, &QAction::triggered, m_body, &QTextEdit::undo);
    connect(redo, &QAction::triggered, m_body, &QTextEdit::redo);
    // A new, empty editor has nothing selected and nothing to undo, and the signals below are sent
    // only on a change, so the four start disabled by hand. Paste is left out because it follows
    // the clipboard through updatePaste().
    cut->setEnabled(false);
    copy->setEnabled(false);
    undo->setEnabled(false);
    redo->setEnabled(false);
    connect(m_body, &QTextEdit::copyAvailable, cut, &QAction::setEnabled);
    connect(m_body, &QTextEdit::copyAvailable, copy, &QAction::setEnabled);
    connect(m_body, &QTextEdit::undoAvailable, undo, &QAction::setEnabled);
    connect(m_body, &QTextEdit::redoAvailable, redo, &QAction::setEnabled);
    m_editBar->addSeparator();

    QAction *addField = addTool(m_editBar, QStringLiteral("actDodajPole"), QStringLiteral("Dodaj pole"),
                                QKeySequence(QStringLiteral("Ctrl+Shift+F")));
    addField->setToolTip(QStringLiteral("Dodaj nowe pole w miejscu zaznaczenia (Ctrl+Shift+F)"));
    addField->setStatusTip(QStringLiteral("Dodaj nowe pole w miejscu zaznaczenia"));
    connect(addField, &QAction::triggered, this, [this, addField] {
        // From the button the menu drops below it, from the keyboard it opens at the caret.
        QWidget *button = m_editBar->widgetForAction(addField);
        // The pointer's position decides which case it is: a shortcut pressed while the pointer
        // rests on the button also drops the menu below it. The caret's rectangle is in viewport
        // coordinates, so it is mapped from the viewport.
        const QPoint at = button && button->underMouse()
                                  ? button->mapToGlobal(QPoint(0, button->height()))
                                  : m_body->viewport()->mapToGlobal(m_body->cursorRect().bottomLeft());
        // The tool bar serves only the body; the subject reaches the same menu through its context
        // menu.
        showFieldMenu(m_body, at);
    });

    QAction *highlight = addTool(m_editBar, QStringLiteral("actPodswietl"), QStringLiteral("Podświetlanie pól"),
                                 QKeySequence(QStringLiteral("Ctrl+Shift+H")), true);
    highlight->setToolTip(QStringLiteral("Włącz/Wyłącz podświetlanie pól. (Ctrl+Shift+H)"));
    // Set before the connection, so this first state is not passed to the highlighter.
    highlight->setChecked(true);
    // Uses toggled rather than triggered, so that open() can switch highlighting back on with
    // setChecked().
    connect(highlight, &QAction::toggled, m_highlighter, &FieldHighlighter::setOn);
}

void TForm_EdycjaPowiadomienia::buildFormatBar()
{
    QAction *bold = addTool(m_formatBar, QStringLiteral("actPogrubienie"), QStringLiteral("B"),
                            QKeySequence::Bold, true);
    bold->setToolTip(QStringLiteral("Pogrubienie (Ctrl+B)"));
    QFont f = bold->font();
    f.setBold(true);
    bold->setFont(f);
    QAction *italic = addTool(m_formatBar, QStringLiteral("actKursywa"), QStringLiteral("I"),
                              QKeySequence::Italic, true);
    italic->setToolTip(QStringLiteral("Kursywa (Ctrl+I)"));
    f = italic->font();
    f.setItalic(true);
    italic->setFont(f);
    QAction *underline = addTool(m_formatBar, QStringLiteral("actPodkreslenie"), QStringLiteral("U"),
                                 QKeySequence::Underline, true);
    underline->setToolTip(QStringLiteral("Podkreślenie (Ctrl+U)"));
    f = underline->font();
    f.setUnderline(true);
    underline->setFont(f);
    connect(bold, &QAction::triggered, this, &TForm_EdycjaPowiadomienia::setBold);
    connect(italic, &QAction::triggered, this, &TForm_EdycjaPowiadomienia::setItalic);
    connect(underline, &QAction::triggered, this, &TForm_EdycjaPowiadomienia::setUnderline);
    m_formatBar->addSeparator();

    QAction *picture = addTool(m_formatBar, QStringLiteral("actObrazek"), QStringLiteral("Obrazek"),
                               QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    picture->setToolTip(QStringLiteral("Wstaw obrazek (Ctrl+Shift+O) - obrazki nie są wysyłane w wiadomości"));
    connect(picture, &QAction::triggered, this, &TForm_EdycjaPowiadomienia::insertPicture);
    QAction *bullets = addTool(m_formatBar, QStringLiteral("actWypunktowanie"), QStringLiteral("• Lista"),
                               QKeySequence(QStringLiteral("Ctrl+Shift+L")), true);
    bullets->setToolTip(QStringLiteral("Wypunktowanie (Ctrl+Shift+L)"));
    connect(bullets, &QAction::triggered, this, [this] { toggleList(QTextListFormat::ListDisc); });
    QAction *numbers = addTool(m_formatBar, QStringLiteral("actNumerowanie"), QStringLiteral("1. Lista"),
                               QKeySequence(QStringLiteral("Ctrl+Shift+N")), true);
    numbers->setToolTip(QStringLiteral("Numerowanie (Ctrl+Shift+N)"));
    connect(numbers, &QAction::triggered, this, [this] { toggleList(QTextListFormat::ListDecimal); });
    m_formatBar->addSeparator();

    QAction *colour = addTool(m_formatBar, QStringLiteral("actKolorTekstu"), QStringLiteral("Kolor"),
                              QKeySequence(QStringLiteral("Ctrl+Shift+K")));
    colour->setToolTip(QStringLiteral("Kolor tekstu (Ctrl+Shift+K)"));
    connect(colour, &QAction::triggered, this, &TForm_EdycjaPowiadomienia::chooseTextColour);
    QAction *background = addTool(m_formatBar, QStringLiteral("actKolorTla"), QStringLiteral("Tło"),
                                  QKeySequence(QStringLiteral("Ctrl+Shift+T")));
    background->setToolTip(QStringLiteral("Kolor tła (Ctrl+Shift+T)"));
    connect(background, &QAction::triggered, this, &TForm_EdycjaPowiadomienia::chooseBackground);
    m_formatBar->addSeparator();

    auto *alignments = new QActionGroup(this);
    const struct { const char *name; const char *text; const char *tip; const char *key; Qt::Alignment align; } aligns[] = {
        {"actDoLewej", "Do lewej", "Wyrównaj do lewej (Ctrl+L)", "Ctrl+L", Qt::AlignLeft},
        {"actDoSrodka", "Do środka", "Wyśrodkuj (Ctrl+E)", "Ctrl+E", Qt::AlignHCenter},
        {"actDoPrawej", "Do prawej", "Wyrównaj do prawej (Ctrl+R)", "Ctrl+R", Qt::AlignRight},
    };
    for (const auto &a : aligns) {
        QAction *act = addTool(m_formatBar, QString::fromLatin1(a.name), QString::fromUtf8(a.text),
                               QKeySequence(QString::fromLatin1(a.key)), true);
        act->setToolTip(QString::fromUtf8(a.tip));
        alignments->addAction(act);
        const Qt::Alignment align = a.align;
        connect(act, &QAction::triggered, this, [this, align] { setAlignment(align); });
    }
    m_formatBar->addSeparator();

    QAction *link = addTool(m_formatBar, QStringLiteral("actHiperlacze"), QStringLiteral("Łącze"),
                            QKeySequence(QStringLiteral("Ctrl+K")));
    link->setToolTip(QStringLiteral("Hiperłącze (Ctrl+K)"));
    connect(link, &QAction::triggered, this, &TForm_EdycjaPowiadomienia::editHyperlink);
    QAction *more = addTool(m_formatBar, QStringLiteral("actWciecie"), QStringLiteral("Wcięcie →"),
                            QKeySequence(QStringLiteral("Ctrl+M")));
    more->setToolTip(QStringLiteral("Zwiększ wcięcie (Ctrl+M)"));
    connect(more, &QAction::triggered, this, [this] { indent(1); });
    QAction *less = addTool(m_formatBar, QStringLiteral("actCofnijWciecie"), QStringLiteral("Wcięcie ←"),
                            QKeySequence(QStringLiteral("Ctrl+Shift+M")));
    less->setToolTip(QStringLiteral("Zmniejsz wcięcie (Ctrl+Shift+M)"));
    connect(less, &QAction::triggered, this, [this] { indent(-1); });
}

// Builds the menu once and shares it between the subject and the body. Its entries know only their
// code; where the code goes is decided by m_fieldTarget when one is chosen.
void TForm_EdycjaPowiadomienia::buildFieldMenu()
{
    m_fieldMenu = new QMenu(QStringLiteral("Dodaj pole"), this);
    m_fieldMenu->setObjectName(QStringLiteral("MenuPol"));
    auto add = [this](QMenu *menu, const FieldMenuItem &item) {
        QAction *a = menu->addAction(item.caption);
        a->setObjectName(QStringLiteral("pole_") + item.code);
        a->setData(item.code);
        // The code is captured by value, so the entry does not depend on the menu description
        // later.
        connect(a, &QAction::triggered, this, [this, code = item.code] { insertField(code); });
    };
    const FieldMenu &menu = notificationFieldMenu();
    for (const FieldMenuItem &item : menu.top)
        add(m_fieldMenu, item);
    m_fieldMenu->addSeparator();
    for (const FieldMenuGroup &group : menu.groups) {
        QMenu *sub = m_fieldMenu->addMenu(group.caption);
        for (const FieldMenuItem &item : group.items)
            add(sub, item);
    }
}

// popup() returns at once and the choice arrives later in insertField(), so the target has to be
// remembered before the menu is shown.
void TForm_EdycjaPowiadomienia::showFieldMenu(QWidget *target, const QPoint &globalPos)
{
    m_fieldTarget = target;
    m_fieldMenu->popup(globalPos);
}

// Puts the code's text in place of the target's selection, or at its caret. Any target other than
// the subject, including none, means the body.
void TForm_EdycjaPowiadomienia::insertField(const QString &code)
{
    const QString text = fieldText(code);
    if (m_fieldTarget == m_subject) {
        // A code cut short by the subject's length would be no code at all.
        const qsizetype after = m_subject->text().size() - m_subject->selectedText().size() + text.size();
        // The selected text is subtracted because insert() replaces it: 40 characters with 10
        // selected and a code text of 12 give 40 - 10 + 12 = 42. A result exactly at the limit is
        // accepted; a longer one leaves the subject untouched and beeps.
        if (after > m_subject->maxLength()) {
            Prompts::instance().beep(Prompts::Beep::Warning);
            return;
        }
        m_subject->insert(text);
        m_subject->setFocus();
        return;
    }
    QTextCursor cursor = m_body->textCursor();
    // Removing the selection and inserting the code form one undo step.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.insertText(text);
    cursor.endEditBlock();
    // The cursor is a copy, so it is handed back to leave the caret just after the code with
    // nothing selected.
    m_body->setTextCursor(cursor);
    m_body->setFocus();
}

// Builds a new menu on each call, because the enabled items and their connections depend on the
// field and on the selection and clipboard at that moment. A field other than the subject is
// treated as the body.
QMenu *TForm_EdycjaPowiadomienia::contextMenuFor(QWidget *field, const QPoint &globalPos)
{
    // Only the latest menu is kept. The old one is deleted later, from the event loop, since one
    // of its actions may still be delivering its signal.
    if (m_contextMenu)
        m_contextMenu->deleteLater();
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("MenuKontekstowe"));
    QAction *cut = m_contextMenu->addAction(QStringLiteral("Wytnij"));
    cut->setObjectName(QStringLiteral("ctxWytnij"));
    QAction *copy = m_contextMenu->addAction(QStringLiteral("Kopiuj"));
    copy->setObjectName(QStringLiteral("ctxKopiuj"));
    QAction *paste = m_contextMenu->addAction(QStringLiteral("Wklej"));
    paste->setObjectName(QStringLiteral("ctxWklej"));
    m_contextMenu->addSeparator();
    QAction *addField = m_contextMenu->addAction(QStringLiteral("Dodaj pole"));
    addField->setObjectName(QStringLiteral("ctxDodajPole"));

    bool selected = false;
    bool canPaste = false;
    if (field == m_subject) {
        selected = m_subject->hasSelectedText();
        const QMimeData *mime = QApplication::clipboard()->mimeData();
        // The subject takes plain text only, so an image alone on the clipboard leaves Paste
        // disabled here, while the body applies its own canPaste() test.
        canPaste = mime && mime->hasText() && !mime->text().isEmpty();
        connect(cut, &QAction::triggered, m_subject, &QLineEdit::cut);
        connect(copy, &QAction::triggered, m_subject, &QLineEdit::copy);
        connect(paste, &QAction::triggered, m_subject, &QLineEdit::paste);
    } else {
        selected = m_body->textCursor().hasSelection();
        canPaste = m_body->canPaste();
        connect(cut, &QAction::triggered, m_body, &QTextEdit::cut);
        connect(copy, &QAction::triggered, m_body, &QTextEdit::copy);
        connect(paste, &QAction::triggered, m_body, &QTextEdit::paste);
    }
    cut->setEnabled(selected);
    copy->setEnabled(selected);
    paste->setEnabled(canPaste);
    // The field menu opens where the context menu was and aims at the field that was clicked, so
    // this also works for the subject, where the tool bar action is disabled.
    connect(addField, &QAction::triggered, this,
            [this, field, globalPos] { showFieldMenu(field, globalPos); });
    return m_contextMenu;
}

void TForm_EdycjaPowiadomienia::showContextMenu(QWidget *field, const QPoint &pos)
{
    // A scroll area such as QTextEdit reports the position relative to its viewport, a plain
    // widget relative to itself. Mapping the body's position from the widget would shift the menu
    // by the frame.
    const QPoint globalPos = field == m_body ? m_body->viewport()->mapToGlobal(pos) : field->mapToGlobal(pos);
    contextMenuFor(field, globalPos)->popup(globalPos);
}

// Only the properties set in the format are changed, so making text bold keeps its colour and
// italics. Without a selection the format applies to what is typed next, which is why the focus
// goes straight back to the body.
void TForm_EdycjaPowiadomienia::mergeFormat(const QTextCharFormat &format)
{
    m_body->mergeCurrentCharFormat(format);
    m_body->setFocus();
}

// The argument is the button's new checked state, so a second click sends false and sets the
// normal weight.
void TForm_EdycjaPowiadomienia::setBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeFormat(f);
}

void TForm_EdycjaPowiadomienia::setItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeFormat(f);
}

void TForm_EdycjaPowiadomienia::setUnderline(bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeFormat(f);
}

QString TForm_EdycjaPowiadomienia::plainTextNote()
{
    return QStringLiteral("Wiadomość trafia do programu pocztowego jako zwykły tekst: obrazki nie są wysyłane, "
                          "a łącze zapisuje się jako jego tekst z adresem w nawiasie.");
}

void TForm_EdycjaPowiadomienia::insertPicture()
{
    const QString path = Prompts::instance().openFile(
        QStringLiteral("Wstaw obrazek"), QString(),
        QStringLiteral("Obrazy (*.png *.jpg *.jpeg *.bmp *.gif);;Wszystkie pliki (*)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    QByteArray bytes;
    // A file that cannot be opened leaves the bytes empty, which decode to a null image, so it
    // ends in the same warning as a file that is no picture. The decoded image is used only for
    // this test.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (QImage::fromData(bytes).isNull()) {
        Prompts::instance().warn(appTitle(), QStringLiteral("Nie można wczytać obrazka z pliku:\n%1").arg(path));
        return;
    }
    // The file's own bytes: the saved body keeps the picture as it was.
    const QUrl url = QUrl::fromLocalFile(path);
    // The text stores just the URL as the picture's name, so the bytes are registered under that
    // same URL before the picture is inserted.
    m_body->document()->addResource(QTextDocument::ImageResource, url, bytes);
    QTextImageFormat image;
    image.setName(url.toString());
    m_body->textCursor().insertImage(image);
    m_body->setFocus();
}

// The caret's list decides among three cases: a list of the same style is left by the selected
// paragraphs, a list of another style is converted, and without a list the selected paragraphs
// form a new one. The style is a QTextListFormat::Style value.
void TForm_EdycjaPowiadomienia::toggleList(int style)
{
    QTextCursor cursor = m_body->textCursor();
    QTextList *list = cursor.currentList();
    cursor.beginEditBlock();
    if (list && list->format().style() == style) {
        // The same list again: the selected paragraphs leave it.
        forEachSelectedBlock(cursor, [list](const QTextBlock &block) {
            // Selected paragraphs that are plain or in another list are passed over. A list that
            // loses its last item is deleted by the document, and from then on the pointer is only
            // compared.
            if (block.textList() == list) {
                // Leaving a list adds its indent to the paragraph's; the
                // level the list itself added goes.
                list->remove(block);
                // Read after remove(), because a format taken earlier would still name the list
                // and setting it would put the paragraph back. For a paragraph at indent 0 in a
                // list at indent 1, remove() makes the indent 1 and the subtraction returns it to
                // 0.
                QTextBlockFormat f = block.blockFormat();
                f.setIndent(qMax(0, f.indent() - 1));
                QTextCursor(block).setBlockFormat(f);
            }
        });
    } else if (list) {
        QTextListFormat f = list->format();
        f.setStyle(QTextListFormat::Style(style));
        // The format belongs to the list as a whole, so items outside the selection change style
        // too.
        list->setFormat(f);
    } else {
        QTextListFormat f;
        f.setStyle(QTextListFormat::Style(style));
        f.setIndent(cursor.blockFormat().indent() + 1);
        cursor.createList(f);
    }
    cursor.endEditBlock();
    // The clicked button has already flipped itself, and a change of format need not move the
    // caret. Without this call, going from bullets to numbers could leave both buttons checked.
    showBlockFormat();
    m_body->setFocus();
}

void TForm_EdycjaPowiadomienia::chooseTextColour()
{
    const QColor colour = QColorDialog::getColor(m_body->textColor(), this, QStringLiteral("Kolor tekstu"));
    // An invalid colour means the dialog was cancelled, so the text stays as it is.
    if (!colour.isValid())
        return;
    QTextCharFormat f;
    f.setForeground(colour);
    mergeFormat(f);
}

void TForm_EdycjaPowiadomienia::chooseBackground()
{
    QColor current = m_body->textBackgroundColor();
    // Text without a background gives no visible colour to start from, so the dialog opens on
    // white; that white is applied only if the user confirms it.
    if (!current.isValid() || current.alpha() == 0)
        current = Qt::white;
    const QColor colour = QColorDialog::getColor(current, this, QStringLiteral("Kolor tła"));
    if (!colour.isValid())
        return;
    QTextCharFormat f;
    f.setBackground(colour);
    mergeFormat(f);
}

void TForm_EdycjaPowiadomienia::setAlignment(Qt::Alignment alignment)
{
    m_body->setAlignment(alignment);
    m_body->setFocus();
}

// Offers the address at the caret for editing. Cancelling changes nothing, whereas confirming an
// empty or blank address takes the link branch that removes it, so the two are told apart by ok
// and not by the text.
void TForm_EdycjaPowiadomienia::editHyperlink()
{
    QTextCursor cursor = m_body->textCursor();
    bool ok = false;
    const QString url = QInputDialog::getText(this, QStringLiteral("Hiperłącze"),
                                              QStringLiteral("Adres (pusty usuwa odnośnik):"), QLineEdit::Normal,
                                              cursor.charFormat().anchorHref(), &ok)
                                .trimmed();
    if (!ok)
        return;
    cursor.beginEditBlock();
    if (url.isEmpty()) {
        // Only what made the text a link goes; its other formatting stays.
        for (int pos = cursor.selectionStart(); pos < cursor.selectionEnd(); ++pos) {
            // Formats can differ from one character to the next, so each is selected and treated
            // alone: a selection from 5 to 8 handles positions 5, 6 and 7.
            QTextCursor c(m_body->document());
            c.setPosition(pos);
            c.setPosition(pos + 1, QTextCursor::KeepAnchor);
            QTextCharFormat f = c.charFormat();
            if (!f.isAnchor())
                continue;
            f.clearProperty(QTextFormat::IsAnchor);
            f.clearProperty(QTextFormat::AnchorHref);
            // The link branch below sets a blue colour and an underline, so these go together with
            // the address.
            f.clearProperty(QTextFormat::ForegroundBrush);
            f.clearProperty(QTextFormat::TextUnderlineStyle);
            f.clearProperty(QTextFormat::FontUnderline);
            // Sets the whole format, because merging can add or change properties but cannot take
            // away the cleared ones.
            c.setCharFormat(f);
        }
    } else {
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(url);
        link.setForeground(QColor(Qt::blue));
        link.setFontUnderline(true);
        if (cursor.hasSelection()) {
            // Merging keeps the selected text's font, weight and other formatting under the link.
            cursor.mergeCharFormat(link);
        } else {
            // The address goes in as a link; what is typed after it is not.
            const QTextCharFormat plain = cursor.charFormat();
            cursor.insertText(url, link);
            m_body->setTextCursor(cursor);
            // Comes after setTextCursor(), which would otherwise bring the link's format back as
            // the one for further typing.
            m_body->setCurrentCharFormat(plain);
        }
    }
    cursor.endEditBlock();
    m_body->setFocus();
}

// Moves the caret's whole list, selected or not, or else each selected paragraph, by one step. A
// list stays at level 1 or deeper and a paragraph at 0 or more, so a step of -1 leaves a list at 1
// and a paragraph at 0 where they are.
void TForm_EdycjaPowiadomienia::indent(int step)
{
    QTextCursor cursor = m_body->textCursor();
    cursor.beginEditBlock();
    if (QTextList *list = cursor.currentList()) {
        QTextListFormat f = list->format();
        f.setIndent(qMax(1, f.indent() + step));
        list->setFormat(f);
    } else {
        forEachSelectedBlock(cursor, [step](const QTextBlock &block) {
            QTextBlockFormat f = block.blockFormat();
            f.setIndent(qMax(0, f.indent() + step));
            QTextCursor(block).setBlockFormat(f);
        });
    }
    cursor.endEditBlock();
    m_body->setFocus();
}

void TForm_EdycjaPowiadomienia::showCharFormat()
{
    const QTextCharFormat f = m_body->currentCharFormat();
    // Weights heavier than Bold also show as bold, while DemiBold does not. setChecked() does not
    // send triggered, so nothing is reformatted.
    action(QStringLiteral("actPogrubienie"))->setChecked(f.fontWeight() >= QFont::Bold);
    action(QStringLiteral("actKursywa"))->setChecked(f.fontItalic());
    action(QStringLiteral("actPodkreslenie"))->setChecked(f.fontUnderline());
}

void TForm_EdycjaPowiadomienia::showBlockFormat()
{
    // The value is a set of flags, so single bits are tested. Justified text has no button and
    // shows as left-aligned.
    const Qt::Alignment a = m_body->alignment();
    if (a & Qt::AlignHCenter)
        action(QStringLiteral("actDoSrodka"))->setChecked(true);
    else if (a & Qt::AlignRight)
        action(QStringLiteral("actDoPrawej"))->setChecked(true);
    else
        action(QStringLiteral("actDoLewej"))->setChecked(true);
    const QTextList *list = m_body->textCursor().currentList();
    // Qt's list styles are negative numbers, so 0 safely stands for no list and matches neither
    // button. A list of another style, such as circles, leaves both unchecked too.
    const int style = list ? list->format().style() : 0;
    action(QStringLiteral("actWypunktowanie"))->setChecked(style == QTextListFormat::ListDisc);
    action(QStringLiteral("actNumerowanie"))->setChecked(style == QTextListFormat::ListDecimal);
}

void TForm_EdycjaPowiadomienia::updateFieldTool()
{
    // focusWidget() is the window's own focus, which stays on the body while a menu or another
    // window is active. Disabling the action also turns off its shortcut while the subject is
    // being edited.
    if (QAction *a = action(QStringLiteral("actDodajPole")))
        a->setEnabled(focusWidget() == m_body);
}

void TForm_EdycjaPowiadomienia::updatePaste()
{
    // canPaste() judges the clipboard by what the body accepts, so this runs again on each
    // clipboard change.
    action(QStringLiteral("actWklej"))->setEnabled(m_body->canPaste());
}

// Fills the window but does not show it; the name hides QDialog::open(). Both failures return
// before any widget is touched, so earlier contents stay in place.
bool TForm_EdycjaPowiadomienia::open(qint64 id)
{
    std::optional<NotificationDefinition> row;
    try {
        row = m_store.load(id);
    } catch (const std::exception &e) {
        Prompts::instance().warn(appTitle(),
                                 QStringLiteral("Nie można odczytać powiadomienia:\n%1").arg(errorMessage(e)));
        return false;
    }
    // No exception but an empty result means the query worked and there is no such row, which gets
    // its own message.
    if (!row) {
        Prompts::instance().warn(appTitle(), QStringLiteral("Powiadomienie nr %1 nie istnieje.").arg(id));
        return false;
    }
    m_definition = *row;
    m_name->setText(m_definition.name);
    m_subject->setText(m_definition.subject);
    m_subject->setCursorPosition(0);
    QTextDocument *doc = m_body->document();
    loadRichText(*doc, m_definition.body);
    // Loading is not the user's edit, so Undo must not be able to take the loaded body away.
    doc->clearUndoRedoStacks();
    m_body->moveCursor(QTextCursor::Start);
    m_body->setFocus();
    // Each opened notification starts with highlighting on, even if it was switched off before.
    // The signal is sent only when the state changes, so the rehighlighting is asked for
    // separately.
    action(QStringLiteral("actPodswietl"))->setChecked(true);
    m_highlighter->rehighlight();
    // Filling the subject and the body raises both change flags, so they are lowered after that;
    // otherwise a window just opened would ask to save when closed.
    doc->setModified(false);
    m_subjectChanged = false;
    // The caret signals may not fire if the formats happen to match the previous ones, so the
    // buttons are brought up to date directly.
    showCharFormat();
    showBlockFormat();
    updateFieldTool();
    return true;
}

bool TForm_EdycjaPowiadomienia::isModified() const
{
    return m_subjectChanged || m_body->document()->isModified();
}

bool TForm_EdycjaPowiadomienia::save()
{
    // Works on a copy, so fields that are not edited here keep their loaded values and
    // m_definition changes only once the store has accepted the row. After a failure the change
    // flags stay up and the user can try again.
    NotificationDefinition row = m_definition;
    row.subject = m_subject->text();
    row.body = richTextToHtml(*m_body->document());
    try {
        // Lives inside the try block, so it is destroyed before the handler shows its warning.
        WaitCursor wait;
        m_store.save(row);
    } catch (const std::exception &e) {
        const QString message = QStringLiteral("Nie udało się zapisać powiadomienia:\n%1").arg(errorMessage(e));
        // The log is reached only if the data module exists; the user is warned either way. The
        // entry is written first, before the message box waits for an answer.
        if (TDM::exists())
            TDM::instance().log().write(kSaveTag, message);
        Prompts::instance().warn(appTitle(), message);
        return false;
    }
    m_definition = row;
    m_subjectChanged = false;
    m_body->document()->setModified(false);
    return true;
}

void TForm_EdycjaPowiadomienia::accept()
{
    // Saves even when nothing was changed. If saving fails, the window stays open with the edits
    // in it.
    if (save())
        QDialog::accept();
}

void TForm_EdycjaPowiadomienia::reject()
{
    // Esc and the window's close button: changes are not lost without a word.
    // Yes is "OK", which closes the window itself once the changes are saved.
    if (isModified() && !closeAfterAskingToSave(appTitle(), [this] { accept(); return false; }))
        return;
    // Reached when nothing was changed or when the question returned true. After a successful
    // accept() it must not run, because it would turn the dialog's result into a rejection.
    QDialog::reject();
}

} // namespace hv
