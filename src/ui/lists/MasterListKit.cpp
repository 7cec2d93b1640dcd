#include "ui/lists/MasterListKit.h"

#include "ui/MainFrame.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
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
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QToolBar>
#include <QWidget>

#include <algorithm>

namespace hv {

namespace masterlist {

namespace {

// Places a list window at its first showing unless a saved placement was
// loaded: centred over the main window, as wide as the grid's shown columns
// need. Knows afterwards whether the window has a placement worth saving.
class DefaultPlacement : public QObject
{
public:
    static inline const QString kName = QStringLiteral("hvDefaultPlacement");

    DefaultPlacement(QWidget *window, ListGrid *grid)
        : QObject(window), m_window(window), m_grid(grid)
    {
        setObjectName(kName);
        window->installEventFilter(this);
    }

    // Loaded from the settings file or shown: from now on the window's own.
    bool placed = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Before QDialog's own show handling, which would centre the old size.
        if (watched == m_window && event->type() == QEvent::Show && !placed) {
            placed = true;
            if (m_grid)
                PlaceCentred(m_window, sizeForColumns());
        }
        return false;
    }

private:
    QSize sizeForColumns() const
    {
        int columns = 0;
        for (const GridColumn &c : m_grid->gridColumns())
            if (c.visible && !c.fixed)
                columns += std::max(c.width, m_grid->horizontalHeader()->minimumSectionSize());
        const int vertical = m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0;
        const int scrollBar = m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
        const int gridWidth = columns + vertical + scrollBar + 2 * m_grid->frameWidth();
        // What the window puts around the grid (margins, side panels) stays;
        // a window already wide enough keeps its width.
        const int around = std::max(0, m_window->width() - m_grid->width());
        int width = std::max(m_window->width(), around + gridWidth);
        // Nor is a tool bar's last button hidden behind its overflow mark.
        for (const QToolBar *bar : m_window->findChildren<QToolBar *>())
            if (bar->isVisibleTo(m_window))
                width = std::max(width, bar->sizeHint().width() + around);
        return QSize(width, m_window->height());
    }

    QPointer<QWidget> m_window;
    QPointer<ListGrid> m_grid;
};

DefaultPlacement *defaultPlacement(const QWidget *window)
{
    // No meta-object of its own, so found by name, not by findChild's type.
    return window ? dynamic_cast<DefaultPlacement *>(
                        window->findChild<QObject *>(DefaultPlacement::kName, Qt::FindDirectChildrenOnly))
                  : nullptr;
}

} // namespace

void placeByColumns(QWidget *window, ListGrid *grid)
{
    if (window && !defaultPlacement(window))
        new DefaultPlacement(window, grid);
}

void loadPlacement(QWidget *window, IniFile &ini, const QString &section)
{
    if (LoadWindowPlacement(window, ini, section, true, false))
        if (DefaultPlacement *d = defaultPlacement(window))
            d->placed = true;
}

void savePlacement(const QWidget *window, IniFile &ini, const QString &section)
{
    // A window never shown has no placement of its own: writing its unused
    // geometry would pin it to the screen's corner at the next start.
    if (const DefaultPlacement *d = defaultPlacement(window); d && !d->placed)
        return;
    SaveWindowPlacement(window, ini, section, true, false);
}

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
    Q_UNREACHABLE();
}

QIcon themed(const QWidget *w, const char *themeName, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(themeName), w->style()->standardIcon(fallback));
}

void report(const char *tag, const std::exception &e)
{
    if (TDM::exists())
        TDM::instance().ReportError(QString::fromLatin1(tag), errorMessage(e));
}

void closeReporting(fb::Dataset *dataset, const QString &tag)
{
    if (!dataset)
        return;
    try {
        dataset->close();
        dataset->setTransaction(dataset->transaction());
    } catch (const std::exception &e) {
        TDM::instance().ReportError(tag, errorMessage(e));
    }
}

void releaseSettingsSlot(MainFrame *mainWindow, SettingsSlot slot, const SettingsParticipant *window)
{
    if (mainWindow)
        mainWindow->settingsRegistry().release(slot, window);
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
    const int f = dataset->fieldIndex(field);
    return f >= 0 && dataset->value(row, f).toString().trimmed() == u"T";
}

bool onTransaction(const fb::Dataset *dataset, const fb::Transaction &tr)
{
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
    QObject::connect(grid, &QWidget::customContextMenuRequested, owner,
                     [grid, menu, beforePopup = std::move(beforePopup)](const QPoint &pos) {
                         if (beforePopup)
                             beforePopup();
                         menu->popup(grid->viewport()->mapToGlobal(pos));
                     });
    return menu;
}

ColumnMenu *wireColumnMenu(QWidget *owner, ListGrid *grid, QAction *trigger)
{
    auto *menu = new ColumnMenu(grid, owner);
    menu->setObjectName(QStringLiteral("pmKolumny"));
    QObject::connect(trigger, &QAction::triggered, owner, [menu] {
        menu->refill();
        menu->popup(QCursor::pos());
    });
    return menu;
}

ColumnMenu *attachColumnMenu(QWidget *owner, ListGrid *grid, QAction *trigger)
{
    auto *menu = new ColumnMenu(grid, owner);
    trigger->setMenu(menu);
    QObject::connect(trigger, &QAction::triggered, owner,
                     [menu, grid] { menu->popup(grid->mapToGlobal(QPoint(0, 0))); });
    return menu;
}

void loadListSettings(QWidget *window, ListGrid &grid, IniFile &ini, const QString &section)
{
    loadPlacement(window, ini, section);
    LoadGridColumns(grid, ini);
}

void saveListSettings(const QWidget *window, const ListGrid &grid, IniFile &ini, const QString &section)
{
    savePlacement(window, ini, section);
    SaveGridColumns(grid, ini);
}

void resetSearch(SearchBar *bar, ListGrid *grid)
{
    bar->close();
    bar->field()->clear();
    grid->clearSearchText();
}

void openReporting(const char *tag, const std::function<void()> &open)
{
    try {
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
