#pragma once

#include "ui/lists/ListDialog.h"
#include "ui/SingleInstance.h"

#include <memory>

class QAction;

namespace hv {

namespace fb { class Dataset; }

// The room standards window (table STANDARDY): the price basis and VAT rate
// of each class of rooms, in the order of the price list; edited through the
// generic record editor and chosen from it for a room's standard.
class TForm_Standardy : public ListDialog, public SingleInstance<TForm_Standardy>
{
    Q_OBJECT

public:
    static QString placementSection() { return QStringLiteral("TForm_Standardy"); }
    // "O" -> "Osobę", "P" -> "Pokój", anything else -> "".
    static QString priceBasisName(const QString &code);

    // With the main window as parent the window takes part in its settings.
    // The window becomes the program's standard chooser.
    explicit TForm_Standardy(QWidget *parent = nullptr);
    ~TForm_Standardy() override;

    // The program's one instance (created at start-up).
    using SingleInstance::instance;

    // Shows the window modally on the standard standardId (0: none); in
    // choose mode returns the chosen standard's ID, 0 when none was chosen.
    qint64 execute(int mode = ListMode, qint64 standardId = 0);
    // What execute does before and after the modal loop.
    void openWindow(int mode, qint64 standardId);

    qint64 chosenId() const { return m_chosenId; }

    fb::Dataset *standards() const { return m_standards.get(); }
    fb::Dataset *vatRates() const { return m_vatRates.get(); }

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

    std::unique_ptr<fb::Dataset> m_vatRates;    // sqlStawkiVAT, the lookup list of the rate's text
    std::unique_ptr<fb::Dataset> m_standards;   // sqlStandardy

    QAction *aWGore = nullptr;
    QAction *aWDol = nullptr;
    QAction *aCennik = nullptr;
    QAction *aWybierz = nullptr;

    qint64 m_chosenId = 0;
};

} // namespace hv
