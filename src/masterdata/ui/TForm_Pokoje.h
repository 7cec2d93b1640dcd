#pragma once

#include "core/SettingsParticipant.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QAction;
class QMenu;

namespace hv {

namespace fb { class Dataset; }
class ColumnMenu;
class ListGrid;
class ListShortcuts;
class SearchBar;
class MainFrame;

// The rooms window (table POKOJE): the rooms in their chart order, edited
// through the generic record editor, moved up and down, and chosen by the
// reservation windows (only rooms in use can be chosen).
class TForm_Pokoje : public QDialog, public SettingsParticipant
{
    Q_OBJECT

public:
    enum Mode { ListMode = 0, ChooseMode = 1 };

    static QString placementSection() { return QStringLiteral("TForm_Pokoje"); }

    // With the main window as parent the window takes part in its settings.
    // The window becomes the program's room chooser.
    explicit TForm_Pokoje(QWidget *parent = nullptr);
    ~TForm_Pokoje() override;

    // The program's one instance (created at start-up).
    static TForm_Pokoje *instance();

    // Shows the window modally on the room roomId (0: none); returns the
    // chosen room's ID in choose mode, 0 when none was chosen (always 0 in
    // list mode).
    qint64 execute(int mode = ListMode, qint64 roomId = 0);
    // What execute does before and after the modal loop; tests drive the
    // window between the two without a loop of its own.
    void openWindow(int mode, qint64 roomId);
    void closeWindow();

    int mode() const { return m_mode; }
    qint64 chosenId() const { return m_chosenId; }

    // SettingsParticipant: the window's placement and the list's layout.
    void loadSettings(IniFile &ini) override;
    void saveSettings(IniFile &ini) override;

    ListGrid *grid() const { return m_grid; }
    fb::Dataset *rooms() const { return m_rooms.get(); }
    fb::Dataset *standards() const { return m_standards.get(); }
    SearchBar *searchBar() const { return m_searchBar; }
    QMenu *contextMenu() const { return m_contextMenu; }
    ColumnMenu *columnMenu() const { return m_columnMenu; }

public slots:
    void updateActions();

protected:
    void done(int result) override;

private:
    void createActions();
    void createLayout();
    void ensureDatasets();
    void openLists(qint64 locateId);
    void reload();
    void onRowActivated();
    void onAdd();
    void onEdit();
    void onDelete();
    void onMove(int step);
    void onClose();
    void onPriceList();
    void choose();
    void editCurrent();
    bool currentIsActive() const;

    MainFrame *mainWindow() const;

    QPointer<QWidget> m_main;
    std::unique_ptr<fb::Dataset> m_standards;   // sqlStandardy, the lookup list of the standard's name
    std::unique_ptr<fb::Dataset> m_rooms;       // sqlPokoje
    ListGrid *m_grid = nullptr;
    SearchBar *m_searchBar = nullptr;
    ListShortcuts *m_shortcuts = nullptr;
    ColumnMenu *m_columnMenu = nullptr;
    QMenu *m_contextMenu = nullptr;

    QAction *aDodaj = nullptr;
    QAction *aEdytuj = nullptr;
    QAction *aUsun = nullptr;
    QAction *aWGore = nullptr;
    QAction *aWDol = nullptr;
    QAction *aDrukuj = nullptr;
    QAction *aPrzeladuj = nullptr;
    QAction *aKolumny = nullptr;
    QAction *aCennik = nullptr;
    QAction *aSzukaj = nullptr;
    QAction *aSzukajNastepne = nullptr;
    QAction *aZamknij = nullptr;
    QAction *aWybierz = nullptr;

    int m_mode = ListMode;
    qint64 m_chosenId = 0;
    bool m_opened = false;
};

} // namespace hv
