#include "ui/lists/ListDialog.h"

#include "ui/lists/MasterListKit.h"
#include "ui/MainFrame.h"
#include "ui/grid/ColumnChooser.h"
#include "ui/grid/ListGrid.h"
#include "ui/grid/ListShortcuts.h"
#include "ui/grid/SearchBar.h"

#include <QAction>
#include <QLineEdit>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

ListDialog::ListDialog(QWidget *parent, const QString &objectName, const QString &title, const QSize &size,
                       const QString &placementSection)
    : QDialog(parent)
    , m_main(parent)
    , m_placementSection(placementSection)
{
    setObjectName(objectName);
    setWindowTitle(title);
    setModal(true);
    resize(size);
}

ListDialog::~ListDialog()
{
    // It holds plain pointers to the actions, which go before the focused
    // widgets whose destruction moves the focus and would wake it.
    delete m_shortcuts;
    m_shortcuts = nullptr;
    if (m_settingsSlot)
        masterlist::releaseSettingsSlot(mainWindow(), *m_settingsSlot, this);
}

MainFrame *ListDialog::mainWindow() const
{
    return MainFrame::of(m_main.data());
}

// --- building ------------------------------------------------------------------

void ListDialog::createListActions(Searching searching)
{
    using masterlist::ListAction;
    using masterlist::makeAction;
    using masterlist::makeListAction;
    aDodaj = makeListAction(this, ListAction::Dodaj);
    aEdytuj = makeListAction(this, ListAction::Edytuj);
    aUsun = makeListAction(this, ListAction::Usun);
    aZamknij = makeAction(this, "aZamknij", QString());
    aZamknij->setShortcut(QKeySequence(Qt::Key_Escape));
    QList<QAction *> windowKeys{aZamknij};
    if (searching == Searching::Bar) {
        aPrzeladuj = makeListAction(this, ListAction::Przeladuj);
        aKolumny = makeListAction(this, ListAction::Kolumny);
        aSzukaj = makeAction(this, "aSzukaj", QString());
        aSzukajNastepne = makeAction(this, "aSzukajNastepne", QString());
        aSzukajNastepne->setShortcut(QKeySequence(Qt::Key_F3));
        windowKeys << aSzukajNastepne;
        connect(aPrzeladuj, &QAction::triggered, this, [this] { onReload(); });
    }
    // F3 and Esc work anywhere in the window; the list keys only while the
    // list has the focus (ListShortcuts).
    for (QAction *a : windowKeys) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    connect(aDodaj, &QAction::triggered, this, [this] { onAdd(); });
    connect(aEdytuj, &QAction::triggered, this, [this] { onEdit(); });
    connect(aUsun, &QAction::triggered, this, [this] { onDelete(); });
    connect(aZamknij, &QAction::triggered, this, [this] { onClose(); });
}

QVBoxLayout *ListDialog::createListLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);
    return layout;
}

QToolBar *ListDialog::createToolBar(const char *name, std::initializer_list<QAction *> actions)
{
    QToolBar *toolBar = masterlist::makeToolBar(this);
    toolBar->setObjectName(QString::fromLatin1(name));
    for (QAction *a : actions) {
        if (!a) {
            toolBar->addSeparator();
            continue;
        }
        toolBar->addAction(a);
        if (a->menu())
            if (auto *b = qobject_cast<QToolButton *>(toolBar->widgetForAction(a)))
                b->setPopupMode(QToolButton::InstantPopup);
    }
    return toolBar;
}

void ListDialog::createGrid(Searching searching)
{
    m_grid = new ListGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    if (searching == Searching::Bar) {
        m_searchBar = new SearchBar(m_grid, this);
        m_searchBar->setObjectName(QStringLiteral("SearchBar"));
        connect(aSzukaj, &QAction::triggered, m_searchBar, &SearchBar::open);
        connect(aSzukajNastepne, &QAction::triggered, m_grid, [this] { m_grid->findNext(); });
    }
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            onRowActivated();
    });
}

void ListDialog::createColumnMenu(ColumnMenuAt at)
{
    m_columnMenu = at == ColumnMenuAt::Cursor ? masterlist::wireColumnMenu(this, m_grid, aKolumny)
                                              : masterlist::attachColumnMenu(this, m_grid, aKolumny);
}

void ListDialog::createContextMenu(const char *name, std::initializer_list<QAction *> actions)
{
    m_contextMenu = masterlist::wireContextMenu(this, m_grid, name, actions, [this] { updateActions(); });
}

void ListDialog::createShortcuts(QAction *print, QAction *choose)
{
    m_shortcuts = new ListShortcuts(m_grid, {aDodaj, aUsun, print, aSzukaj, aEdytuj, choose}, this);
    if (m_searchBar)
        m_shortcuts->setSearchField(m_searchBar->field());
}

QWidget *ListDialog::createChoosePanel()
{
    m_choosePanel = new QWidget(this);
    m_choosePanel->setObjectName(QStringLiteral("pnWybor"));
    auto *cl = new QHBoxLayout(m_choosePanel);
    cl->setContentsMargins(2, 2, 2, 2);
    cl->addStretch(1);
    m_okButton = new QPushButton(QStringLiteral("OK"), m_choosePanel);
    m_okButton->setObjectName(QStringLiteral("btOK"));
    m_cancelButton = new QPushButton(QStringLiteral("Anuluj"), m_choosePanel);
    m_cancelButton->setObjectName(QStringLiteral("btAnuluj"));
    // Enter belongs to the list and the filter boxes, not to a default button.
    for (QPushButton *b : {m_okButton, m_cancelButton}) {
        b->setAutoDefault(false);
        b->setDefault(false);
        cl->addWidget(b);
    }
    connect(m_okButton, &QPushButton::clicked, this, [this] { choose(); });
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    m_choosePanel->hide();
    return m_choosePanel;
}

void ListDialog::finishBuilding()
{
    masterlist::placeByColumns(this, m_grid);
}

void ListDialog::takeSettingsSlot(SettingsSlot slot)
{
    if (MainFrame *mw = mainWindow()) {
        mw->settingsRegistry().set(slot, this);
        m_settingsSlot = slot;
    }
}

// --- settings ------------------------------------------------------------------

void ListDialog::loadSettings(IniFile &ini)
{
    if (!m_placementSection.isEmpty())
        masterlist::loadListSettings(this, *m_grid, ini, m_placementSection);
    loadOwnSettings(ini);
}

void ListDialog::saveSettings(IniFile &ini)
{
    if (!m_placementSection.isEmpty())
        masterlist::saveListSettings(this, *m_grid, ini, m_placementSection);
    saveOwnSettings(ini);
}

// --- opening and closing -------------------------------------------------------

void ListDialog::beginOpening(int mode)
{
    m_mode = mode == ChooseMode ? ChooseMode : ListMode;
    m_opened = true;
    if (m_shortcuts)
        m_shortcuts->setChooseMode(m_mode == ChooseMode);
    if (m_choosePanel)
        m_choosePanel->setVisible(m_mode == ChooseMode);
    if (m_searchBar)
        masterlist::resetSearch(m_searchBar, m_grid);
    else
        m_grid->clearSearchText();
}

void ListDialog::endOpening()
{
    updateActions();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void ListDialog::clearSearch()
{
    if (m_searchBar)
        m_searchBar->field()->clear();
    m_grid->clearSearchText();
}

void ListDialog::closeWindow()
{
    if (!m_opened)
        return;
    m_opened = false;
    if (m_searchBar)
        m_searchBar->hide();
    closeLists();
    updateActions();
}

void ListDialog::done(int result)
{
    QDialog::done(result);
    closeWindow();
}

// --- what the keys and the mouse do ----------------------------------------------

void ListDialog::onRowActivated()
{
    if (m_mode == ChooseMode) {
        choose();
        return;
    }
    updateActions();
    if (aEdytuj->isEnabled())
        onEdit();
}

void ListDialog::onClose()
{
    if (m_searchBar && m_searchBar->isVisible()) {
        m_searchBar->close();
    } else if (!m_grid->searchText().isEmpty() || (m_searchBar && !m_searchBar->field()->text().isEmpty())) {
        clearSearch();
    } else if (closesOnEscape()) {
        reject();
    }
}

// --- adding, editing and deleting ------------------------------------------------

ListDialog::RecordSteps ListDialog::withWindow(RecordSteps steps)
{
    if (!steps.addAction)
        steps.addAction = aDodaj;
    if (!steps.editAction)
        steps.editAction = aEdytuj;
    if (!steps.deleteAction)
        steps.deleteAction = aUsun;
    if (!steps.focusOnAdd)
        steps.focusOnAdd = m_grid;
    if (!steps.updateActions)
        steps.updateActions = [this] { updateActions(); };
    return steps;
}

void ListDialog::addRecord(const RecordSteps &steps)
{
    recordsteps::add(withWindow(steps));
}

void ListDialog::editRecord(const RecordSteps &steps)
{
    recordsteps::edit(withWindow(steps));
}

void ListDialog::deleteRecord(const RecordSteps &steps)
{
    recordsteps::remove(withWindow(steps));
}

} // namespace hv
