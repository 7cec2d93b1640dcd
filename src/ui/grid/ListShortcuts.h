#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QAction>
#include <QPointer>

class QWidget;

namespace hv {

class ListGrid;

// The standard shortcuts of the list windows, parsed once from their names.
namespace standardkeys {
QList<QKeySequence> enter();       // "Enter" (the main key and the keypad one)
QList<QKeySequence> ctrlEnter();   // "Ctrl+Enter"
QKeySequence ins();                // "Ins"
QKeySequence ctrlDel();            // "Ctrl+Del"
QKeySequence ctrlF();              // "Ctrl+F"
QKeySequence ctrlP();              // "Ctrl+P"
} // namespace standardkeys

// Gives a list window's actions their standard shortcuts only while its grid
// (or its search field) has the focus, and takes them away when the focus
// goes elsewhere: "Ins" add, "Ctrl+Del" delete, "Ctrl+P" print, "Ctrl+F"
// search, "Enter" edit. In choose mode, or while the search field has the
// focus, editing is "Ctrl+Enter" and Enter runs the choose action (when one
// is set). Any action may be null. The actions are added to the grid so
// that their shortcuts reach it wherever else they are shown.
class ListShortcuts : public QObject
{
    Q_OBJECT

public:
    struct Actions
    {
        QAction *add = nullptr;
        QAction *remove = nullptr;
        QAction *print = nullptr;
        QAction *search = nullptr;
        QAction *edit = nullptr;
        QAction *choose = nullptr;
    };

    ListShortcuts(ListGrid *grid, const Actions &actions, QObject *parent = nullptr);
    ~ListShortcuts() override;

    void setChooseMode(bool choose);
    bool chooseMode() const { return m_chooseMode; }
    void setSearchField(QWidget *field);
    bool isAttached() const { return m_attached; }
    // Re-reads where the focus is (also done on every focus change).
    void update();

private:
    void attach(bool searchFieldFocused);
    void detach();

    QPointer<ListGrid> m_grid;
    QPointer<QWidget> m_searchField;
    // Guarded: a window deletes its actions before its grid, and the grid
    // going takes the focus with it, which runs update() once more.
    QPointer<QAction> m_add, m_remove, m_print, m_search, m_edit, m_choose;
    bool m_chooseMode = false;
    bool m_attached = false;
};

} // namespace hv
