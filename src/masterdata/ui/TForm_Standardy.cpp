#include "masterdata/ui/TForm_Standardy.h"

#include "data/base/IniFile.h"
#include "core/schema/Schema.h"
#include "ui/MainFrame.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/Session.h"
#include "data/UnitOfWork.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "data/fb/Transaction.h"
#include "masterdata/MasterListQueries.h"
#include "masterdata/MasterTables.h"
#include "ui/lists/MasterListKit.h"
#include "masterdata/ui/TForm_Cennik.h"
#include "masterdata/ui/TForm_EdycjaTabeli.h"
#include "masterdata/ui/TableGrid.h"
#include "masterdata/ui/TForm_StawkiVAT.h"
#include "ui/Choosers.h"
#include "ui/WindowPlacement.h"
#include "ui/grid/CellFormat.h"
#include "ui/grid/ColumnChooser.h"
#include "ui/grid/GridLayout.h"
#include "ui/grid/ListGrid.h"
#include "ui/grid/ListShortcuts.h"
#include "ui/grid/SearchBar.h"

#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QVBoxLayout>

namespace hv {

namespace {


using masterlist::report;

} // namespace

// Trims first, so a blank-padded "P " still gives "Pokój"; the match is case-sensitive, so "p"
// gives an empty text.
QString TForm_Standardy::priceBasisName(const QString &code)
{
    const QString c = code.trimmed();
    if (c == u"O")
        return QStringLiteral("Osobę");
    if (c == u"P")
        return QStringLiteral("Pokój");
    return QString();
}

TForm_Standardy::TForm_Standardy(QWidget *parent)
    : ListDialog(parent, QStringLiteral("Form_Standardy"), QStringLiteral("Standardy"), QSize(820, 360),
                 placementSection())
{
    createActions();
    createLayout();
    finishBuilding();
    takeSettingsSlot(SettingsSlot::Standards);
    claimInstance();
    Choosers::standard() = [this](qint64 preselect) { return execute(ChooseMode, preselect); };
    updateActions();
}

TForm_Standardy::~TForm_Standardy()
{
    if (releaseInstance()) {
        Choosers::standard() = nullptr;
    }
    m_grid->setDataset(nullptr);
}

// --- building ------------------------------------------------------------------

void TForm_Standardy::createActions()
{
    createListActions(Searching::Bar);

    using masterlist::ListAction;
    using masterlist::makeAction;
    using masterlist::makeListAction;
    aWGore = makeListAction(this, ListAction::WGore);
    aWDol = makeListAction(this, ListAction::WDol);
    aCennik = makeListAction(this, ListAction::Cennik);
    aWybierz = makeAction(this, "aWybierz", QString());

    // Keys of the window itself (as F3 and Esc); the list keys (Ins, Enter,
    // Ctrl+Del, Ctrl+F, Ctrl+P) follow the list's focus (ListShortcuts).
    aWGore->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up));
    aWDol->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down));
    // Adding both actions to the window itself, with window context, makes the keys work whichever
    // of its widgets has the focus.
    for (QAction *a : {aWGore, aWDol}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }

    connect(aWGore, &QAction::triggered, this, [this] { onMove(-1); });
    connect(aWDol, &QAction::triggered, this, [this] { onMove(+1); });
    connect(aCennik, &QAction::triggered, this, &TForm_Standardy::onPriceList);
    connect(aWybierz, &QAction::triggered, this, &TForm_Standardy::choose);
}

void TForm_Standardy::createLayout()
{
    QVBoxLayout *layout = createListLayout();
    layout->addWidget(createToolBar("tbStandardy", {aDodaj, aEdytuj, aUsun, nullptr, aWGore, aWDol, nullptr,
                                                    aPrzeladuj, aKolumny, nullptr, aCennik}));

    createGrid(Searching::Bar);
    layout->addWidget(m_searchBar);
    layout->addWidget(m_grid, 1);

    m_grid->setColumns(gridColumns(tables::standards(), [](GridColumn &c) {
        if (c.field == schema::col::CENAZA)
            c.formatted([](const QVariant &v) { return priceBasisName(v.toString()); });
    }));

    createShortcuts(nullptr, aWybierz);
    createColumnMenu(ColumnMenuAt::Cursor);
    createContextMenu("pmStandardy", {aDodaj, aEdytuj, aKolumny});
}

// --- opening and closing -------------------------------------------------------

qint64 TForm_Standardy::execute(int mode, qint64 standardId)
{
    openWindow(mode, standardId);
    exec();
    closeWindow();
    // The lists are closed by now, which is why the choice is kept in a member. It is 0 when the
    // dialog ended without choose().
    return m_mode == ChooseMode ? m_chosenId : 0;
}

void TForm_Standardy::openWindow(int mode, qint64 standardId)
{
    beginOpening(mode);
    // Cleared at each opening, or a cancelled choice would return the ID picked the time before.
    m_chosenId = 0;
    masterlist::openReporting("UStd.FS.45", [&] {
        ensureDatasets();
        openLists(standardId);
    });
    endOpening();
}

void TForm_Standardy::closeLists()
{
    masterlist::closeReporting(m_standards.get(), QStringLiteral("UStd.FC.64"));
    masterlist::closeReporting(m_vatRates.get(), QStringLiteral("UStd.FC.64"));
}

void TForm_Standardy::ensureDatasets()
{
    fb::Transaction &tr = requireSession().transaction();
    // One check serves both datasets, as they are made together on the same transaction.
    if (masterlist::onTransaction(m_standards.get(), tr))
        return;
    // The shared transaction is made anew at each connection.
    m_grid->setDataset(nullptr);
    // The standards keep a pointer to the rates as their lookup list, so they are destroyed first;
    // the order of the members in the header gives the same sequence in the destructor.
    m_standards.reset();
    m_vatRates.reset();

    m_vatRates = std::make_unique<fb::Dataset>(tr);
    m_vatRates->setObjectName(QStringLiteral("sqlStawkiVAT"));
    m_vatRates->setSql(masterlists::vatRates());
    // The calculated text has to exist before the lookup below names it as its result field.
    TForm_StawkiVAT::addRateText(*m_vatRates);

    m_standards = std::make_unique<fb::Dataset>(tr);
    m_standards->setObjectName(QStringLiteral("sqlStandardy"));
    m_standards->setUpdateTable(schema::table::STANDARDY);
    m_standards->setSql(masterlists::standards());
    // A standard whose STAWKIVAT_ID is 3 shows the rate text of the row with ID 3 in the rates
    // list.
    fb::LookupDef lookup;
    lookup.keyField = schema::col::STAWKIVAT_ID;
    lookup.list = m_vatRates.get();
    lookup.listKeyField = schema::col::ID;
    lookup.listResultField = TForm_StawkiVAT::rateTextField();
    m_standards->addLookupField(TForm_StawkiVAT::rateTextField(), lookup, fb::FieldType::String, 8);

    m_grid->setDataset(m_standards.get());
    // Connections end with the dataset they belong to, so each new one is connected again.
    connect(m_standards.get(), &fb::Dataset::currentRowChanged, this, &TForm_Standardy::updateActions);
    connect(m_standards.get(), &fb::Dataset::dataChanged, this, &TForm_Standardy::updateActions);
}

void TForm_Standardy::openLists(qint64 locateId)
{
    // Closing first makes both queries run again. The rates open before the standards, so the
    // lookup has its rows when the standards are shown.
    m_standards->close();
    m_vatRates->close();
    m_vatRates->open();
    m_standards->open();
    if (locateId != 0)
        m_standards->locate(locateId);
}

void TForm_Standardy::onReload()
{
    clearSearch();
    masterlist::openReporting("UStd.aPE.150", [this] {
        ensureDatasets();
        // Read after ensureDatasets(): a dataset just rebuilt for a new connection is still
        // closed, so the ID is 0 and no row is located.
        const qint64 id = m_standards->isOpen() ? m_standards->currentId() : 0;
        openLists(id);
    });
    updateActions();
}

// --- enabling ------------------------------------------------------------------

void TForm_Standardy::updateActions()
{
    const bool open = m_standards && m_standards->isOpen();
    // A closed list counts as 0 rows at row -1. With 3 rows, row 0 can only move down and row 2
    // only up (2 < 2 fails); a single row can neither move nor be deleted.
    const int rows = open ? m_standards->rowCount() : 0;
    const int row = open ? m_standards->recNo() : -1;
    aDodaj->setEnabled(open);
    aEdytuj->setEnabled(open && m_standards->currentId() != 0);
    // The last standard cannot go.
    aUsun->setEnabled(open && rows >= 2);
    aWGore->setEnabled(open && row > 0);
    aWDol->setEnabled(open && row >= 0 && row < rows - 1);
    aPrzeladuj->setEnabled(Session::instance() != nullptr);
    // An open list is enough here; choose() itself turns down a list with no current standard.
    aWybierz->setEnabled(open && m_mode == ChooseMode);
}

// --- actions -------------------------------------------------------------------

void TForm_Standardy::choose()
{
    // Any standard may be chosen.
    if (m_mode != ChooseMode || !m_standards || !m_standards->isOpen() || m_standards->currentId() == 0)
        return;
    m_chosenId = m_standards->currentId();
    accept();
}

void TForm_Standardy::onAdd()
{
    addRecord(recordSteps());
}

void TForm_Standardy::onEdit()
{
    editRecord(recordSteps());
}

void TForm_Standardy::onDelete()
{
    deleteRecord(recordSteps());
}

ListDialog::RecordSteps TForm_Standardy::recordSteps()
{
    RecordSteps steps;
    steps.dataset = m_standards.get();
    steps.addTag = "UStd.aDE.95";
    steps.editTag = "UStd.aEE.109";
    steps.deleteTag = "UStd.aUE.123";
    steps.appendRow = [this] {
        // The new standard takes the current one's VAT rate and price basis.
        QVariant rate = qint64(0);
        QString basis = QStringLiteral("O");
        if (!m_standards->isEmpty()) {
            const QVariant r = m_standards->value(schema::col::STAWKIVAT_ID);
            if (r.isValid())
                rate = r;
            basis = m_standards->value(schema::col::CENAZA).toString();
        }
        const int count = m_standards->rowCount();
        m_standards->append();
        m_standards->setValue(schema::col::STAWKIVAT_ID, rate);
        m_standards->setValue(schema::col::KOLEJ, count + 1);
        m_standards->setValue(schema::col::CENAZA, basis);
    };
    steps.runEditor = [this] {
        if (TForm_EdycjaTabeli *editor = TForm_EdycjaTabeli::instance())
            editor->execute(QStringLiteral("Edycja standardu pokojów"), *m_grid);
    };
    // A rate added from the editor's chooser must show its text.
    steps.afterEditor = [this] { TDM::instance().ReopenAndLocate(*m_vatRates); };
    steps.removeRow = [this](qint64 id) {
        // The price rows, the standard and the closed-up positions go
        // together or not at all: a "No" or a room using the standard brings
        // the price rows back.
        return TForm_Cennik::UsunCennikStandardu(id)
               && TDM::instance().DeleteRecord(*m_standards, schema::table::STANDARDY, schema::col::NAZWA, false)
               && TDM::instance().RenumberOrder(schema::table::STANDARDY);
    };
    return steps;
}

void TForm_Standardy::onMove(int step)
{
    updateActions();
    // The sign of step picks the action for that direction, so its enabled state keeps the first
    // row from moving up and the last from moving down.
    if (!(step < 0 ? aWGore : aWDol)->isEnabled())
        return;
    TDM::instance().MoveRecord(*m_standards, step);
    updateActions();
}

void TForm_Standardy::onPriceList()
{
    if (TForm_Cennik *priceList = TForm_Cennik::instance())
        priceList->execute();
}

} // namespace hv
