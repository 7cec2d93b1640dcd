#include "chart/ui/TForm_Grafik.h"

#include "chart/ChartModel.h"
#include "chart/ui/ChartView.h"
#include "chart/ui/ReservationInfo.h"
#include "chart/ui/ReservationListTab.h"
#include "chart/ui/ReservationMenu.h"
#include "chart/ui/ReservationPopup.h"
#include "chart/ui/TFunGDIPlus.h"
#include "ui/Choosers.h"
#include "ui/MainFrame.h"

#include <QAction>
#include <QFrame>
#include <QLayout>
#include <QMenu>
#include <QTabWidget>
#include <QVBoxLayout>

namespace hv {

TForm_Grafik::TForm_Grafik(QWidget *parent)
    : QWidget(parent)
    , m_main(MainFrame::of(parent))
{
    setObjectName(QStringLiteral("Form_Grafik"));
    takeOverInstance();

    ChartRange *range = nullptr;
    ChartSettings *settings = nullptr;
    if (m_main) {
        range = &m_main->chartRange();
        settings = &m_main->chartSettings();
    } else {
        m_ownRange = std::make_unique<ChartRange>();
        m_ownSettings = std::make_unique<ChartSettings>();
        range = m_ownRange.get();
        settings = m_ownSettings.get();
    }
    m_model = new ChartModel(*range, *settings, this);

    m_pictures = TFunGDIPlus::instance();
    if (!m_pictures)
        m_pictures = new TFunGDIPlus(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    m_tabs->setDocumentMode(true);
    layout->addWidget(m_tabs);

    m_view = new ChartView(*m_model, *settings, m_pictures, m_tabs);
    m_tabs->addTab(m_view, chartTabCaption());
    // The list tab adds its calculated fields to the model's dataset: made
    // before the first reload.
    m_listTab = new ReservationListTab(*m_model, m_main, m_tabs);
    m_tabs->addTab(m_listTab, listTabCaption());

    m_roomsMenu = new QMenu(this);
    m_roomsMenu->setObjectName(QStringLiteral("pmPokoje"));
    if (m_main) {
        using C = MainFrame::Command;
        for (C command : {C::MarkCleaned, C::MarkNotCleaned, C::Count, C::RoomsNotCleaned}) {
            if (command == C::Count)
                m_roomsMenu->addSeparator();
            else if (QAction *a = m_main->commandAction(command))
                m_roomsMenu->addAction(a);
        }
    }

    connect(m_tabs, &QTabWidget::currentChanged, this, &TForm_Grafik::onTabChanged);
    connect(m_view, &ChartView::selectionChangedByUser, this, &TForm_Grafik::selectionChanged);
    connect(m_view, &ChartView::chartClicked, this, &TForm_Grafik::onChartClicked);
    connect(m_view, &ChartView::editRequested, this, &TForm_Grafik::onEditRequested);
    connect(m_view, &ChartView::reservationMenuRequested, this, &TForm_Grafik::showReservationMenu);
    connect(m_view, &ChartView::roomsMenuRequested, this, &TForm_Grafik::showRoomsMenu);
    connect(m_view, &ChartView::infoLinkActivated, this, &TForm_Grafik::openLink);
    connect(m_listTab, &ReservationListTab::reservationChosen, this, &TForm_Grafik::selectionChanged);
    connect(m_listTab, &ReservationListTab::paymentsRequested, this, [this](const PaymentsRequest &r) {
        const auto &show = Choosers::showPayments();
        if (!show)
            return;
        show({r.clientId, r.bookingId, r.clientName, r.bookingNumber, r.email});
        // The payments changed the booking's paid amount and status.
        if (m_main)
            m_main->ReloadChart(false, r.bookingId);
    });

    if (m_main) {
        if (QFrame *host = m_main->chartHost()) {
            setParent(host);
            if (host->layout())
                host->layout()->addWidget(this);
        }
        connect(m_main, &MainFrame::chartReloadRequested, this, &TForm_Grafik::reload);
        connect(m_main, &MainFrame::chartDateChanged, this, [this](const QDate &date) {
            m_view->focusDate(date);
            selectionChanged();
        });
        connect(m_main, &MainFrame::chartConnectionClosing, this, &TForm_Grafik::connectionClosing);
        m_main->setNewBookingRule([this] { return m_model->allowsNewBooking(listTabShown()); });
    }
}

TForm_Grafik::~TForm_Grafik()
{
    if (m_main)
        m_main->setNewBookingRule({});
    releaseInstance();
}

QMenu *TForm_Grafik::reservationMenu() const
{
    return m_listTab->reservationMenu();
}

bool TForm_Grafik::listTabShown() const
{
    return m_tabs->currentWidget() == m_listTab;
}

void TForm_Grafik::reload(bool reloadSeasons, qint64 bookingToSelect)
{
    const ChartSettings &s = m_model->settings();
    const ChartLayout wanted = m_view->layoutFromSettings();
    const ChartLayout &shown = m_view->chartLayout();
    // Sizes read from the settings file after the window was made, or first use.
    if (!m_picturesReady || wanted.dayWidth != shown.dayWidth || wanted.rowHeight != shown.rowHeight
        || wanted.numberWidth != shown.numberWidth || wanted.standardWidth != shown.standardWidth) {
        m_view->applySettings();
        m_picturesReady = true;
    }
    // The tab shown last time, once the settings file has been read.
    if (!m_pageRestored) {
        m_pageRestored = true;
        m_tabs->setCurrentIndex(s.activePageIndex == ChartSettings::ListPage ? 1 : 0);
    }

    if (m_main)
        m_model->setSortOrder(m_main->sortChoice());
    // The view follows the model's reloaded signal.
    m_model->reload(reloadSeasons, bookingToSelect);
    if (m_main) {
        // A reload moves the chart date into the range and the focus onto it.
        m_main->showRangeInPickers();
    }
    selectionChanged();
}

void TForm_Grafik::selectionChanged()
{
    // The chart is painted on the scroll area's viewport, and update() on the outer widget would
    // not repaint that.
    m_view->viewport()->update();
    if (m_main)
        m_main->chartSelectionChanged();
}

void TForm_Grafik::onTabChanged(int index)
{
    // The widget is compared rather than the index, so the test does not depend on the tab order;
    // an index of -1 gives a null widget and counts as the chart.
    const bool list = m_tabs->widget(index) == m_listTab;
    if (m_main) {
        m_main->chartSettings().activePageIndex = list ? ChartSettings::ListPage : ChartSettings::ChartPage;
        // "Sortuj wg:" orders the chart's rows only.
        m_main->setSortChoiceEnabled(!list);
        m_main->UpdateActions();
    } else if (m_ownSettings) {
        m_ownSettings->activePageIndex = list ? ChartSettings::ListPage : ChartSettings::ChartPage;
    }
    if (auto *menu = qobject_cast<ReservationMenu *>(reservationMenu()))
        menu->columnsItem()->setEnabled(list);
    if (list)
        m_listTab->setFocus();
    else
        m_view->setFocus();
}

void TForm_Grafik::onChartClicked()
{
    // The chart date follows the focused column, and the picker with it.
    const int column = m_view->focusColumn();
    // Accepts 0 to dayCount() - 1, so with 14 days column 13 passes and column 14 leaves the chart
    // date alone. A negative column also stops here, before day() is called with it.
    if (column < 0 || column >= m_model->dayCount())
        return;
    m_model->range().setChartDate(m_model->day(column).date);
    if (m_main)
        m_main->showRangeInPickers();
}

void TForm_Grafik::onEditRequested()
{
    if (m_main)
        m_main->trigger(MainFrame::Command::EditBooking);
}

void TForm_Grafik::showReservationMenu(const QPoint &globalPos)
{
    auto *menu = qobject_cast<ReservationMenu *>(reservationMenu());
    if (!menu)
        return;
    const ChartSelection &sel = m_model->selection();
    // prepare has to come first, because popup() shows the menu and returns at once, with no later
    // point at which to set the items.
    menu->prepare(listTabShown(), sel.hasBooking(), !sel.roomIds.isEmpty());
    menu->popup(globalPos);
}

void TForm_Grafik::showRoomsMenu(const QPoint &globalPos)
{
    if (m_main)
        m_main->UpdateActions();
    m_roomsMenu->popup(globalPos);
}

void TForm_Grafik::openLink(const QString &link)
{
    QString kind;
    qint64 id = 0;
    if (!parseInfoLink(link, &kind, &id))
        return;
    m_view->popup()->hide();
    if (kind == QLatin1String("UID")) {
        const TRezerwa *rez = m_model->findReservation(0, id);
        if (const auto &show = Choosers::showBookings())
            show(id, rez ? rez->clientId : 0, rez ? rez->clientName : QString());
    } else {
        if (const auto &show = Choosers::showClient())
            show(id);
    }
    if (m_main) {
        m_main->ReloadChart(false, 0);
        m_main->UpdateActions();
    }
}

void TForm_Grafik::connectionClosing()
{
    // The popup goes before the model drops the reservations it describes.
    m_view->popup()->hide();
    m_model->clear();
}

} // namespace hv
