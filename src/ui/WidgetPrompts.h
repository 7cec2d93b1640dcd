#pragma once

#include "data/Prompts.h"

#include <QPointer>
#include <QWidget>

class QMessageBox;

namespace hv {

// The program's message boxes: QMessageBox, QInputDialog and QFileDialog with
// Polish button texts. Boxes are owned by the window that is modal at the moment,
// else by the owner given here (the main window).
class WidgetPrompts : public Prompts
{
public:
    explicit WidgetPrompts(QWidget *owner = nullptr);

    int choose(const QString &caption, const QString &text, const QStringList &choices,
               int defaultChoice = 0) override;
    Answer ask(const QString &caption, const QString &text, Buttons buttons,
               Icon icon = Icon::Question, Answer defaultAnswer = Answer::Yes) override;
    void warn(const QString &caption, const QString &text) override;
    void inform(const QString &caption, const QString &text) override;
    std::optional<QString> inputPassword(const QString &caption, const QString &prompt) override;
    void beep(Beep kind) override;
    QString saveFile(const QString &caption, const QString &folder, const QString &name,
                     const QString &filter) override;
    QString openFile(const QString &caption, const QString &folder, const QString &filter) override;

    QWidget *owner() const { return m_owner; }
    void setOwner(QWidget *owner) { m_owner = owner; }

    // Polish texts of the buttons.
    static QString buttonText(Answer answer);

private:
    QWidget *parentForBox() const;
    QPointer<QWidget> m_owner;
};

} // namespace hv
