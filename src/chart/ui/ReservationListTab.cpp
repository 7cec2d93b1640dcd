#include "chart/ui/ReservationListTab.h"

#include "core/schema/Schema.h"
#include "chart/ChartModel.h"
#include "chart/ui/ReservationMenu.h"
#include "data/base/IniFile.h"
#include "data/Codes.h"
#include "data/DataServices.h"
#include "data/Money.h"
#include "data/fb/Dataset.h"
#include "data/fb/DatasetModel.h"
#include "ui/grid/CellFormat.h"
#include "ui/grid/ColumnChooser.h"
#include "ui/grid/GreyContinuationPainter.h"
#include "ui/grid/GridLayout.h"
#include "ui/grid/ListGrid.h"
#include "ui/grid/RightNotePainter.h"
#include "ui/MainFrame.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QMetaMethod>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

namespace col = schema::col;

const QString kId = col::ID;
const QString kBookingId = col::UNIA_ID;
const QString kClientId = col::KLIENT_ID;
const QString kClientName = col::NAZWISKO;
const QString kEmail = col::EMAIL;
const QString kBookingDate = col::DATAZGLOSZ;
const QString kBookingGross = QStringLiteral("UNIA_BRUTTO");
const QString kPaid = QStringLiteral("UNIA_WPLAC");
const QString kStatus = col::STATUS;
const QString kCheckIn = col::MELDUNEK;

// Red sits in the lowest byte here, not in bits 16 to 23 as in QRgb: 0x0000FF becomes (255, 0, 0).
QColor fromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Nothing is converted: a null field, or a value of another type than Money, gives a
// default-constructed Money.
Money moneyOf(const QVariant &v)
{
    return v.isValid() && v.metaType() == QMetaType::fromType<Money>() ? v.value<Money>() : Money();
}

// A code's name in the code's own colour (the current cell keeps the
// highlighted text colour so it stays readable).
class CodeColourPainter : public CellPainter
{
public:
    // The function is kept rather than a colour, because one painter serves all rows of its column
    // and the code differs from row to row.
    explicit CodeColourPainter(quint32 (*colour)(const QString &))
        : m_colour(colour)
    {
    }
    void paint(const CellContext &cell) const override
    {
        // cell.value still holds the code, while cell.text is already the name made by the
        // column's formatter. The colour has to be looked up by the code; an empty one keeps the
        // normal text colour.
        const QString code = cell.value.toString().trimmed();
        const QColor ink = cell.currentCell || code.isEmpty() ? cell.foreground : fromBgr(m_colour(code));
        drawText(cell, cell.text, cell.rect, cell.alignment, ink);
    }

private:
    quint32 (*m_colour)(const QString &);
};

// The amount, kept clear of the "..." button on the current row.
class PaidAmountPainter : public CellPainter
{
public:
    void paint(const CellContext &cell) const override
    {
        QRect area = cell.rect;
        // The button is a square as high as the cell, at its right edge, so the text gives up one
        // cell height: a cell 105 wide and 20 high leaves 85 for the amount. This must agree with
        // placePaymentsButton().
        if (cell.currentRow)
            area.setRight(area.right() - area.height());
        drawText(cell, cell.text, area, cell.alignment, cell.foreground);
    }
};

} // namespace

// mainWindow may be null; the places that use it here check for that. The order matters: columns
// and calculated fields first, then the dataset on the grid, then the signals.
ReservationListTab::ReservationListTab(ChartModel &model, MainFrame *mainWindow, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_main(mainWindow)
{
    setObjectName(QStringLiteral("tsLista"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_grid = new ListGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setLayoutSection(layoutSection());
    m_grid->setFirstColumnPinned(false);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_grid);

    createColumns();
    // Runs before the connections below, so closing and opening the dataset in there cannot set
    // m_inReload, which only onModelReloaded() clears.
    prepareDataset();
    m_grid->setDataset(&m_model.reservations());
    m_grid->setBackgroundFunction([this](const QModelIndex &index) { return backgroundOf(index); });

    m_columnMenu = new ColumnMenu(m_grid, this);
    m_menu = new ReservationMenu(mainWindow, this);
    m_menu->columnsItem()->setMenu(m_columnMenu);

    // A child of the viewport, so it takes its position in the same coordinates as cellRect() and
    // is clipped with the cells. Without a focus policy, a click on it leaves the keyboard focus
    // where it was.
    m_paymentsButton = new QToolButton(m_grid->viewport());
    m_paymentsButton->setObjectName(QStringLiteral("btnWplaty"));
    m_paymentsButton->setText(QStringLiteral("..."));
    m_paymentsButton->setFocusPolicy(Qt::NoFocus);
    m_paymentsButton->hide();

    fb::Dataset &ds = m_model.reservations();
    // Two signals follow the row with separate duties: afterScroll changes the chart's selection,
    // currentRowChanged further down only has the button placed again.
    connect(&ds, &fb::Dataset::afterScroll, this, &ReservationListTab::onRowMoved);
    // Opening the list during a reload lands on its first row and says so;
    // that move is the model's, not the user's.
    connect(&ds, &fb::Dataset::aboutToReset, this, [this] { m_inReload = true; });
    connect(&ds, &fb::Dataset::currentRowChanged, this, &ReservationListTab::schedulePaymentsButton);
    connect(&ds, &fb::Dataset::resetDone, this, &ReservationListTab::schedulePaymentsButton);
    // Ends the span begun by aboutToReset; row moves between the two do not select anything on the
    // chart.
    connect(&m_model, &ChartModel::reloaded, this, &ReservationListTab::onModelReloaded);
    connect(&m_model, &ChartModel::selectionChanged, this, &ReservationListTab::onSelectionChanged);
    connect(m_grid, &ListGrid::doubleClicked, this, &ReservationListTab::onDoubleClicked);
    connect(m_grid, &ListGrid::customContextMenuRequested, this, &ReservationListTab::onContextMenu);
    connect(m_grid, &ListGrid::columnsChanged, this, &ReservationListTab::schedulePaymentsButton);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionResized, this,
            &ReservationListTab::schedulePaymentsButton);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionMoved, this,
            &ReservationListTab::schedulePaymentsButton);
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &ReservationListTab::schedulePaymentsButton);
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ReservationListTab::schedulePaymentsButton);
    connect(m_paymentsButton, &QToolButton::clicked, this, &ReservationListTab::onPayments);
    // The viewport can change size while the tab does not, for example when a scroll bar appears,
    // so resizeEvent() alone is not enough.
    m_grid->viewport()->installEventFilter(this);

    if (m_main) {
        LoadGridColumns(*m_grid, m_main->settings());
        // The list's layout is the only part of the chart the main window
        // does not save itself.
        if (!m_main->settingsRegistry().get(SettingsSlot::Chart))
            m_main->settingsRegistry().set(SettingsSlot::Chart, this);
    }
    schedulePaymentsButton();
}

// The slot may have been taken before this tab was built, so release() is told which object gives
// it up. The grid is a child widget, destroyed only in ~QWidget when this class's part is already
// gone; it is detached from the dataset while its callbacks into the tab still work.
ReservationListTab::~ReservationListTab()
{
    if (m_main)
        m_main->settingsRegistry().release(SettingsSlot::Chart, this);
    m_grid->setDataset(nullptr);
}

void ReservationListTab::createColumns()
{
    const auto money = [](const QString &field, const QString &caption, int width) {
        return GridColumn::text(field, caption, width).alignRight().formatted(cellformat::money());
    };
    const auto date = [](const QString &field, const QString &caption) {
        return GridColumn::text(field, caption, 80).formatted(cellformat::date());
    };
    QList<GridColumn> columns;
    columns << GridColumn::text(numberField(), QStringLiteral("Nr rezerwacji"), 100)
            << GridColumn::text(col::NUMER, QStringLiteral("Pokój"), 55)
            << date(col::DATA1, QStringLiteral("Data od"))
            << date(col::DATA2, QStringLiteral("Data do"))
            << GridColumn::text(QStringLiteral("DNI"), QStringLiteral("Dni"), 40).alignRight()
            << GridColumn::text(kClientName, QStringLiteral("Klient"), 190)
                   .paintedBy(std::make_shared<RightNotePainter>([this](const QModelIndex &index) {
                       const QVariant id = rowValue(index.row(), kClientId);
                       return id.isValid() ? QStringLiteral("[%1]").arg(id.toString()) : QString();
                   }))
            << GridColumn::text(col::ADRES, QStringLiteral("Adres"), 190)
                   .paintedBy(std::make_shared<GreyContinuationPainter>())
            << GridColumn::text(col::OSOB, QStringLiteral("Osób"), 45).alignRight()
            << money(col::BRUTTO, QStringLiteral("Brutto"), 85)
            << money(kBookingGross, QStringLiteral("Razem Brutto"), 95)
            << money(QStringLiteral("UNIA_PPLATA"), QStringLiteral("Przedpłata"), 85)
            << money(kPaid, QStringLiteral("Wpłacono"), 105).paintedBy(std::make_shared<PaidAmountPainter>())
            << money(dueField(), QStringLiteral("Pozostało"), 90)
            << GridColumn::text(kStatus, QStringLiteral("Status opłat"), 95)
                   .formatted([](const QVariant &v) { return TDM::StatusName(v.toString().trimmed()); })
                   .paintedBy(std::make_shared<CodeColourPainter>(&TDM::StatusColor))
            << GridColumn::text(kCheckIn, QStringLiteral("Meldunek"), 110)
                   .formatted([](const QVariant &v) { return TDM::CheckInName(v.toString().trimmed()); })
                   .paintedBy(std::make_shared<CodeColourPainter>(&TDM::CheckInColor))
            << GridColumn::text(QStringLiteral("UNIA_OPIS"), QStringLiteral("Opis"), 220)
                   .paintedBy(std::make_shared<GreyContinuationPainter>())
            << GridColumn::key(kBookingId) << GridColumn::key(kClientId);
    // The list keeps the chart's order.
    for (GridColumn &c : columns)
        c.sortable = false;
    m_grid->setColumns(columns);
}

void ReservationListTab::prepareDataset()
{
    fb::Dataset &ds = m_model.reservations();
    const bool wasOpen = ds.isOpen();
    if (wasOpen)
        ds.close();
    ds.addCalculatedField(numberField(), fb::FieldType::String, 40);
    ds.addCalculatedField(dueField(), fb::FieldType::Money);
    ds.setCalcHandler([](fb::Dataset::CalcRow &row) {
        const QVariant booking = row.value(kBookingId);
        row.setValue(numberField(), booking.isValid()
                                        ? QVariant(bookingNumber(booking.toLongLong(), row.value(kBookingDate).toDate()))
                                        : QVariant());
        const QVariant gross = row.value(kBookingGross);
        const QVariant paid = row.value(kPaid);
        row.setValue(dueField(), gross.isValid() || paid.isValid()
                                     ? QVariant::fromValue(amountLeft(moneyOf(gross), moneyOf(paid)))
                                     : QVariant());
    });
    if (wasOpen)
        ds.open();
}

// --- rows ----------------------------------------------------------------------

QVariant ReservationListTab::rowValue(int row, const QString &field) const
{
    // A closed dataset, an unknown field and a row outside 0 to rowCount() - 1 all give an invalid
    // QVariant. Callers rely on this: it reads as 0 through toLongLong() and as empty text through
    // toString().
    const fb::Dataset &ds = m_model.reservations();
    const int f = ds.isOpen() ? ds.fieldIndex(field) : -1;
    if (f < 0 || row < 0 || row >= ds.rowCount())
        return QVariant();
    return ds.value(row, f);
}

// Returns 0 when there is no current row, the same value that locateReservation() and
// onSelectionChanged() take for no reservation.
qint64 ReservationListTab::currentReservationId() const
{
    return rowValue(m_model.reservations().recNo(), kId).toLongLong();
}

qint64 ReservationListTab::currentBookingId() const
{
    return rowValue(m_model.reservations().recNo(), kBookingId).toLongLong();
}

PaymentsRequest ReservationListTab::currentPaymentsRequest() const
{
    PaymentsRequest r;
    const int row = m_model.reservations().recNo();
    // Without a current row the request goes back as constructed.
    if (row < 0)
        return r;
    r.clientId = rowValue(row, kClientId).toLongLong();
    r.bookingId = rowValue(row, kBookingId).toLongLong();
    r.clientName = rowValue(row, kClientName).toString();
    // The calculated field is read, so the request carries the number exactly as the list shows
    // it.
    r.bookingNumber = rowValue(row, numberField()).toString();
    r.email = rowValue(row, kEmail).toString();
    return r;
}

// Moves the list to a reservation without changing the chart's selection: the blocker holds back
// afterScroll, and m_restoring makes onRowMoved() and onSelectionChanged() stand still meanwhile.
// Returns false for a closed dataset, for id 0 and for an id that is not in the list.
bool ReservationListTab::locateReservation(qint64 reservationId)
{
    fb::Dataset &ds = m_model.reservations();
    if (!ds.isOpen() || reservationId == 0)
        return false;
    // The previous value is put back instead of false, so a call made inside another one does not
    // lift the outer guard too early.
    const bool was = m_restoring;
    m_restoring = true;
    bool found = false;
    {
        // The blocker lives only in this inner block, so it is gone before m_restoring gets its
        // old value back.
        fb::Dataset::AfterScrollBlocker blocker(ds);
        found = ds.locate(reservationId);
    }
    m_restoring = was;
    return found;
}

// The flag is cleared first, so that row moves from here on count as the user's again.
void ReservationListTab::onModelReloaded()
{
    m_inReload = false;
    // The model has put the list back on the row it was on (or on the
    // booking it was asked to select).
    m_grid->viewport()->update();
    schedulePaymentsButton();
}

void ReservationListTab::onSelectionChanged()
{
    // A reservation chosen on the chart becomes the list's current row too:
    // the row shown as current is the booking "Edytuj" and the payments take.
    const qint64 reservation = m_model.selection().reservationId;
    // When the change started in onRowMoved(), the chosen reservation is already the current row
    // and the last comparison ends the round trip. During a reload the model places the row
    // itself.
    if (!m_inReload && !m_restoring && reservation != 0 && reservation != currentReservationId())
        locateReservation(reservation);
    // Needed even when the row stays: backgroundOf() marks all rows of the selected booking, so
    // other rows may change colour too.
    m_grid->viewport()->update();
}

void ReservationListTab::onRowMoved()
{
    // Only the list the user sees selects; the model's own moves and the
    // hidden tab leave the chart's selection alone.
    if (m_restoring || m_inReload || !isVisible())
        return;
    // Both ids are read before the model is told, so the signal below carries the same pair even
    // if a handler moves the row in between.
    const qint64 booking = currentBookingId();
    const qint64 reservation = currentReservationId();
    m_model.selectBooking(booking, reservation);
    m_grid->viewport()->update();
    emit reservationChosen(booking, reservation);
    if (m_main)
        m_main->chartSelectionChanged();
}

void ReservationListTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    schedulePaymentsButton();
}

// Editing needs a main window to carry out the command and a current row to act on; otherwise the
// double click does nothing.
void ReservationListTab::onDoubleClicked()
{
    if (!m_main || m_model.reservations().recNo() < 0)
        return;
    m_main->trigger(MainFrame::Command::EditBooking);
}

void ReservationListTab::onContextMenu(const QPoint &pos)
{
    const QModelIndex index = m_grid->indexAt(pos);
    // The row moves before the menu is prepared: through onRowMoved() the selection then belongs
    // to the clicked row, and the menu items are set by that selection. A click below the last row
    // keeps the selection as it is.
    if (index.isValid())
        m_grid->goToRow(index.row());
    const ChartSelection &s = m_model.selection();
    m_menu->prepare(true, s.hasBooking(), !s.roomIds.isEmpty());
    m_menu->popup(m_grid->viewport()->mapToGlobal(pos));
}

void ReservationListTab::showColumnMenu()
{
    m_columnMenu->popup(m_grid->mapToGlobal(QPoint(0, 0)));
}

// --- payments button ---------------------------------------------------------------

void ReservationListTab::onPayments()
{
    const PaymentsRequest request = currentPaymentsRequest();
    // A row without a booking reads as 0 and has no payments to ask for.
    if (request.bookingId == 0)
        return;
    emit paymentsRequested(request);
}

// Gathers requests: dragging a column edge sends many signals, but only the first one starts a
// timer until the button has been placed. The zero timeout runs once control is back in the event
// loop, after the change that caused it has finished.
void ReservationListTab::schedulePaymentsButton()
{
    if (m_buttonPending)
        return;
    m_buttonPending = true;
    QTimer::singleShot(0, this, &ReservationListTab::placePaymentsButton);
}

void ReservationListTab::placePaymentsButton()
{
    // Cleared before the work, so a request that arrives during the placing starts a new round
    // instead of being lost.
    m_buttonPending = false;
    const fb::Dataset &ds = m_model.reservations();
    const int row = ds.isOpen() ? ds.recNo() : -1;
    // A closed dataset, no current row or a hidden paid column all end in a null rectangle, which
    // hides the button just below. So does a cell scrolled out of the viewport.
    const QRect cell = row >= 0 && m_grid->isFieldVisible(kPaid) ? m_grid->cellRect(row, kPaid) : QRect();
    if (!cell.isValid() || !m_grid->viewport()->rect().intersects(cell)) {
        m_paymentsButton->hide();
        return;
    }
    const int side = cell.height();
    // QRect::right() is the last pixel inside the cell, hence the + 1. A cell from x 300, 105 wide
    // and 20 high, has right() 404; the button starts at 385 and covers 385 to 404.
    m_paymentsButton->setGeometry(cell.right() + 1 - side, cell.top(), side, side);
    // The button is usable only while something is connected to paymentsRequested; without a
    // listener it stays visible but disabled, and the tooltip says why.
    const bool listens = isSignalConnected(QMetaMethod::fromSignal(&ReservationListTab::paymentsRequested));
    m_paymentsButton->setEnabled(ds.rowCount() > 0 && listens);
    m_paymentsButton->setToolTip(listens ? QStringLiteral("Wpłaty rezerwacji")
                                         : QStringLiteral("Rejestr wpłat nie jest jeszcze dostępny"));
    m_paymentsButton->show();
    m_paymentsButton->raise();
}

// A new listener can turn the button from disabled to enabled, so its state is worked out again.
// As that happens later from the timer, isSignalConnected() already sees the finished connection.
void ReservationListTab::connectNotify(const QMetaMethod &signal)
{
    if (signal == QMetaMethod::fromSignal(&ReservationListTab::paymentsRequested))
        schedulePaymentsButton();
    QWidget::connectNotify(signal);
}

void ReservationListTab::disconnectNotify(const QMetaMethod &signal)
{
    // The opposite case: when the last listener leaves, the button has to become disabled again.
    if (signal == QMetaMethod::fromSignal(&ReservationListTab::paymentsRequested))
        schedulePaymentsButton();
    QWidget::disconnectNotify(signal);
}

void ReservationListTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    schedulePaymentsButton();
}

bool ReservationListTab::eventFilter(QObject *watched, QEvent *event)
{
    // Only watches the resize; the event goes on to the viewport as usual.
    if (watched == m_grid->viewport() && event->type() == QEvent::Resize)
        schedulePaymentsButton();
    return QWidget::eventFilter(watched, event);
}

// --- backgrounds and settings ---------------------------------------------------------

QColor ReservationListTab::backgroundOf(const QModelIndex &index) const
{
    // An index without a column leaves the field name empty, so it matches neither amount column
    // and is treated as an ordinary cell.
    const GridColumn *column = m_grid->columnAt(index);
    const QString field = column ? column->field : QString();
    const qint64 booking = m_model.selection().bookingId;
    // The test against 0 matters because a row without a booking id also reads as 0 and would
    // otherwise be marked whenever nothing is selected.
    const bool inBooking = booking != 0 && rowValue(index.row(), kBookingId).toLongLong() == booking;
    // The paid and due columns have a colour of their own in every row and a second one inside the
    // selected booking; other cells get a colour only inside it, and an invalid QColor elsewhere.
    if (field == kPaid)
        return inBooking ? bookingPaidBackground() : paidBackground();
    if (field == dueField())
        return inBooking ? bookingDueBackground() : dueBackground();
    return inBooking ? bookingBackground() : QColor();
}

void ReservationListTab::loadSettings(IniFile &ini)
{
    LoadGridColumns(*m_grid, ini);
    // The loaded layout can move, resize or hide the paid column, so the button has to follow.
    schedulePaymentsButton();
}

void ReservationListTab::saveSettings(IniFile &ini)
{
    // Only the grid's columns are stored; the current row and the selection are not part of the
    // settings.
    SaveGridColumns(*m_grid, ini);
}

} // namespace hv
