#pragma once

#include "core/schema/Schema.h"
#include "ui/lists/ListDialog.h"
#include "ui/SingleInstance.h"

#include <QDate>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;
class QWidget;

namespace hv {

namespace fb { class Dataset; }
class DateRangeFilter;

// The reservation list ("Lista Rezerwacji"): one row per booking, filtered by
// client, by a date window and by payment status; bookings are added, edited
// and deleted through the reservation editor. Created once at start-up
// (main() makes it with the main window as parent) and shown modally:
//
//   // Browse from the main window:
//   TForm_ListaRezerwacji::instance()->execute();
//   // From the chart's "UID:" link: that client's bookings, on that booking:
//   TForm_ListaRezerwacji::instance()->execute(TForm_ListaRezerwacji::BrowseMode, bookingId, clientId, clientName);
//   // Choosing a booking (also Choosers::booking()): the chosen ID, 0 when none;
//   // chosen() holds its number and client.
//   qint64 id = TForm_ListaRezerwacji::instance()->execute(TForm_ListaRezerwacji::ChooseMode, preselectId);
class TForm_ListaRezerwacji : public ListDialog, public SingleInstance<TForm_ListaRezerwacji>
{
    Q_OBJECT

public:
    enum Mode { BrowseMode = ListMode, ChooseMode = ListDialog::ChooseMode };

    // What choose mode returns.
    struct Chosen
    {
        qint64 id = 0;
        QString number;         // "57/14.03.2025"
        qint64 clientId = 0;
        QString clientName;
    };

    static QString settingsSection() { return QStringLiteral("ListaRezerwacji"); }
    static QString placementSection() { return QStringLiteral("TForm_ListaRezerwacji"); }
    static QString defaultOrder() { return schema::col::DATAZGLOSZ; }
    static constexpr int kFilterDelayMs = 200;

    explicit TForm_ListaRezerwacji(QWidget *parent = nullptr);
    ~TForm_ListaRezerwacji() override;

    // The program's one instance (created at start-up).
    using SingleInstance::instance;

    // Opens the window modally; returns the chosen booking's ID in choose
    // mode, else 0. clientName may be empty: it is then read.
    qint64 execute(int mode = BrowseMode, qint64 bookingId = 0, qint64 clientId = 0,
                   const QString &clientName = QString());
    // The opening steps of execute without the modal loop (tests).
    void prepare(int mode, qint64 bookingId, qint64 clientId, const QString &clientName);
    const Chosen &chosen() const { return m_chosen; }

    // Reads the list with the filters, staying on the current booking when it is still listed.
    void reloadList();
    QString orderBy() const { return m_orderBy; }
    QStringList listSql() const;

    // --- filters ---------------------------------------------------------
    qint64 clientFilterId() const { return m_clientId; }
    // A client filter (0: none); the list is read again.
    void setClientFilter(qint64 clientId, const QString &name);
    void clearClientFilter();
    // The month chooser's choice: both dates to that month, the date filter on.
    void chooseMonth(int month, int year);

    fb::Dataset *dataset() const { return m_dataset.get(); }
    QLineEdit *clientEdit() const { return m_clientEdit; }
    QToolButton *clientButton() const { return m_clientButton; }
    DateRangeFilter *dateFilter() const { return m_dates; }
    QCheckBox *dateCheck() const;
    QDateEdit *date1Edit() const;
    QDateEdit *date2Edit() const;
    QToolButton *monthButton() const;
    QWidget *monthPanel() const;
    QComboBox *monthCombo() const;
    QSpinBox *yearSpin() const;
    // "R", "P" or "Z".
    QToolButton *statusButton(const QString &code) const;
    const QTimer &filterTimer() const;

    void updateActions() override;

protected:
    // Section "ListaRezerwacji" (OrderBy) after the placement and the list layout.
    void loadOwnSettings(IniFile &ini) override;
    void saveOwnSettings(IniFile &ini) override;
    void closeLists() override;
    void onAdd() override;
    void onEdit() override;
    void onDelete() override;
    void onReload() override;
    void choose() override;
    // Browsing, the window stays open on Esc (it closes with the window's own button).
    bool closesOnEscape() const override { return m_mode == ChooseMode; }

private:
    void createActions();
    void createLayout();
    QWidget *createFilterBar();
    void addClientFilter(QHBoxLayout *fl);
    void addStatusFilter(QWidget *bar, QHBoxLayout *fl);
    void setUpGrid();
    void ensureDataset();
    void loadList(qint64 locateId);
    void onSortRequested(const QString &field);
    void onClientButton();
    void restartFilterTimer();

    std::unique_ptr<fb::Dataset> m_dataset;   // sqlUnia; lives while the window is open
    QLineEdit *m_clientEdit = nullptr;
    QToolButton *m_clientButton = nullptr;
    DateRangeFilter *m_dates = nullptr;
    QToolButton *m_statusR = nullptr;
    QToolButton *m_statusP = nullptr;
    QToolButton *m_statusZ = nullptr;

    QAction *aOk = nullptr;
    QAction *aAnuluj = nullptr;

    QString m_orderBy = defaultOrder();
    qint64 m_clientId = 0;
    Chosen m_chosen;
    bool m_updatingFilters = false;
};

} // namespace hv
