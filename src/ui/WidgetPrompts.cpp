#include "ui/WidgetPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace hv {

namespace {

QMessageBox::Icon boxIcon(Prompts::Icon icon)
{
    switch (icon) {
    case Prompts::Icon::Information: return QMessageBox::Information;
    case Prompts::Icon::Question: return QMessageBox::Question;
    case Prompts::Icon::Warning: return QMessageBox::Warning;
    case Prompts::Icon::Error: return QMessageBox::Critical;
    case Prompts::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// The order here is the order in which ask() adds the buttons; where they appear is up to the
// platform style, which goes by their roles.
QList<Prompts::Answer> answersOf(Prompts::Buttons buttons)
{
    using A = Prompts::Answer;
    switch (buttons) {
    case Prompts::Buttons::Ok: return {A::Ok};
    case Prompts::Buttons::OkCancel: return {A::Ok, A::Cancel};
    case Prompts::Buttons::YesNo: return {A::Yes, A::No};
    case Prompts::Buttons::YesNoCancel: return {A::Yes, A::No, A::Cancel};
    }
    return {A::Ok};
}

QMessageBox::ButtonRole roleOf(Prompts::Answer answer)
{
    switch (answer) {
    case Prompts::Answer::Ok: return QMessageBox::AcceptRole;
    case Prompts::Answer::Yes: return QMessageBox::YesRole;
    case Prompts::Answer::No: return QMessageBox::NoRole;
    case Prompts::Answer::Cancel: return QMessageBox::RejectRole;
    }
    return QMessageBox::AcceptRole;
}

// The answer a box gives when closed without a button (Esc, close box).
Prompts::Answer escapeAnswer(Prompts::Buttons buttons)
{
    switch (buttons) {
    case Prompts::Buttons::Ok: return Prompts::Answer::Ok;
    case Prompts::Buttons::YesNo: return Prompts::Answer::No;
    case Prompts::Buttons::OkCancel:
    case Prompts::Buttons::YesNoCancel: break;
    }
    return Prompts::Answer::Cancel;
}

// "pdf" from "Pliki PDF (*.pdf);;Wszystkie pliki (*)": the extension a bare
// file name gets when saving.
QString firstSuffix(const QString &filter)
{
    // Only the first pattern of the first filter counts: "Arkusze (*.xls *.xlsx)" gives "xls".
    // "(*)" and "(*.*)" do not match, and captured(1) is then empty, so no extension is added.
    static const QRegularExpression pattern(QStringLiteral("^[^(]*\\(\\s*\\*\\.([^\\s*?;)]+)"));
    return pattern.match(filter.section(QStringLiteral(";;"), 0, 0)).captured(1);
}

void setPolishLabels(QFileDialog &dialog, const QString &accept)
{
    dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Szukaj w:"));
    dialog.setLabelText(QFileDialog::FileName, QStringLiteral("Nazwa pliku:"));
    dialog.setLabelText(QFileDialog::FileType, QStringLiteral("Pliki typu:"));
    dialog.setLabelText(QFileDialog::Accept, accept);
    dialog.setLabelText(QFileDialog::Reject, WidgetPrompts::buttonText(Prompts::Answer::Cancel));
}

// Cancelling and an empty selection both give an empty string, so callers need only one test.
QString chosenFile(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

WidgetPrompts::WidgetPrompts(QWidget *owner)
    : m_owner(owner)
{
}

QString WidgetPrompts::buttonText(Answer answer)
{
    switch (answer) {
    case Answer::Ok: return QStringLiteral("OK");
    case Answer::Cancel: return QStringLiteral("Anuluj");
    case Answer::Yes: return QStringLiteral("Tak");
    case Answer::No: return QStringLiteral("Nie");
    }
    return {};
}

QWidget *WidgetPrompts::parentForBox() const
{
    // A box parented to the main window could end up behind the dialog that is modal now. m_owner
    // is a QPointer and turns null when the owner is destroyed; the box then has no parent.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return m_owner.data();
}

Prompts::Answer WidgetPrompts::ask(const QString &caption, const QString &text, Buttons buttons,
                                   Icon icon, Answer defaultAnswer)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::NoButton, parentForBox());
    box.setObjectName(QStringLiteral("HvPromptBox"));
    const QList<Answer> answers = answersOf(buttons);
    QList<QPair<QAbstractButton *, Answer>> made;
    for (Answer a : answers) {
        QPushButton *b = box.addButton(buttonText(a), roleOf(a));
        made.append({b, a});
        if (a == defaultAnswer)
            box.setDefaultButton(b);
    }
    const Answer onEscape = escapeAnswer(buttons);
    for (const auto &[button, answer] : made)
        if (answer == onEscape)
            box.setEscapeButton(button);
    // A question asked in the middle of long work (the wait cursor is up)
    // still gets the normal pointer over its buttons.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    if (busy)
        QApplication::restoreOverrideCursor();
    QAbstractButton *clicked = box.clickedButton();
    for (const auto &[button, answer] : made)
        if (button == clicked)
            return answer;
    return onEscape;
}

int WidgetPrompts::choose(const QString &caption, const QString &text, const QStringList &choices, int defaultChoice)
{
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parentForBox());
    box.setObjectName(QStringLiteral("HvPromptBox"));
    QList<QAbstractButton *> buttons;
    for (qsizetype i = 0; i < choices.size(); ++i) {
        QPushButton *b = box.addButton(choices.at(i), QMessageBox::ActionRole);
        buttons.append(b);
        if (i == defaultChoice)
            box.setDefaultButton(b);
    }
    QPushButton *cancel = box.addButton(buttonText(Answer::Cancel), QMessageBox::RejectRole);
    box.setEscapeButton(cancel);
    box.exec();
    return int(buttons.indexOf(box.clickedButton()));
}

void WidgetPrompts::warn(const QString &caption, const QString &text)
{
    ask(caption, text, Buttons::Ok, Icon::Warning, Answer::Ok);
}

void WidgetPrompts::inform(const QString &caption, const QString &text)
{
    ask(caption, text, Buttons::Ok, Icon::Information, Answer::Ok);
}

std::optional<QString> WidgetPrompts::inputPassword(const QString &caption, const QString &prompt)
{
    QInputDialog dialog(parentForBox());
    dialog.setObjectName(QStringLiteral("HvPasswordBox"));
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextEchoMode(QLineEdit::Password);
    dialog.setTextValue(QString());
    dialog.setOkButtonText(buttonText(Answer::Ok));
    dialog.setCancelButtonText(buttonText(Answer::Cancel));
    // Cancel gives nullopt, while OK on an empty field gives an empty string; callers can tell the
    // two apart.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QString WidgetPrompts::saveFile(const QString &caption, const QString &folder, const QString &name,
                                const QString &filter)
{
    QFileDialog dialog(parentForBox(), caption, folder, filter);
    dialog.setObjectName(QStringLiteral("HvSaveFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Typing "raport" under a PDF filter returns "raport.pdf", while a name that already has an
    // extension keeps it. The suffix is taken once from the first filter and does not follow a
    // later change of file type.
    dialog.setDefaultSuffix(firstSuffix(filter));
    if (!name.isEmpty())
        dialog.selectFile(name);
    setPolishLabels(dialog, QStringLiteral("Zapisz"));
    return chosenFile(dialog);
}

QString WidgetPrompts::openFile(const QString &caption, const QString &folder, const QString &filter)
{
    QFileDialog dialog(parentForBox(), caption, folder, filter);
    dialog.setObjectName(QStringLiteral("HvOpenFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Unlike AnyFile in saveFile(), this accepts only a file that exists.
    dialog.setFileMode(QFileDialog::ExistingFile);
    setPolishLabels(dialog, QStringLiteral("Otwórz"));
    return chosenFile(dialog);
}

void WidgetPrompts::beep(Beep)
{
    // The platform has one beep; the kinds of the original sound alike here.
    QApplication::beep();
}

} // namespace hv
