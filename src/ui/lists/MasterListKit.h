#pragma once

#include "core/SettingsParticipant.h"
#include "ui/grid/CellPainter.h"

#include <QIcon>
#include <QString>
#include <QStyle>
#include <exception>
#include <functional>
#include <memory>

#include <initializer_list>

class QAction;
class QMenu;
class QToolBar;
class QWidget;

namespace hv {

namespace fb { class Dataset; class Transaction; }
class ColumnMenu;
class IniFile;
class ListGrid;
class SearchBar;
class MainFrame;

// Small pieces shared by the master-data list windows.
namespace masterlist {

// An action of a window, named for tests and settings ("aDodaj").
QAction *makeAction(QWidget *owner, const char *name, const QString &caption, const QIcon &icon = QIcon());
// The actions the list windows share, with the same name, caption and icon in each.
enum class ListAction { Dodaj, Edytuj, Usun, WGore, WDol, Przeladuj, Kolumny, Cennik };
QAction *makeListAction(QWidget *owner, ListAction which);
QIcon themed(const QWidget *w, const char *themeName, QStyle::StandardPixmap fallback);
// Reports an error under tag; nothing while the data module does not exist.
void report(const char *tag, const std::exception &e);
// Closes a dataset and lets go of its prepared statements, so that none of
// them outlives a reconnection (the next open prepares anew on whatever
// transaction the dataset is given). A failure is reported under tag.
void closeReporting(fb::Dataset *dataset, const QString &tag);
// Empties the main window's settings slot if it still holds this window
// (mainWindow is null while the main window tears down its children).
void releaseSettingsSlot(MainFrame *mainWindow, SettingsSlot slot, const SettingsParticipant *window);
// A tool bar of text-beside-icon buttons.
QToolBar *makeToolBar(QWidget *owner);
// "T" of a row's flag field (AKTYWNY) in the dataset behind a grid cell.
bool rowFlagSet(const fb::Dataset *dataset, int row, const QString &field);

// Whether a window's datasets are still usable: they exist and run on the
// session's transaction (a reconnection makes a new one).
bool onTransaction(const fb::Dataset *dataset, const fb::Transaction &tr);
// Moves a closed dataset (which holds no statements) onto tr; an open one
// stays where it is.
void followTransaction(fb::Dataset &dataset, fb::Transaction &tr);

// A grid's context menu named name, holding actions (a null one stands for a
// separator); beforePopup, when given, runs before it shows (to bring the
// actions up to date). owner is the connection's context.
QMenu *wireContextMenu(QWidget *owner, ListGrid *grid, const char *name, std::initializer_list<QAction *> actions,
                       std::function<void()> beforePopup);
// The "pmKolumny" menu of a grid's columns, shown at the cursor by trigger.
ColumnMenu *wireColumnMenu(QWidget *owner, ListGrid *grid, QAction *trigger);
// The menu of a grid's columns as trigger's own menu (a drop-down on its tool
// button), shown at the grid's top left when trigger fires.
ColumnMenu *attachColumnMenu(QWidget *owner, ListGrid *grid, QAction *trigger);

// Opens window, until a placement of it is loaded from the settings file,
// centred over the main window and as wide as the shown columns of grid need
// (within the screen). Call once, when the window is made.
void placeByColumns(QWidget *window, ListGrid *grid);
// The window's position and size (not the state); a window never shown and
// never loaded (see placeByColumns) writes none.
void loadPlacement(QWidget *window, IniFile &ini, const QString &section);
void savePlacement(const QWidget *window, IniFile &ini, const QString &section);
// Placement (as above) and the grid's columns.
void loadListSettings(QWidget *window, ListGrid &grid, IniFile &ini, const QString &section);
void saveListSettings(const QWidget *window, const ListGrid &grid, IniFile &ini, const QString &section);

// Closes the search bar and forgets what was searched for.
void resetSearch(SearchBar *bar, ListGrid *grid);
// Runs open; an error is reported under tag and not passed on.
void openReporting(const char *tag, const std::function<void()> &open);

} // namespace masterlist

// Writes the cells of some rows in grey (rooms not in use), then draws them
// with the inner painter or as text. The focused cell keeps the selection's
// text colour so that it stays readable.
class GreyRowPainter : public CellPainter
{
public:
    using RowTest = std::function<bool(const QModelIndex &index)>;

    explicit GreyRowPainter(RowTest greyed, std::shared_ptr<CellPainter> inner = nullptr);
    void paint(const CellContext &cell) const override;

    static QColor grey() { return QColor(128, 128, 128); }

private:
    RowTest m_greyed;
    std::shared_ptr<CellPainter> m_inner;
};

} // namespace hv
