#include "masterdata/ui/MasterListKit.h"

#include "core/ui/TForm_1HV2.h"
#include "data/DataServices.h"
#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "data/fb/Transaction.h"
#include "ui/WindowPlacement.h"
#include "ui/grid/ColumnChooser.h"
#include "ui/grid/GridLayout.h"
#include "ui/grid/ListGrid.h"
#include "ui/grid/SearchBar.h"

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QWidget>

namespace hv {

namespace masterlist {

QAction *makeAction(QWidget *owner, const char *name, const QString &caption, const QIcon &icon)
{
    auto *a = new QAction(icon, caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    a->setIconVisibleInMenu(true);
    return a;
}

QAction *makeListAction(QWidget *owner, ListAction which)
{
    switch (which) {
    case ListAction::Dodaj:
        return makeAction(owner, "aDodaj", QStringLiteral("Dodaj"), themed(owner, "list-add", QStyle::SP_FileDialogNewFolder));
    case ListAction::Edytuj:
        return makeAction(owner, "aEdytuj", QStringLiteral("Edytuj"), themed(owner, "document-edit", QStyle::SP_FileDialogDetailedView));
    case ListAction::Usun:
        return makeAction(owner, "aUsun", QStringLiteral("Usuń"), themed(owner, "list-remove", QStyle::SP_TrashIcon));
    case ListAction::WGore:
        return makeAction(owner, "aWGore", QStringLiteral("Przesuń w górę"), themed(owner, "go-up", QStyle::SP_ArrowUp));
    case ListAction::WDol:
        return makeAction(owner, "aWDol", QStringLiteral("Przesuń w dół"), themed(owner, "go-down", QStyle::SP_ArrowDown));
    case ListAction::Przeladuj:
        return makeAction(owner, "aPrzeladuj", QStringLiteral("Przeładuj"), themed(owner, "view-refresh", QStyle::SP_BrowserReload));
    case ListAction::Kolumny:
        return makeAction(owner, "aKolumny", QStringLiteral("Kolumny"), themed(owner, "view-list-details", QStyle::SP_FileDialogListView));
    case ListAction::Cennik:
        return makeAction(owner, "aCennik", QStringLiteral("Cennik"), themed(owner, "accessories-calculator", QStyle::SP_FileDialogContentsView));
    }
    // The switch has no default, so a compiler can warn about an enumerator without a case. A new
    // ListAction needs its case above, as reaching this point is undefined behaviour.
    Q_UNREACHABLE();
}

QIcon themed(const QWidget *w, const char *themeName, QStyle::StandardPixmap fallback)
{
    // The style's standard icon steps in when the desktop's icon theme has none of that name.
    return QIcon::fromTheme(QString::fromLatin1(themeName), w->style()->standardIcon(fallback));
}

QString errorText(const std::exception &e)
{
    if (const auto *fe = dynamic_cast<const fb::Error *>(&e))
        return fe->message();
    return QString::fromLocal8Bit(e.what());
}

void report(const char *tag, const std::exception &e)
{
    if (TDM::exists())
        TDM::instance().ReportError(QString::fromLatin1(tag), errorText(e));
}

void closeReporting(fb::Dataset *dataset, const QString &tag)
{
    if (!dataset)
        return;
    try {
        dataset->close();
        dataset->setTransaction(dataset->transaction());
    } catch (const std::exception &e) {
        TDM::instance().ReportError(tag, errorText(e));
    }
}

void rollbackShared()
{
    try {
        if (Session *s = Session::instance(); s && s->isConnected())
            s->transaction().rollbackRetaining();
    } catch (const std::exception &) {
    }
}

void releaseSettingsSlot(TForm_1HV2 *mainWindow, SettingsSlot slot, const SettingsParticipant *window)
{
    if (mainWindow && mainWindow->settingsRegistry().get(slot) == window)
        mainWindow->settingsRegistry().set(slot, nullptr);
}

QToolBar *makeToolBar(QWidget *owner)
{
    auto *bar = new QToolBar(owner);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    bar->setFloatable(false);
    bar->setMovable(false);
    return bar;
}

bool rowFlagSet(const fb::Dataset *dataset, int row, const QString &field)
{
    if (!dataset || !dataset->isOpen() || row < 0 || row >= dataset->rowCount())
        return false;
    // An unknown field gives a negative index and counts as not set. Trimming makes a padded value
    // such as "T  " count as set.
    const int f = dataset->fieldIndex(field);
    return f >= 0 && dataset->value(row, f).toString().trimmed() == u"T";
}

fb::Transaction &sessionTransaction()
{
    Session *session = Session::instance();
    if (!session)
        throw fb::Error(fb::ErrorKind::Usage, QStringLiteral("Brak połączenia z bazą danych."));
    return session->transaction();
}

bool onTransaction(const fb::Dataset *dataset, const fb::Transaction &tr)
{
    // Compares addresses: it must be the very same transaction object, not merely one in the same
    // state.
    return dataset && &dataset->transaction() == &tr;
}

void followTransaction(fb::Dataset &dataset, fb::Transaction &tr)
{
    if (!dataset.isOpen() && &dataset.transaction() != &tr)
        dataset.setTransaction(tr);
}

QMenu *wireContextMenu(QWidget *owner, ListGrid *grid, const char *name, std::initializer_list<QAction *> actions,
                       std::function<void()> beforePopup)
{
    auto *menu = new QMenu(owner);
    menu->setObjectName(QString::fromLatin1(name));
    for (QAction *a : actions) {
        if (a)
            menu->addAction(a);
        else
            menu->addSeparator();
    }
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // With owner as context the connection ends when owner is destroyed, which also destroys the
    // menu captured here.
    QObject::connect(grid, &QWidget::customContextMenuRequested, owner,
                     [grid, menu, beforePopup = std::move(beforePopup)](const QPoint &pos) {
                         if (beforePopup)
                             beforePopup();
                         // The position arrives in the viewport's coordinates, not the grid's;
                         // mapping it from the grid itself would shift the menu by the headers and
                         // the frame.
                         menu->popup(grid->viewport()->mapToGlobal(pos));
                     });
    return menu;
}

ColumnMenu *wireColumnMenu(QWidget *owner, ListGrid *grid, QAction *trigger)
{
    auto *menu = new ColumnMenu(grid, owner);
    menu->setObjectName(QStringLiteral("pmKolumny"));
    QObject::connect(trigger, &QAction::triggered, owner, [menu] {
        // Filled anew before each showing, so the entries match the columns as they are now.
        menu->refill();
        menu->popup(QCursor::pos());
    });
    return menu;
}

ColumnMenu *attachColumnMenu(QWidget *owner, ListGrid *grid, QAction *trigger)
{
    auto *menu = new ColumnMenu(grid, owner);
    // setMenu() does not take ownership; the menu belongs to owner through its constructor.
    trigger->setMenu(menu);
    QObject::connect(trigger, &QAction::triggered, owner,
                     [menu, grid] { menu->popup(grid->mapToGlobal(QPoint(0, 0))); });
    return menu;
}

void loadListSettings(QWidget *window, ListGrid &grid, IniFile &ini, const QString &section)
{
    LoadWindowPlacement(window, ini, section, true, false);
    LoadGridColumns(grid, ini);
}

void saveListSettings(const QWidget *window, const ListGrid &grid, IniFile &ini, const QString &section)
{
    SaveWindowPlacement(window, ini, section, true, false);
    SaveGridColumns(grid, ini);
}

void resetSearch(SearchBar *bar, ListGrid *grid)
{
    // The text is cleared in both places, the bar's field and the grid. Neither pointer may be
    // null, so a window without a search bar must not call this.
    bar->close();
    bar->field()->clear();
    grid->clearSearchText();
}

void openReporting(const char *tag, const std::function<void()> &open)
{
    try {
        // An exception leaves open at the point of failure: its remaining steps do not run, and
        // the caller is not told.
        open();
    } catch (const std::exception &e) {
        report(tag, e);
    }
}

} // namespace masterlist

GreyRowPainter::GreyRowPainter(RowTest greyed, std::shared_ptr<CellPainter> inner)
    : m_greyed(std::move(greyed))
    , m_inner(std::move(inner))
{
}

// Works on a copy of the cell so that the changed text colour reaches the inner painter without
// touching the caller's data. An empty row test greys nothing.
void GreyRowPainter::paint(const CellContext &cell) const
{
    CellContext c = cell;
    if (!c.currentCell && m_greyed && m_greyed(c.index))
        c.foreground = grey();
    if (m_inner)
        m_inner->paint(c);
    else
        drawText(c, c.text, c.rect, c.alignment, c.foreground);
}

} // namespace hv
