#pragma once

#include "core/SettingsParticipant.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class QToolButton;

namespace hv {

class ChartModel;
class ColumnMenu;
class ListGrid;
class ReservationMenu;
class MainFrame;

// What the payments window needs of the list's current row.
struct PaymentsRequest
{
    qint64 clientId = 0;
    qint64 bookingId = 0;
    QString clientName;
    QString bookingNumber;      // "57/14.03.2025"
    QString email;
};

// The "Lista rezerwacji" tab of the chart: the reservations of the chart range
// (the model's reservations(), same query and order) as a list. Moving to a
// row selects its reservation and booking in the model; a double click runs
// the main window's "Edytuj"; the reservation menu and the column chooser
// ("Kolumny") work on it; the column layout is kept in the settings file.
class ReservationListTab : public QWidget, public SettingsParticipant
{
    Q_OBJECT

public:
    // Settings section of the column layout.
    static QString layoutSection() { return QStringLiteral("Form_Grafik_DBGrid1"); }
    static QString tabCaption() { return QStringLiteral("Lista rezerwacji"); }
    // Display format of the amounts.
    static QString moneyFormat() { return QStringLiteral("# ### ### ##0.00"); }

    // Cell backgrounds.
    static QColor paidBackground() { return QColor(0xE3, 0xF9, 0xE3); }          // "Wpłacono"
    static QColor dueBackground() { return QColor(0xFF, 0xF0, 0xF0); }           // "Pozostało"
    static QColor bookingBackground() { return QColor(0xFF, 0xFF, 0xE1); }       // rows of the selected booking
    static QColor bookingPaidBackground() { return QColor(0xF1, 0xFF, 0xE1); }
    static QColor bookingDueBackground() { return QColor(0xFF, 0xF2, 0xD7); }

    // The calculated fields added to the model's dataset.
    static QString numberField() { return QStringLiteral("_Numer"); }
    static QString dueField() { return QStringLiteral("_Pozostalo"); }

    // The model's dataset gets its calculated fields here, so the tab must be
    // made before the model's first reload. With the main window the tab
    // takes its actions (menu, "Edytuj") and reads its column layout from
    // the main window's settings at once.
    ReservationListTab(ChartModel &model, MainFrame *mainWindow, QWidget *parent = nullptr);
    ~ReservationListTab() override;

    ListGrid *grid() const { return m_grid; }
    ColumnMenu *columnMenu() const { return m_columnMenu; }
    ReservationMenu *reservationMenu() const { return m_menu; }
    QToolButton *paymentsButton() const { return m_paymentsButton; }

    // The current row's reservation and booking (0 when the list is empty).
    qint64 currentReservationId() const;
    qint64 currentBookingId() const;
    // The current row for the payments window (all empty when no row).
    PaymentsRequest currentPaymentsRequest() const;
    // Moves to the reservation's row without selecting anything; false when not listed.
    bool locateReservation(qint64 reservationId);

    // Shows the "Kolumny" menu at the list's top left.
    void showColumnMenu();

    // SettingsParticipant: the column layout (LoadGridColumns / SaveGridColumns).
    void loadSettings(IniFile &ini) override;
    void saveSettings(IniFile &ini) override;

signals:
    // The user moved to a row while the tab is shown: the model has selected
    // its booking and reservation (either 0 when the row has none).
    void reservationChosen(qint64 bookingId, qint64 reservationId);
    // "..." in "Wpłacono": the payments window for the current row (whose
    // booking is the selected one). The button is enabled only while the
    // list has rows and something listens; the receiver opens the window and
    // reloads the chart after it (the main window's "Dodaj wpłatę" does both).
    void paymentsRequested(const hv::PaymentsRequest &request);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void connectNotify(const QMetaMethod &signal) override;
    void disconnectNotify(const QMetaMethod &signal) override;

private:
    void createColumns();
    void prepareDataset();
    void onModelReloaded();
    void onSelectionChanged();
    void onRowMoved();
    void onDoubleClicked();
    void onContextMenu(const QPoint &pos);
    void onPayments();
    void schedulePaymentsButton();
    void placePaymentsButton();
    QColor backgroundOf(const QModelIndex &index) const;
    QVariant rowValue(int row, const QString &field) const;

    ChartModel &m_model;
    QPointer<MainFrame> m_main;
    ListGrid *m_grid = nullptr;
    ColumnMenu *m_columnMenu = nullptr;
    ReservationMenu *m_menu = nullptr;
    QToolButton *m_paymentsButton = nullptr;
    bool m_buttonPending = false;
    bool m_restoring = false;
    bool m_inReload = false;   // between the list's reset and the model's reloaded()
};

} // namespace hv
