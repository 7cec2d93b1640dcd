#pragma once

#include <QLineEdit>

class QBoxLayout;
class QToolButton;

namespace hv {

// The read-only box of a list's filter bar that shows a chosen client or
// booking. Typing does not change it: Backspace/Delete ask to clear the
// filter, Enter/Esc give the focus back to the list, Tab leaves as usual.
// What clearing does is the window's own rule.
class ChosenValueEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit ChosenValueEdit(QWidget *parent = nullptr);

signals:
    void cleared();
    void leaveRequested();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// A chosen-value box with its "···" chooser button, added to a filter bar's
// layout. Enter or Esc in the box gives the focus to list; the window
// connects cleared() and the button's clicked() to its own rules.
struct ChosenValueBox
{
    ChosenValueEdit *edit = nullptr;
    QToolButton *button = nullptr;
};
ChosenValueBox addChosenValueBox(QBoxLayout *layout, QWidget *list, const QString &editName,
                                 const QString &buttonName, const QString &caption);

} // namespace hv
