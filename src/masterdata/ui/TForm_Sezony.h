#pragma once

#include "core/SettingsParticipant.h"
#include "masterdata/SeasonCalendar.h"
#include "ui/SingleInstance.h"
#include "ui/lists/RecordSteps.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;

namespace hv {

namespace fb { class Dataset; }
class ListGrid;
class SeasonCalendarView;
class MainFrame;

// The seasons window (table SEZONY): a year calendar painted with the
// seasons ("Grafik") and the list of seasons ("Lista"), edited through the
// generic record editor. Season 1 is the base season: it covers every day no
// other season covers, keeps its dates and cannot be deleted.
class TForm_Sezony : public QDialog, public SettingsParticipant, public SingleInstance<TForm_Sezony>
{
    Q_OBJECT

public:
    enum Page { CalendarPage = 0, ListPage = 1 };

    static QString settingsSection() { return QStringLiteral("Sezony"); }
    static QString placementSection() { return QStringLiteral("TForm_Sezony"); }

    // With the main window as parent the window takes part in its settings.
    explicit TForm_Sezony(QWidget *parent = nullptr);
    ~TForm_Sezony() override;

    // The program's one instance (created at start-up).
    using SingleInstance::instance;

    // Shows the window modally; returns when it is closed.
    void execute();

    // SettingsParticipant: placement, the list layout and "PageIndex".
    void loadSettings(IniFile &ini) override;
    void saveSettings(IniFile &ini) override;

    // The season the actions work on: the list's current one on the list
    // page, the focused day's season on the calendar page.
    qint64 currentSeason() const;
    // "n" of the enabling rules: the current ID on the list page, the number
    // in the focused day on the calendar page (0 when it holds none).
    qint64 currentNumber() const;
    bool onCalendarPage() const;
    // The line of season names under the calendar.
    QString namesLine() const;

    QTabWidget *pages() const { return m_pages; }
    ListGrid *grid() const { return m_grid; }
    SeasonCalendarView *calendarView() const { return m_calendarView; }
    const SeasonCalendar &calendar() const { return m_calendar; }
    QLabel *namesLabel() const { return m_namesLabel; }
    QMenu *contextMenu() const { return m_contextMenu; }
    fb::Dataset *dataset() const { return m_dataset.get(); }

public slots:
    void updateActions();
    // "Przeładuj": the list read again, the calendar repainted.
    void reload();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void createActions();
    void createLayout();
    void ensureDataset();
    void openWindow();
    void closeWindow();
    void repaintCalendar();
    // Puts the list on the current season of the calendar page.
    void positionList();
    void refreshNames();
    void afterChange();
    QList<Season> seasonsInListOrder() const;

    void onAdd();
    void onEdit();
    void onDelete();
    void onPriceList();
    void onCalendarDoubleClick();
    void onListDoubleClick();
    // The shared add, edit and delete steps with this window's differences.
    RecordSteps recordSteps();
    void runEditor();
    void beforePost(fb::Dataset &dataset);

    MainFrame *mainWindow() const;

    QPointer<QWidget> m_main;
    std::unique_ptr<fb::Dataset> m_dataset;   // sqlSezony
    SeasonCalendar m_calendar;
    QTabWidget *m_pages = nullptr;
    SeasonCalendarView *m_calendarView = nullptr;
    QLabel *m_namesLabel = nullptr;
    ListGrid *m_grid = nullptr;
    QMenu *m_contextMenu = nullptr;
    bool m_opened = false;
    bool m_inEditor = false;

    QAction *aDodaj = nullptr;
    QAction *aEdytuj = nullptr;
    QAction *aUsun = nullptr;
    QAction *aPrzeladuj = nullptr;
    QAction *aCennik = nullptr;
    QAction *aZamknij = nullptr;
};

} // namespace hv
