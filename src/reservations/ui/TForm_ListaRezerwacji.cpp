#include "reservations/ui/TForm_ListaRezerwacji.h"

#include "core/schema/Schema.h"
#include "data/base/IniFile.h"
#include "ui/MainFrame.h"
#include "data/Codes.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/PolishFormat.h"
#include "data/Prompts.h"
#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "ui/lists/MasterListKit.h"
#include "reservations/BookingList.h"
#include "reservations/ui/TForm_Rezerwacja.h"
#include "ui/Choosers.h"
#include "ui/ChosenValueEdit.h"
#include "ui/DateRangeFilter.h"
#include "ui/WindowPlacement.h"
#include "ui/grid/CellFormat.h"
#include "ui/grid/CellPainter.h"
#include "ui/grid/ColumnChooser.h"
#include "ui/grid/GridLayout.h"
#include "ui/grid/GridSort.h"
#include "ui/grid/ListGrid.h"
#include "ui/grid/ListShortcuts.h"
#include "ui/grid/SearchBar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace hv {

namespace {

namespace col = schema::col;

// A calculated field, not a database column. The grid column, the calc handler and the sort mark
// share this name, while ordering has to use ID instead.
const QString kNumberField = QStringLiteral("_Numer");

using masterlist::report;

// Red sits in the lowest byte: 0x0080FF gives red 255, green 128, blue 0.
QColor fromBgr(quint32 c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// "Status opłat": the status name in the status colour.
class StatusPainter : public CellPainter
{
public:
    void paint(const CellContext &cell) const override
    {
        // The current cell keeps its own foreground, so the text stays readable on the selection
        // colour. The value is trimmed because padding would spoil the lookup of the status code.
        const QColor color = cell.currentCell ? cell.foreground : fromBgr(statusColor(cell.value.toString().trimmed()));
        drawText(cell, cell.text, cell.rect.adjusted(kTextMargin, 0, -kTextMargin, 0), cell.alignment, color);
    }
};

// The booking's ID is shown as the booking number: its sort arrow goes there.
QString sortMarkFor(const QString &order)
{
    if (order.section(u' ', 0, 0).compare(col::ID, Qt::CaseInsensitive) == 0)
        return kNumberField + order.mid(2);
    return order;
}

} // namespace

TForm_ListaRezerwacji::TForm_ListaRezerwacji(QWidget *parent)
    : ListDialog(parent, QStringLiteral("Form_ListaRezerwacji"), QStringLiteral("Lista Rezerwacji"), QSize(1060, 540),
                 placementSection())
{
    createActions();
    createLayout();
    finishBuilding();

    // The dates the pickers show before anything sets them: this month (the widget's own start).
    connect(m_dates, &DateRangeFilter::reloadRequested, this, &TForm_ListaRezerwacji::reloadList);
    // Without a client the list is always narrowed by the dates.
    m_dates->setRequiredWhen([this] { return m_clientId == 0; });

    takeSettingsSlot(SettingsSlot::ReservationList);
    if (claimInstance()) {
        Choosers::booking() = [this](qint64 preselect) { return execute(ChooseMode, preselect); };
        Choosers::clientBooking() = [this](qint64 preselect, qint64 client, const QString &clientName) {
            ChosenBooking c;
            c.id = execute(ChooseMode, preselect, client, clientName);
            c.number = m_chosen.number;
            c.clientId = m_chosen.clientId;
            c.clientName = m_chosen.clientName;
            return c;
        };
        Choosers::showBookings() = [this](qint64 booking, qint64 client, const QString &clientName) {
            execute(BrowseMode, booking, client, clientName);
        };
    }
    updateActions();
}

TForm_ListaRezerwacji::~TForm_ListaRezerwacji()
{
    if (releaseInstance()) {
        Choosers::booking() = nullptr;
        Choosers::clientBooking() = nullptr;
        Choosers::showBookings() = nullptr;
    }
    m_grid->setDataset(nullptr);
}

// --- building ------------------------------------------------------------------

void TForm_ListaRezerwacji::createActions()
{
    using masterlist::makeAction;
    createListActions(Searching::Bar);
    aOk = makeAction(this, "aOk", QStringLiteral("OK"));
    aAnuluj = makeAction(this, "aAnuluj", QStringLiteral("Anuluj"));

    // Goes through choose rather than straight to accept, because the chosen booking has to be
    // copied first. Cancelling leaves m_chosen as prepare emptied it.
    connect(aOk, &QAction::triggered, this, &TForm_ListaRezerwacji::choose);
    connect(aAnuluj, &QAction::triggered, this, &QDialog::reject);
}

void TForm_ListaRezerwacji::createLayout()
{
    QVBoxLayout *layout = createListLayout();

    // The grid has to exist before the filter bar, since addClientFilter hands m_grid to the
    // client box.
    createGrid(Searching::Bar);
    createColumnMenu(ColumnMenuAt::ToolButton);

    // Tool bar with the filters after the actions.
    layout->addWidget(createToolBar("tbRezerwacje", {aDodaj, aEdytuj, aUsun, nullptr, aPrzeladuj, aKolumny}));
    layout->addWidget(createFilterBar());
    layout->addWidget(m_searchBar);
    setUpGrid();
    layout->addWidget(m_grid, 1);
    createShortcuts(nullptr, aOk);
    layout->addWidget(createChoosePanel());
}

QWidget *TForm_ListaRezerwacji::createFilterBar()
{
    auto *filterBar = new QWidget(this);
    filterBar->setObjectName(QStringLiteral("pnFiltr"));
    auto *fl = new QHBoxLayout(filterBar);
    fl->setContentsMargins(2, 0, 2, 0);
    fl->setSpacing(4);
    addClientFilter(fl);
    fl->addSpacing(8);
    m_dates = new DateRangeFilter(filterBar);
    fl->addWidget(m_dates);
    fl->addSpacing(8);
    addStatusFilter(filterBar, fl);
    fl->addStretch(1);
    return filterBar;
}

void TForm_ListaRezerwacji::addClientFilter(QHBoxLayout *fl)
{
    // Client filter: shown, not typed; chosen with the button, removed with Backspace or Delete.
    const ChosenValueBox client =
        addChosenValueBox(fl, m_grid, QStringLiteral("edKlient"), QStringLiteral("btKlient"), QStringLiteral("Klient"));
    m_clientEdit = client.edit;
    m_clientButton = client.button;
    m_clientEdit->setMinimumWidth(180);
    // With no client set there is nothing to remove, and the test avoids a needless reload.
    connect(client.edit, &ChosenValueEdit::cleared, this, [this] {
        if (m_clientId != 0)
            clearClientFilter();
    });
    connect(m_clientButton, &QToolButton::clicked, this, &TForm_ListaRezerwacji::onClientButton);
}

// Adds the three independent status switches. Several can be down at once, and with none down the
// filter's status list stays empty.
void TForm_ListaRezerwacji::addStatusFilter(QWidget *bar, QHBoxLayout *fl)
{
    // The button is taken by reference, so the lambda fills the member pointer itself.
    const auto statusButton = [&](QToolButton *&b, const char *name, const QString &code) {
        b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setCheckable(true);
        b->setText(statusName(code));
        b->setToolTip(QStringLiteral("Status opłat '%1'").arg(statusName(code)));
        // loadList reads the code back from this property; the button's text is only the display
        // name.
        b->setProperty("statusCode", code);
        // Goes through the delayed reload, and is ignored while prepare is setting the filters.
        connect(b, &QToolButton::toggled, this, &TForm_ListaRezerwacji::restartFilterTimer);
        fl->addWidget(b);
    };
    statusButton(m_statusR, "btStatusR", QStringLiteral("R"));
    statusButton(m_statusP, "btStatusP", QStringLiteral("P"));
    statusButton(m_statusZ, "btStatusZ", QStringLiteral("Z"));
}

void TForm_ListaRezerwacji::setUpGrid()
{
    using GC = GridColumn;
    const QColor paid(0xE3, 0xF9, 0xE3);
    const QColor due(0xFF, 0xF0, 0xF0);
    m_grid->setColumns({
        // Sorted by the booking's ID (onSortRequested), never by its text.
        GC::text(kNumberField, QStringLiteral("Nr rezerwacji"), 100).unsortable(),
        GC::text(col::NAZWISKO, QStringLiteral("Klient"), 190),
        GC::text(col::DATA1, QStringLiteral("Data od"), 80).centred().formatted(cellformat::date()),
        GC::text(col::DATA2, QStringLiteral("Data do"), 80).centred().formatted(cellformat::date()),
        GC::text(col::OSOB, QStringLiteral("Osób"), 45).centred(),
        GC::text(QStringLiteral("POKOI"), QStringLiteral("Pokoi"), 45).centred(),
        GC::text(col::BRUTTO, QStringLiteral("Brutto"), 85).alignRight().formatted(cellformat::money()),
        GC::text(col::PPLATA, QStringLiteral("Przedpłata"), 85).alignRight().formatted(cellformat::money()),
        GC::text(col::WPLAC, QStringLiteral("Wpłacono"), 85).alignRight().formatted(cellformat::money()),
        GC::text(QStringLiteral("POZOSTALO"), QStringLiteral("Pozostało"), 85).alignRight().formatted(cellformat::money()),
        GC::text(col::STATUS, QStringLiteral("Status opłat"), 90)
            .formatted([](const QVariant &v) { return statusName(v.toString().trimmed()); })
            .paintedBy(std::make_shared<StatusPainter>()),
        GC::text(col::OPIS, QStringLiteral("Opis"), 200),
        // Keys and the registration date: never shown, but the order may name them.
        GC::key(col::ID),
        GC::key(col::KLIENT_ID),
        GC::key(col::DATAZGLOSZ),
    });
    m_grid->setFirstColumnPinned(true);
    m_grid->setBackgroundFunction([this, paid, due](const QModelIndex &index) {
        const GridColumn *c = m_grid->columnAt(index);
        if (c && c->field == col::WPLAC)
            return paid;
        if (c && c->field == QLatin1String("POZOSTALO"))
            return due;
        return QColor();
    });
    createContextMenu("pmRezerwacje", {aDodaj, aEdytuj, aUsun, nullptr, aKolumny});
    connect(m_grid, &ListGrid::sortRequested, this, &TForm_ListaRezerwacji::onSortRequested);
    // A click ends a search.
    connect(m_grid, &QAbstractItemView::pressed, m_grid, [this] { m_grid->clearSearchText(); });
}

// Returns null for a code other than R, P or Z, so the caller must check the result.
QToolButton *TForm_ListaRezerwacji::statusButton(const QString &code) const
{
    if (code == QLatin1String("R"))
        return m_statusR;
    if (code == QLatin1String("P"))
        return m_statusP;
    if (code == QLatin1String("Z"))
        return m_statusZ;
    return nullptr;
}

// --- settings ---------------------------------------------------------------------

void TForm_ListaRezerwacji::loadOwnSettings(IniFile &ini)
{
    // LoadGridColumns puts the hidden ID first; the booking number is the
    // column that stays in front.
    const int number = m_grid->columnPosition(kNumberField);
    // Position 0 needs no move.
    if (number > 0)
        m_grid->moveGridColumn(number, 0);
    // The order goes into the statement: only a column of the list passes.
    m_orderBy = CheckedGridOrder(*m_grid, ini.readString(settingsSection(), QStringLiteral("OrderBy"), defaultOrder()),
                                 defaultOrder());
}

void TForm_ListaRezerwacji::saveOwnSettings(IniFile &ini)
{
    // Stores the order as used in the statement, with ID and not the calculated number field,
    // because it is checked against the grid's columns when read back.
    ini.writeString(settingsSection(), QStringLiteral("OrderBy"), m_orderBy);
}

// --- opening and reading -------------------------------------------------------------

void TForm_ListaRezerwacji::prepare(int mode, qint64 bookingId, qint64 clientId, const QString &clientName)
{
    beginOpening(mode);
    // Emptied on each opening, so a cancelled choice yields 0 and not the booking picked last
    // time.
    m_chosen = Chosen();
    // A reload still pending from before would otherwise run on top of the new filters.
    m_dates->cancelReload();

    // Makes restartFilterTimer ignore changes until the filters are complete.
    m_updatingFilters = true;
    m_clientId = clientId;
    QString name = clientName;
    // A caller may pass just the ID; the name is then looked up for display. The filter itself
    // uses only the ID.
    if (clientId != 0 && name.isEmpty() && TDM::exists())
        name = TDM::instance().ClientName(clientId);
    m_clientEdit->setText(clientId != 0 ? name : QString());

    m_dates->resetMonthChooser(QDate::currentDate());
    // With a client given, the list starts with that client's bookings of all dates. Without one,
    // the dates must narrow it.
    m_dates->setOn(clientId == 0);
    for (QToolButton *b : {m_statusR, m_statusP, m_statusZ}) {
        // Unchecking would emit toggled for each button that was down.
        const QSignalBlocker block(b);
        b->setChecked(false);
    }
    m_updatingFilters = false;
    // m_updatingFilters holds back only this class's own handler. The date filter may have
    // scheduled a reload itself, and loadList below already reads everything.
    m_dates->cancelReload();

    loadList(bookingId);
    endOpening();
}

// Runs the list modally. The result is the chosen booking's ID in ChooseMode; it is 0 after a
// cancel and in other modes.
qint64 TForm_ListaRezerwacji::execute(int mode, qint64 bookingId, qint64 clientId, const QString &clientName)
{
    prepare(mode, bookingId, clientId, clientName);
    exec();
    return m_mode == ChooseMode ? m_chosen.id : 0;
}

void TForm_ListaRezerwacji::ensureDataset()
{
    fb::Transaction &tr = requireSession().transaction();
    if (m_dataset) {
        // The shared transaction is made anew at each connection; the list
        // is closed whenever that can happen.
        masterlist::followTransaction(*m_dataset, tr);
        return;
    }
    m_dataset = std::make_unique<fb::Dataset>(tr);
    m_dataset->setObjectName(QStringLiteral("sqlUnia"));
    m_dataset->setUpdateTable(schema::table::UNIA);
    m_dataset->addCalculatedField(kNumberField, fb::FieldType::String, 40);
    m_dataset->setCalcHandler([](fb::Dataset::CalcRow &row) {
        row.setValue(kNumberField, bookingNumber(row.value(col::ID).toLongLong(),
                                                 row.value(col::DATAZGLOSZ).toDate()));
    });
    m_grid->setDataset(m_dataset.get());
    connect(m_dataset.get(), &fb::Dataset::currentRowChanged, this, &TForm_ListaRezerwacji::updateActions);
    connect(m_dataset.get(), &fb::Dataset::dataChanged, this, &TForm_ListaRezerwacji::updateActions);
}

// Empty until the first load has created the dataset.
QStringList TForm_ListaRezerwacji::listSql() const
{
    return m_dataset ? m_dataset->sqlLines() : QStringList();
}

QCheckBox *TForm_ListaRezerwacji::dateCheck() const
{
    return m_dates->check();
}

QDateEdit *TForm_ListaRezerwacji::date1Edit() const
{
    return m_dates->fromEdit();
}

QDateEdit *TForm_ListaRezerwacji::date2Edit() const
{
    return m_dates->toEdit();
}

QToolButton *TForm_ListaRezerwacji::monthButton() const
{
    return m_dates->monthButton();
}

QWidget *TForm_ListaRezerwacji::monthPanel() const
{
    return m_dates->monthPanel();
}

QComboBox *TForm_ListaRezerwacji::monthCombo() const
{
    return m_dates->monthCombo();
}

QSpinBox *TForm_ListaRezerwacji::yearSpin() const
{
    return m_dates->yearSpin();
}

const QTimer &TForm_ListaRezerwacji::filterTimer() const
{
    return m_dates->timer();
}

// Reads the list again with the present filters and returns to the booking that was current. Its
// ID is taken before loadList reopens the dataset.
void TForm_ListaRezerwacji::reloadList()
{
    // This read covers whatever the timer was waiting for, so a second one is not needed.
    m_dates->cancelReload();
    loadList(m_dataset && m_dataset->isOpen() ? m_dataset->currentId() : 0);
}

// The central read: filters and order go in, and the cursor goes to locateId, where 0 means no
// particular booking. Exceptions are reported here and do not reach the caller, which must test
// isOpen() if it needs the rows.
void TForm_ListaRezerwacji::loadList(qint64 locateId)
{
    try {
        ensureDataset();
        BookingFilter filter;
        filter.clientId = m_clientId;
        // The two dates are passed along even when switched off; datesOn decides whether they
        // count.
        filter.datesOn = m_dates->isOn();
        filter.from = m_dates->from();
        filter.to = m_dates->to();
        for (QToolButton *b : {m_statusR, m_statusP, m_statusZ}) {
            if (b->isChecked())
                filter.statuses << b->property("statusCode").toString();
        }
        // The guard spans both the opening and the locate. The actions are brought up to date once
        // at the end instead.
        fb::Dataset::AfterScrollBlocker guard(*m_dataset);
        BookingList::open(*m_dataset, filter, m_orderBy);
        if (locateId != 0)
            m_dataset->locate(locateId);
        // Set after a successful open, so a failed read does not mark an order that was not
        // applied.
        m_grid->setSortMark(sortMarkFor(m_orderBy));
    } catch (const std::exception &e) {
        report("ULR.OTU.393", e);
        // What could not be read is not shown.
        try {
            // Closing can fail too, for instance on a lost connection. That second exception is
            // dropped because the cause has already been reported.
            if (m_dataset)
                m_dataset->close();
        } catch (const std::exception &) {
        }
    }
    // Runs after success and failure alike; a closed dataset disables adding, editing and
    // deleting.
    updateActions();
}

void TForm_ListaRezerwacji::closeLists()
{
    // Stopped before the dataset is closed, or the timer could open the list again afterwards.
    m_dates->cancelReload();
    m_dates->closeMonthPanel();
    masterlist::closeReporting(m_dataset.get(), QStringLiteral("ULR.FC.76"));
}

// --- enabling -------------------------------------------------------------------------

void TForm_ListaRezerwacji::updateActions()
{
    const bool open = m_dataset && m_dataset->isOpen();
    // An open but empty list has the current ID 0: adding is possible, while editing, deleting and
    // choosing are not.
    const bool current = open && m_dataset->currentId() != 0;
    aDodaj->setEnabled(open);
    aEdytuj->setEnabled(current);
    aUsun->setEnabled(current);
    // Choosing by action also needs ChooseMode, whereas the button follows the row alone; choose
    // tests the mode once more.
    aOk->setEnabled(current && m_mode == ChooseMode);
    m_okButton->setEnabled(current);
}

// --- sorting and filters ------------------------------------------------------------

void TForm_ListaRezerwacji::onSortRequested(const QString &field)
{
    try {
        // The booking number sorts by the booking's ID.
        const bool number = field == kNumberField;
        m_orderBy = SortGridBy(*m_grid, number ? QString(col::ID) : field, m_orderBy);
        m_grid->setSortMark(sortMarkFor(m_orderBy));
    } catch (const std::exception &e) {
        report("ULR.OTU.393", e);
    }
    updateActions();
}

void TForm_ListaRezerwacji::restartFilterTimer()
{
    // prepare sets this flag while it fills the filters and loads the list itself afterwards.
    if (!m_updatingFilters)
        m_dates->scheduleReload();
}

void TForm_ListaRezerwacji::chooseMonth(int month, int year)
{
    m_dates->chooseMonth(month, year);
}

// Narrows the list to one client. The date filter is left as it is, so a period already switched
// on still applies, unlike in prepare. An ID of 0 means removing the client.
void TForm_ListaRezerwacji::setClientFilter(qint64 clientId, const QString &name)
{
    if (clientId == 0) {
        clearClientFilter();
        return;
    }
    m_clientId = clientId;
    m_clientEdit->setText(name);
    reloadList();
}

void TForm_ListaRezerwacji::clearClientFilter()
{
    // Zeroed before the widgets change, because the date filter's requirement and the handler of
    // the cleared signal both test m_clientId.
    m_clientId = 0;
    m_clientEdit->clear();
    // Without a client the dates have to be on. The reload below also cancels one that this change
    // may have scheduled.
    m_dates->setOn(true);
    reloadList();
}

void TForm_ListaRezerwacji::onClientButton()
{
    const auto &chooser = Choosers::client();
    // The chooser is a registered function and may be empty, in which case the button does
    // nothing.
    if (!chooser)
        return;
    const ChosenClient c = chooser(m_clientId);
    // A cancelled choice or the same client again causes no reload.
    if (c.id != 0 && c.id != m_clientId)
        setClientFilter(c.id, c.name);
}

// --- actions -------------------------------------------------------------------------

void TForm_ListaRezerwacji::choose()
{
    if (m_mode != ChooseMode || !m_dataset || !m_dataset->isOpen())
        return;
    const qint64 id = m_dataset->currentId();
    if (id == 0)
        return;
    m_chosen.id = id;
    m_chosen.number = m_dataset->value(kNumberField).toString();
    m_chosen.clientId = m_dataset->value(col::KLIENT_ID).toLongLong();
    m_chosen.clientName = m_dataset->value(col::NAZWISKO).toString();
    accept();
}

void TForm_ListaRezerwacji::onAdd()
{
    if (!aDodaj->isEnabled())
        return;
    const auto &roomChooser = Choosers::room();
    TForm_Rezerwacja *editor = TForm_Rezerwacja::instance();
    if (!roomChooser || !editor)
        return;
    // The room is asked for first; 0 means none was chosen, and no booking is started.
    const qint64 roomId = roomChooser(0);
    if (roomId == 0)
        return;
    const QDate today = QDate::currentDate();
    // Starts with one room and one night: on 10 May the stay runs from 10 to 11 May. The result is
    // 0 when no booking was made.
    const qint64 bookingId = editor->NewBooking(QList<qint64>{roomId}, today, today.addDays(1));
    // The new booking is listed when it matches the filters; otherwise the list stays where it was.
    const qint64 current = m_dataset && m_dataset->isOpen() ? m_dataset->currentId() : 0;
    // The list is read again even when the editor was cancelled, then returning to the former row.
    loadList(bookingId != 0 ? bookingId : current);
    // The filters can hide the new booking. If 57 was current and new booking 90 is not listed,
    // the cursor goes back to 57.
    if (bookingId != 0 && m_dataset && m_dataset->isOpen() && m_dataset->currentId() != bookingId)
        m_dataset->locate(current);
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TForm_ListaRezerwacji::onEdit()
{
    if (!aEdytuj->isEnabled())
        return;
    TForm_Rezerwacja *editor = TForm_Rezerwacja::instance();
    if (!editor)
        return;
    // Kept in a local because the dataset is reopened after editing and the cursor has to return
    // to this booking.
    const qint64 id = m_dataset->currentId();
    editor->EditBooking(id);
    // Reopens the dataset directly instead of calling loadList, so the filter widgets are not read
    // again. The editor has finished by now, and an exception here concerns only the refresh of
    // the list.
    try {
        TDM::instance().ReopenAndLocate(*m_dataset, id);
    } catch (const std::exception &e) {
        report("ULR.OTU.393", e);
    }
    updateActions();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TForm_ListaRezerwacji::onDelete()
{
    if (!aUsun->isEnabled())
        return;
    const qint64 id = m_dataset->currentId();
    // A refusal (payments recorded, a lock) is reported and shown there.
    TDM::instance().AskAndDeleteBooking(id, m_dataset->value(col::NAZWISKO).toString());
    reloadList();
}

void TForm_ListaRezerwacji::onReload()
{
    // The search is dropped first, so the reloaded list does not carry an old search text.
    clearSearch();
    reloadList();
}

} // namespace hv
