/*
 * Provides a read-only field that turns keys into requests, and a helper that puts it in a filter
 * bar with a chooser button. The field changes nothing itself: it emits cleared() or
 * leaveRequested(), and the helper connects only the latter.
 */
#include "ui/ChosenValueEdit.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

namespace hv {

ChosenValueEdit::ChosenValueEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
}

bool ChosenValueEdit::event(QEvent *event)
{
    // Esc here gives the focus back to the list rather than closing the window.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Accepting the override makes Qt deliver Esc as an ordinary key press, which
        // keyPressEvent turns into leaveRequested().
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void ChosenValueEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // The text stays as it is until the receiver changes it.
        emit cleared();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        emit leaveRequested();
        return;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        QLineEdit::keyPressEvent(event);
        return;
    default:
        // Typing does not change the filter; shortcuts with Ctrl or Alt (copy, menus) go on as usual.
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            QLineEdit::keyPressEvent(event);
        return;
    }
}

ChosenValueBox addChosenValueBox(QBoxLayout *layout, QWidget *list, const QString &editName,
                                 const QString &buttonName, const QString &caption)
{
    // The layout must already belong to a widget, otherwise this is null and the new widgets start
    // without a parent.
    QWidget *bar = layout->parentWidget();
    ChosenValueBox box;
    box.edit = new ChosenValueEdit(bar);
    box.edit->setObjectName(editName);
    box.edit->setPlaceholderText(caption);
    // Having list as the context object ends the connection when the list is destroyed, so the
    // captured pointer is not used afterwards.
    QObject::connect(box.edit, &ChosenValueEdit::leaveRequested, list, [list] { list->setFocus(Qt::OtherFocusReason); });
    box.button = new QToolButton(bar);
    box.button->setObjectName(buttonName);
    box.button->setText(QStringLiteral("···"));
    box.button->setToolTip(caption);
    layout->addWidget(box.edit, 2);
    layout->addWidget(box.button);
    return box;
}

} // namespace hv
