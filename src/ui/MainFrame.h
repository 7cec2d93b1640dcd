#pragma once

#include "core/PropertyData.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QDate;
class QFrame;

namespace hv {

class ChartRange;
struct ChartSettings;
class IniFile;
class SettingsRegistry;

// The main window as feature windows see it: its commands, the chart's
// navigation state and the settings shared through it. The program's main
// window (app/) implements it; feature windows never include that header.
class MainFrame : public QMainWindow
{
    Q_OBJECT
public:
    // Main-window commands feature windows offer in their own menus.
    enum class Command {
        AddBooking,
        EditBooking,
        DeleteBooking,
        AddPayment,
        CheckInNone,
        CheckInIn,
        CheckInOut,
        MarkCleaned,
        MarkNotCleaned,
        RoomsNotCleaned,
        Count
    };

    using QMainWindow::QMainWindow;

    // The main window a feature window was given as parent, if it is one.
    static MainFrame *of(QObject *parent) { return qobject_cast<MainFrame *>(parent); }
    // The active main window, else any open one; null when there is none.
    static MainFrame *find();

    virtual QAction *commandAction(Command command) const = 0;
    // Brings the enabling up to date and runs the command when it is enabled.
    bool trigger(Command command);

    virtual void UpdateActions() = 0;
    // Reloads the chart for the range of the pickers; nothing while not connected.
    virtual void ReloadChart(bool reloadSeasons, qint64 bookingToSelect) = 0;
    // Copies the chart date, first and last day into the pickers.
    virtual void showRangeInPickers() = 0;
    // The chart tells that its selection changed.
    virtual void chartSelectionChanged() = 0;
    // "Sortuj wg:" item, 0..3, and whether it can be changed (the chart's rows only).
    virtual int sortChoice() const = 0;
    virtual void setSortChoiceEnabled(bool enabled) = 0;
    // Where the chart view goes.
    virtual QFrame *chartHost() const = 0;
    // The chart's rule for "Dodaj" (it knows which tab is shown); empty: the selection's own rule.
    virtual void setNewBookingRule(std::function<bool()> rule) = 0;

    virtual IniFile &settings() = 0;
    virtual ChartRange &chartRange() = 0;
    virtual ChartSettings &chartSettings() = 0;
    virtual const PropertyData &propertyData() const = 0;
    // Windows with settings of their own register here.
    virtual SettingsRegistry &settingsRegistry() = 0;
    // Called after the property data is read at each connection, in the order added.
    virtual void addParameterReader(std::function<void()> reader) = 0;
    // Every colour chooser opens in the layout last chosen in any of them ("KolorSelStyl").
    virtual int colourChooserLayout() const = 0;
    virtual void setColourChooserLayout(int layout) = 0;

signals:
    // The chart view reloads on this, for chartRange().start() .. end().
    void chartReloadRequested(bool reloadSeasons, qint64 bookingToSelect);
    // "Data grafiku:" moved the chart date inside the range: only the focus moves.
    void chartDateChanged(const QDate &date);
    // The connection is about to close (or the window to go): the chart lets go of its statements.
    void chartConnectionClosing();
};

} // namespace hv
