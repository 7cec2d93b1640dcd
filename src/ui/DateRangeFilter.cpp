#include "ui/DateRangeFilter.h"

#include "data/PolishFormat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaMethod>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

namespace hv {

namespace {

// Calendar order matters: the combo index plus one is used as the month number, so index 0 is
// month 1.
const QStringList kMonthNames = {
    QStringLiteral("styczeń"), QStringLiteral("luty"), QStringLiteral("marzec"), QStringLiteral("kwiecień"),
    QStringLiteral("maj"), QStringLiteral("czerwiec"), QStringLiteral("lipiec"), QStringLiteral("sierpień"),
    QStringLiteral("wrzesień"), QStringLiteral("październik"), QStringLiteral("listopad"), QStringLiteral("grudzień"),
};

} // namespace

DateRangeFilter::DateRangeFilter(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnDaty"));
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);

    m_check = new QCheckBox(this);
    m_check->setObjectName(QStringLiteral("cbData1"));
    m_check->setToolTip(QStringLiteral("Filtr dat"));
    m_from = new QDateEdit(this);
    m_from->setObjectName(QStringLiteral("dtData1"));
    m_to = new QDateEdit(this);
    m_to->setObjectName(QStringLiteral("dtData2"));
    for (QDateEdit *d : {m_from, m_to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        d->installEventFilter(this);
        connect(d, &QDateEdit::dateChanged, this, &DateRangeFilter::onDateChanged);
    }
    connect(m_check, &QCheckBox::toggled, this, &DateRangeFilter::onCheckToggled);
    l->addWidget(m_check);
    l->addWidget(m_from);
    l->addWidget(new QLabel(QStringLiteral("÷"), this));
    l->addWidget(m_to);

    m_monthButton = new QToolButton(this);
    m_monthButton->setObjectName(QStringLiteral("btMiesiac"));
    m_monthButton->setCheckable(true);
    m_monthButton->setIcon(
        QIcon::fromTheme(QStringLiteral("x-office-calendar"), style()->standardIcon(QStyle::SP_FileDialogInfoView)));
    m_monthButton->setToolTip(QStringLiteral("Ustaw daty dla wybranego miesiąca"));
    l->addWidget(m_monthButton);

    m_monthPanel = new QWidget(this);
    m_monthPanel->setObjectName(QStringLiteral("pnMiesiac"));
    auto *ml = new QHBoxLayout(m_monthPanel);
    ml->setContentsMargins(0, 0, 0, 0);
    ml->setSpacing(2);
    m_monthCombo = new QComboBox(m_monthPanel);
    m_monthCombo->setObjectName(QStringLiteral("cbMiesiac"));
    m_monthCombo->addItems(kMonthNames);
    m_yearSpin = new QSpinBox(m_monthPanel);
    m_yearSpin->setObjectName(QStringLiteral("seRok"));
    // Set before valueChanged is connected, because the range moves the initial value 0 up to 2000
    // and would otherwise call chooseMonth() during construction.
    m_yearSpin->setRange(2000, 2999);
    ml->addWidget(new QLabel(QStringLiteral("Miesiąc"), m_monthPanel));
    ml->addWidget(m_monthCombo);
    ml->addWidget(new QLabel(QStringLiteral("Rok"), m_monthPanel));
    ml->addWidget(m_yearSpin);
    m_monthPanel->hide();
    l->addWidget(m_monthPanel);
    connect(m_monthButton, &QToolButton::toggled, this, &DateRangeFilter::onMonthButton);
    // activated comes only from the user, while the spin box's valueChanged also fires when code
    // sets the year; that is why resetMonthChooser() blocks the spin box but not the combo.
    connect(m_monthCombo, &QComboBox::activated, this,
            [this](int index) { chooseMonth(index + 1, m_yearSpin->value()); });
    connect(m_yearSpin, &QSpinBox::valueChanged, this,
            [this](int year) { chooseMonth(m_monthCombo->currentIndex() + 1, year); });

    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &DateRangeFilter::reloadRequested);

    // Until something sets them: this month.
    const QDate today = QDate::currentDate();
    setRange(QDate(today.year(), today.month(), 1), monthEnd(today));
}

bool DateRangeFilter::isOn() const
{
    return m_check->isChecked();
}

QDate DateRangeFilter::from() const
{
    return m_from->date();
}

QDate DateRangeFilter::to() const
{
    return m_to->date();
}

void DateRangeFilter::setOn(bool on)
{
    // With signals blocked onCheckToggled() does not run, so no reload is scheduled, and the
    // to-date has to be enabled or disabled here by hand.
    const QSignalBlocker block(m_check);
    m_check->setChecked(on);
    m_to->setEnabled(on);
}

void DateRangeFilter::setRange(const QDate &from, const QDate &to)
{
    // dateChanged is still emitted, but onDateChanged() returns at once. The flag is a plain bool,
    // not a counter: it is false on return, even if the caller had set it.
    m_updating = true;
    m_from->setDate(from);
    m_to->setDate(to);
    m_updating = false;
}

void DateRangeFilter::resetMonthChooser(const QDate &day)
{
    m_updating = true;
    // An invalid day has month 0, which gives index -1 and leaves the combo without a selection;
    // chooseMonth() then ignores year changes until a month is picked.
    m_monthCombo->setCurrentIndex(day.month() - 1);
    {
        const QSignalBlocker block(m_yearSpin);
        m_yearSpin->setValue(day.year());
    }
    // Releasing a pressed button emits toggled, and onMonthButton() hides the panel.
    m_monthButton->setChecked(false);
    m_updating = false;
}

void DateRangeFilter::chooseMonth(int month, int year)
{
    if (month < 1 || month > 12)
        return;
    const QDate first(year, month, 1);
    setRange(first, monthEnd(first));
    if (m_monthTicks || (isRequired() && !isOn()))
        setOn(true);
    // A month has two ends: the to-date is open to the user even while the
    // tick box is left off.
    m_to->setEnabled(true);
    scheduleReload();
}

void DateRangeFilter::scheduleReload()
{
    // start() on a running timer begins the delay again: changes at 0, 100 and 150 ms give one
    // signal at about 350 ms.
    if (!m_updating)
        m_timer.start();
}

void DateRangeFilter::closeMonthPanel()
{
    m_updating = true;
    m_monthButton->setChecked(false);
    m_updating = false;
}

void DateRangeFilter::onMonthButton(bool pressed)
{
    m_monthPanel->setVisible(pressed);
    // Only a press sets the dates; a release just hides the panel.
    if (pressed && m_monthOnPress && !m_updating)
        chooseMonth(m_monthCombo->currentIndex() + 1, m_yearSpin->value());
}

void DateRangeFilter::onDateChanged()
{
    if (m_updating)
        return;
    if (isRequired() && !isOn())
        setOn(true);
    scheduleReload();
}

void DateRangeFilter::onCheckToggled(bool checked)
{
    // The box has already cleared itself when this runs, so it is ticked again silently. The
    // filter is then as before, and no reload is needed.
    if (!checked && isRequired()) {
        setOn(true);
        return;
    }
    m_to->setEnabled(checked);
    scheduleReload();
}

bool DateRangeFilter::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_from || watched == m_to) && isSignalConnected(QMetaMethod::fromSignal(&DateRangeFilter::leaveRequested))) {
        // Accepting the override makes Esc arrive as an ordinary key press instead of setting off
        // a shortcut bound to it. The KeyPress branch below then emits the signal and consumes the
        // key, so the date field does not see it.
        if (event->type() == QEvent::ShortcutOverride) {
            if (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
                event->accept();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit leaveRequested();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace hv
