#include "masterdata/ui/TForm_Sezony.h"

#include "data/base/IniFile.h"
#include "core/schema/Schema.h"
#include "ui/MainFrame.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "data/fb/Transaction.h"
#include "masterdata/MasterListQueries.h"
#include "masterdata/PriceListRows.h"
#include "ui/lists/MasterListKit.h"
#include "masterdata/ui/SeasonCalendarView.h"
#include "masterdata/ui/TForm_Cennik.h"
#include "masterdata/ui/TForm_EdycjaTabeli.h"
#include "ui/grid/ColorSwatchPainter.h"
#include "ui/grid/GridLayout.h"
#include "ui/grid/ListGrid.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QRandomGenerator>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace hv {

namespace {

using masterlist::report;
using masterlist::themed;

// Names of the two calculated date texts. They tie together the dataset fields, the grid columns
// and the editor rows that beforePost() looks for.
const QString kData1 = QStringLiteral("_Data1");
const QString kData2 = QStringLiteral("_Data2");

int intOf(const QVariant &v)
{
    // An invalid value, such as an unset day or month, counts as 0.
    return v.isValid() ? v.toInt() : 0;
}

} // namespace

TForm_Sezony::TForm_Sezony(QWidget *parent)
    : QDialog(parent)
    , m_main(parent)
{
    setObjectName(QStringLiteral("Form_Sezony"));
    setWindowTitle(QStringLiteral("Sezony"));
    setModal(true);
    resize(900, 420);
    createActions();
    createLayout();
    masterlist::placeByColumns(this, m_grid);
    if (MainFrame *mw = mainWindow())
        mw->settingsRegistry().set(SettingsSlot::Seasons, this);
    claimInstance();
    updateActions();
}

TForm_Sezony::~TForm_Sezony()
{
    masterlist::releaseSettingsSlot(mainWindow(), SettingsSlot::Seasons, this);
    releaseInstance();
    m_grid->setDataset(nullptr);
}

MainFrame *TForm_Sezony::mainWindow() const
{
    return MainFrame::of(m_main.data());
}

// --- building ------------------------------------------------------------------

void TForm_Sezony::createActions()
{
    // Takes the member pointer by reference and fills it in, so each line below both creates the
    // action and sets its icon.
    const auto make = [this](QAction *&a, const char *name, const QString &caption) {
        a = new QAction(caption, this);
        a->setObjectName(QString::fromLatin1(name));
        // The keys work on both pages, the calendar as well as the list.
        a->setShortcutContext(Qt::WindowShortcut);
        // An action's shortcut works only when the action belongs to a widget. aZamknij is on no
        // tool bar or menu and would otherwise never react to Esc.
        addAction(a);
        return a;
    };
    make(aDodaj, "aDodaj", QStringLiteral("Dodaj"))->setIcon(themed(this, "list-add", QStyle::SP_FileDialogNewFolder));
    make(aEdytuj, "aEdytuj", QStringLiteral("Edytuj"))->setIcon(themed(this, "document-edit", QStyle::SP_FileDialogDetailedView));
    make(aUsun, "aUsun", QStringLiteral("Usuń"))->setIcon(themed(this, "list-remove", QStyle::SP_TrashIcon));
    make(aPrzeladuj, "aPrzeladuj", QStringLiteral("Przeładuj"))->setIcon(themed(this, "view-refresh", QStyle::SP_BrowserReload));
    make(aCennik, "aCennik", QStringLiteral("Cennik"))->setIcon(themed(this, "accessories-calculator", QStyle::SP_FileDialogContentsView));
    make(aZamknij, "aZamknij", QString());

    aDodaj->setShortcut(QKeySequence(Qt::Key_Insert));
    // Two separate keys in Qt: Return on the main keyboard and Enter on the numeric pad.
    aEdytuj->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    aUsun->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    aZamknij->setShortcut(QKeySequence(Qt::Key_Escape));

    connect(aDodaj, &QAction::triggered, this, &TForm_Sezony::onAdd);
    connect(aEdytuj, &QAction::triggered, this, &TForm_Sezony::onEdit);
    connect(aUsun, &QAction::triggered, this, &TForm_Sezony::onDelete);
    connect(aPrzeladuj, &QAction::triggered, this, &TForm_Sezony::reload);
    connect(aCennik, &QAction::triggered, this, &TForm_Sezony::onPriceList);
    connect(aZamknij, &QAction::triggered, this, &QDialog::close);
}

void TForm_Sezony::createLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);

    QToolBar *toolBar = masterlist::makeToolBar(this);
    toolBar->setObjectName(QStringLiteral("tbSezony"));
    toolBar->addAction(aDodaj);
    toolBar->addAction(aEdytuj);
    toolBar->addAction(aUsun);
    toolBar->addSeparator();
    toolBar->addAction(aPrzeladuj);
    toolBar->addAction(aCennik);
    layout->addWidget(toolBar);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));

    auto *calendarPage = new QWidget(m_pages);
    calendarPage->setObjectName(QStringLiteral("tsGrafik"));
    auto *cl = new QVBoxLayout(calendarPage);
    cl->setContentsMargins(4, 4, 4, 4);
    cl->setSpacing(4);
    m_calendarView = new SeasonCalendarView(calendarPage);
    m_calendarView->setObjectName(QStringLiteral("sgGrafik"));
    m_calendarView->setCalendar(&m_calendar);
    cl->addWidget(m_calendarView, 0, Qt::AlignLeft | Qt::AlignTop);
    m_namesLabel = new QLabel(calendarPage);
    m_namesLabel->setObjectName(QStringLiteral("lbSezony"));
    m_namesLabel->setTextFormat(Qt::PlainText);
    m_namesLabel->setWordWrap(true);
    cl->addWidget(m_namesLabel);
    cl->addStretch(1);
    m_pages->addTab(calendarPage, QStringLiteral("Grafik"));

    m_grid = new ListGrid(m_pages);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    const auto dayName = [](const QVariant &v) { return seasondate::dayName(v.toString()); };
    m_grid->setColumns({
        GridColumn::text(schema::col::ID, QStringLiteral("ID"), 40).alignRight().unsortable(),
        GridColumn::text(schema::col::NAZWA, QStringLiteral("Nazwa"), 200).unsortable(),
        GridColumn::text(kData1, QStringLiteral("Od"), 110).formatted(dayName).editAs(QStringLiteral("DATADDMM")),
        GridColumn::text(kData2, QStringLiteral("Do"), 110).formatted(dayName).editAs(QStringLiteral("DATADDMM")),
        GridColumn::text(schema::col::KOLOR, QStringLiteral("Kolor"), 50)
            .paintedBy(std::make_shared<ColorSwatchPainter>(false))
            .editAs(QStringLiteral("COLOR"))
            .unsortable(),
    });
    m_pages->addTab(m_grid, QStringLiteral("Lista"));
    layout->addWidget(m_pages, 1);

    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("pmLista"));
    m_contextMenu->addAction(aDodaj);
    m_contextMenu->addAction(aUsun);
    m_contextMenu->addAction(aEdytuj);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        updateActions();
        m_contextMenu->popup(m_grid->viewport()->mapToGlobal(pos));
    });

    connect(m_calendarView, &SeasonCalendarView::runChanged, this, [this] {
        positionList();
        refreshNames();
        updateActions();
    });
    connect(m_calendarView, &SeasonCalendarView::cellDoubleClicked, this, &TForm_Sezony::onCalendarDoubleClick);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TForm_Sezony::onListDoubleClick);
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        positionList();
        updateActions();
        if (QWidget *w = m_pages->currentWidget())
            w == m_grid ? m_grid->setFocus(Qt::OtherFocusReason) : m_calendarView->setFocus(Qt::OtherFocusReason);
    });
}

// --- settings ------------------------------------------------------------------

void TForm_Sezony::loadSettings(IniFile &ini)
{
    masterlist::loadPlacement(this, ini, placementSection());
    LoadGridColumns(*m_grid, ini);
    const int page = ini.readInt(settingsSection(), QStringLiteral("PageIndex"), 0);
    // Any stored number other than ListPage falls back to the calendar, so an out-of-range value
    // cannot leave the tab widget without a valid page.
    m_pages->setCurrentIndex(page == ListPage ? ListPage : CalendarPage);
}

void TForm_Sezony::saveSettings(IniFile &ini)
{
    masterlist::savePlacement(this, ini, placementSection());
    SaveGridColumns(*m_grid, ini);
    ini.writeInt(settingsSection(), QStringLiteral("PageIndex"), m_pages->currentIndex());
}

// --- opening and closing -------------------------------------------------------

void TForm_Sezony::execute()
{
    // Needs no opening or closing of its own: showEvent() loads the data when the dialog appears
    // and done() releases it.
    exec();
}

void TForm_Sezony::showEvent(QShowEvent *event)
{
    // A show event can also come while the window is in use, for instance when it is restored
    // after being minimised. The flag keeps that from reloading the data and resetting the marked
    // run.
    if (!m_opened)
        openWindow();
    QDialog::showEvent(event);
}

void TForm_Sezony::done(int result)
{
    // Clears m_opened, so the next showing loads the seasons afresh.
    closeWindow();
    QDialog::done(result);
}

void TForm_Sezony::ensureDataset()
{
    fb::Transaction &tr = requireSession().transaction();
    if (m_dataset && &m_dataset->transaction() == &tr)
        return;
    // The shared transaction is made anew at each connection.
    m_grid->setDataset(nullptr);
    m_dataset.reset();
    m_dataset = std::make_unique<fb::Dataset>(tr);
    m_dataset->setObjectName(QStringLiteral("sqlSezony"));
    m_dataset->setUpdateTable(schema::table::SEZONY);
    m_dataset->setSql(masterlists::seasons());
    m_dataset->addCalculatedField(kData1, fb::FieldType::String, 5);
    m_dataset->addCalculatedField(kData2, fb::FieldType::String, 5);
    m_dataset->setCalcHandler([](fb::Dataset::CalcRow &row) {
        row.setValue(kData1, seasondate::text(intOf(row.value(schema::col::DZIEN1)),
                                              intOf(row.value(schema::col::MIES1))));
        row.setValue(kData2, seasondate::text(intOf(row.value(schema::col::DZIEN2)),
                                              intOf(row.value(schema::col::MIES2))));
    });
    m_dataset->setBeforePostHandler([this](fb::Dataset &ds) { beforePost(ds); });
    m_grid->setDataset(m_dataset.get());
    connect(m_dataset.get(), &fb::Dataset::currentRowChanged, this, &TForm_Sezony::updateActions);
}

void TForm_Sezony::openWindow()
{
    m_opened = true;
    // Starts each opening with the single day 1 January marked rather than the run left from the
    // last time.
    m_calendarView->setRun({1, 1}, {1, 1});
    try {
        ensureDataset();
        // Closing first forces a fresh read when the reused dataset is still open.
        m_dataset->close();
        m_dataset->open();
    } catch (const std::exception &e) {
        report("USez.FS.40", e);
    }
    // These steps run after a failed opening too: without an open dataset the calendar is painted
    // with no seasons and adding, editing and deleting are disabled.
    repaintCalendar();
    positionList();
    refreshNames();
    updateActions();
    if (m_pages->currentWidget() == m_grid)
        m_grid->setFocus(Qt::OtherFocusReason);
    else
        m_calendarView->setFocus(Qt::OtherFocusReason);
}

void TForm_Sezony::closeWindow()
{
    // Nothing is done for a window that was never opened or is already closed.
    if (!m_opened)
        return;
    m_opened = false;
    try {
        if (m_dataset)
            m_dataset->close();
    } catch (const std::exception &e) {
        report("USez.FC.53", e);
    }
    // The calendar holds copies of the records, so it must be emptied separately from the dataset.
    m_calendar.clear();
    m_calendarView->update();
}

void TForm_Sezony::reload()
{
    try {
        ensureDataset();
        // The current ID is read before the reopening; a closed or newly made dataset passes 0,
        // meaning no particular season.
        TDM::instance().ReopenAndLocate(*m_dataset, m_dataset->isOpen() ? m_dataset->currentId() : 0);
    } catch (const std::exception &e) {
        report("USez.aPE.80", e);
    }
    // Runs after an error as well, so the pages and actions reflect whatever state the dataset was
    // left in.
    afterChange();
}

// --- the calendar and the list -------------------------------------------------

QList<Season> TForm_Sezony::seasonsInListOrder() const
{
    QList<Season> seasons;
    if (!m_dataset || !m_dataset->isOpen())
        return seasons;
    const fb::Dataset &ds = *m_dataset;
    const int id = ds.fieldIndex(schema::col::ID);
    const int name = ds.fieldIndex(schema::col::NAZWA);
    const int d1 = ds.fieldIndex(schema::col::DZIEN1);
    const int m1 = ds.fieldIndex(schema::col::MIES1);
    const int d2 = ds.fieldIndex(schema::col::DZIEN2);
    const int m2 = ds.fieldIndex(schema::col::MIES2);
    const int color = ds.fieldIndex(schema::col::KOLOR);
    for (int r = 0; r < ds.rowCount(); ++r) {
        // A record being added has no ID yet and paints nothing.
        if (!ds.value(r, id).isValid())
            continue;
        seasons.append({ds.value(r, id).toLongLong(), ds.value(r, name).toString(), intOf(ds.value(r, d1)),
                        intOf(ds.value(r, m1)), intOf(ds.value(r, d2)), intOf(ds.value(r, m2)),
                        quint32(ds.value(r, color).toLongLong())});
    }
    return seasons;
}

void TForm_Sezony::repaintCalendar()
{
    m_calendar.paint(seasonsInListOrder());
    m_calendarView->update();
}

void TForm_Sezony::positionList()
{
    // On the list page the user's own choice of record stands. During editing the dataset must not
    // leave the record that is being changed.
    if (!onCalendarPage() || !m_dataset || !m_dataset->isOpen() || m_dataset->isEditing())
        return;
    const qint64 id = m_calendar.seasonOf(m_calendarView->focusedCell());
    // 0 means the cell yields no season, and the list then keeps its current record.
    if (id != 0)
        m_dataset->locate(id);
}

void TForm_Sezony::refreshNames()
{
    m_namesLabel->setText(namesLine());
}

QString TForm_Sezony::namesLine() const
{
    // Names come from the painted calendar, not the dataset, so repaintCalendar() has to run first
    // after a change; afterChange() keeps to that order.
    return m_calendarView->run().seasonNames(m_calendar).join(QStringLiteral(", "));
}

void TForm_Sezony::afterChange()
{
    // The calendar is repainted first, since the three steps after it read m_calendar.
    repaintCalendar();
    positionList();
    refreshNames();
    updateActions();
}

bool TForm_Sezony::onCalendarPage() const
{
    return m_pages->currentIndex() == CalendarPage;
}

qint64 TForm_Sezony::currentNumber() const
{
    // On the calendar the number comes from the focused cell, on the list from the current record,
    // with 0 when the list is closed. updateActions() passes it to SeasonActionsFor().
    if (onCalendarPage())
        return m_calendar.numberIn(m_calendarView->focusedCell());
    return m_dataset && m_dataset->isOpen() ? m_dataset->currentId() : 0;
}

qint64 TForm_Sezony::currentSeason() const
{
    // Splits by page as currentNumber() does, but asks the calendar for seasonOf(), the same ID
    // that positionList() searches for.
    if (onCalendarPage())
        return m_calendar.seasonOf(m_calendarView->focusedCell());
    return m_dataset && m_dataset->isOpen() ? m_dataset->currentId() : 0;
}

void TForm_Sezony::updateActions()
{
    const bool open = m_dataset && m_dataset->isOpen();
    // The rule weighs three things: the page, the current number, and whether the marked run
    // contains a season. Its answer counts only while the dataset is open.
    const SeasonActionState s =
        SeasonActionsFor(onCalendarPage(), currentNumber(), m_calendarView->run().holdsSeason(m_calendar));
    aDodaj->setEnabled(open && s.add);
    aUsun->setEnabled(open && s.remove);
    aEdytuj->setEnabled(open && s.edit);
    aPrzeladuj->setEnabled(Session::instance() != nullptr);
}

// --- actions -------------------------------------------------------------------

void TForm_Sezony::onAdd()
{
    recordsteps::add(recordSteps());
}

void TForm_Sezony::onEdit()
{
    recordsteps::edit(recordSteps());
}

void TForm_Sezony::onDelete()
{
    recordsteps::remove(recordSteps());
}

RecordSteps TForm_Sezony::recordSteps()
{
    RecordSteps steps;
    steps.dataset = m_dataset.get();
    steps.addTag = "USez.aDE.110";
    steps.editTag = "USez.aEE.120";
    steps.deleteTag = "USez.aUE.128";
    steps.addAction = aDodaj;
    steps.editAction = aEdytuj;
    steps.deleteAction = aUsun;
    // The list may sit on a hidden page: the focus stays where it is.
    steps.updateActions = [this] { updateActions(); };
    steps.afterStep = [this] { afterChange(); };
    // On the calendar page the actions work on the focused day's season.
    steps.locateCurrent = [this] { positionList(); };
    steps.appendRow = [this] {
        CalendarRun::Dates dates{0, 0, 0, 0};
        if (onCalendarPage()) {
            dates = m_calendarView->run().proposedDates();
        } else if (!m_dataset->isEmpty()) {
            dates = {intOf(m_dataset->value(schema::col::DZIEN1)),
                     intOf(m_dataset->value(schema::col::MIES1)),
                     intOf(m_dataset->value(schema::col::DZIEN2)),
                     intOf(m_dataset->value(schema::col::MIES2))};
        }
        m_dataset->append();
        m_dataset->setValue(schema::col::DZIEN1, dates.day1);
        m_dataset->setValue(schema::col::MIES1, dates.month1);
        m_dataset->setValue(schema::col::DZIEN2, dates.day2);
        m_dataset->setValue(schema::col::MIES2, dates.month2);
        m_dataset->setValue(schema::col::KOLOR, qint64(RandomLightColor(*QRandomGenerator::global())));
    };
    steps.runEditor = [this] { runEditor(); };
    steps.removeRow = [this](qint64 id) {
        // The price rows go in the same unit; refused or failed, they come back.
        return id > schema::code::BaseSeasonId && removePriceRowsOfSeason(id)
               && TDM::instance().DeleteRecord(*m_dataset, schema::table::SEZONY, schema::col::NAZWA, false);
    };
    return steps;
}

void TForm_Sezony::runEditor()
{
    // The base season keeps its dates: its "Od" and "Do" are shown, not edited.
    const bool base = m_dataset->currentId() == schema::code::BaseSeasonId;
    const auto setDatesReadOnly = [this](bool readOnly) {
        for (const QString &field : {kData1, kData2})
            if (GridColumn *c = m_grid->mutableColumn(field))
                c->readOnly = readOnly;
    };
    setDatesReadOnly(base);
    m_inEditor = true;
    try {
        if (TForm_EdycjaTabeli *editor = TForm_EdycjaTabeli::instance())
            editor->execute(QStringLiteral("Edycja sezonu"), *m_grid);
    } catch (...) {
        m_inEditor = false;
        setDatesReadOnly(false);
        throw;
    }
    m_inEditor = false;
    setDatesReadOnly(false);
}

void TForm_Sezony::beforePost(fb::Dataset &ds)
{
    // Only posts from the record editor carry new dates, in its "Od" and "Do" rows.
    if (!m_inEditor)
        return;
    TForm_EdycjaTabeli *editor = TForm_EdycjaTabeli::instance();
    const struct { const QString &field; QLatin1StringView day; QLatin1StringView month; } dates[] = {
        {kData1, schema::col::DZIEN1, schema::col::MIES1},
        {kData2, schema::col::DZIEN2, schema::col::MIES2},
    };
    for (const auto &d : dates) {
        const GridColumn *c = m_grid->findColumn(d.field);
        if (c && c->readOnly)
            continue;   // a read-only row keeps the stored dates
        const QString text = editor && editor->isRunning() && editor->rowOf(d.field) >= 0
                                 ? editor->rowValue(d.field)
                                 : ds.value(d.field).toString();
        int day = 1;
        int month = 1;
        seasondate::read(text, day, month);
        ds.setValue(d.day, day);
        ds.setValue(d.month, month);
    }
}

void TForm_Sezony::onPriceList()
{
    if (TForm_Cennik *priceList = TForm_Cennik::instance())
        priceList->execute();
}

void TForm_Sezony::onCalendarDoubleClick()
{
    updateActions();
    // The double click obeys the same condition as the Edit action, so a cell for which editing is
    // disabled does nothing.
    if (aEdytuj->isEnabled())
        onEdit();
}

void TForm_Sezony::onListDoubleClick()
{
    updateActions();
    if (aEdytuj->isEnabled())
        onEdit();
}

} // namespace hv
