#include "masterdata/ui/TForm_Pokoje.h"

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
#include "masterdata/ListPrintouts.h"
#include "documents/ui/PrintoutWindow.h"
#include "ui/lists/ListPrinting.h"
#include "ui/lists/MasterListKit.h"
#include "masterdata/ui/TForm_Cennik.h"
#include "masterdata/ui/TForm_EdycjaTabeli.h"
#include "masterdata/ui/TableGrid.h"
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
#include <QPushButton>
#include <QVBoxLayout>

namespace hv {

namespace {

using masterlist::report;

} // namespace

TForm_Pokoje::TForm_Pokoje(QWidget *parent)
    : ListDialog(parent, QStringLiteral("Form_Pokoje"), QStringLiteral("Pokoje"), QSize(900, 420),
                 placementSection())
{
    createActions();
    createLayout();
    finishBuilding();
    takeSettingsSlot(SettingsSlot::Rooms);
    claimInstance();
    Choosers::room() = [this](qint64 preselect) { return execute(ChooseMode, preselect); };
    updateActions();
}

TForm_Pokoje::~TForm_Pokoje()
{
    if (releaseInstance()) {
        Choosers::room() = nullptr;
    }
    m_grid->setDataset(nullptr);
}

// --- building ------------------------------------------------------------------

void TForm_Pokoje::createActions()
{
    createListActions(Searching::Bar);

    using masterlist::ListAction;
    using masterlist::makeAction;
    using masterlist::makeListAction;
    using masterlist::themed;
    aWGore = makeListAction(this, ListAction::WGore);
    aWDol = makeListAction(this, ListAction::WDol);
    aDrukuj = makeAction(this, "aDrukuj", QStringLiteral("Drukuj..."),
                         themed(this, "document-print", QStyle::SP_DialogSaveButton));
    aCennik = makeListAction(this, ListAction::Cennik);
    // Has no caption because it is put on neither the tool bar nor the context menu;
    // createLayout() passes it to createShortcuts().
    aWybierz = makeAction(this, "aWybierz", QString());

    // Keys of the window itself (as F3 and Esc); the list keys (Ins, Enter,
    // Ctrl+Del, Ctrl+F, Ctrl+P) follow the list's focus (ListShortcuts).
    aWGore->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up));
    aWDol->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down));
    for (QAction *a : {aWGore, aWDol}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(aDrukuj, &QAction::triggered, this, &TForm_Pokoje::onPrint);

    // The step is the direction in the list: -1 towards the first row, +1 towards the last.
    // onMove() picks the action to test by its sign.
    connect(aWGore, &QAction::triggered, this, [this] { onMove(-1); });
    connect(aWDol, &QAction::triggered, this, [this] { onMove(+1); });
    connect(aCennik, &QAction::triggered, this, &TForm_Pokoje::onPriceList);
    connect(aWybierz, &QAction::triggered, this, &TForm_Pokoje::choose);
}

void TForm_Pokoje::createLayout()
{
    QVBoxLayout *layout = createListLayout();
    layout->addWidget(createToolBar("tbPokoje", {aDodaj, aEdytuj, aUsun, nullptr, aWGore, aWDol, nullptr, aDrukuj,
                                                 aPrzeladuj, aKolumny, nullptr, aCennik}));

    createGrid(Searching::Bar);
    layout->addWidget(m_searchBar);
    layout->addWidget(m_grid, 1);

    // A room not in use is written in grey.
    auto greyed = [this](const QModelIndex &index) {
        return !masterlist::rowFlagSet(m_rooms.get(), index.row(), schema::col::AKTYWNY);
    };
    auto grey = [&greyed] { return std::make_shared<GreyRowPainter>(greyed); };
    m_grid->setColumns(gridColumns(tables::rooms(), [&grey](GridColumn &c) { c.paintedBy(grey()); }));

    createShortcuts(aDrukuj, aWybierz);
    // OK / Anuluj of choose mode: a room can be taken without a double click.
    layout->addWidget(createChoosePanel());
    createColumnMenu(ColumnMenuAt::Cursor);
    createContextMenu("pmPokoje", {aDodaj, aEdytuj, aWGore, aWDol, aKolumny});
}

// --- opening and closing -------------------------------------------------------

qint64 TForm_Pokoje::execute(int mode, qint64 roomId)
{
    openWindow(mode, roomId);
    exec();
    closeWindow();
    // The mode decides the result, not m_chosenId alone, so list mode returns 0 whatever happened
    // in the window.
    return m_mode == ChooseMode ? m_chosenId : 0;
}

void TForm_Pokoje::openWindow(int mode, qint64 roomId)
{
    beginOpening(mode);
    // Cleared at each opening; otherwise cancelling would return the room chosen the time before.
    m_chosenId = 0;
    masterlist::openReporting("UP.OTP.314", [&] {
        // Creating and opening run under one report code. The order is fixed, since openLists()
        // dereferences both dataset pointers.
        ensureDatasets();
        openLists(roomId);
    });
    endOpening();
}

void TForm_Pokoje::closeLists()
{
    // Rooms close before the standards, as they look their names up in that list.
    masterlist::closeReporting(m_rooms.get(), QStringLiteral("UP.FC.69"));
    masterlist::closeReporting(m_standards.get(), QStringLiteral("UP.FC.69"));
}

void TForm_Pokoje::ensureDatasets()
{
    fb::Transaction &tr = requireSession().transaction();
    if (masterlist::onTransaction(m_rooms.get(), tr))
        return;
    // The shared transaction is made anew at each connection.
    m_grid->setDataset(nullptr);
    m_rooms.reset();
    m_standards.reset();

    m_standards = std::make_unique<fb::Dataset>(tr);
    m_standards->setObjectName(QStringLiteral("sqlStandardy"));
    m_standards->setSql(masterlists::standardNames());

    m_rooms = std::make_unique<fb::Dataset>(tr);
    m_rooms->setObjectName(QStringLiteral("sqlPokoje"));
    m_rooms->setUpdateTable(schema::table::POKOJE);
    m_rooms->setSql(masterlists::rooms());
    fb::LookupDef lookup;
    lookup.keyField = schema::col::STANDARD_ID;
    lookup.list = m_standards.get();
    lookup.listKeyField = schema::col::ID;
    lookup.listResultField = schema::col::NAZWA;
    m_rooms->addLookupField(tables::derived::StandardName, lookup, fb::FieldType::String, 16);

    m_grid->setDataset(m_rooms.get());
    connect(m_rooms.get(), &fb::Dataset::currentRowChanged, this, &TForm_Pokoje::updateActions);
    connect(m_rooms.get(), &fb::Dataset::dataChanged, this, &TForm_Pokoje::updateActions);
}

void TForm_Pokoje::openLists(qint64 locateId)
{
    m_rooms->close();
    m_standards->close();
    // The standards are opened before the rooms so that the lookup finds its rows when the rooms
    // are read. With locateId 0 the list stays where opening put it.
    m_standards->open();
    m_rooms->open();
    if (locateId != 0)
        m_rooms->locate(locateId);
}

void TForm_Pokoje::onReload()
{
    clearSearch();
    masterlist::openReporting("UP.aPE.224", [this] {
        ensureDatasets();
        // Must be read before openLists() closes the dataset. If ensureDatasets() has just built a
        // new one, it is not open and the former position is lost, giving 0.
        const qint64 id = m_rooms->isOpen() ? m_rooms->currentId() : 0;
        openLists(id);
    });
    updateActions();
}

// --- enabling ------------------------------------------------------------------

void TForm_Pokoje::updateActions()
{
    const bool open = m_rooms && m_rooms->isOpen();
    const int rows = open ? m_rooms->rowCount() : 0;
    const int row = open ? m_rooms->recNo() : -1;
    aDodaj->setEnabled(open);
    aEdytuj->setEnabled(open && m_rooms->currentId() != 0);
    // The last room cannot go.
    aUsun->setEnabled(open && rows >= 2);
    aWGore->setEnabled(open && row > 0);
    aWDol->setEnabled(open && row >= 0 && row < rows - 1);
    aPrzeladuj->setEnabled(Session::instance() != nullptr);
    aWybierz->setEnabled(open && m_mode == ChooseMode);
    // Only a room in use can be chosen.
    if (m_okButton)
        m_okButton->setEnabled(open && m_mode == ChooseMode && m_rooms->currentId() != 0 && currentIsActive());
    aDrukuj->setEnabled(open && !m_rooms->isEditing());
}

bool TForm_Pokoje::currentIsActive() const
{
    return m_rooms && m_rooms->isOpen() && masterlist::rowFlagSet(m_rooms.get(), m_rooms->recNo(), schema::col::AKTYWNY);
}

// --- printing ------------------------------------------------------------------

void TForm_Pokoje::onPrint()
{
    if (!aDrukuj->isEnabled())
        return;
    masterlist::printList(this, m_grid, m_rooms.get(), openPrintout,
                          PrintoutId::Rooms,
                          masterlist::roomsPrintValues([this] { return currentIsActive(); }), "UP.aDrukuj");
}

// --- actions -------------------------------------------------------------------

void TForm_Pokoje::choose()
{
    // The mode is tested here as well as in updateActions(), so in list mode the call does
    // nothing.
    if (m_mode != ChooseMode || !m_rooms || !m_rooms->isOpen())
        return;
    // Only a room in use can be given to a booking.
    if (m_rooms->currentId() == 0 || !currentIsActive())
        return;
    // The ID is stored before accept(), since execute() returns it once the modal loop has ended.
    m_chosenId = m_rooms->currentId();
    accept();
}

void TForm_Pokoje::onAdd()
{
    addRecord(recordSteps());
}

void TForm_Pokoje::onEdit()
{
    editRecord(recordSteps());
}

void TForm_Pokoje::onDelete()
{
    deleteRecord(recordSteps());
}

ListDialog::RecordSteps TForm_Pokoje::recordSteps()
{
    RecordSteps steps;
    steps.dataset = m_rooms.get();
    steps.addTag = "UP.aDE.135";
    steps.editTag = "UP.aEE.151";
    steps.deleteTag = "UP.aUE.126";
    steps.appendRow = [this] {
        // The new room starts as a copy of the current one's kind.
        QVariant standard = qint64(0), places = 0, extraBeds = 0;
        if (!m_rooms->isEmpty()) {
            const auto orZero = [](const QVariant &v) { return v.isValid() ? v : QVariant(0); };
            standard = orZero(m_rooms->value(schema::col::STANDARD_ID));
            places = orZero(m_rooms->value(schema::col::MIEJSC));
            extraBeds = orZero(m_rooms->value(schema::col::DOSTAWEK));
        }
        const int count = m_rooms->rowCount();
        m_rooms->append();
        m_rooms->setValue(schema::col::STANDARD_ID, standard);
        m_rooms->setValue(schema::col::MIEJSC, places);
        m_rooms->setValue(schema::col::DOSTAWEK, extraBeds);
        m_rooms->setValue(schema::col::KOLEJ, count + 1);
        m_rooms->setValue(schema::col::AKTYWNY, QStringLiteral("T"));
        m_rooms->setValue(schema::col::POSPRZATANY, QStringLiteral("T"));
    };
    steps.runEditor = [this] {
        if (TForm_EdycjaTabeli *editor = TForm_EdycjaTabeli::instance())
            editor->execute(QStringLiteral("Edycja pokoju"), *m_grid);
    };
    // A standard added from the editor's chooser must show its name.
    steps.afterEditor = [this] { TDM::instance().ReopenAndLocate(*m_standards); };
    steps.removeRow = [this](qint64) {
        // Positions close up in the same transaction as the delete.
        return TDM::instance().DeleteRecord(*m_rooms, schema::table::POKOJE, schema::col::NUMER, false)
               && TDM::instance().RenumberOrder(schema::table::POKOJE);
    };
    return steps;
}

void TForm_Pokoje::onMove(int step)
{
    updateActions();
    // At either end of the list the matching action is off, so a step never asks for a place
    // outside it.
    if (!(step < 0 ? aWGore : aWDol)->isEnabled())
        return;
    TDM::instance().MoveRecord(*m_rooms, step);
    updateActions();
}

void TForm_Pokoje::onPriceList()
{
    if (TForm_Cennik *priceList = TForm_Cennik::instance())
        priceList->execute();
}

} // namespace hv
