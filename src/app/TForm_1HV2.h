#pragma once

#include "chart/ChartRange.h"
#include "chart/ChartSettings.h"
#include "core/ConnectionSettings.h"
#include "data/DesktopOpener.h"
#include "data/base/IniFile.h"
#include "core/PropertyData.h"
#include "core/SettingsParticipant.h"
#include "ui/MainFrame.h"

#include <QMainWindow>
#include <QTimer>
#include <array>
#include <functional>
#include <utility>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QMenu;
class QToolBar;
class QUrl;

namespace hv {

class ChartLegend;
class ConnectionKeeper;
class KsefStatusLine;
class FirstStepsPanel;
class Session;
class TForm_Instrukcja;
class TForm_OProgramie;
class WidgetPrompts;

// The main window: menus, toolbars, the chart's navigation panel and status
// bar, the settings file, the one database connection and the property data.
class TForm_1HV2 : public MainFrame
{
    Q_OBJECT
public:
    enum class ConnectionState { NotConnected, Connecting, Connected };
    static constexpr int kStatusPanels = 5;
    static QString settingsSection() { return QStringLiteral("TForm_1HV2"); }

    // Creates the data folder, reads the settings file and owns the program's
    // Session (installed as Session::instance()). Nothing is loaded or
    // connected before the window is first shown.
    explicit TForm_1HV2(QWidget *parent = nullptr);
    ~TForm_1HV2() override;

    // Operations other windows use.
    bool Connect();
    void Disconnect();
    // Reloads the chart for the range of the pickers; does nothing while not connected.
    void ReloadChart(bool reloadSeasons, qint64 bookingToSelect) override;
    void UpdateActions() override;
    void LoadSettings();
    // Writes the settings file; throws std::runtime_error when it cannot be written.
    void SaveSettings();
    void LoadPropertyData();
    void SavePropertyData();

    ConnectionState connectionState() const { return m_state; }
    // The connection was found lost and is not back yet (quiet attempts run).
    bool isConnectionLost() const { return m_lost; }
    ConnectionKeeper &connectionKeeper() { return *m_keeper; }
    KsefStatusLine *ksefLine() const { return m_ksefLine; }
    // Texts the user is told when the connection goes and comes back.
    static QString connectionLostText(const QString &where);
    static QString connectionLostStatus();
    bool isConnected() const { return m_state == ConnectionState::Connected; }

    Session &session() { return *m_session; }
    IniFile &settings() override { return m_settings; }
    ChartRange &chartRange() override { return m_range; }
    // Display settings of the chart (section "Grafik"), loaded and saved with the file.
    ChartSettings &chartSettings() override { return m_chartSettings; }
    const PropertyData &propertyData() const override { return m_property; }
    PropertyData &propertyData() { return m_property; }
    ConnectionSettings &connectionSettings() { return m_connection; }
    // Windows with settings of their own register here (order: SettingsSlot).
    SettingsRegistry &settingsRegistry() override { return m_participants; }
    // Called after the property data is read at each connection, in the
    // order added (the clients window, then the reservation editor).
    void addParameterReader(std::function<void()> reader) override;
    QAction *commandAction(Command command) const override;

    // The program's message boxes, parented to this window; main() installs
    // them with Prompts::setInstance.
    WidgetPrompts &widgetPrompts() { return *m_prompts; }

    // Where the chart view goes, and the panel with its navigation controls.
    QFrame *chartHost() const override { return m_chartHost; }
    QToolBar *chartPanel() const { return m_chartPanel; }
    // The first steps of a hotel without rooms (hidden otherwise).
    QFrame *firstStepsPanel() const;

    QString statusText(int panel) const;
    int sortChoice() const override;         // "Sortuj wg:" item, 0..3
    void setSortChoiceEnabled(bool enabled) override;
    int colourChooserLayout() const override { return m_kolorSelStyl; }   // "KolorSelStyl"
    // Every colour chooser opens in the layout last chosen in any of them.
    void setColourChooserLayout(int layout) override { m_kolorSelStyl = layout; }
    TForm_OProgramie *aboutWindow() const { return m_about; }
    ChartLegend *legendWindow() const { return m_legend; }

    // Caption for the property: "Halvora 2.0  ::  " and the name on one line.
    static QString captionFor(const PropertyData &data);
    static QString connectionFailureText(const QString &message);
    // Said once, at start, when the data folder cannot take files.
    static QString readOnlyDataFolderText(const QString &folder);

    // Copies the chart date, first and last day into the three pickers.
    void showRangeInPickers() override;

    // The chart's rule for "Dodaj" (it knows which tab is shown); without
    // one the selection's own rule applies.
    void setNewBookingRule(std::function<bool()> rule) override { m_newBookingRule = std::move(rule); }

    // Opens a web address in the browser; failed is called (later) when none opens.
    using UrlOpener = std::function<void(const QUrl &url, const DesktopOpener::Failed &failed)>;
    // Tests replace the browser and the connection account.
    void setUrlOpener(UrlOpener opener);
    // The desktop's browser through xdg-open (the opener a window starts with).
    static UrlOpener desktopUrlOpener();
    // The guide's window, once "Instrukcja" has shown it.
    TForm_Instrukcja *guideWindow() const { return m_guide; }
    void setConnectionLinesProvider(std::function<QStringList()> provider);

public slots:
    // The chart view tells that its selection changed.
    void chartSelectionChanged() override;

private slots:
    void onDodaj();
    void onEdytuj();
    void onUsun();
    void onWplaty();
    void onDodajWplate();
    void onMeldunekNiezameldowany();
    void onMeldunekZameldowany();
    void onMeldunekWymeldowany();
    void onListaRezerwacji();
    void onKlienci();
    void onPokoje();
    void onStandardy();
    void onSezony();
    void onCennik();
    void onStawkiVAT();
    void onFaktury();
    void onStatystyka();
    void onPokojeNP();
    void onDzisiaj();
    void onPrzeladuj();
    void onOpcje();
    void onParametry();
    void onWyborDB();
    void onKopiaDB();
    void onPolaczPonownie();
    void onOProgramie();
    void onLegenda();
    void onInstrukcja();
    void onProgramNaZamow();
    static QString installationAddress(const QString &key);
    void onZaznaczJakoPosprzatane();
    void onZaznaczJakoNieposprzatane();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void warnIfDataFolderReadOnly();
    void updateFirstSteps();
    QAction *makeAction(const char *name, const QString &caption, const QString &hint, const QIcon &icon);
    void createActions();
    void createMenus();
    void createToolBars();
    void createChartPanel();
    void createStatusBar();
    void createShortcuts();
    // An action whose window this version does not have: always disabled, its tooltip says so.
    void refreshCheckInTicks(qint64 bookingId);

    void startUp();
    void firstStartTimeout();
    void databaseChoiceTimeout();
    void setConnectionState(ConnectionState state);
    // A failure somewhere found the attachment gone; what the user sees follows here.
    void connectionLost();
    // The session is attached again (by a quiet attempt, the user or an editor).
    void connectionRestored();
    // The grids of the windows open now read their lists again.
    void reopenOpenLists();
    void refreshStatus();
    void refreshCaption();
    void checkRangeModeAction();

    void moveRange(int step);
    void setRangeKind(int kind);
    void onChartDatePicked(const QDate &date);
    void onStartPicked(const QDate &date);
    void onEndPicked(const QDate &date);
    void setCheckIn(const QString &code);
    // False (after telling the user) when no room is selected.
    bool markSelectedRooms(bool cleaned);
    void openInstallationAddress(const QString &key, const QString &what);
    // Opens a web address; when no browser opens the user is told, with the address.
    void openInBrowser(const QUrl &url, const QString &what);

    std::unique_ptr<Session> m_session;
    std::unique_ptr<WidgetPrompts> m_prompts;
    IniFile m_settings;
    ConnectionSettings m_connection;
    ChartRange m_range;
    ChartSettings m_chartSettings;
    PropertyData m_property;
    SettingsRegistry m_participants;
    std::vector<std::function<void()>> m_parameterReaders;
    int m_kolorSelStyl = 3;
    ConnectionState m_state = ConnectionState::NotConnected;
    bool m_started = false;
    bool m_settingPickers = false;
    bool m_lost = false;              // lost and not back yet
    bool m_restorePending = false;    // reconnected; the window not yet refreshed
    qint64 m_bookingBeforeLoss = 0;   // selected again once back
    ConnectionKeeper *m_keeper = nullptr;
    KsefStatusLine *m_ksefLine = nullptr;   // in the status bar
    QAction *m_aPolaczPonownie = nullptr;

    UrlOpener m_urlOpener;
    TForm_Instrukcja *m_guide = nullptr;
    std::function<QStringList()> m_connectionLines;
    std::function<bool()> m_newBookingRule;

    QTimer m_firstStartTimer;
    QTimer m_databaseChoiceTimer;

    // Actions by enabling rule.
    std::vector<QAction *> m_whenConnected;
    std::vector<QAction *> m_whenBooking;
    std::vector<std::pair<QAction *, QString>> m_checkInActions;
    qint64 m_ticksBooking = -1;   // booking whose state the ticks show; -1: read again
    QAction *m_aDodaj = nullptr;
    QAction *m_aWyborDB = nullptr;
    QAction *m_aPokoje = nullptr;
    QAction *m_aPokojeNP = nullptr;
    std::array<QAction *, 4> m_rangeKinds{};
    std::array<QAction *, static_cast<int>(Command::Count)> m_commands{};
    QActionGroup *m_rangeGroup = nullptr;
    QMenu *m_meldunekMenu = nullptr;

    QToolBar *m_mainToolBar = nullptr;
    QToolBar *m_chartPanel = nullptr;
    QFrame *m_chartHost = nullptr;
    FirstStepsPanel *m_firstSteps = nullptr;
    bool m_toldReadOnlyFolder = false;
    QComboBox *m_sortCombo = nullptr;
    QDateEdit *m_chartDateEdit = nullptr;
    QDateEdit *m_startEdit = nullptr;
    QDateEdit *m_endEdit = nullptr;
    std::array<QLabel *, kStatusPanels> m_panels{};
    TForm_OProgramie *m_about = nullptr;
    ChartLegend *m_legend = nullptr;   // made at first use
};

} // namespace hv
