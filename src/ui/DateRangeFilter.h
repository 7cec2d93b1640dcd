#pragma once

#include <QDate>
#include <QTimer>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QSpinBox;
class QToolButton;

namespace hv {

// The date range of a list's filter bar: the tick box that turns the date
// filter on, the from-date, "÷", the to-date and the month button with its
// panel ("Miesiąc", "Rok"). Changes made by the user are gathered by a short
// timer into one reloadRequested(); changes made by the program are silent.
class DateRangeFilter : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDelayMs = 200;

    explicit DateRangeFilter(QWidget *parent = nullptr);

    QCheckBox *check() const { return m_check; }
    QDateEdit *fromEdit() const { return m_from; }
    QDateEdit *toEdit() const { return m_to; }
    QToolButton *monthButton() const { return m_monthButton; }
    QWidget *monthPanel() const { return m_monthPanel; }
    QComboBox *monthCombo() const { return m_monthCombo; }
    QSpinBox *yearSpin() const { return m_yearSpin; }
    const QTimer &timer() const { return m_timer; }

    bool isOn() const;
    QDate from() const;
    QDate to() const;

    // Without another filter the list is always narrowed by the dates: the
    // tick box cannot be cleared and every change of a date ticks it.
    // The owner answers from its other filters.
    void setRequiredWhen(std::function<bool()> required) { m_required = std::move(required); }
    bool isRequired() const { return m_required && m_required(); }
    // Whether choosing a month ticks the box (else the box is left alone).
    void setMonthTicksFilter(bool on) { m_monthTicks = on; }
    // Whether pressing the month button already sets the month shown in its panel.
    void setMonthOnPress(bool on) { m_monthOnPress = on; }

    // These change nothing the user sees as a change: no reload is scheduled.
    void setOn(bool on);
    void setRange(const QDate &from, const QDate &to);
    // The panel shows the month of the given day; the button is released.
    void resetMonthChooser(const QDate &day);

    // Both dates to that month, the to-date enabled; the reload is scheduled.
    void chooseMonth(int month, int year);
    // Restarts the timer (fast successive changes end in one reload).
    void scheduleReload();
    // Stops a scheduled reload (the owner reloads now or closes).
    void cancelReload() { m_timer.stop(); }
    // Releases the month button, hiding its panel.
    void closeMonthPanel();

signals:
    void reloadRequested();
    // Esc or Enter in a date field: the owner gives the focus to its list.
    // Only while something is connected are those keys taken.
    void leaveRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onDateChanged();
    void onCheckToggled(bool checked);
    void onMonthButton(bool pressed);

    QCheckBox *m_check = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QToolButton *m_monthButton = nullptr;
    QWidget *m_monthPanel = nullptr;
    QComboBox *m_monthCombo = nullptr;
    QSpinBox *m_yearSpin = nullptr;
    QTimer m_timer;
    std::function<bool()> m_required;
    bool m_monthTicks = true;
    bool m_monthOnPress = false;
    bool m_updating = false;
};

} // namespace hv
