#pragma once

#include "masterdata/ClientList.h"
#include "masterdata/ListPrintouts.h"
#include "ui/lists/ListDialog.h"
#include "ui/Choosers.h"
#include "core/schema/Schema.h"
#include "ui/SingleInstance.h"

#include <QList>
#include <QTimer>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QUrl;
class QWidget;

namespace hv {

class TForm_EdycjaTabeli;

namespace fb { class Dataset; }

// The clients register and the client chooser of the whole program (table
// KLIENCI): a list narrowed by three filter boxes, sorted from its header,
// edited through the generic record editor.
class TForm_Klienci : public ListDialog, public SingleInstance<TForm_Klienci>
{
    Q_OBJECT

public:
    static QString settingsSection() { return QStringLiteral("Klienci"); }
    static QString placementSection() { return QStringLiteral("TForm_Klienci"); }
    static QString defaultOrder() { return ClientList::defaultOrder(); }

    // With the main window as parent the window takes part in its settings
    // and parameter reading; it also becomes the program's client chooser.
    explicit TForm_Klienci(QWidget *parent = nullptr);
    ~TForm_Klienci() override;

    // The program's one instance (created at start-up).
    using SingleInstance::instance;

    // Shows the window modally on the client clientId (0: none) and returns
    // the chosen client's ID, 0 when none was chosen.
    qint64 execute(int mode, qint64 clientId);
    // What was chosen last time (kept until the window opens again).
    const ChosenClient &chosen() const { return m_chosen; }
    qint64 chosenId() const { return m_chosen.id; }
    QString chosenName() const { return m_chosen.name; }
    QString chosenEmail() const { return m_chosen.email; }

    // Largest client discount (Klienci/MaxRabat), read at every connection;
    // the upper bound of "Rabat" in the editor.
    int maxRabat() const { return m_maxRabat; }
    void setMaxRabat(int percent) { m_maxRabat = percent; }
    void readParameters();
    void writeParameters();

    // Reads the list with the filters and the order (keeps the current client when it is still listed).
    void reloadList();
    QString orderBy() const { return m_orderBy; }
    QString filterField() const { return m_filterField; }
    // Makes the third box search field (filterable in tables::clients()); false for any other.
    bool setFilterField(const QString &field);
    // The select of the last load, as lines.
    QStringList listSql() const;

    // The search boxes as the printout's "FILTR" names them.
    QList<masterlist::TypedFilter> typedFilters() const;

    // Tests name another mail opener than xdg-email.
    void setMailOpener(const QString &program) { m_mailOpener = program; }

    fb::Dataset *dataset() const { return m_dataset.get(); }
    QCheckBox *filterCheck() const { return m_filterCheck; }
    QLineEdit *nameFilter() const { return m_nameEdit; }
    QLineEdit *addressFilter() const { return m_addressEdit; }
    QLineEdit *fieldFilter() const { return m_fieldEdit; }
    QToolButton *fieldButton() const { return m_fieldButton; }
    QMenu *fieldMenu() const { return m_fieldMenu; }
    const QTimer &filterTimer() const { return m_filterTimer; }

    void updateActions() override;

protected:
    // Section "Klienci" after the placement and the list layout.
    void loadOwnSettings(IniFile &ini) override;
    void saveOwnSettings(IniFile &ini) override;
    void closeLists() override;
    void onAdd() override;
    void onEdit() override;
    void onDelete() override;
    void onReload() override { reloadList(); }
    void choose() override;

private:
    // A filled-in PESEL changed to one whose checksum fails: warned, not refused.
    void warnOnPesel(const fb::Dataset &ds) const;
    // The record editor's watcher: kind and country follow the typed
    // identifier of a new client; a wrong NIP shows as a hint.
    void watchBuyer(TForm_EdycjaTabeli &editor, const QString &field);
    void createActions();
    void createLayout();
    QWidget *createFilterBar();
    void setUpGrid();
    void ensureDataset();
    void loadList(qint64 locateId);
    void onSortRequested(const QString &field);
    void onFilterEdited();
    void onFilterReturn();
    void onFieldButton();
    void onEMail();
    void onPrint();
    RecordSteps recordSteps();

    std::unique_ptr<fb::Dataset> m_dataset;   // sqlKlienci; lives while the window is open
    QString m_peselBefore;                    // the edited record's PESEL when the editor opened
    bool m_kindFollows = false;               // the edited client's kind follows its identifier
    bool m_countryFollows = false;
    QString m_autoKind;                       // what was filled in last, to tell the user's choice apart
    QString m_autoCountry;
    QCheckBox *m_filterCheck = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QLineEdit *m_addressEdit = nullptr;
    QLineEdit *m_fieldEdit = nullptr;
    QToolButton *m_fieldButton = nullptr;
    QMenu *m_fieldMenu = nullptr;

    QAction *aDrukuj = nullptr;
    QAction *aEMail = nullptr;
    QAction *aWybierz = nullptr;

    QTimer m_filterTimer;
    QTimer m_buttonRelease;
    QString m_orderBy = defaultOrder();
    QString m_filterField = schema::col::KONTAKT;
    QString m_filterCaption = QStringLiteral("Kontakt");
    int m_maxRabat = 50;
    ChosenClient m_chosen;
    QString m_mailOpener = QStringLiteral("xdg-email");
};

} // namespace hv
