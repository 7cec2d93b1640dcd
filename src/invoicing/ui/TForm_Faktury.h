#pragma once

#include "core/schema/Schema.h"
#include "invoicing/InvoiceTypes.h"
#include "invoicing/ksef/KsefDeadline.h"
#include "ui/lists/ListDialog.h"
#include "ui/SingleInstance.h"

#include <QColor>
#include <memory>

class QComboBox;
class QLineEdit;
class QMenu;
class QToolButton;

namespace hv {

namespace fb { class Dataset; }
namespace invoicing { class WorkingDays; }
class DateRangeFilter;
class TForm_FakturyEdycja;
class KsefSendControl;

// "Faktury": VAT invoices and pro-formas with their buyer, narrowed by client,
// by a date range on the issue, sale or due date, and by type. Documents are
// made here (the number drawn as they are stored), edited and printed through
// the invoice editor, and deleted once their lines are gone. The list's row is
// the header the editor edits in place.
class TForm_Faktury : public ListDialog, public SingleInstance<TForm_Faktury>
{
    Q_OBJECT
public:
    static QString settingsSection() { return QStringLiteral("Faktury"); }
    static QString placementSection() { return QStringLiteral("TForm_Faktury"); }
    static QString defaultOrder() { return schema::col::ID; }

    explicit TForm_Faktury(QWidget *parent = nullptr);
    ~TForm_Faktury() override;

    // The program's one instance (created at start-up).
    using SingleInstance::instance;

    // Shows the window modally; a client given (not 0) narrows the list to it.
    void execute(qint64 clientId = 0, const QString &clientName = QString());
    // The opening steps of execute without the modal loop (tests).
    void prepare(qint64 clientId, const QString &clientName);

    // Reads the list with the filters, staying on the current document.
    void reloadList();
    // Stores a new document (its number drawn in the same unit), shows it in
    // the list and opens the editor on it. A refusal is told to the user and
    // leaves nothing behind. Returns the new ID, 0 when nothing was made.
    qint64 createDocument(const invoicing::TDaneDoFaktury &data);

    // "Faktura wg Proformy" of a row: the text and its colour.
    struct LinkCell
    {
        QString text;
        QColor color;
    };
    LinkCell proformaLink(int row) const;
    // "Typ": a structured invoice is a "Faktura" whatever the print-as title.
    LinkCell typeCell(int row) const;
    // "KSeF" of a row: where the document stands, in the colour of its state
    // (red once the day to send it by has passed, or when it was rejected).
    LinkCell ksefCell(int row) const;

    fb::Dataset *dataset() const { return m_dataset.get(); }
    TForm_FakturyEdycja *editor() const { return m_editor; }
    QString orderBy() const { return m_orderBy; }
    QString printAs() const { return m_printAs; }
    qint64 clientFilterId() const { return m_clientId; }
    QLineEdit *clientEdit() const { return m_clientEdit; }
    QToolButton *clientButton() const { return m_clientButton; }
    QComboBox *dateKindBox() const { return m_dateKind; }
    DateRangeFilter *dateFilter() const { return m_dates; }
    // 'F' or 'P'.
    QToolButton *typeButton(char type) const;
    QToolButton *addButton() const { return m_addButton; }
    QMenu *addMenu() const { return m_addMenu; }
    QAction *addInvoiceAction() const { return aDodaj; }
    QAction *addProformaAction() const { return aDodajProforme; }
    QAction *addFromProformaAction() const { return aDodajWgProformy; }
    QAction *editAction() const { return aEdytuj; }
    QAction *deleteAction() const { return aUsun; }
    QAction *printAction() const { return aDrukuj; }
    QAction *reloadAction() const { return aPrzeladuj; }
    QAction *exportXmlAction() const { return aEksportXml; }
    QAction *saveUpoAction() const { return aZapiszUpo; }
    QAction *correctionAction() const { return aKorekta; }
    QAction *wrongNipAction() const { return aBlednyNip; }
    QAction *technicalCorrectionAction() const { return aKorektaTechniczna; }
    QMenu *correctionMenu() const { return m_correctionMenu; }
    KsefSendControl *ksefSend() const { return m_ksefSend; }

    void updateActions() override;

protected:
    // Section "Faktury" (OrderBy) after the placement and the list layout.
    void loadOwnSettings(IniFile &ini) override;
    void saveOwnSettings(IniFile &ini) override;
    void closeLists() override;
    void onAdd() override;
    void onEdit() override;
    void onDelete() override;
    void onReload() override;
    void choose() override {}

private:
    void createActions();
    void createLayout();
    QWidget *createFilterBar();
    void setUpGrid();
    void ensureDataset();
    void loadList(qint64 locateId);
    void reopenAt(qint64 id);
    void onSortRequested(const QString &field);
    void onClientButton();
    void clearClientFilter();
    void onTypeToggled(QToolButton *button, bool checked);
    void addDocument(char type);
    void addFromProforma();
    void onPrint();
    void onExportXml();
    void onSaveUpo();
    void saveStoredFile(bool receipt);
    void onCorrection();
    void onWrongNip();
    void onTechnicalCorrection();
    // Shows a document just made (filters widened when they hide it) and opens it.
    void openCreated(qint64 id, qint64 clientId, bool warnNip);
    void warnOnNip();
    bool currentIs(QLatin1StringView field, const char *value) const;

    std::unique_ptr<fb::Dataset> m_dataset;   // sqlFaktury; lives while the window is open
    TForm_FakturyEdycja *m_editor = nullptr;
    QLineEdit *m_clientEdit = nullptr;
    QToolButton *m_clientButton = nullptr;
    QComboBox *m_dateKind = nullptr;
    DateRangeFilter *m_dates = nullptr;
    QToolButton *m_typeF = nullptr;
    QToolButton *m_typeP = nullptr;
    QToolButton *m_addButton = nullptr;
    QMenu *m_addMenu = nullptr;

    QAction *aDodajProforme = nullptr;
    QAction *aDodajWgProformy = nullptr;
    QAction *aDrukuj = nullptr;
    QAction *aEksportXml = nullptr;
    QAction *aZapiszUpo = nullptr;
    QAction *aKorekta = nullptr;
    QAction *aBlednyNip = nullptr;
    QAction *aKorektaTechniczna = nullptr;
    QMenu *m_correctionMenu = nullptr;
    KsefSendControl *m_ksefSend = nullptr;      // "Wyślij do KSeF" and its progress

    QString m_orderBy = defaultOrder();
    QString m_printAs = QStringLiteral("Faktura");
    qint64 m_clientId = 0;
    bool m_firstOpening = true;
    std::unique_ptr<invoicing::WorkingDays> m_workingDays;
    bool m_offlineCertificate = false;
    invoicing::ksef::KsefOutage m_outage;       // a recorded KSeF failure moves the days to send by
    QString m_exportFolder;                     // where the last XML went, for the next one
};

} // namespace hv
