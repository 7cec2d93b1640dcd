#pragma once

#include "ui/lists/ListDialog.h"
#include "ui/SingleInstance.h"

#include <memory>

class QAction;

namespace hv {

namespace fb { class Dataset; }

// The rooms window (table POKOJE): the rooms in their chart order, edited
// through the generic record editor, moved up and down, and chosen by the
// reservation windows (only rooms in use can be chosen).
class TForm_Pokoje : public ListDialog, public SingleInstance<TForm_Pokoje>
{
    Q_OBJECT

public:
    static QString placementSection() { return QStringLiteral("TForm_Pokoje"); }

    // With the main window as parent the window takes part in its settings.
    // The window becomes the program's room chooser.
    explicit TForm_Pokoje(QWidget *parent = nullptr);
    ~TForm_Pokoje() override;

    // The program's one instance (created at start-up).
    using SingleInstance::instance;

    // Shows the window modally on the room roomId (0: none); returns the
    // chosen room's ID in choose mode, 0 when none was chosen (always 0 in
    // list mode).
    qint64 execute(int mode = ListMode, qint64 roomId = 0);
    // What execute does before and after the modal loop; tests drive the
    // window between the two without a loop of its own.
    void openWindow(int mode, qint64 roomId);

    qint64 chosenId() const { return m_chosenId; }

    fb::Dataset *rooms() const { return m_rooms.get(); }
    fb::Dataset *standards() const { return m_standards.get(); }

    void updateActions() override;

protected:
    void closeLists() override;
    void onAdd() override;
    void onEdit() override;
    void onDelete() override;
    void onReload() override;
    void choose() override;

private:
    void createActions();
    void createLayout();
    void ensureDatasets();
    void openLists(qint64 locateId);
    void onMove(int step);
    void onPriceList();
    RecordSteps recordSteps();
    bool currentIsActive() const;
    void onPrint();

    std::unique_ptr<fb::Dataset> m_standards;   // sqlStandardy, the lookup list of the standard's name
    std::unique_ptr<fb::Dataset> m_rooms;       // sqlPokoje

    QAction *aWGore = nullptr;
    QAction *aWDol = nullptr;
    QAction *aDrukuj = nullptr;
    QAction *aCennik = nullptr;
    QAction *aWybierz = nullptr;

    qint64 m_chosenId = 0;
};

} // namespace hv
