#pragma once

#include "core/SettingsParticipant.h"
#include "ui/lists/RecordSteps.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <initializer_list>
#include <optional>

class QAction;
class QMenu;
class QPushButton;
class QSize;
class QToolBar;
class QVBoxLayout;

namespace hv {

namespace fb { class Dataset; }
class ColumnMenu;
class ListGrid;
class ListShortcuts;
class MainFrame;
class SearchBar;

// What the modal list windows share: the list actions and their keys, the
// grid with its search bar, context and column menus, the settings slot in
// the main window, opening in list or choose mode and closing. A window
// builds itself from the pieces below in its own order and keeps its
// datasets, its own actions and what they do.
class ListDialog : public QDialog, public SettingsParticipant
{
    Q_OBJECT

public:
    enum Mode { ListMode = 0, ChooseMode = 1 };

    ~ListDialog() override;

    int mode() const { return m_mode; }
    // What closing does after the modal loop (also run by done()): the
    // lists closed once per opening, the actions brought up to date.
    void closeWindow();

    // SettingsParticipant: the placement and the list's columns under the
    // window's section, then the window's own keys.
    void loadSettings(IniFile &ini) override;
    void saveSettings(IniFile &ini) override;

    ListGrid *grid() const { return m_grid; }
    SearchBar *searchBar() const { return m_searchBar; }
    QMenu *contextMenu() const { return m_contextMenu; }
    ColumnMenu *columnMenu() const { return m_columnMenu; }
    // Null unless the window made one (createChoosePanel).
    QWidget *choosePanel() const { return m_choosePanel; }
    QPushButton *okButton() const { return m_okButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

public slots:
    virtual void updateActions() = 0;

protected:
    // A window whose parent is the main window takes part in its settings
    // (see takeSettingsSlot); placementSection may be empty for one that
    // keeps no settings.
    ListDialog(QWidget *parent, const QString &objectName, const QString &title, const QSize &size,
               const QString &placementSection);

    MainFrame *mainWindow() const;

    // --- building, in the order the window needs --------------------------
    enum class Searching { None, Bar };
    enum class ColumnMenuAt { Cursor, ToolButton };

    // aDodaj, aEdytuj, aUsun and Esc (aZamknij); with a search bar also
    // aPrzeladuj, aKolumny, aSzukaj and F3 (aSzukajNastepne). They run the
    // hooks below.
    void createListActions(Searching searching);
    // The outer layout (the window's own margins).
    QVBoxLayout *createListLayout();
    // A tool bar named name with actions (null: a separator); an action with
    // a menu of its own drops it down at once. Not placed in the layout.
    QToolBar *createToolBar(const char *name, std::initializer_list<QAction *> actions);
    // The grid "DBGrid1" (and the search bar above it); a double click on a
    // row runs onRowActivated. Neither is placed in the layout.
    void createGrid(Searching searching);
    void createColumnMenu(ColumnMenuAt at);
    // The grid's context menu; the actions are brought up to date before it shows.
    void createContextMenu(const char *name, std::initializer_list<QAction *> actions);
    // The list keys (Ins, Ctrl+Del, Ctrl+P, Ctrl+F, Enter) while the list has the focus.
    void createShortcuts(QAction *print, QAction *choose);
    // "OK" (choose) and "Anuluj" below the list, shown in choose mode only.
    // Not placed in the layout.
    QWidget *createChoosePanel();
    // After the layout: the first placement from the columns.
    void finishBuilding();
    // Makes the window the main window's participant in slot; released when it goes.
    void takeSettingsSlot(SettingsSlot slot);

    // --- opening ------------------------------------------------------------
    // The mode (anything else than ChooseMode is ListMode), the list keys and
    // the choose panel for it, and no search left from the last time.
    void beginOpening(int mode);
    // The actions brought up to date and the focus in the list.
    void endOpening();
    // Clears what was searched for (the bar stays as it is).
    void clearSearch();

    void done(int result) override;

    // --- adding, editing and deleting a row in a record editor ---------------
    // The shared steps (RecordSteps) with this window's actions, the list
    // taking the focus on adding and updateActions before and after.
    using RecordSteps = hv::RecordSteps;
    void addRecord(const RecordSteps &steps);
    void editRecord(const RecordSteps &steps);
    void deleteRecord(const RecordSteps &steps);

    // --- hooks ----------------------------------------------------------------
    virtual void loadOwnSettings(IniFile &) {}
    virtual void saveOwnSettings(IniFile &) {}
    // Closes the window's datasets (reporting a failure).
    virtual void closeLists() = 0;
    virtual void onAdd() = 0;
    virtual void onEdit() = 0;
    virtual void onDelete() = 0;
    virtual void onReload() {}
    virtual void choose() = 0;
    // Double click: choose in choose mode, else edit.
    virtual void onRowActivated();
    // Esc: closes the search bar, then clears the search, then closes the
    // window when closesOnEscape().
    virtual void onClose();
    virtual bool closesOnEscape() const { return true; }

    ListGrid *m_grid = nullptr;
    SearchBar *m_searchBar = nullptr;
    ListShortcuts *m_shortcuts = nullptr;
    ColumnMenu *m_columnMenu = nullptr;
    QMenu *m_contextMenu = nullptr;
    QWidget *m_choosePanel = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;

    QAction *aDodaj = nullptr;
    QAction *aEdytuj = nullptr;
    QAction *aUsun = nullptr;
    QAction *aPrzeladuj = nullptr;
    QAction *aKolumny = nullptr;
    QAction *aSzukaj = nullptr;
    QAction *aSzukajNastepne = nullptr;
    QAction *aZamknij = nullptr;

    int m_mode = ListMode;

private:
    RecordSteps withWindow(RecordSteps steps);

    QPointer<QWidget> m_main;
    QString m_placementSection;
    std::optional<SettingsSlot> m_settingsSlot;
    bool m_opened = false;
};

} // namespace hv
