#pragma once

#include "ui/SingleInstance.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QMenu;
class QTabWidget;

namespace hv {

class ChartModel;
class ChartRange;
class ChartView;
class ReservationListTab;
class MainFrame;
class TFunGDIPlus;
struct ChartSettings;

// The chart window: the tabs "Grafik rezerwacji" (the chart) and "Lista
// rezerwacji" (the same reservations as a list), shown in the main window's
// chart host. It owns the chart model, reloads it when the main window asks,
// and hands the user's selection to the main window's commands.
class TForm_Grafik : public QWidget, public SingleInstance<TForm_Grafik>
{
    Q_OBJECT
public:
    static QString chartTabCaption() { return QStringLiteral("Grafik rezerwacji"); }
    static QString listTabCaption() { return QStringLiteral("Lista rezerwacji"); }

    // With the main window as parent the window places itself into its chart
    // host and follows its signals; it uses TFunGDIPlus::instance() for the
    // pictures, or a picture service of its own when there is none yet.
    explicit TForm_Grafik(QWidget *parent = nullptr);
    ~TForm_Grafik() override;

    // The program's one instance (created at start-up).
    using SingleInstance::instance;

    ChartModel &model() { return *m_model; }
    ChartView *chartView() const { return m_view; }
    ReservationListTab *listTab() const { return m_listTab; }
    QTabWidget *tabs() const { return m_tabs; }
    QMenu *roomsMenu() const { return m_roomsMenu; }
    QMenu *reservationMenu() const;
    TFunGDIPlus *pictures() const { return m_pictures; }
    bool listTabShown() const;

    // Reload for the main window's range (what chartReloadRequested runs).
    void reload(bool reloadSeasons, qint64 bookingToSelect);
    // A link of the reservation info popup: "UID:<booking>" opens the
    // reservation list on that booking and its client, "USER:<client>" the
    // clients window on that client; the chart is reloaded afterwards.
    void openLink(const QString &link);

private:
    void onTabChanged(int index);
    void onChartClicked();
    void onEditRequested();
    void showReservationMenu(const QPoint &globalPos);
    void showRoomsMenu(const QPoint &globalPos);
    void selectionChanged();
    void connectionClosing();

    QPointer<MainFrame> m_main;
    // Without a main window (tests) the window keeps a range and settings of its own.
    std::unique_ptr<ChartRange> m_ownRange;
    std::unique_ptr<ChartSettings> m_ownSettings;
    ChartModel *m_model = nullptr;
    TFunGDIPlus *m_pictures = nullptr;
    QTabWidget *m_tabs = nullptr;
    ChartView *m_view = nullptr;
    ReservationListTab *m_listTab = nullptr;
    QMenu *m_roomsMenu = nullptr;
    bool m_picturesReady = false;
    bool m_pageRestored = false;
};

} // namespace hv
