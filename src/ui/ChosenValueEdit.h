#pragma once

#include <QLineEdit>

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

} // namespace hv
