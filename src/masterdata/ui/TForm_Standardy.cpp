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
#include "masterdata/ui/MasterListKit.h"
#include "masterdata/ui/TForm_Cennik.h"
#include "masterdata/ui/TForm_EdycjaTabeli.h"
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

TForm_Standardy *g_instance = nullptr;


using masterlist::report;

} // namespace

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
    : QDialog(parent)
    , m_main(parent)
{
    setObjectName(QStringLiteral("Form_Standardy"));
    setWindowTitle(QStringLiteral("Standardy"));
    setModal(true);
    resize(820, 360);
    createActions();
    createLayout();
    masterlist::placeByColumns(this, m_grid);
    if (MainFrame *mw = mainWindow())
        mw->settingsRegistry().set(SettingsSlot::Standards, this);
    if (!g_instance)
        g_instance = this;
    Choosers::standard() = [this](qint64 preselect) { return execute(ChooseMode, preselect); };
    updateActions();
}

TForm_Standardy::~TForm_Standardy()
{
    masterlist::releaseSettingsSlot(mainWindow(), SettingsSlot::Standards, this);
    if (g_instance == this) {
        g_instance = nullptr;
        Choosers::standard() = nullptr;
    }
    m_grid->setDataset(nullptr);
}

TForm_Standardy *TForm_Standardy::instance()
{
    return g_instance;
}

MainFrame *TForm_Standardy::mainWindow() const
{
    return MainFrame::of(m_main.data());
}

// --- building ------------------------------------------------------------------

void TForm_Standardy::createActions()
{
    using masterlist::ListAction;
    using masterlist::makeAction;
    using masterlist::makeListAction;
    aDodaj = makeListAction(this, ListAction::Dodaj);
    aEdytuj = makeListAction(this, ListAction::Edytuj);
    aUsun = makeListAction(this, ListAction::Usun);
    aWGore = makeListAction(this, ListAction::WGore);
    aWDol = makeListAction(this, ListAction::WDol);
    aPrzeladuj = makeListAction(this, ListAction::Przeladuj);
    aKolumny = makeListAction(this, ListAction::Kolumny);
    aCennik = makeListAction(this, ListAction::Cennik);
    aSzukaj = makeAction(this, "aSzukaj", QString());
    aSzukajNastepne = makeAction(this, "aSzukajNastepne", QString());
    aZamknij = makeAction(this, "aZamknij", QString());
    aWybierz = makeAction(this, "aWybierz", QString());

    // Keys of the window itself; the list keys (Ins, Enter, Ctrl+Del, Ctrl+F,
    // Ctrl+P) follow the list's focus (ListShortcuts).
    aWGore->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up));
    aWDol->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Down));
    aSzukajNastepne->setShortcut(QKeySequence(Qt::Key_F3));
    aZamknij->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction *a : {aWGore, aWDol, aSzukajNastepne, aZamknij}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }

    connect(aDodaj, &QAction::triggered, this, &TForm_Standardy::onAdd);
    connect(aEdytuj, &QAction::triggered, this, &TForm_Standardy::onEdit);
    connect(aUsun, &QAction::triggered, this, &TForm_Standardy::onDelete);
    connect(aWGore, &QAction::triggered, this, [this] { onMove(-1); });
    connect(aWDol, &QAction::triggered, this, [this] { onMove(+1); });
    connect(aPrzeladuj, &QAction::triggered, this, &TForm_Standardy::reload);
    connect(aCennik, &QAction::triggered, this, &TForm_Standardy::onPriceList);
    connect(aZamknij, &QAction::triggered, this, &TForm_Standardy::onClose);
    connect(aWybierz, &QAction::triggered, this, &TForm_Standardy::choose);
}

void TForm_Standardy::createLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);

    QToolBar *toolBar = masterlist::makeToolBar(this);
    toolBar->setObjectName(QStringLiteral("tbStandardy"));
    toolBar->addAction(aDodaj);
    toolBar->addAction(aEdytuj);
    toolBar->addAction(aUsun);
    toolBar->addSeparator();
    toolBar->addAction(aWGore);
    toolBar->addAction(aWDol);
    toolBar->addSeparator();
    toolBar->addAction(aPrzeladuj);
    toolBar->addAction(aKolumny);
    toolBar->addSeparator();
    toolBar->addAction(aCennik);
    layout->addWidget(toolBar);

    m_grid = new ListGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_searchBar = new SearchBar(m_grid, this);
    m_searchBar->setObjectName(QStringLiteral("SearchBar"));
    layout->addWidget(m_searchBar);
    layout->addWidget(m_grid, 1);

    m_grid->setColumns({
        GridColumn::text(QStringLiteral("ID"), QString(), 40).alignRight(),
        GridColumn::text(QStringLiteral("NAZWA"), QStringLiteral("Nazwa"), 150),
        GridColumn::text(TForm_StawkiVAT::rateTextField(), QStringLiteral("Stawka VAT"), 75).alignRight(),
        GridColumn::text(QStringLiteral("CENAZA"), QStringLiteral("Cena za"), 70)
            .formatted([](const QVariant &v) { return priceBasisName(v.toString()); })
            .editAs(QStringLiteral("STATUS"))
            .choices({QStringLiteral("O=Osobę"), QStringLiteral("P=Pokój")}),
        GridColumn::text(QStringLiteral("OPIS"), QStringLiteral("Opis"), 260),
    });

    m_shortcuts = new ListShortcuts(m_grid, {aDodaj, aUsun, nullptr, aSzukaj, aEdytuj, aWybierz}, this);
    m_shortcuts->setSearchField(m_searchBar->field());
    m_columnMenu = masterlist::wireColumnMenu(this, m_grid, aKolumny);

    connect(aSzukaj, &QAction::triggered, m_searchBar, &SearchBar::open);
    connect(aSzukajNastepne, &QAction::triggered, m_grid, [this] { m_grid->findNext(); });

    m_contextMenu = masterlist::wireContextMenu(this, m_grid, "pmStandardy", {aDodaj, aEdytuj, aKolumny},
                                                [this] { updateActions(); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TForm_Standardy::onRowActivated);
}

// --- settings ------------------------------------------------------------------

void TForm_Standardy::loadSettings(IniFile &ini)
{
    masterlist::loadListSettings(this, *m_grid, ini, placementSection());
}

void TForm_Standardy::saveSettings(IniFile &ini)
{
    masterlist::saveListSettings(this, *m_grid, ini, placementSection());
}

// --- opening and closing -------------------------------------------------------

qint64 TForm_Standardy::execute(int mode, qint64 standardId)
{
    openWindow(mode, standardId);
    exec();
    closeWindow();
    return m_mode == ChooseMode ? m_chosenId : 0;
}

void TForm_Standardy::openWindow(int mode, qint64 standardId)
{
    m_mode = mode == ChooseMode ? ChooseMode : ListMode;
    m_chosenId = 0;
    m_opened = true;
    m_shortcuts->setChooseMode(m_mode == ChooseMode);
    masterlist::resetSearch(m_searchBar, m_grid);
    masterlist::openReporting("UStd.FS.45", [&] {
        ensureDatasets();
        openLists(standardId);
    });
    updateActions();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TForm_Standardy::closeWindow()
{
    if (!m_opened)
        return;
    m_opened = false;
    masterlist::closeReporting(m_standards.get(), QStringLiteral("UStd.FC.64"));
    masterlist::closeReporting(m_vatRates.get(), QStringLiteral("UStd.FC.64"));
    updateActions();
}

void TForm_Standardy::done(int result)
{
    QDialog::done(result);
    closeWindow();
}

void TForm_Standardy::ensureDatasets()
{
    fb::Transaction &tr = requireSession().transaction();
    if (masterlist::onTransaction(m_standards.get(), tr))
        return;
    // The shared transaction is made anew at each connection.
    m_grid->setDataset(nullptr);
    m_standards.reset();
    m_vatRates.reset();

    m_vatRates = std::make_unique<fb::Dataset>(tr);
    m_vatRates->setObjectName(QStringLiteral("sqlStawkiVAT"));
    m_vatRates->setSql(masterlists::vatRates());
    TForm_StawkiVAT::addRateText(*m_vatRates);

    m_standards = std::make_unique<fb::Dataset>(tr);
    m_standards->setObjectName(QStringLiteral("sqlStandardy"));
    m_standards->setUpdateTable(schema::table::STANDARDY);
    m_standards->setSql(masterlists::standards());
    fb::LookupDef lookup;
    lookup.keyField = schema::col::STAWKIVAT_ID;
    lookup.list = m_vatRates.get();
    lookup.listKeyField = schema::col::ID;
    lookup.listResultField = TForm_StawkiVAT::rateTextField();
    m_standards->addLookupField(TForm_StawkiVAT::rateTextField(), lookup, fb::FieldType::String, 8);

    m_grid->setDataset(m_standards.get());
    connect(m_standards.get(), &fb::Dataset::currentRowChanged, this, &TForm_Standardy::updateActions);
    connect(m_standards.get(), &fb::Dataset::dataChanged, this, &TForm_Standardy::updateActions);
}

void TForm_Standardy::openLists(qint64 locateId)
{
    m_standards->close();
    m_vatRates->close();
    m_vatRates->open();
    m_standards->open();
    if (locateId != 0)
        m_standards->locate(locateId);
}

void TForm_Standardy::reload()
{
    m_searchBar->field()->clear();
    m_grid->clearSearchText();
    masterlist::openReporting("UStd.aPE.150", [this] {
        ensureDatasets();
        const qint64 id = m_standards->isOpen() ? m_standards->currentId() : 0;
        openLists(id);
    });
    updateActions();
}

// --- enabling ------------------------------------------------------------------

void TForm_Standardy::updateActions()
{
    const bool open = m_standards && m_standards->isOpen();
    const int rows = open ? m_standards->rowCount() : 0;
    const int row = open ? m_standards->recNo() : -1;
    aDodaj->setEnabled(open);
    aEdytuj->setEnabled(open && m_standards->currentId() != 0);
    // The last standard cannot go.
    aUsun->setEnabled(open && rows >= 2);
    aWGore->setEnabled(open && row > 0);
    aWDol->setEnabled(open && row >= 0 && row < rows - 1);
    aPrzeladuj->setEnabled(Session::instance() != nullptr);
    aWybierz->setEnabled(open && m_mode == ChooseMode);
}

// --- actions -------------------------------------------------------------------

void TForm_Standardy::onRowActivated()
{
    if (m_mode == ChooseMode) {
        choose();
        return;
    }
    updateActions();
    if (aEdytuj->isEnabled())
        onEdit();
}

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
    updateActions();
    if (!aDodaj->isEnabled())
        return;
    m_grid->setFocus(Qt::OtherFocusReason);
    try {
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
    } catch (const std::exception &e) {
        if (m_standards->isEditing())
            m_standards->cancel();
        report("UStd.aDE.95", e);
        updateActions();
        return;
    }
    editCurrent();
}

void TForm_Standardy::onEdit()
{
    updateActions();
    if (!aEdytuj->isEnabled())
        return;
    try {
        m_standards->edit();
    } catch (const std::exception &e) {
        report("UStd.aEE.109", e);
        return;
    }
    editCurrent();
}

void TForm_Standardy::editCurrent()
{
    if (TForm_EdycjaTabeli *editor = TForm_EdycjaTabeli::instance())
        editor->execute(QStringLiteral("Edycja standardu pokojów"), *m_grid);
    if (m_standards->isEditing())
        m_standards->cancel();
    // A rate added from the editor's chooser must show its text.
    TDM::instance().ReopenAndLocate(*m_vatRates);
    TDM::instance().ReopenAndLocate(*m_standards, m_standards->currentId());
    updateActions();
}

void TForm_Standardy::onDelete()
{
    updateActions();
    if (!aUsun->isEnabled())
        return;
    const qint64 id = m_standards->currentId();
    try {
        UnitOfWork unit(m_standards->transaction());
        // The price rows, the standard and the closed-up positions go
        // together or not at all: a "No" or a room using the standard brings
        // the price rows back.
        const bool done = TForm_Cennik::UsunCennikStandardu(id)
                          && TDM::instance().DeleteRecord(*m_standards, schema::table::STANDARDY, schema::col::NAZWA,
                                                          false)
                          && TDM::instance().RenumberOrder(schema::table::STANDARDY);
        if (done)
            unit.commit();
    } catch (const std::exception &e) {
        report("UStd.aUE.123", e);
    }
    TDM::instance().ReopenAndLocate(*m_standards, id);
    updateActions();
}

void TForm_Standardy::onMove(int step)
{
    updateActions();
    if (!(step < 0 ? aWGore : aWDol)->isEnabled())
        return;
    TDM::instance().MoveRecord(*m_standards, step);
    updateActions();
}

void TForm_Standardy::onClose()
{
    if (m_searchBar->isVisible() && m_searchBar->isAncestorOf(focusWidget())) {
        m_searchBar->close();
    } else if (!m_grid->searchText().isEmpty() || !m_searchBar->field()->text().isEmpty()) {
        m_searchBar->field()->clear();
        m_grid->clearSearchText();
    } else {
        reject();
    }
}

void TForm_Standardy::onPriceList()
{
    if (TForm_Cennik *priceList = TForm_Cennik::instance())
        priceList->execute();
}

} // namespace hv
