#include "reservations/ui/TForm_Rezerwacja.h"

#include "core/schema/Schema.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/PolishFormat.h"
#include "data/Prompts.h"
#include "data/Session.h"
#include "data/Codes.h"
#include "data/fb/FbError.h"
#include "ui/lists/MasterListKit.h"
#include "reservations/ReservationEdit.h"
#include "reservations/ui/ReservationLinesModel.h"
#include "reservations/ui/TForm_Kalkulator.h"
#include "ui/AskToSave.h"
#include "ui/BalloonHint.h"
#include "ui/Choosers.h"
#include "ui/WaitCursor.h"
#include "ui/grid/HeaderWidth.h"
#include "ui/grid/TabOutDelegate.h"

#include <QAction>
#include <algorithm>
#include <stdexcept>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QKeyEvent>
#include <QSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

void report(const char *tag, const std::exception &e)
{
    // Reporting goes through TDM, so the check keeps an error raised without one from reaching for
    // a missing instance.
    if (TDM::exists())
        TDM::instance().ReportError(QString::fromLatin1(tag), errorMessage(e), true);
}

// Tags of the edits, by column.
const char *editTag(int column)
{
    // Both dates and the nights share one tag because all three change the stay. The default tag
    // goes with the exception applyEdit throws for a column that cannot be edited.
    switch (column) {
    case TForm_Rezerwacja::ColData1:
    case TForm_Rezerwacja::ColData2:
    case TForm_Rezerwacja::ColDni: return "UR.DBG1ZDOD.806";
    case TForm_Rezerwacja::ColOsob: return "UR.DBG1ZIO.1057";
    case TForm_Rezerwacja::ColRabat: return "UR.DBG1ZR.837";
    case TForm_Rezerwacja::ColNetto: return "UR.DBG1ZWN.859";
    case TForm_Rezerwacja::ColBrutto: return "UR.DBG1ZWB.883";
    default: return "UR.DBG1.0";
    }
}

bool sessionReady()
{
    // Both ways of opening a booking ask this first: openEditor takes the session's connection
    // without testing for null, and save() uses TDM directly.
    Session *s = Session::instance();
    return s && s->isConnected() && TDM::exists();
}

} // namespace

template <typename F>
bool TForm_Rezerwacja::guarded(const char *tag, F work)
{
    // Nothing may be posted into a transaction that is gone: the edit goes
    // into a new one first.
    if (m_edit && m_edit->needsRepost() && !restoreLostEdit())
        return false;
    try {
        work();
        return true;
    } catch (const std::exception &e) {
        if (connectionGone()) {
            if (TDM::exists())
                TDM::instance().log().write(QString::fromLatin1(tag), errorMessage(e));
            tellConnectionLost(QString());
            return false;
        }
        report(tag, e);
        return false;
    }
}

bool TForm_Rezerwacja::connectionGone() const
{
    const Session *s = Session::instance();
    return (m_edit && m_edit->needsRepost()) || (s && s->isLost());
}

void TForm_Rezerwacja::tellConnectionLost(const QString &failure)
{
    if (m_saving)
        m_lastSaveLost = true;
    if (Session *s = Session::instance())
        s->setLossTold();   // this message says it all; the main window adds none
    QString text = failure.isEmpty() ? QStringLiteral("Utracono połączenie z bazą danych.")
                                     : QStringLiteral("Nadal brak połączenia z bazą danych:\n\n%1").arg(failure);
    text += QStringLiteral("\n\nRezerwacja nie została zapisana.");
    if (!m_saving && failure.isEmpty())
        text += QStringLiteral(" Ostatnia zmiana nie została wprowadzona.");
    text += QStringLiteral("\n\nWpisane dane pozostają w tym oknie. Gdy połączenie wróci (program łączy się "
                           "ponownie sam), naciśnij OK, aby je zapisać, albo Anuluj, aby z nich zrezygnować.");
    Prompts::instance().beep(Prompts::Beep::Warning);
    Prompts::instance().warn(appTitle(), text);
}

bool TForm_Rezerwacja::restoreLostEdit()
{
    Session *s = Session::instance();
    if (!s || !s->canReconnect())
        return false;
    if (!s->isConnected()) {
        // Whatever the user does in the editor is a request to connect now.
        try {
            WaitCursor wait;
            s->reconnect(Session::kRetryConnectTimeoutSeconds);
        } catch (const std::exception &e) {
            if (TDM::exists())
                TDM::instance().log().write(QStringLiteral("UR.PP.0"), errorMessage(e));
            tellConnectionLost(errorMessage(e));
            return false;
        }
    }
    ReservationEdit::RepostResult result = ReservationEdit::RepostResult::Reposted;
    try {
        WaitCursor wait;
        result = m_edit->repost();
    } catch (const std::exception &e) {
        if (connectionGone()) {
            if (TDM::exists())
                TDM::instance().log().write(QStringLiteral("UR.PP.1"), errorMessage(e));
            tellConnectionLost(QString());
        } else {
            report("UR.PP.2", e);
        }
        return false;
    }
    if (result == ReservationEdit::RepostResult::BookingGone) {
        Prompts::instance().warn(appTitle(),
                                 QStringLiteral("Połączenie z bazą danych zostało przywrócone, ale rezerwacja nr %1 "
                                                "została w międzyczasie usunięta na innym stanowisku.\n\n"
                                                "Wprowadzonych zmian nie można zapisać.")
                                     .arg(m_edit->bookingNumber()));
        return false;
    }
    m_reposted = true;
    return true;
}

TForm_Rezerwacja::TForm_Rezerwacja(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_Rezerwacja"));
    setWindowTitle(QStringLiteral("Edycja Rezerwacji nr:  "));
    setModal(true);
    createActions();
    resize(1190, 460);
    createLayout();
    takeOverInstance();
    updateActions();
}

TForm_Rezerwacja::~TForm_Rezerwacja()
{
    m_model->setEdit(nullptr);
    m_edit.reset();
    releaseInstance();
}

// --- building ------------------------------------------------------------------

void TForm_Rezerwacja::createActions()
{
    const auto make = [this](const char *name, const QString &caption) {
        auto *a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        m_actions.insert(QString::fromLatin1(name), a);
        return a;
    };
    QAction *a = make("aDodaj", QStringLiteral("Dodaj"));
    a->setShortcut(QKeySequence(Qt::Key_Insert));
    a->setShortcutContext(Qt::WidgetShortcut);
    a->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    connect(a, &QAction::triggered, this, &TForm_Rezerwacja::addLine);
    a = make("aUsun", QStringLiteral("Usuń"));
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    a->setShortcutContext(Qt::WidgetShortcut);
    a->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    connect(a, &QAction::triggered, this, &TForm_Rezerwacja::deleteLine);
    a = make("aPrzelicz1", QStringLiteral("Przelicz"));
    a->setToolTip(QStringLiteral("Przelicz wszystko"));
    a->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    connect(a, &QAction::triggered, this, [this] { recompute(1); });
    a = make("aPrzelicz2", QStringLiteral("Ustaw rabat domyślny"));
    connect(a, &QAction::triggered, this, [this] { recompute(2); });
    a = make("aPrzelicz3", QStringLiteral("Ustaw rabat klienta"));
    connect(a, &QAction::triggered, this, [this] { recompute(3); });
    a = make("aPrzelicz4", QStringLiteral("Ustaw rabat maksymalny"));
    connect(a, &QAction::triggered, this, [this] { recompute(4); });
    a = make("aOk", QStringLiteral("OK"));
    // The window's own key for OK: Enter alone belongs to the grids and the
    // notes field, where a receptionist presses it without meaning "save".
    a->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)});
    a->setShortcutContext(Qt::WindowShortcut);
    a->setToolTip(QStringLiteral("Zapisz rezerwację (Ctrl+Enter)"));
    addAction(a);
    connect(a, &QAction::triggered, this, [this] {
        if (save())
            accept();
    });
    a = make("aAnuluj", QStringLiteral("Anuluj"));
    a->setToolTip(QStringLiteral("Anuluj (Esc)"));
    connect(a, &QAction::triggered, this, &QDialog::reject);
}

void TForm_Rezerwacja::createLayout()
{
    auto *root = new QVBoxLayout(this);
    root->addWidget(createToolBar());
    root->addLayout(createNotesRow());

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("PageControl"));
    m_tabs->addTab(createRoomsPage(m_tabs), QStringLiteral("Pokoje"));
    m_tabs->addTab(createClientPage(m_tabs), QStringLiteral("Klient"));
    root->addWidget(m_tabs, 1);

    root->addLayout(createButtonsRow());
    createCheckInMenu();

    // Tab goes once through each part, top to bottom, and reaches the buttons.
    QWidget *order[] = {m_notesEdit, m_lines, m_totals, m_tabs, m_email,
                        findChild<QPushButton *>(QStringLiteral("ButtonOk")),
                        findChild<QPushButton *>(QStringLiteral("ButtonAnuluj"))};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void TForm_Rezerwacja::fitColumns()
{
    // Every column as wide as its header and the widest text it is meant to
    // hold (the date editor whole, amounts in the millions), by the grid's
    // own font; a cell button adds its width.
    const QFontMetrics fm(m_lines->font());
    const int pad = 2 * m_lines->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_lines) + 10;
    const QString amount = formatMoney(Money::fromInt(9999999));
    const auto text = [&](const QString &t) { return fm.horizontalAdvance(t) + pad; };
    const auto editorWidth = [&](QWidget *probe) {
        probe->setFont(m_lines->font());
        const int w = probe->sizeHint().width();
        delete probe;
        return w;
    };
    auto *date = new QDateEdit;
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    date->setDate(QDate(2000, 12, 28));
    const int dateWidth = editorWidth(date);
    auto *spin = new QSpinBox;
    spin->setRange(1, 100);
    const int spinWidth = editorWidth(spin);
    QString checkIn;
    for (const QString &code : {QString(schema::code::Niezameldowany), QString(schema::code::Zameldowany),
                                QString(schema::code::Wymeldowany)})
        if (fm.horizontalAdvance(TDM::CheckInName(code)) > fm.horizontalAdvance(checkIn))
            checkIn = TDM::CheckInName(code);
    const int button = ReservationLinesDelegate::kButtonWidth;
    int content[ColumnCount] = {};
    content[ColNumer] = text(QStringLiteral("0000")) + button;
    content[ColStandard] = text(QStringLiteral("Pokój dwuosobowy"));
    content[ColData1] = content[ColData2] = qMax(dateWidth, text(QStringLiteral("00-00-0000")));
    content[ColDni] = content[ColOsob] = spinWidth;
    content[ColMiejsc] = text(QStringLiteral("10 + 2"));
    content[ColWyliczone] = text(amount) + button;
    content[ColRabat] = text(QStringLiteral("100,00 %"));
    content[ColNetto] = content[ColKwotaVat] = content[ColBrutto] = text(amount);
    content[ColStawkaVat] = text(QStringLiteral("23 %"));
    content[ColMeldunek] = text(checkIn) + button;
    int linesWidth = 0;
    for (int c = 0; c < ColumnCount; ++c) {
        m_lines->setColumnWidth(c, qMax(content[c], headerWidth(m_lines->horizontalHeader(),
                                                                  m_model->headerData(c, Qt::Horizontal).toString())));
        linesWidth += m_lines->columnWidth(c);
    }
    m_lines->verticalHeader()->setDefaultSectionSize(fm.height() + 10);
    // Wide enough for every column, within the screen.
    const int wanted = linesWidth + m_lines->verticalScrollBar()->sizeHint().width() + 2 * m_lines->frameWidth() + 60;
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() - 40 : wanted;
    if (!isVisible() && width() < qMin(wanted, room))
        resize(qMin(wanted, room), height());

    QFont bold = m_totals->font();
    bold.setBold(true);
    const QFontMetrics bm(bold);
    const int label = bm.horizontalAdvance(m_totals->item(0, TotLabel)->text()) + pad;
    const int money = bm.horizontalAdvance(amount) + pad;
    int total = 0;
    for (int c = 0; c < TotColumnCount; ++c) {
        const QString header = m_totals->horizontalHeaderItem(c) ? m_totals->horizontalHeaderItem(c)->text() : QString();
        const int w = qMax(c == TotLabel ? label : money, headerWidth(m_totals->horizontalHeader(), header));
        m_totals->setColumnWidth(c, w);
        total += w;
    }
    m_totals->setFixedWidth(total + 2 * m_totals->frameWidth());
    m_totals->setFixedHeight(m_totals->horizontalHeader()->sizeHint().height() + m_totals->rowHeight(0)
                             + 2 * m_totals->frameWidth());
}

void TForm_Rezerwacja::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange && m_lines)
        fitColumns();
}

bool TForm_Rezerwacja::eventFilter(QObject *watched, QEvent *event)
{
    // Space on a cell with a button ("···", "=", the check-in menu) presses it.
    if (watched == m_lines && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex i = m_lines->currentIndex();
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier && i.isValid() && !m_lines->indexWidget(i)
            && i.data(ReservationLinesModel::ButtonRole).toBool()) {
            if (i.column() == ColNumer)
                chooseRoom(i.row());
            else if (i.column() == ColWyliczone)
                openCalculator(i.row());
            else if (i.column() == ColMeldunek)
                showCheckInMenu(i.row());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QToolBar *TForm_Rezerwacja::createToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->addAction(m_actions.value(QStringLiteral("aDodaj")));
    bar->addAction(m_actions.value(QStringLiteral("aUsun")));
    bar->addSeparator();
    bar->addAction(m_actions.value(QStringLiteral("aPrzelicz1")));
    auto *discounts = new QMenu(this);
    discounts->addAction(m_actions.value(QStringLiteral("aPrzelicz2")));
    discounts->addAction(m_actions.value(QStringLiteral("aPrzelicz3")));
    discounts->addAction(m_actions.value(QStringLiteral("aPrzelicz4")));
    // The discount actions hang on the arrow of the "Przelicz" button. MenuButtonPopup keeps the
    // main part of the button firing aPrzelicz1, where an instant popup would open the menu
    // instead.
    if (auto *tb = qobject_cast<QToolButton *>(bar->widgetForAction(m_actions.value(QStringLiteral("aPrzelicz1"))))) {
        tb->setMenu(discounts);
        tb->setPopupMode(QToolButton::MenuButtonPopup);
    }
    return bar;
}

QLayout *TForm_Rezerwacja::createNotesRow()
{
    // Booking header: the notes on the booking, saved with it on "OK".
    auto *header = new QHBoxLayout;
    auto *notesLabel = new QLabel(QStringLiteral("&Uwagi:"), this);
    notesLabel->setObjectName(QStringLiteral("LabelUwagi"));
    m_notesEdit = new QLineEdit(this);
    m_notesEdit->setObjectName(QStringLiteral("EditUwagi"));
    m_notesEdit->setMaxLength(ReservationEdit::kMaxNotesLength);
    notesLabel->setBuddy(m_notesEdit);
    // Enter ends the notes and goes on to the room lines.
    connect(m_notesEdit, &QLineEdit::returnPressed, this, [this] { m_lines->setFocus(Qt::TabFocusReason); });
    connect(m_notesEdit, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (!m_edit || !m_edit->isOpen())
            return;
        m_edit->setNotes(text);
        updateActions();
    });
    header->addWidget(notesLabel);
    header->addWidget(m_notesEdit, 1);
    return header;
}

QWidget *TForm_Rezerwacja::createRoomsPage(QWidget *parent)
{
    // Rooms page: the lines and the totals row below them.
    auto *roomsPage = new QWidget(parent);
    auto *roomsLayout = new QVBoxLayout(roomsPage);
    m_model = new ReservationLinesModel(this);
    m_model->setEditHandler([this](int row, int column, const QVariant &v) { return applyEdit(row, column, v); });
    m_model->setNoteSource([this](int row, int column) { return cellNote(row, column); });
    m_lines = new QTableView(roomsPage);
    m_lines->setObjectName(QStringLiteral("GridPokoje"));
    m_lines->setModel(m_model);
    auto *delegate = new ReservationLinesDelegate(m_lines);
    m_lines->setItemDelegate(delegate);
    connect(delegate, &ReservationLinesDelegate::buttonClicked, this, [this](int row, int column) {
        if (column == ColNumer)
            chooseRoom(row);
        else if (column == ColWyliczone)
            openCalculator(row);
        else if (column == ColMeldunek)
            showCheckInMenu(row);
    });
    m_lines->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_lines->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lines->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    m_lines->setTabKeyNavigation(false);   // arrows move between cells, Tab leaves the grid
    m_lines->installEventFilter(this);
    m_lines->verticalHeader()->setVisible(false);
    m_lines->verticalHeader()->setDefaultSectionSize(m_lines->fontMetrics().height() + 10);
    m_lines->addAction(m_actions.value(QStringLiteral("aDodaj")));
    m_lines->addAction(m_actions.value(QStringLiteral("aUsun")));
    connect(m_lines->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { updateActions(); });
    roomsLayout->addWidget(m_lines, 1);

    m_totals = createTotals(roomsPage);
    auto *totalsRow = new QHBoxLayout;
    totalsRow->addStretch(1);
    totalsRow->addWidget(m_totals);
    roomsLayout->addLayout(totalsRow);
    fitColumns();
    return roomsPage;
}

// The totals row below the lines; its amounts can be typed over.
QTableWidget *TForm_Rezerwacja::createTotals(QWidget *parent)
{
    auto *totals = new QTableWidget(1, TotColumnCount, parent);
    totals->setObjectName(QStringLiteral("GridRazem"));
    totals->setTabKeyNavigation(false);
    totals->setItemDelegate(new TabOutDelegate(totals));
    totals->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Netto"), QStringLiteral("Brutto"), QStringLiteral("Przedpłata")});
    totals->verticalHeader()->setVisible(false);
    totals->setSelectionMode(QAbstractItemView::SingleSelection);
    totals->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    auto *label = new QTableWidgetItem(QStringLiteral("Razem koszt rezerwacji:"));
    label->setFlags(Qt::ItemIsEnabled);
    label->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    totals->setItem(0, TotLabel, label);
    for (int c = TotNetto; c < TotColumnCount; ++c) {
        auto *item = new QTableWidgetItem(formatMoney(Money()));
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        item->setFont(bold);
        totals->setItem(0, c, item);
    }
    totals->setCurrentCell(0, TotNetto, QItemSelectionModel::NoUpdate);
    totals->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    totals->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(totals, &QTableWidget::cellChanged, this, &TForm_Rezerwacja::onTotalChanged);
    return totals;
}

QWidget *TForm_Rezerwacja::createClientPage(QWidget *parent)
{
    // Client page (read only) with "Zmień".
    auto *clientPage = new QWidget(parent);
    auto *form = new QFormLayout(clientPage);
    // The key serves twice: showClient finds the label by it, and the object name is "Klient" plus
    // the key, for example "KlientAdres".
    const auto addLabel = [&](const QString &key, const QString &caption) {
        auto *l = new QLabel(clientPage);
        l->setObjectName(QStringLiteral("Klient") + key);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setWordWrap(true);
        m_clientLabels.insert(key, l);
        form->addRow(caption, l);
    };
    addLabel(QStringLiteral("Id"), QStringLiteral("Id:"));
    addLabel(QStringLiteral("Nazwisko"), QStringLiteral("Nazwisko i imię:"));
    addLabel(QStringLiteral("Rabat"), QStringLiteral("Rabat:"));
    addLabel(QStringLiteral("Adres"), QStringLiteral("Adres:"));
    addLabel(QStringLiteral("Opis"), QStringLiteral("Opis:"));
    addLabel(QStringLiteral("Email"), QStringLiteral("Email:"));
    m_changeClient = new QPushButton(QStringLiteral("Zmień"), clientPage);
    m_changeClient->setObjectName(QStringLiteral("ButtonZmien"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a field would
    // then press one of them.
    m_changeClient->setAutoDefault(false);
    m_changeClient->setMinimumWidth(90);
    connect(m_changeClient, &QPushButton::clicked, this, &TForm_Rezerwacja::changeClient);
    auto *changeRow = new QHBoxLayout;
    changeRow->addWidget(m_changeClient);
    changeRow->addStretch(1);
    form->addRow(QString(), changeRow);
    return clientPage;
}

QLayout *TForm_Rezerwacja::createButtonsRow()
{
    auto *bottom = new QHBoxLayout;
    m_email = new QCheckBox(QStringLiteral("Wyślij powiadomienie email"), this);
    m_email->setObjectName(QStringLiteral("CheckEmail"));
    bottom->addWidget(m_email);
    bottom->addStretch(1);
    const auto button = [&](const char *action, const char *name, const QString &caption) {
        QAction *a = m_actions.value(QString::fromLatin1(action));
        auto *b = new QPushButton(caption, this);
        b->setToolTip(a->toolTip());
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, b, [a, b] { b->setEnabled(a->isEnabled()); });
        bottom->addWidget(b);
        return b;
    };
    // The buttons show their keys.
    button("aOk", "ButtonOk", QStringLiteral("OK (Ctrl+Enter)"));
    button("aAnuluj", "ButtonAnuluj", QStringLiteral("Anuluj (Esc)"));
    return bottom;
}

void TForm_Rezerwacja::createCheckInMenu()
{
    m_checkInMenu = new QMenu(this);
    m_checkInMenu->setObjectName(QStringLiteral("MenuMeldunek"));
    // The menu is built once and reused for every line. Each entry carries its code as data, which
    // showCheckInMenu reads back when an entry is chosen.
    for (const auto &code : {schema::code::Niezameldowany, schema::code::Zameldowany, schema::code::Wymeldowany}) {
        QAction *a = m_checkInMenu->addAction(TDM::CheckInName(QString(code)));
        a->setCheckable(true);
        a->setData(QString(code));
    }
}

QLabel *TForm_Rezerwacja::clientLabel(const QString &name) const
{
    return m_clientLabels.value(name);
}

QAction *TForm_Rezerwacja::action(const QString &name) const
{
    return m_actions.value(name);
}

// --- opening -------------------------------------------------------------------

qint64 TForm_Rezerwacja::NewBooking(const NewReservationRequest &request)
{
    return NewBooking(request.roomIds, request.arrival, request.departure);
}

// Asks for the client first and gives up with 0 if none is chosen. Otherwise it returns the ID of
// the booking that was opened, even when the user then cancels; whether it was stored is recorded
// in m_saved.
qint64 TForm_Rezerwacja::NewBooking(const QList<qint64> &roomIds, const QDate &arrival, const QDate &departure)
{
    m_saved = false;
    // While the window is visible its booking is still being edited, and openEditor would replace
    // that m_edit under it.
    if (!sessionReady() || isVisible())
        return 0;
    const auto &chooser = Choosers::client();
    const qint64 clientId = chooser ? chooser(0).id : 0;
    if (clientId == 0)
        return 0;
    // Kept as members because they date the first line in openEditor and serve addLine again when
    // there is no line to copy dates from.
    m_arrival = arrival;
    m_departure = departure;
    if (!openEditor(0, clientId, roomIds))
        return 0;
    // Read before exec(), because closing the window runs closeEditor, which deletes m_edit.
    const qint64 id = m_edit ? m_edit->bookingId() : 0;
    exec();
    return id;
}

bool TForm_Rezerwacja::EditBooking(qint64 bookingId)
{
    m_saved = false;
    if (!sessionReady() || isVisible() || bookingId == 0)
        return false;
    // Clears the dates left by an earlier NewBooking, so that they cannot turn up on a line added
    // to this booking.
    m_arrival = QDate();
    m_departure = QDate();
    if (!openEditor(bookingId, 0, {}))
        return false;
    exec();
    return m_saved;
}

bool TForm_Rezerwacja::openEditor(qint64 bookingId, qint64 clientId, const QList<qint64> &roomIds)
{
    m_notes.clear();
    m_model->setEdit(nullptr);
    m_edit = std::make_unique<ReservationEdit>(Session::instance()->connection());
    const bool isNew = bookingId == 0;
    const bool opened = guarded(isNew ? "UR.aDE.278" : "UR.FS.0", [&] {
        m_edit->setParams(ReservationParams::read());
        if (isNew) {
            m_edit->createBooking(clientId, QDate::currentDate());
        } else if (!m_edit->openBooking(bookingId)) {
            throw fb::Error(fb::ErrorKind::Other, bookingGoneMessage(bookingId));
        }
    });
    if (!opened) {
        m_edit.reset();
        return false;
    }
    // One line per chosen room, in their order; a room that cannot be added is reported and left out.
    for (qint64 room : roomIds) {
        guarded("UR.aDE.278", [&] {
            const int n = m_edit->lineCount();
            const QDate a = n > 0 ? m_edit->line(n - 1).data1 : m_arrival;
            const QDate d = n > 0 ? m_edit->line(n - 1).data2 : m_departure;
            m_edit->addLine(room, a, d);
        });
    }
    m_model->setEdit(m_edit.get());
    m_notifyCode = isNew ? QString(schema::notify::DREZ) : QString(schema::notify::ZREZ);
    bool notify = false;
    guarded("UR.FS.0", [&] { notify = ReservationEdit::notificationActive(m_edit->transaction(), m_notifyCode); });
    m_email->setChecked(notify);
    m_notesEdit->setText(m_edit->notes());
    m_edit->setModified(isNew);
    m_tabs->setCurrentIndex(0);
    showClient();
    refreshTotals(!isNew);
    runChecks(false);
    updateCaption();
    selectRow(0);
    updateActions();
    m_lines->setFocus();
    return true;
}

void TForm_Rezerwacja::showClient()
{
    const ReservationClient &c = m_edit->client();
    m_clientLabels.value(QStringLiteral("Id"))->setText(QString::number(c.id));
    m_clientLabels.value(QStringLiteral("Nazwisko"))->setText(c.name);
    m_clientLabels.value(QStringLiteral("Rabat"))->setText(formatDecimal(c.discount) + QStringLiteral("%"));
    m_clientLabels.value(QStringLiteral("Adres"))->setText(c.address);
    m_clientLabels.value(QStringLiteral("Opis"))->setText(c.description);
    m_clientLabels.value(QStringLiteral("Email"))->setText(c.email);
}

void TForm_Rezerwacja::updateCaption()
{
    setWindowTitle(QStringLiteral("Edycja Rezerwacji nr:  ") + (m_edit ? m_edit->bookingNumber() : QString()));
}

// --- state ---------------------------------------------------------------------

bool TForm_Rezerwacja::isModified() const
{
    return m_edit && m_edit->isOpen() && m_edit->isModified();
}

void TForm_Rezerwacja::setModified(bool modified)
{
    // Tolerates having no edit, but the actions are refreshed either way since "OK" and the email
    // box depend on this flag.
    if (m_edit)
        m_edit->setModified(modified);
    updateActions();
}

void TForm_Rezerwacja::updateActions()
{
    const bool open = m_edit && m_edit->isOpen();
    const int lines = open ? m_edit->lineCount() : 0;
    m_actions.value(QStringLiteral("aDodaj"))->setEnabled(open);
    // Needs two lines, so that deleting from the window cannot leave the booking without a room;
    // deleteLine repeats the test.
    m_actions.value(QStringLiteral("aUsun"))->setEnabled(open && lines >= 2);
    m_actions.value(QStringLiteral("aPrzelicz1"))->setEnabled(open && lines >= 1);
    m_actions.value(QStringLiteral("aPrzelicz2"))->setEnabled(open && lines >= 1);
    m_actions.value(QStringLiteral("aPrzelicz3"))->setEnabled(open);
    m_actions.value(QStringLiteral("aPrzelicz4"))->setEnabled(open);
    m_actions.value(QStringLiteral("aOk"))->setEnabled(isModified());
    m_changeClient->setEnabled(open);
    m_notesEdit->setEnabled(open);
    // A tick may stay in the box while it is disabled, which is why save() looks at both states.
    m_email->setEnabled(isModified() && open && m_edit->client().hasEmail());
}

int TForm_Rezerwacja::currentRow() const
{
    // Without a current cell the first row stands in for it, and -1 means there are no lines.
    const QModelIndex i = m_lines->currentIndex();
    return i.isValid() ? i.row() : (m_model->rowCount() > 0 ? 0 : -1);
}

void TForm_Rezerwacja::selectRow(int row)
{
    // Out-of-range rows are ignored, so callers can pass the -1 that comes from a failed addLine
    // or an empty grid. The current column is kept, so the cursor moves straight up or down.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const int column = m_lines->currentIndex().isValid() ? m_lines->currentIndex().column() : 0;
    m_lines->setCurrentIndex(m_model->index(row, column));
}

// Called after an attempted change whether it worked or not, so the grid shows what m_edit holds
// and not what was typed. Callers that want to stay on a row note it beforehand and select it
// again afterwards.
void TForm_Rezerwacja::refreshAll()
{
    // The line IDs stay; so do the notes of lines that are still there.
    m_model->refresh();
    refreshTotals();
    updateActions();
}

void TForm_Rezerwacja::refreshTotals(bool keepPrepayment)
{
    if (!m_edit || !m_edit->isOpen())
        return;
    guarded("UR.ST.0", [&] { m_edit->refreshTotals(keepPrepayment); });
    showTotals();
}

void TForm_Rezerwacja::showTotals()
{
    const ReservationTotals shown = m_edit ? m_edit->shownTotals() : ReservationTotals();
    // setText() emits cellChanged. Without this flag onTotalChanged would take the program's own
    // figures for typed ones and spread them over the lines.
    m_updatingTotals = true;
    m_totals->item(0, TotNetto)->setText(formatMoney(shown.netto));
    m_totals->item(0, TotBrutto)->setText(formatMoney(shown.brutto));
    m_totals->item(0, TotPrzedplata)->setText(formatMoney(shown.prepayment));
    m_updatingTotals = false;
}

QString TForm_Rezerwacja::totalText(TotalsColumn column) const
{
    return m_totals->item(0, column)->text();
}

void TForm_Rezerwacja::setTotalText(TotalsColumn column, const QString &text)
{
    m_totals->item(0, column)->setText(text);   // cellChanged does the rest
}

// Handles a total typed over by the user. A prepayment is just stored as shown, while a net or
// gross total is spread over the lines, which changes their amounts and calls for new discount
// checks.
void TForm_Rezerwacja::onTotalChanged(int row, int column)
{
    if (m_updatingTotals || row != 0 || column == TotLabel || !m_edit || !m_edit->isOpen())
        return;
    const QString text = m_totals->item(0, column)->text();
    Money value;
    // Unreadable text and negative amounts put the previous figures back: typing "-5" beeps and
    // leaves the booking unchanged. Zero is accepted.
    if (!tryParseMoney(text, value) || value < Money()) {
        showTotals();
        Prompts::instance().beep(Prompts::Beep::Standard);
        return;
    }
    if (column == TotPrzedplata) {
        m_edit->setShownPrepayment(value);
        showTotals();
        setModified(true);
        return;
    }
    // Remembered before refreshAll, because refreshing the grid may move the current cell.
    const int keep = currentRow();
    if (column == TotNetto)
        guarded("UR.SG1ZNR.964", [&] { m_edit->spreadNet(value); });
    else
        guarded("UR.SG1ZBR.1000", [&] { m_edit->spreadGross(value); });
    setModified(true);
    refreshAll();
    selectRow(keep);
    // each line was edited as if its amount had been typed
    for (int i = 0; i < m_edit->lineCount(); ++i)
        runChecks(false, i, ColRabat);
}

// --- notes and balloons --------------------------------------------------------

QString TForm_Rezerwacja::cellNote(int row, int column) const
{
    if (!m_edit || row < 0 || row >= m_edit->lineCount())
        return QString();
    // Notes are keyed by line ID and column, not by row, so they stay with their line when a line
    // above is deleted.
    return m_notes.value(qMakePair(m_edit->line(row).id, column));
}

void TForm_Rezerwacja::setNote(int row, int column, const QString &note, bool balloon)
{
    // The row must exist; runChecks guarantees that by looping over the lines. An empty note
    // removes the entry, so the same call both sets a warning and clears one that no longer
    // applies.
    const auto key = qMakePair(m_edit->line(row).id, column);
    if (note.isEmpty())
        m_notes.remove(key);
    else
        m_notes.insert(key, note);
    const QModelIndex i = m_model->index(row, column);
    // Tells the view that the cell looks different now, as the note is not part of the model's own
    // data.
    emit m_model->dataChanged(i, i);
    if (balloon && !note.isEmpty())
        balloonAt(row, column, note);
}

void TForm_Rezerwacja::balloonAt(int row, int column, const QString &text)
{
    const QModelIndex i = m_model->index(row, column);
    // Scrolling comes first, because a cell outside the visible area has no usable rectangle. That
    // rectangle is relative to the viewport, so it is moved to screen coordinates for the balloon.
    m_lines->scrollTo(i);
    QRect r = m_lines->visualRect(i);
    r.moveTopLeft(m_lines->viewport()->mapToGlobal(r.topLeft()));
    ShowBalloon(text, r, true);
}

// Compares lines with two limits, the places in the room and the allowed discount, and sets or
// clears the note for each. A negative onlyRow or onlyColumn means no restriction; for example,
// row 2 with ColRabat redoes a single note. Exceeding a limit warns and does not undo the value.
void TForm_Rezerwacja::runChecks(bool balloons, int onlyRow, int onlyColumn)
{
    if (!m_edit)
        return;
    for (int row = 0; row < m_edit->lineCount(); ++row) {
        if (onlyRow >= 0 && row != onlyRow)
            continue;
        const ReservationLine &l = m_edit->line(row);
        if (onlyColumn < 0 || onlyColumn == ColOsob)
            setNote(row, ColOsob, l.placesExceeded() ? ReservationEdit::placesNote() : QString(), balloons);
        if (onlyColumn < 0 || onlyColumn == ColRabat)
            setNote(row, ColRabat, m_edit->discountExceeded(row) ? m_edit->discountNote() : QString(), balloons);
    }
}

// --- cell edits ------------------------------------------------------------------

bool TForm_Rezerwacja::applyEdit(int row, int column, const QVariant &value)
{
    if (!m_edit || row < 0 || row >= m_edit->lineCount())
        return false;
    // Amounts are parsed before anything is changed. For example, "110%" loses its sign, is above
    // 100 and is refused with a beep, while 100 itself passes.
    Money amount;
    if (column == ColRabat || column == ColNetto || column == ColBrutto) {
        // only a positive amount is taken, and no discount beyond the whole
        // price (it would make the line's amounts negative); anything else
        // leaves the cell as it was
        if (!tryParseMoney(value.toString().remove(QLatin1Char('%')), amount) || amount < Money()
            || (column == ColRabat && amount > Money::fromInt(100))) {
            Prompts::instance().beep(Prompts::Beep::Standard);
            return false;
        }
    }
    bool restored = false;
    const bool ok = guarded(editTag(column), [&] {
        switch (column) {
        case ColData1:
            m_edit->setArrival(row, value.toDate());
            break;
        case ColData2:
            // A false result is not an error, so it is not reported; it leads to the balloon below
            // about the date having been put back.
            restored = !m_edit->setDeparture(row, value.toDate());
            break;
        // 1..100, or up to what the line already holds (a longer stay stays editable).
        case ColDni:
            m_edit->setNights(row, std::clamp(ReservationEdit::nightsFromText(value.toString()), 1,
                                              std::max(100, m_edit->line(row).nights())));
            break;
        case ColOsob:
            // Text that is not a number reads as 0 and becomes 1. Typing 250 gives 100 on a line
            // with 4 persons, but 130 on a line that already holds 130.
            m_edit->setPersons(row, std::clamp(value.toInt(), 1, std::max(100, m_edit->line(row).persons)));
            break;
        case ColRabat:
        case ColNetto:
        case ColBrutto:
            if (column == ColRabat)
                m_edit->setDiscount(row, amount);
            else if (column == ColNetto)
                m_edit->setNet(row, amount);
            else
                m_edit->setGross(row, amount);
            break;
        default:
            throw std::invalid_argument("kolumna tylko do odczytu");
        }
    });
    // Runs even after a failure, and before any balloon, so that balloons are placed by the
    // refreshed grid.
    refreshAll();
    if (!ok)
        return false;
    if (restored) {
        balloonAt(row, ColData2, QStringLiteral("Przywrócono poprawną datę!"));
        return false;
    }
    // Rechecks just the limit that the edited column can break, on this line, and this time with a
    // balloon because the user has just typed the value.
    if (column == ColOsob)
        runChecks(true, row, ColOsob);
    else if (column == ColRabat || column == ColNetto || column == ColBrutto)
        runChecks(true, row, ColRabat);
    return true;
}

void TForm_Rezerwacja::chooseRoom(int row)
{
    if (!m_edit || row < 0 || row >= m_edit->lineCount() || !Choosers::room())
        return;
    // The line's present room is handed to the chooser, and 0 back means nothing was chosen.
    const qint64 room = Choosers::room()(m_edit->line(row).roomId);
    if (room == 0)
        return;
    guarded("UR.ZP.410", [&] { m_edit->changeRoom(row, room); });
    refreshAll();
    // Another room may have a different number of places, so the notes are redone, quietly, since
    // no value was typed.
    runChecks(false);
    selectRow(row);
}

void TForm_Rezerwacja::openCalculator(int row)
{
    if (!m_edit || row < 0 || row >= m_edit->lineCount() || !TForm_Kalkulator::instance())
        return;
    // A copy, so the values given to the calculator do not depend on the line in m_edit while the
    // calculator is open.
    const ReservationLine l = m_edit->line(row);
    guarded("UR.PW.575", [&] {
        bool confirmed = false;
        // The calculator gets the editor's own transaction, so its reads happen in the same one as
        // the unsaved booking. Without confirmation the returned total is dropped and the line
        // keeps its price.
        const Money total = TForm_Kalkulator::instance()->Compute(l.roomId, l.data1, l.data2, l.persons, l.room.places,
                                                                  l.room.extraBeds, true, l.amounts.wylicz, &confirmed,
                                                                  &m_edit->transaction());
        if (confirmed)
            m_edit->setComputedPrice(row, total);
    });
    refreshAll();
}

QMenu *TForm_Rezerwacja::checkInMenu(int row)
{
    const QString current = m_edit && row >= 0 && row < m_edit->lineCount() ? m_edit->line(row).checkIn : QString();
    // Choosing a checkable entry toggles its tick, so the ticks are set afresh from the line each
    // time the menu is requested. An invalid row gives an empty code.
    for (QAction *a : m_checkInMenu->actions())
        a->setChecked(a->data().toString() == current);
    return m_checkInMenu;
}

void TForm_Rezerwacja::showCheckInMenu(int row)
{
    QMenu *menu = checkInMenu(row);
    const QRect r = m_lines->visualRect(m_model->index(row, ColMeldunek));
    // exec() returns null when the menu is dismissed, and the line then keeps its state.
    if (QAction *chosen = menu->exec(m_lines->viewport()->mapToGlobal(r.bottomLeft())))
        setCheckIn(row, chosen->data().toString());
}

void TForm_Rezerwacja::setCheckIn(int row, const QString &code)
{
    if (!m_edit || row < 0 || row >= m_edit->lineCount())
        return;
    guarded("UR.UPJN.1189", [&] { m_edit->setCheckIn(row, code); });
    refreshAll();
}

// --- actions -----------------------------------------------------------------------

void TForm_Rezerwacja::addLine()
{
    if (!m_edit || !m_edit->isOpen() || !Choosers::room())
        return;
    const qint64 room = Choosers::room()(0);
    if (room == 0)
        return;
    const int cur = currentRow();
    QDate a = m_arrival;
    QDate d = m_departure;
    // The current line's dates take precedence over the dates the window was opened with, as a
    // further room usually shares the stay.
    if (cur >= 0 && cur < m_edit->lineCount()) {
        a = m_edit->line(cur).data1;
        d = m_edit->line(cur).data2;
    }
    // Reached, for example, when EditBooking has cleared the dates and there is no line to copy:
    // the stay becomes today to tomorrow, one night. A departure on or before the arrival is
    // replaced in the same way.
    if (!a.isValid() || !d.isValid() || d <= a) {
        a = QDate::currentDate();
        d = a.addDays(1);
    }
    // If adding fails this stays -1: runChecks then covers all the lines and selectRow does
    // nothing.
    int added = -1;
    guarded("UR.aDE.278", [&] { added = m_edit->addLine(room, a, d); });
    refreshAll();
    runChecks(false, added);
    selectRow(added);
}

void TForm_Rezerwacja::deleteLine()
{
    if (!m_edit || m_edit->lineCount() < 2)
        return;
    const int row = currentRow();
    if (row < 0)
        return;
    // Taken before the deletion, because afterwards the row number belongs to another line or to
    // none. The notes go only if the deletion succeeded.
    const qint64 id = m_edit->line(row).id;
    if (guarded("UR.aUR.294", [&] { m_edit->deleteLine(row); })) {
        for (int c = 0; c < ColumnCount; ++c)
            m_notes.remove(qMakePair(id, c));
    }
    refreshAll();
    // Stays at the same position, or moves up if the last line went: deleting row 2 of three lines
    // leaves two, and min(2, 1) selects row 1.
    selectRow(std::min(row, m_edit->lineCount() - 1));
}

void TForm_Rezerwacja::recompute(int mode)
{
    // The range test also protects the cast to the enum below.
    if (!m_edit || !m_edit->isOpen() || mode < 1 || mode > 4)
        return;
    const int keep = currentRow();
    guarded("UR.PW.575", [&] { m_edit->recompute(ReservationEdit::Recompute(mode)); });
    refreshAll();
    selectRow(keep);
    runChecks(false);
}

void TForm_Rezerwacja::changeClient()
{
    if (!m_edit || !m_edit->isOpen() || !Choosers::client())
        return;
    const qint64 client = Choosers::client()(m_edit->client().id).id;
    if (client == 0)
        return;
    // The page and the grid are refreshed even if this fails, and then show the client m_edit
    // still has. The notes are redone because the allowed discount may differ for another client.
    guarded("UR.ZK.0", [&] { m_edit->changeClient(client); });
    showClient();
    refreshAll();
    runChecks(false);
}

bool TForm_Rezerwacja::save()
{
    if (!m_edit || !m_edit->isOpen())
        return false;
    // a cell still being typed in counts
    if (QWidget *editor = m_lines->indexWidget(m_lines->currentIndex()))
        emit m_lines->itemDelegate()->commitData(editor);
    m_lastSaveBusy = false;
    m_lastSaveLost = false;
    const bool notify = m_email->isEnabled() && m_email->isChecked();
    const Money gross = m_edit->shownTotals().brutto;
    const Money prepayment = m_edit->shownTotals().prepayment;
    ReservationEdit::SaveOutcome out;
    m_saving = true;
    const bool ok = guarded("UR.ZZ.498", [&] { out = m_edit->save(gross, prepayment); });
    m_saving = false;
    if (!ok) {
        updateActions();
        return false;
    }
    if (out.result != ReservationEdit::SaveResult::Saved) {
        m_lastSaveBusy = out.result == ReservationEdit::SaveResult::RoomBusy;
        Prompts::instance().beep(Prompts::Beep::Warning);
        Prompts::instance().warn(appTitle(), out.message);
        updateActions();
        return false;
    }
    m_saved = true;
    if (m_reposted) {
        m_reposted = false;
        Prompts::instance().inform(appTitle(), QStringLiteral("Połączenie z bazą danych zostało przywrócone.\n\n"
                                                              "Rezerwacja nr %1 została zapisana.")
                                                   .arg(m_edit->bookingNumber()));
    }
    if (notify && TDM::instance().notifyHook) {
        if (const auto handOver = TDM::instance().notifyHook(m_notifyCode, m_edit->bookingId()))
            handOver();
    }
    updateActions();
    return true;
}

// --- closing -----------------------------------------------------------------------

bool TForm_Rezerwacja::askToSaveOnClose()
{
    if (!isModified())
        return true;
    // Refused by the conflict check or failed: lost with the rollback. A
    // room another workstation is saving right now is only a moment's
    // wait, and the user was just told to try again: the window stays.
    // A lost connection keeps the typed values here for another "OK".
    return closeAfterAskingToSave(appTitle(), [this] { return save() || !(m_lastSaveBusy || m_lastSaveLost); });
}

void TForm_Rezerwacja::closeEvent(QCloseEvent *event)
{
    // The question belongs to closing by the window's own button. "OK", "Anuluj" and Esc go
    // straight to done(), which sets m_closing so that a close event arriving during it does not
    // ask.
    if (!m_closing && !askToSaveOnClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Accepting and rejecting both end here, which makes it the one place where the edit is released.
// That must happen before QDialog::done() lets exec() return to the caller.
void TForm_Rezerwacja::done(int result)
{
    m_closing = true;
    closeEditor();
    QDialog::done(result);
    m_closing = false;
}

void TForm_Rezerwacja::closeEditor()
{
    BalloonHint::instance().hide();
    m_model->setEdit(nullptr);
    if (m_edit) {
        // Only a rollback: nothing to post again first.
        try {
            m_edit->close();
        } catch (const std::exception &e) {
            report("UR.FC.0", e);
        }
        m_edit.reset();
    }
    m_reposted = false;
    m_lastSaveLost = false;
    m_notes.clear();
    m_notesEdit->clear();
    updateActions();
}

} // namespace hv
