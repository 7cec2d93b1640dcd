#pragma once

#include "masterdata/MasterTables.h"
#include "ui/lists/ListDialog.h"
#include "ui/SingleInstance.h"

#include <QStringList>
#include <memory>

class QAction;

namespace hv {

namespace fb { class Dataset; }

// The VAT rates window (table STAWKIVAT), from the highest rate to the
// lowest; edited through the generic record editor and chosen from it for a
// standard's rate.
class TForm_StawkiVAT : public ListDialog, public SingleInstance<TForm_StawkiVAT>
{
    Q_OBJECT

public:
    // The window keeps no settings of its own.
    static QString placementSection() { return QString(); }
    // Name of the calculated field with the rate's text ("8 %", "zw").
    static QString rateTextField() { return tables::derived::VatRateText; }
    // Gives a closed rates dataset the rate text field (8 characters).
    static void addRateText(fb::Dataset &rates);

    explicit TForm_StawkiVAT(QWidget *parent = nullptr);
    ~TForm_StawkiVAT() override;

    // The program's one instance (created at start-up).
    using SingleInstance::instance;

    // Shows the window modally on the rate rateId (0: none); in choose mode
    // returns the chosen rate's ID, 0 when none was chosen.
    qint64 execute(int mode = ListMode, qint64 rateId = 0);
    // What execute does before and after the modal loop.
    void openWindow(int mode, qint64 rateId);

    qint64 chosenId() const { return m_chosenId; }

    fb::Dataset *rates() const { return m_rates.get(); }

    void updateActions() override;

protected:
    void closeLists() override;
    void onAdd() override;
    void onEdit() override;
    void onDelete() override;
    void choose() override;
    // Esc closes the window at once: the list has no search.
    void onClose() override { reject(); }

private:
    void ensureDataset();
    RecordSteps recordSteps();

    std::unique_ptr<fb::Dataset> m_rates;   // sqlStawkiVAT

    QAction *aWybierz = nullptr;

    qint64 m_chosenId = 0;
};

} // namespace hv
