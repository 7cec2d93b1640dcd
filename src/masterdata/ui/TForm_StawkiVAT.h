#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class QAction;
class QMenu;

namespace hv {

namespace fb { class Dataset; }
class ListGrid;
class ListShortcuts;

// The VAT rates window (table STAWKIVAT), from the highest rate to the
// lowest; edited through the generic record editor and chosen from it for a
// standard's rate.
class TForm_StawkiVAT : public QDialog
{
    Q_OBJECT

public:
    enum Mode { ListMode = 0, ChooseMode = 1 };

    // Name of the calculated field with the rate's text ("8 %", "zw").
    static QString rateTextField() { return QStringLiteral("_SVat"); }
    // Gives a closed rates dataset the rate text field (8 characters).
    static void addRateText(fb::Dataset &rates);

    explicit TForm_StawkiVAT(QWidget *parent = nullptr);
    ~TForm_StawkiVAT() override;

    // The program's one instance (created at start-up).
    static TForm_StawkiVAT *instance();

    // Shows the window modally on the rate rateId (0: none); in choose mode
    // returns the chosen rate's ID, 0 when none was chosen.
    qint64 execute(int mode = ListMode, qint64 rateId = 0);
    // What execute does before and after the modal loop.
    void openWindow(int mode, qint64 rateId);
    void closeWindow();

    int mode() const { return m_mode; }
    qint64 chosenId() const { return m_chosenId; }

    ListGrid *grid() const { return m_grid; }
    fb::Dataset *rates() const { return m_rates.get(); }
    QMenu *contextMenu() const { return m_contextMenu; }

public slots:
    void updateActions();

protected:
    void done(int result) override;

private:
    void ensureDataset();
    void onRowActivated();
    void onAdd();
    void onEdit();
    void onDelete();
    void choose();
    void editCurrent();

    std::unique_ptr<fb::Dataset> m_rates;   // sqlStawkiVAT
    ListGrid *m_grid = nullptr;
    ListShortcuts *m_shortcuts = nullptr;
    QMenu *m_contextMenu = nullptr;

    QAction *aDodaj = nullptr;
    QAction *aEdytuj = nullptr;
    QAction *aUsun = nullptr;
    QAction *aZamknij = nullptr;
    QAction *aWybierz = nullptr;

    int m_mode = ListMode;
    qint64 m_chosenId = 0;
    bool m_opened = false;
};

} // namespace hv
