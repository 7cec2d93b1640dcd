#pragma once

#include "core/SettingsParticipant.h"
#include "statistics/Occupancy.h"
#include "statistics/ui/StatsCharts.h"
#include "ui/SingleInstance.h"

#include <QDialog>
#include <QPointer>
#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace hv {

class DateRangeFilter;

namespace statistics {

// One chart on screen, painted by the same painter as the printout.
class ChartView : public QWidget
{
public:
    ChartView(Chart chart, QWidget *parent);
    void setInput(const ChartInput *input) { m_input = input; update(); }
    Chart chart() const { return m_chart; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Chart m_chart;
    const ChartInput *m_input = nullptr;
};

} // namespace statistics

// "Statystyka": occupancy, room revenue, ADR and RevPAR of a period by
// standard or by room, with the charts, printing and export to CSV.
class TForm_Statystyka : public QDialog, public SettingsParticipant, public SingleInstance<TForm_Statystyka>
{
    Q_OBJECT
public:
    explicit TForm_Statystyka(QWidget *parent = nullptr);
    ~TForm_Statystyka() override;

    // The program's one instance (created at start-up).
    using SingleInstance::instance;

    // Shows the window modally on last month.
    void execute();
    // The opening steps of execute without the modal loop (tests).
    void prepare(const QDate &today = QDate::currentDate());

    // Counts the figures for the period and breakdown chosen (wait cursor);
    // a failure is reported and leaves the table empty.
    void recompute();
    void chooseYear(int year);
    void print();
    // Asks for the file through the prompts' save dialog and writes it.
    void exportCsv();

    const std::optional<statistics::Statistics> &stats() const { return m_stats; }
    DateRangeFilter *dateFilter() const { return m_dates; }
    QComboBox *breakdownBox() const { return m_breakdown; }
    QPushButton *yearButton() const { return m_yearButton; }
    QTableWidget *table() const { return m_table; }
    QTabWidget *chartTabs() const { return m_charts; }
    QLabel *paymentsLabel() const { return m_payments; }
    QLabel *owedLabel() const { return m_owed; }
    QLabel *hintLabel() const { return m_hint; }
    QAction *printAction() const { return aDrukuj; }
    QAction *exportAction() const { return aEksport; }
    QAction *reloadAction() const { return aPrzeladuj; }

    // The printout's charts by the names its template draws them under.
    QHash<QString, QImage> printPictures() const;

    // Its size and state (maximised or not) in the settings file; it opens centred over its owner.
    void loadSettings(IniFile &ini) override;
    void saveSettings(IniFile &ini) override;
    static QString placementSection() { return QStringLiteral("TForm_Statystyka"); }

protected:
    void done(int result) override;
    void showEvent(QShowEvent *event) override;

private:
    void createLayout();
    void showStats();
    void updateActions();
    QSet<QDate> holidaysOf(const QDate &from, const QDate &to) const;

    QPointer<QWidget> m_main;     // the main window whose settings it shares
    bool m_placed = false;        // shown or placed from the settings: its size is its own
    DateRangeFilter *m_dates = nullptr;
    QComboBox *m_breakdown = nullptr;
    QPushButton *m_yearButton = nullptr;
    QTableWidget *m_table = nullptr;
    QTabWidget *m_charts = nullptr;
    QList<statistics::ChartView *> m_views;
    QLabel *m_payments = nullptr;
    QLabel *m_owed = nullptr;
    QLabel *m_hint = nullptr;
    QAction *aDrukuj = nullptr;
    QAction *aEksport = nullptr;
    QAction *aPrzeladuj = nullptr;

    std::optional<statistics::Statistics> m_stats;
    statistics::ChartInput m_chartInput;
    QString m_exportFolder;
};

} // namespace hv
