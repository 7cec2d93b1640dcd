/*
 * Moves shortcuts on and off a set of actions as the keyboard focus travels. Each application
 * focus change, and each change of choose mode or search field, leads to update(), which compares
 * the focus widget with the grid and the search field and then calls attach() or detach(). Both
 * rewrite the key lists of the actions that still exist, so repeated calls do no harm.
 */
#include "ui/grid/ListShortcuts.h"

#include "ui/grid/ListGrid.h"

#include <QAction>
#include <QApplication>

namespace hv {

namespace standardkeys {

QList<QKeySequence> enter()
{
    static const QList<QKeySequence> keys{QKeySequence(QStringLiteral("Return")),
                                          QKeySequence(QStringLiteral("Enter"))};
    return keys;
}

QList<QKeySequence> ctrlEnter()
{
    static const QList<QKeySequence> keys{QKeySequence(QStringLiteral("Ctrl+Return")),
                                          QKeySequence(QStringLiteral("Ctrl+Enter"))};
    return keys;
}

QKeySequence ins()
{
    static const QKeySequence key(QStringLiteral("Ins"));
    return key;
}

QKeySequence ctrlDel()
{
    static const QKeySequence key(QStringLiteral("Ctrl+Del"));
    return key;
}

QKeySequence ctrlF()
{
    static const QKeySequence key(QStringLiteral("Ctrl+F"));
    return key;
}

QKeySequence ctrlP()
{
    static const QKeySequence key(QStringLiteral("Ctrl+P"));
    return key;
}

} // namespace standardkeys

ListShortcuts::ListShortcuts(ListGrid *grid, const Actions &actions, QObject *parent)
    : QObject(parent)
    , m_grid(grid)
    , m_add(actions.add)
    , m_remove(actions.remove)
    , m_print(actions.print)
    , m_search(actions.search)
    , m_edit(actions.edit)
    , m_choose(actions.choose)
{
    if (grid) {
        for (QAction *a : {actions.add, actions.remove, actions.print, actions.search, actions.edit, actions.choose}) {
            if (a) {
                // Window scope lets the keys work from the search field as well as the grid. It
                // would also let them fire from other widgets of the window, which is why detach()
                // empties the lists.
                a->setShortcutContext(Qt::WindowShortcut);
                grid->addAction(a);
            }
        }
    }
    // The signal reports only later changes, so the direct update() below covers a grid that
    // already has the focus.
    connect(qApp, &QApplication::focusChanged, this, [this] { update(); });
    update();
}

ListShortcuts::~ListShortcuts() = default;

void ListShortcuts::setChooseMode(bool choose)
{
    m_chooseMode = choose;
    update();
}

void ListShortcuts::setSearchField(QWidget *field)
{
    m_searchField = field;
    update();
}

void ListShortcuts::update()
{
    QWidget *focus = QApplication::focusWidget();
    // A widget is not its own ancestor, hence the separate equality test; the ancestor test admits
    // a search field made of several widgets.
    const bool inSearch = focus && m_searchField && (focus == m_searchField || m_searchField->isAncestorOf(focus));
    if (focus && m_grid && (focus == m_grid || inSearch))
        attach(inSearch);
    else
        detach();
}

void ListShortcuts::attach(bool searchFieldFocused)
{
    const auto set = [](QAction *a, const QList<QKeySequence> &keys) {
        if (a)
            a->setShortcuts(keys);
    };
    set(m_add, {standardkeys::ins()});
    set(m_remove, {standardkeys::ctrlDel()});
    set(m_print, {standardkeys::ctrlP()});
    set(m_search, {standardkeys::ctrlF()});
    // With the search field focused outside choose mode, edit gets Ctrl+Enter and choose gets
    // nothing, leaving plain Enter to the field itself.
    const bool ctrlEdit = m_chooseMode || searchFieldFocused;
    set(m_edit, ctrlEdit ? standardkeys::ctrlEnter() : standardkeys::enter());
    // Enter chooses where it does not edit (and only in choose mode).
    set(m_choose, m_chooseMode ? standardkeys::enter() : QList<QKeySequence>{});
    m_attached = true;
}

void ListShortcuts::detach()
{
    for (QAction *a : {m_add.data(), m_remove.data(), m_print.data(), m_search.data(), m_edit.data(),
                       m_choose.data()}) {
        if (a)
            a->setShortcuts({});
    }
    m_attached = false;
}

} // namespace hv
