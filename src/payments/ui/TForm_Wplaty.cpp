#include "payments/ui/TForm_Wplaty.h"

#include "core/schema/Schema.h"
#include "data/Codes.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/PolishFormat.h"
#include "data/Prompts.h"
#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "ui/lists/MasterListKit.h"
#include "payments/Settlement.h"
#include "payments/ui/TForm_WplatyEdycja.h"
#include "ui/Choosers.h"
#include "ui/ChosenValueEdit.h"
#include "ui/WaitCursor.h"
#include "ui/DateRangeFilter.h"
#include "ui/grid/CellFormat.h"
#include "ui/grid/GridColumn.h"
#include "ui/grid/ListGrid.h"
#include "ui/grid/RightNotePainter.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace hv {

namespace {

namespace col = schema::col;

// Shared by the calculated field and its handler in ensureDataset and by the grid column in
// setUpGrid; they have to agree or the column finds no value.
const QString kNumberField = QStringLiteral("_NrRezerwacji");
const QString kSymbol = QStringLiteral("WPLA");

using masterlist::report;

// Red sits in the lowest byte and blue in the third, the reverse of Qt's usual 0xRRGGBB. For
// example 0xFF8040 gives red 64, green 128 and blue 255.
QColor fromBgr(quint32 c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

} // namespace

TForm_Wplaty::TForm_Wplaty(QWidget *parent)
    : ListDialog(parent, QStringLiteral("TForm_Wplaty"), QStringLiteral("Wpłaty"), QSize(820, 520),
                 QStringLiteral("TForm_Wplaty"))
{
    createListActions(Searching::None);
    aPrzeladuj = masterlist::makeAction(this, "aPrzeladuj", QStringLiteral("Przeładuj"),
                                        masterlist::themed(this, "view-refresh", QStyle::SP_BrowserReload));
    connect(aPrzeladuj, &QAction::triggered, this, &TForm_Wplaty::onReload);

    QVBoxLayout *layout = createListLayout();
    createGrid(Searching::None);
    layout->addWidget(createToolBar("tbWplaty", {aDodaj, aEdytuj, aUsun, nullptr, aPrzeladuj}));
    layout->addWidget(createFilterBar());
    setUpGrid();
    layout->addWidget(m_grid, 1);
    layout->addWidget(createSummary());
    createShortcuts(nullptr, nullptr);
    finishBuilding();

    m_editor = new TForm_WplatyEdycja(this);

    // The range kept between openings starts as this month (the widget's own start).
    connect(m_dates, &DateRangeFilter::reloadRequested, this, &TForm_Wplaty::reloadList);
    // Without a client or a booking the whole register would be listed.
    m_dates->setRequiredWhen([this] { return m_clientId == 0 && m_bookingId == 0; });

    takeSettingsSlot(SettingsSlot::Payments);
    if (claimInstance())
        Choosers::showPayments() = [this](const PaymentsOf &of) {
            execute(of.clientId, of.bookingId, of.clientName, of.bookingNumber, of.email);
        };
    updateActions();
}

TForm_Wplaty::~TForm_Wplaty()
{
    if (releaseInstance())
        Choosers::showPayments() = nullptr;
    m_grid->setDataset(nullptr);
}

// --- building ------------------------------------------------------------------

QWidget *TForm_Wplaty::createFilterBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnFiltr"));
    auto *fl = new QHBoxLayout(bar);
    fl->setContentsMargins(2, 0, 2, 0);
    fl->setSpacing(4);
    fl->addWidget(new QLabel(QStringLiteral("Filtr:"), bar));

    // The boxes show what was chosen; typing does not change them.
    const auto box = [&](QLineEdit *&edit, QToolButton *&button, const char *name, const char *buttonName,
                         const QString &caption, void (TForm_Wplaty::*onClick)(), bool client) {
        const ChosenValueBox chosen =
            addChosenValueBox(fl, m_grid, QString::fromLatin1(name), QString::fromLatin1(buttonName), caption);
        edit = chosen.edit;
        button = chosen.button;
        connect(chosen.edit, &ChosenValueEdit::cleared, this, [this, client] { clearFilter(client); });
        connect(button, &QToolButton::clicked, this, onClick);
    };
    box(m_bookingEdit, m_bookingButton, "edRezerwacja", "btRezerwacja", QStringLiteral("Rezerwacja"),
        &TForm_Wplaty::onBookingButton, false);
    box(m_clientEdit, m_clientButton, "edKlient", "btKlient", QStringLiteral("Klient"), &TForm_Wplaty::onClientButton, true);
    fl->addSpacing(8);

    m_dates = new DateRangeFilter(bar);
    fl->addWidget(m_dates);
    fl->addStretch(1);
    return bar;
}

QWidget *TForm_Wplaty::createSummary()
{
    m_summary = new QWidget(this);
    m_summary->setObjectName(QStringLiteral("pnRezerwacja"));
    auto *l = new QHBoxLayout(m_summary);
    l->setContentsMargins(4, 2, 4, 2);
    const auto pair = [&](const QString &caption, QLabel *&value, const char *name) {
        l->addWidget(new QLabel(caption, m_summary));
        value = new QLabel(m_summary);
        value->setObjectName(QString::fromLatin1(name));
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        l->addWidget(value);
        l->addSpacing(10);
    };
    pair(QStringLiteral("Rezerwacja:"), m_sumNumber, "lbNrRezerwacji");
    pair(QStringLiteral("Brutto:"), m_sumGross, "lbBrutto");
    pair(QStringLiteral("Przedpłata:"), m_sumPrepayment, "lbPrzedplata");
    pair(QStringLiteral("Wpłacono:"), m_sumPaid, "lbWplacono");
    pair(QStringLiteral("Pozostało:"), m_sumRemaining, "lbPozostalo");
    pair(QStringLiteral("Status:"), m_sumStatus, "lbStatus");
    l->addStretch(1);
    // A handle that moves the window.
    m_dragHandle = new QLabel(m_summary);
    m_dragHandle->setObjectName(QStringLiteral("imPrzesun"));
    m_dragHandle->setPixmap(masterlist::themed(this, "transform-move", QStyle::SP_TitleBarNormalButton).pixmap(20, 20));
    m_dragHandle->setCursor(Qt::SizeAllCursor);
    m_dragHandle->setToolTip(QStringLiteral("Przesuń okno"));
    m_dragHandle->installEventFilter(this);
    l->addWidget(m_dragHandle);
    m_summary->hide();
    return m_summary;
}

void TForm_Wplaty::setUpGrid()
{
    using GC = GridColumn;
    m_grid->setColumns({
        GC::text(QStringLiteral("KLIENT_NAZWISKO"), QStringLiteral("Klient"), 200)
            .paintedBy(std::make_shared<RightNotePainter>([this](const QModelIndex &index) {
                if (!m_dataset || !m_dataset->isOpen())
                    return QString();
                const QVariant id = m_dataset->value(index.row(), m_dataset->fieldIndex(col::KLIENT_ID));
                return id.isValid() ? QStringLiteral("[%1]").arg(id.toLongLong()) : QString();
            })),
        GC::text(kNumberField, QStringLiteral("Nr rezerwacji"), 110),
        GC::text(col::DATA, QStringLiteral("Data"), 85).centred().formatted(cellformat::date()),
        GC::text(col::KWOTA, QStringLiteral("Kwota"), 100).alignRight().formatted(cellformat::money()),
        GC::text(col::OPIS, QStringLiteral("Opis"), 220),
        GC::key(col::ID),
    });
    createContextMenu("pmWplaty", {aDodaj, aEdytuj, aUsun});
}

// --- opening and reading ---------------------------------------------------------

void TForm_Wplaty::prepare(qint64 clientId, qint64 bookingId, const QString &clientName,
                           const QString &bookingNumber, const QString &email)
{
    beginOpening(ListMode);
    // Drops a delayed reload left from an earlier opening, which would otherwise repeat the query
    // after the load below.
    m_dates->cancelReload();
    m_clientId = clientId;
    m_bookingId = bookingId;
    m_email = email;
    m_clientEdit->setText(clientId != 0 ? clientName : QString());
    m_bookingEdit->setText(bookingId != 0 ? bookingNumber : QString());
    // What the caller gave stays fixed.
    m_clientEdit->setEnabled(clientId == 0);
    m_clientButton->setEnabled(clientId == 0);
    m_bookingEdit->setEnabled(bookingId == 0);
    m_bookingButton->setEnabled(bookingId == 0);
    m_dates->resetMonthChooser(QDate::currentDate());
    // A given booking is listed with all its payments whatever their dates; without one the date
    // range starts switched on, even for a given client.
    m_dates->setOn(bookingId == 0);
    loadList(0);
    endOpening();
}

void TForm_Wplaty::execute(qint64 clientId, qint64 bookingId, const QString &clientName,
                           const QString &bookingNumber, const QString &email)
{
    prepare(clientId, bookingId, clientName, bookingNumber, email);
    exec();
}

void TForm_Wplaty::ensureDataset()
{
    fb::Transaction &tr = requireSession().transaction();
    if (m_dataset) {
        masterlist::followTransaction(*m_dataset, tr);
        return;
    }
    m_dataset = std::make_unique<fb::Dataset>(tr);
    m_dataset->setObjectName(QStringLiteral("sqlWplaty"));
    m_dataset->addCalculatedField(kNumberField, fb::FieldType::String, 16);
    m_dataset->setCalcHandler([](fb::Dataset::CalcRow &row) {
        row.setValue(kNumberField, bookingNumber(row.value(col::UNIA_ID).toLongLong(),
                                                 row.value(col::DATAZGLOSZ).toDate()));
    });
    m_grid->setDataset(m_dataset.get());
    connect(m_dataset.get(), &fb::Dataset::currentRowChanged, this, &TForm_Wplaty::updateActions);
}

QCheckBox *TForm_Wplaty::dateCheck() const
{
    return m_dates->check();
}

QDateEdit *TForm_Wplaty::date1Edit() const
{
    return m_dates->fromEdit();
}

QDateEdit *TForm_Wplaty::date2Edit() const
{
    return m_dates->toEdit();
}

QComboBox *TForm_Wplaty::monthCombo() const
{
    return m_dates->monthCombo();
}

QSpinBox *TForm_Wplaty::yearSpin() const
{
    return m_dates->yearSpin();
}

const QTimer &TForm_Wplaty::filterTimer() const
{
    return m_dates->timer();
}

void TForm_Wplaty::reloadList()
{
    m_dates->cancelReload();
    // The current row's id is read before loadList closes the dataset, so the selection can return
    // to the same payment.
    loadList(m_dataset && m_dataset->isOpen() ? m_dataset->currentId() : 0);
}

void TForm_Wplaty::loadList(qint64 locateId)
{
    WaitCursor wait;
    try {
        ensureDataset();
        fb::Dataset::AfterScrollBlocker guard(*m_dataset);
        m_dataset->close();
        const bool dates = m_dates->isOn();
        m_dataset->setSql(payments::paymentsListSql(m_clientId, m_bookingId, dates));
        if (dates) {
            m_dataset->setParam(QStringLiteral("Data1"), m_dates->from());
            m_dataset->setParam(QStringLiteral("Data2"), m_dates->to());
        }
        m_dataset->open();
        if (locateId != 0)
            m_dataset->locate(locateId);
    } catch (const std::exception &e) {
        report("UW.OTW.372", e);
        try {
            if (m_dataset)
                m_dataset->close();
        } catch (const std::exception &) {
        }
    }
    wait.release();
    refreshSummary();
    updateActions();
}

void TForm_Wplaty::refreshSummary()
{
    m_summary->setVisible(m_bookingId != 0);
    if (m_bookingId == 0)
        return;
    try {
        const payments::BookingSummary s = payments::readSummary(requireSession().transaction(), m_bookingId);
        // Taken from the filter box, so callers must set its text before they load.
        m_sumNumber->setText(m_bookingEdit->text());
        m_sumGross->setText(formatMoney(s.gross));
        m_sumPrepayment->setText(formatMoney(s.prepayment));
        m_sumPaid->setText(formatMoney(s.paid));
        m_sumRemaining->setText(formatMoney(s.remaining()));
        m_sumStatus->setText(statusName(s.status));
        QPalette p = m_sumStatus->palette();
        p.setColor(QPalette::WindowText, fromBgr(statusColor(s.status)));
        m_sumStatus->setPalette(p);
    } catch (const std::exception &e) {
        // The panel keeps what it showed.
        if (TDM::exists())
            TDM::instance().ReportError(QStringLiteral("UW.OTW.372"), errorMessage(e));
    }
}

void TForm_Wplaty::closeLists()
{
    // A delayed reload firing after this would open the list again.
    m_dates->cancelReload();
    m_dates->closeMonthPanel();
    masterlist::closeReporting(m_dataset.get(), QStringLiteral("UW.FC.64"));
}

void TForm_Wplaty::updateActions()
{
    // Adding needs just an open list, while editing and deleting need a current row, so an empty
    // list leaves add enabled and the other two disabled. Reloading stays enabled as the way back
    // after a failed load.
    const bool open = m_dataset && m_dataset->isOpen();
    const bool current = open && m_dataset->currentId() != 0;
    aDodaj->setEnabled(open);
    aEdytuj->setEnabled(current);
    aUsun->setEnabled(current);
    aPrzeladuj->setEnabled(true);
}

// --- filters ----------------------------------------------------------------------

void TForm_Wplaty::chooseMonth(int month, int year)
{
    m_dates->chooseMonth(month, year);
}

// Emptying either box drops the booking, which was chosen within the client's filter. With client
// 12 and booking 340, clearing the booking leaves client 12 and the dates as they are; clearing
// the client sets both ids to 0 and turns the date range on.
void TForm_Wplaty::clearFilter(bool client)
{
    m_bookingId = 0;
    m_bookingEdit->clear();
    if (client) {
        m_clientId = 0;
        m_clientEdit->clear();
    }
    if (m_clientId == 0)
        m_dates->setOn(true);
    reloadList();
}

void TForm_Wplaty::onClientButton()
{
    const auto &chooser = Choosers::client();
    if (!chooser)
        return;
    const ChosenClient c = chooser(m_clientId);
    if (c.id == 0 || c.id == m_clientId)
        return;
    m_clientId = c.id;
    m_clientEdit->setText(c.name);
    m_email = c.email;
    // The booking was chosen under the previous client and is dropped with it.
    m_bookingId = 0;
    m_bookingEdit->clear();
    reloadList();
}

void TForm_Wplaty::onBookingButton()
{
    const auto &chooser = Choosers::clientBooking();
    if (!chooser)
        return;
    const ChosenBooking c = chooser(m_bookingId, m_clientId, m_clientEdit->text());
    const qint64 id = c.id;
    if (id == 0 || id == m_bookingId)
        return;
    if (c.clientId != m_clientId) {
        m_clientId = c.clientId;
        m_email.clear();
    }
    m_bookingId = id;
    m_clientEdit->setText(c.clientName);
    m_bookingEdit->setText(c.number);
    reloadList();
}

bool TForm_Wplaty::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_dragHandle) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                // Keeps the distance from the frame's corner to the pointer in screen coordinates,
                // which stay valid while the label moves with the window. With the frame at (100,
                // 80) and a press at (150, 95) the offset is (50, 15); moving to (200, 120) puts
                // the frame at (150, 105).
                m_dragOffset = mouse->globalPosition().toPoint() - frameGeometry().topLeft();
                m_dragging = true;
                return true;
            }
        } else if (event->type() == QEvent::MouseMove && m_dragging) {
            move(static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_dragOffset);
            return true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_dragging = false;
        }
        return false;
    }
    return QDialog::eventFilter(watched, event);
}

// --- actions ------------------------------------------------------------------------

bool TForm_Wplaty::notificationOn() const
{
    return TDM::exists() && TDM::instance().notifyOnHook && TDM::instance().notifyOnHook(kSymbol);
}

void TForm_Wplaty::notify(qint64 bookingId) const
{
    // Read and handed over only now that the payment is committed.
    if (bookingId == 0 || !TDM::exists() || !TDM::instance().notifyHook)
        return;
    if (const auto handOver = TDM::instance().notifyHook(kSymbol, bookingId))
        handOver();
}

void TForm_Wplaty::onAdd()
{
    if (!aDodaj->isEnabled())
        return;
    try {
        payments::Payment p;
        p.bookingId = m_bookingId;
        p.date = QDate::currentDate();
        // Goes in as the check box's starting state and comes back as the user's choice.
        bool send = notificationOn();
        const qint64 booking =
            m_editor->execute(p, m_clientId, m_bookingId, m_clientEdit->text(), m_email, send);
        if (booking != 0) {
            // execute has written the saved payment back into p, so its id can find the row in the
            // reloaded list.
            loadList(p.id);
            if (send)
                notify(booking);
        }
    } catch (const std::exception &e) {
        report("UW.aDE.122", e);
    }
    // Repeats what loadList does for the cases where it did not run: a cancelled dialog or an
    // exception.
    refreshSummary();
    updateActions();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TForm_Wplaty::onEdit()
{
    if (!aEdytuj->isEnabled())
        return;
    try {
        payments::Payment p;
        p.id = m_dataset->currentId();
        p.bookingId = m_dataset->value(col::UNIA_ID).toLongLong();
        p.date = m_dataset->value(col::DATA).toDate();
        p.amount = m_dataset->value(col::KWOTA).value<Money>();
        p.note = m_dataset->value(col::OPIS).toString();
        const qint64 client = m_dataset->value(col::KLIENT_ID).toLongLong();
        const QString name = m_dataset->value(QStringLiteral("KLIENT_NAZWISKO")).toString();
        const QString email = m_dataset->value(QStringLiteral("KLIENT_EMAIL")).toString();
        bool send = notificationOn();
        const qint64 booking = m_editor->execute(p, client, p.bookingId, name, email, send);
        if (booking != 0) {
            loadList(p.id);
            if (send)
                notify(booking);
        }
    } catch (const std::exception &e) {
        report("UW.aEE.147", e);
    }
    refreshSummary();
    updateActions();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TForm_Wplaty::onDelete()
{
    if (!aUsun->isEnabled())
        return;
    const qint64 id = m_dataset->currentId();
    if (Prompts::instance().ask(QStringLiteral("Usunięcie wpisu"), QStringLiteral("Czy na pewno usunąć wybrany wpis?"),
                                Prompts::Buttons::YesNo, Prompts::Icon::Question, Prompts::Answer::No)
        != Prompts::Answer::Yes)
        return;
    qint64 booking = 0;
    try {
        WaitCursor wait;
        booking = payments::deletePayment(requireSession().transaction(), id);
    } catch (const std::exception &e) {
        auto *fe = dynamic_cast<const fb::Error *>(&e);
        report(fe && fe->isLockConflict() ? "UW.AUW.576" : "UW.aUE.168", e);
        if (fe && fe->isLockConflict())
            Prompts::instance().warn(appTitle(), QStringLiteral("Rezerwacja jest właśnie zmieniana na innym stanowisku.\n"
                                                                "Wpłata nie została usunięta. Spróbuj ponownie za chwilę."));
    }
    reloadList();
    if (booking != 0 && notificationOn())
        notify(booking);
    refreshSummary();
    updateActions();
}

void TForm_Wplaty::onReload()
{
    reloadList();
}

} // namespace hv
