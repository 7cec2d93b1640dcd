#include "masterdata/ui/TForm_Klienci.h"

#include "data/base/IniFile.h"
#include "core/PropertyData.h"
#include "core/schema/Schema.h"
#include "ui/MainFrame.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "masterdata/ClientList.h"
#include "masterdata/ui/MasterListKit.h"
#include "masterdata/ui/TForm_EdycjaTabeli.h"
#include "ui/WindowPlacement.h"
#include "ui/grid/CellFormat.h"
#include "ui/grid/ColumnChooser.h"
#include "ui/grid/GreyContinuationPainter.h"
#include "ui/grid/GridLayout.h"
#include "ui/grid/GridSort.h"
#include "ui/grid/ListGrid.h"
#include "ui/grid/ListShortcuts.h"
#include "ui/grid/SearchBar.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace hv {

namespace {

TForm_Klienci *g_instance = nullptr;

namespace col = schema::col;

using masterlist::report;
using masterlist::themed;

} // namespace

const QList<TForm_Klienci::FilterColumn> &TForm_Klienci::filterColumns()
{
    static const QList<FilterColumn> columns{
        {QStringLiteral("KONTAKT"), QStringLiteral("Kontakt")},
        {QStringLiteral("EMAIL"), QStringLiteral("Email")},
        {QStringLiteral("NIP"), QStringLiteral("NIP")},
        {QStringLiteral("PESEL"), QStringLiteral("PESEL")},
        {QStringLiteral("NRDOWODU"), QStringLiteral("Nr dowodu")},
    };
    return columns;
}

TForm_Klienci::TForm_Klienci(QWidget *parent)
    : QDialog(parent)
    , m_main(parent)
    , m_urlOpener([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("Form_Klienci"));
    setWindowTitle(QStringLiteral("Klienci"));
    setModal(true);
    resize(900, 520);

    createActions();
    createLayout();
    masterlist::placeByColumns(this, m_grid);

    m_filterTimer.setSingleShot(true);
    m_filterTimer.setInterval(500);
    connect(&m_filterTimer, &QTimer::timeout, this, &TForm_Klienci::reloadList);
    m_buttonRelease.setSingleShot(true);
    m_buttonRelease.setInterval(50);
    connect(&m_buttonRelease, &QTimer::timeout, this, [this] { m_fieldButton->setDown(false); });

    if (MainFrame *mw = mainWindow()) {
        mw->settingsRegistry().set(SettingsSlot::Clients, this);
        QPointer<TForm_Klienci> self(this);
        mw->addParameterReader([self] {
            if (self)
                self->readParameters();
        });
    }
    g_instance = this;
    Choosers::client() = [this](qint64 preselect) {
        execute(ChooseMode, preselect);
        return m_chosen;
    };
    updateActions();
}

TForm_Klienci::~TForm_Klienci()
{
    // It holds plain pointers to the actions, which go before the focused
    // widgets whose destruction moves the focus and would wake it.
    delete m_shortcuts;
    m_shortcuts = nullptr;
    masterlist::releaseSettingsSlot(mainWindow(), SettingsSlot::Clients, this);
    if (g_instance == this) {
        g_instance = nullptr;
        Choosers::client() = nullptr;
    }
    m_grid->setDataset(nullptr);
}

TForm_Klienci *TForm_Klienci::instance()
{
    return g_instance;
}

MainFrame *TForm_Klienci::mainWindow() const
{
    return MainFrame::of(m_main.data());
}

// --- building ------------------------------------------------------------------

void TForm_Klienci::createActions()
{
    using masterlist::ListAction;
    using masterlist::makeAction;
    using masterlist::makeListAction;
    aDodaj = makeListAction(this, ListAction::Dodaj);
    aEdytuj = makeListAction(this, ListAction::Edytuj);
    aUsun = makeListAction(this, ListAction::Usun);
    aDrukuj = makeAction(this, "aDrukuj", QStringLiteral("Drukuj..."), themed(this, "document-print", QStyle::SP_FileIcon));
    aPrzeladuj = makeListAction(this, ListAction::Przeladuj);
    aEMail = makeAction(this, "aEMail", QStringLiteral("EMail"), themed(this, "mail-message-new", QStyle::SP_DialogYesButton));
    aKolumny = makeListAction(this, ListAction::Kolumny);
    aSzukaj = makeAction(this, "aSzukaj", QString());
    aSzukajNastepne = makeAction(this, "aSzukajNastepne", QString());
    aZamknij = makeAction(this, "aZamknij", QString());
    aWybierz = makeAction(this, "aWybierz", QString());

    // F3 and Esc work anywhere in the window; the list keys only while the
    // list has the focus (ListShortcuts).
    aSzukajNastepne->setShortcut(QKeySequence(Qt::Key_F3));
    aZamknij->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction *a : {aSzukajNastepne, aZamknij}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }

    connect(aDodaj, &QAction::triggered, this, &TForm_Klienci::onAdd);
    connect(aEdytuj, &QAction::triggered, this, &TForm_Klienci::onEdit);
    connect(aUsun, &QAction::triggered, this, &TForm_Klienci::onDelete);
    connect(aPrzeladuj, &QAction::triggered, this, &TForm_Klienci::reloadList);
    connect(aEMail, &QAction::triggered, this, &TForm_Klienci::onEMail);
    connect(aZamknij, &QAction::triggered, this, &TForm_Klienci::onClose);
    connect(aWybierz, &QAction::triggered, this, &TForm_Klienci::choose);
    // The list printout needs the print window, which the program does not have yet.
    aDrukuj->setEnabled(false);
}

void TForm_Klienci::createLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);

    m_grid = new ListGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_searchBar = new SearchBar(m_grid, this);
    m_columnMenu = masterlist::attachColumnMenu(this, m_grid, aKolumny);
    connect(aSzukaj, &QAction::triggered, m_searchBar, &SearchBar::open);
    connect(aSzukajNastepne, &QAction::triggered, m_grid, [this] { m_grid->findNext(); });

    QToolBar *toolBar = masterlist::makeToolBar(this);
    toolBar->setObjectName(QStringLiteral("tbKlienci"));
    toolBar->addAction(aDodaj);
    toolBar->addAction(aEdytuj);
    toolBar->addAction(aUsun);
    toolBar->addSeparator();
    toolBar->addAction(aDrukuj);
    toolBar->addSeparator();
    toolBar->addAction(aPrzeladuj);
    toolBar->addAction(aEMail);
    toolBar->addAction(aKolumny);
    if (auto *b = qobject_cast<QToolButton *>(toolBar->widgetForAction(aKolumny)))
        b->setPopupMode(QToolButton::InstantPopup);
    layout->addWidget(toolBar);

    // Filter bar.
    auto *filterBar = new QWidget(this);
    filterBar->setObjectName(QStringLiteral("pnFiltr"));
    auto *fl = new QHBoxLayout(filterBar);
    fl->setContentsMargins(2, 0, 2, 0);
    fl->setSpacing(4);
    m_filterCheck = new QCheckBox(QStringLiteral("Filtruj:"), filterBar);
    m_filterCheck->setObjectName(QStringLiteral("cbFiltruj"));
    m_nameEdit = new QLineEdit(filterBar);
    m_nameEdit->setObjectName(QStringLiteral("edNazwisko"));
    m_nameEdit->setPlaceholderText(QStringLiteral("Nazwisko"));
    m_nameEdit->setToolTip(QStringLiteral("Nazwisko"));
    m_addressEdit = new QLineEdit(filterBar);
    m_addressEdit->setObjectName(QStringLiteral("edAdres"));
    m_addressEdit->setPlaceholderText(QStringLiteral("Adres"));
    m_addressEdit->setToolTip(QStringLiteral("Adres"));
    m_fieldEdit = new QLineEdit(filterBar);
    m_fieldEdit->setObjectName(QStringLiteral("edPole"));
    m_fieldButton = new QToolButton(filterBar);
    m_fieldButton->setObjectName(QStringLiteral("btPole"));
    m_fieldButton->setArrowType(Qt::DownArrow);
    m_fieldButton->setAutoRaise(true);
    m_fieldMenu = new QMenu(m_fieldButton);
    m_fieldMenu->setObjectName(QStringLiteral("pmPole"));
    auto *group = new QActionGroup(m_fieldMenu);
    group->setExclusive(true);
    for (const FilterColumn &c : filterColumns()) {
        QAction *item = m_fieldMenu->addAction(c.caption);
        item->setCheckable(true);
        item->setData(c.field);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, field = c.field] {
            const bool hadText = !m_fieldEdit->text().trimmed().isEmpty();
            setFilterField(field);
            if (hadText)
                m_filterTimer.start();
        });
    }
    connect(m_fieldMenu, &QMenu::aboutToHide, &m_buttonRelease, qOverload<>(&QTimer::start));
    connect(m_fieldButton, &QToolButton::clicked, this, &TForm_Klienci::onFieldButton);
    setFilterField(m_filterField);

    fl->addWidget(m_filterCheck);
    fl->addWidget(m_nameEdit, 3);
    fl->addWidget(m_addressEdit, 3);
    fl->addWidget(m_fieldEdit, 2);
    fl->addWidget(m_fieldButton);
    layout->addWidget(filterBar);

    for (QLineEdit *edit : {m_nameEdit, m_addressEdit, m_fieldEdit}) {
        edit->setClearButtonEnabled(true);
        connect(edit, &QLineEdit::textEdited, this, &TForm_Klienci::onFilterEdited);
        connect(edit, &QLineEdit::returnPressed, this, &TForm_Klienci::onFilterReturn);
    }
    connect(m_filterCheck, &QCheckBox::toggled, this, [this] {
        m_filterTimer.stop();
        reloadList();
    });

    layout->addWidget(m_searchBar);

    // The list: ID first (it stays there), then the editor's rows in order.
    using GC = GridColumn;
    m_grid->setColumns({
        GC::text(QStringLiteral("ID"), QString(), 45).alignRight(),
        GC::text(QStringLiteral("NAZWISKO"), QStringLiteral("Nazwisko i imię"), 180).editAs(QStringLiteral("STRING")),
        GC::text(QStringLiteral("ADRES"), QStringLiteral("Adres"), 230)
            .editAs(QStringLiteral("MEMO"))
            .paintedBy(std::make_shared<GreyContinuationPainter>()),
        GC::text(QStringLiteral("KONTAKT"), QStringLiteral("Kontakt"), 110).editAs(QStringLiteral("STRING")),
        GC::text(QStringLiteral("EMAIL"), QStringLiteral("Email"), 150).editAs(QStringLiteral("STRING")),
        GC::text(QStringLiteral("NIP"), QStringLiteral("NIP"), 95).editAs(QStringLiteral("STRING")),
        GC::text(QStringLiteral("PESEL"), QStringLiteral("PESEL"), 95).editAs(QStringLiteral("STRING")),
        GC::text(QStringLiteral("NRDOWODU"), QStringLiteral("Nr dowodu"), 90).editAs(QStringLiteral("STRING")),
        GC::text(QStringLiteral("RABAT"), QStringLiteral("Rabat"), 65)
            .alignRight()
            .formatted(cellformat::withSuffix(cellformat::money(), QStringLiteral(" %")))
            .editAs(QStringLiteral("FLOAT"))
            .bounded(0, m_maxRabat),
        GC::text(QStringLiteral("OPIS"), QStringLiteral("Opis"), 200).editAs(QStringLiteral("MEMO")),
    });
    m_grid->setFirstColumnPinned(true);
    m_contextMenu = masterlist::wireContextMenu(this, m_grid, "pmKlienci", {aDodaj, aUsun, aEdytuj, aKolumny}, nullptr);
    connect(m_grid, &ListGrid::sortRequested, this, &TForm_Klienci::onSortRequested);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            onRowActivated();
    });
    layout->addWidget(m_grid, 1);

    m_shortcuts = new ListShortcuts(m_grid, {aDodaj, aUsun, aDrukuj, aSzukaj, aEdytuj, aWybierz}, this);
    m_shortcuts->setSearchField(m_searchBar->field());

    // OK / Anuluj of choose mode.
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
    connect(m_okButton, &QPushButton::clicked, this, &TForm_Klienci::choose);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    m_choosePanel->hide();
    layout->addWidget(m_choosePanel);
}

bool TForm_Klienci::setFilterField(const QString &field)
{
    for (const FilterColumn &c : filterColumns()) {
        if (c.field.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        m_filterField = c.field;
        m_filterCaption = c.caption;
        m_fieldEdit->setPlaceholderText(c.caption);
        m_fieldEdit->setToolTip(c.caption);
        for (QAction *item : m_fieldMenu->actions())
            item->setChecked(item->data().toString() == c.field);
        return true;
    }
    return false;
}

// --- settings and parameters --------------------------------------------------

void TForm_Klienci::loadSettings(IniFile &ini)
{
    masterlist::loadListSettings(this, *m_grid, ini, placementSection());
    const QString sec = settingsSection();
    // The order goes into the statement: only a column of the list passes.
    m_orderBy = CheckedGridOrder(*m_grid, ini.readString(sec, QStringLiteral("OrderBy"), defaultOrder()),
                                 defaultOrder());
    m_filterCheck->blockSignals(true);
    m_filterCheck->setChecked(ini.readBool(sec, QStringLiteral("Filtruj"), false));
    m_filterCheck->blockSignals(false);
    if (setFilterField(ini.readString(sec, QStringLiteral("PoleFiltra"), QStringLiteral("KONTAKT")))) {
        const QString caption = ini.readString(sec, QStringLiteral("EmptyText"), m_filterCaption);
        if (!caption.isEmpty()) {
            m_fieldEdit->setPlaceholderText(caption);
            m_fieldEdit->setToolTip(caption);
        }
    } else {
        setFilterField(QStringLiteral("KONTAKT"));
    }
}

void TForm_Klienci::saveSettings(IniFile &ini)
{
    masterlist::saveListSettings(this, *m_grid, ini, placementSection());
    const QString sec = settingsSection();
    ini.writeString(sec, QStringLiteral("OrderBy"), m_orderBy);
    ini.writeBool(sec, QStringLiteral("Filtruj"), m_filterCheck->isChecked());
    ini.writeString(sec, QStringLiteral("PoleFiltra"), m_filterField);
    ini.writeString(sec, QStringLiteral("EmptyText"), m_fieldEdit->placeholderText());
}

void TForm_Klienci::readParameters()
{
    if (TDM::exists()) {
        const auto &p = schema::param::Klienci::MaxRabat;
        m_maxRabat = TDM::instance().GetParamInt(p.group, p.name, p.defaultValue);
    }
}

void TForm_Klienci::writeParameters()
{
    if (TDM::exists()) {
        const auto &p = schema::param::Klienci::MaxRabat;
        TDM::instance().SetParamInt(p.group, p.name, m_maxRabat, true);
    }
}

// --- opening and loading ------------------------------------------------------

qint64 TForm_Klienci::execute(int mode, qint64 clientId)
{
    m_mode = mode == ChooseMode ? ChooseMode : ListMode;
    m_chosen = ChosenClient();
    m_filterTimer.stop();
    m_grid->clearSearchText();
    m_searchBar->close();
    m_choosePanel->setVisible(m_mode == ChooseMode);
    m_shortcuts->setChooseMode(m_mode == ChooseMode);

    const QString name = clientId != 0 && TDM::exists() ? TDM::instance().ClientName(clientId) : QString();
    m_nameEdit->setText(name);
    m_addressEdit->clear();
    m_fieldEdit->clear();

    loadList(clientId);
    m_grid->setFocus(Qt::OtherFocusReason);
    exec();
    return m_chosen.id;
}

void TForm_Klienci::ensureDataset()
{
    fb::Transaction &tr = requireSession().transaction();
    if (m_dataset) {
        // The shared transaction is made anew at each connection; the list
        // is closed whenever that can happen.
        masterlist::followTransaction(*m_dataset, tr);
        return;
    }
    m_dataset = std::make_unique<fb::Dataset>(tr);
    m_dataset->setObjectName(QStringLiteral("sqlKlienci"));
    m_dataset->setUpdateTable(schema::table::KLIENCI);
    m_grid->setDataset(m_dataset.get());
    connect(m_dataset.get(), &fb::Dataset::currentRowChanged, this, &TForm_Klienci::updateActions);
    connect(m_dataset.get(), &fb::Dataset::dataChanged, this, &TForm_Klienci::updateActions);
}

QStringList TForm_Klienci::listSql() const
{
    return m_dataset ? m_dataset->sqlLines() : QStringList();
}

void TForm_Klienci::reloadList()
{
    m_filterTimer.stop();
    loadList(m_dataset && m_dataset->isOpen() ? m_dataset->currentId() : 0);
}

void TForm_Klienci::loadList(qint64 locateId)
{
    try {
        ensureDataset();
        ClientFilter filter;
        filter.on = m_filterCheck->isChecked();
        filter.name = m_nameEdit->text();
        filter.address = m_addressEdit->text();
        filter.field = m_filterField;
        filter.fieldText = m_fieldEdit->text();
        fb::Dataset::AfterScrollBlocker guard(*m_dataset);
        ClientList::open(*m_dataset, filter, m_orderBy);
        if (locateId != 0)
            m_dataset->locate(locateId);
        m_grid->setSortMark(m_orderBy);
    } catch (const std::exception &e) {
        report("UK.OTK.405", e);
    }
    updateActions();
}

void TForm_Klienci::closeList()
{
    try {
        if (m_dataset) {
            m_dataset->close();
            // Lets go of the prepared statements: none may outlive a reconnection.
            m_dataset->setTransaction(m_dataset->transaction());
        }
    } catch (const std::exception &e) {
        report("UK.FC.72", e);
    }
}

void TForm_Klienci::done(int result)
{
    m_filterTimer.stop();
    m_searchBar->hide();
    closeList();
    QDialog::done(result);
}

// --- enabling -------------------------------------------------------------------

void TForm_Klienci::updateActions()
{
    const bool open = m_dataset && m_dataset->isOpen();
    const bool browsing = open && !m_dataset->isEditing();
    const qint64 id = open ? m_dataset->currentId() : 0;
    QString email;
    if (open && id != 0)
        email = m_dataset->value(QStringLiteral("EMAIL")).toString().trimmed();
    aDodaj->setEnabled(browsing);
    aEdytuj->setEnabled(browsing && id != 0);
    aUsun->setEnabled(browsing && id != 0);
    aWybierz->setEnabled(browsing && id != 0 && m_mode == ChooseMode);
    m_okButton->setEnabled(browsing && id != 0);
    aEMail->setEnabled(!email.isEmpty());
    aDrukuj->setEnabled(false);
}

// --- sorting and filtering ------------------------------------------------------

void TForm_Klienci::onSortRequested(const QString &field)
{
    try {
        m_orderBy = SortGridBy(*m_grid, field, m_orderBy);
    } catch (const std::exception &e) {
        report("UK.OTK.405", e);
    }
    updateActions();
}

void TForm_Klienci::onFilterEdited()
{
    m_filterTimer.start();
}

void TForm_Klienci::onFilterReturn()
{
    reloadList();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TForm_Klienci::onFieldButton()
{
    m_buttonRelease.stop();
    m_fieldButton->setDown(true);
    m_fieldMenu->popup(m_fieldButton->mapToGlobal(QPoint(0, m_fieldButton->height())));
}

// --- actions ----------------------------------------------------------------------

void TForm_Klienci::onRowActivated()
{
    if (m_mode == ChooseMode)
        choose();
    else if (aEdytuj->isEnabled())
        aEdytuj->trigger();
}

void TForm_Klienci::choose()
{
    if (m_mode != ChooseMode || !m_okButton->isEnabled() || !m_dataset || !m_dataset->isOpen())
        return;
    const qint64 id = m_dataset->currentId();
    if (id == 0)
        return;
    m_chosen.id = id;
    m_chosen.name = m_dataset->value(QStringLiteral("NAZWISKO")).toString();
    m_chosen.email = m_dataset->value(QStringLiteral("EMAIL")).toString();
    accept();
}

void TForm_Klienci::editCurrent(bool adding)
{
    if (!m_dataset || !m_dataset->isOpen())
        return;
    try {
        m_grid->setFocus(Qt::OtherFocusReason);
        if (adding)
            m_dataset->append();
        else
            m_dataset->edit();
        if (GridColumn *rabat = m_grid->mutableColumn(QStringLiteral("RABAT")))
            rabat->spinMax = m_maxRabat;
        TForm_EdycjaTabeli *editor = TForm_EdycjaTabeli::instance();
        if (!editor)
            throw fb::Error(fb::ErrorKind::Usage, QStringLiteral("Brak okna edycji rekordu."));
        editor->execute(QStringLiteral("Edycja klienta"), *m_grid);
        // A record the editor did not save must not stay pending.
        if (m_dataset->isEditing())
            m_dataset->cancel();
        TDM::instance().ReopenAndLocate(*m_dataset, m_dataset->currentId());
    } catch (const std::exception &e) {
        if (m_dataset->isEditing())
            m_dataset->cancel();
        report(adding ? "UK.aDE.161" : "UK.aEE.177", e);
    }
    updateActions();
}

void TForm_Klienci::onAdd()
{
    if (aDodaj->isEnabled())
        editCurrent(true);
}

void TForm_Klienci::onEdit()
{
    if (aEdytuj->isEnabled())
        editCurrent(false);
}

void TForm_Klienci::onDelete()
{
    if (!aUsun->isEnabled())
        return;
    try {
        TDM &dm = TDM::instance();
        dm.DeleteRecord(*m_dataset, schema::table::KLIENCI, QStringLiteral("NAZWISKO"), true);
        dm.ReopenAndLocate(*m_dataset, 0);
    } catch (const std::exception &e) {
        report("UK.aUE.193", e);
    }
    updateActions();
}

void TForm_Klienci::onEMail()
{
    if (!aEMail->isEnabled() || !m_dataset || !m_dataset->isOpen())
        return;
    const QString address = m_dataset->value(QStringLiteral("EMAIL")).toString().trimmed();
    if (address.isEmpty())
        return;
    // The address is the link's whole path: a "?" or "#" in it is escaped,
    // so the stored text cannot add headers or a body to the message.
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address, QUrl::DecodedMode);
    if (m_urlOpener)
        m_urlOpener(url);
}

void TForm_Klienci::onClose()
{
    if (m_searchBar->isVisible()) {
        m_searchBar->close();
    } else if (!m_grid->searchText().isEmpty()) {
        m_grid->clearSearchText();
    } else {
        reject();
    }
}

// --- printing -----------------------------------------------------------------------

QString TForm_Klienci::printVariable(const QString &name) const
{
    if (name == QLatin1String("OBIEKT.NAZWA")) {
        const MainFrame *mw = mainWindow();
        QString text = mw ? mw->propertyData().name : QString();
        text.replace(schema::param::LineSeparator, QStringLiteral("\r\n"));
        return text;
    }
    if (name == QLatin1String("FILTR")) {
        QString text;
        for (const QLineEdit *edit : {m_nameEdit, m_addressEdit, m_fieldEdit}) {
            const QString typed = edit->text().trimmed();
            if (!typed.isEmpty())
                text += QStringLiteral("    %1: '%2' \r\n").arg(edit->placeholderText(), typed);
        }
        return text.isEmpty() ? text : QStringLiteral("<b>Filtr</b>: \r\n") + text;
    }
    return QString();
}

} // namespace hv
