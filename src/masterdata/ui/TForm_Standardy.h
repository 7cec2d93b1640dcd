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

// The room standards window (table STANDARDY): the price basis and VAT rate
// of each class of rooms, in the order of the price list; edited through the
// generic record editor and chosen from it for a room's standard.
class TForm_Standardy : public QDialog, public SettingsParticipant
{
    Q_OBJECT

public:
    enum Mode { ListMode = 0, ChooseMode = 1 };

    static QString placementSection() { return QStringLiteral("TForm_Standardy"); }
    // "O" -> "Osobę", "P" -> "Pokój", anything else -> "".
    static QString priceBasisName(const QString &code);

    // With the main window as parent the window takes part in its settings.
    // The window becomes the program's standard chooser.
    explicit TForm_Standardy(QWidget *parent = nullptr);
    ~TForm_Standardy() override;

    // The program's one instance (created at start-up).
    static TForm_Standardy *instance();

    // Shows the window modally on the standard standardId (0: none); in
    // choose mode returns the chosen standard's ID, 0 when none was chosen.
    qint64 execute(int mode = ListMode, qint64 standardId = 0);
    // What execute does before and after the modal loop.
    void openWindow(int mode, qint64 standardId);
    void closeWindow();

    int mode() const { return m_mode; }
    qint64 chosenId() const { return m_chosenId; }

    // SettingsParticipant: the window's placement and the list's layout.
    void loadSettings(IniFile &ini) override;
    void saveSettings(IniFile &ini) override;

    ListGrid *grid() const { return m_grid; }
    fb::Dataset *standards() const { return m_standards.get(); }
    fb::Dataset *vatRates() const { return m_vatRates.get(); }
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

    MainFrame *mainWindow() const;

    QPointer<QWidget> m_main;
    std::unique_ptr<fb::Dataset> m_vatRates;    // sqlStawkiVAT, the lookup list of the rate's text
    std::unique_ptr<fb::Dataset> m_standards;   // sqlStandardy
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
    QAction *aPrzeladuj = nullptr;
    QAction *aCennik = nullptr;
    QAction *aKolumny = nullptr;
    QAction *aSzukaj = nullptr;
    QAction *aSzukajNastepne = nullptr;
    QAction *aZamknij = nullptr;
    QAction *aWybierz = nullptr;

    int m_mode = ListMode;
    qint64 m_chosenId = 0;
    bool m_opened = false;
};

} // namespace hv
