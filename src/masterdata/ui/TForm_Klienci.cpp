#include "masterdata/ui/TForm_Klienci.h"

#include "data/base/IniFile.h"
#include "core/PropertyData.h"
#include "core/schema/Schema.h"
#include "ui/MainFrame.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/Prompts.h"
#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "data/TaxIds.h"
#include "masterdata/BuyerKind.h"
#include "masterdata/ClientList.h"
#include "masterdata/MasterTables.h"
#include "masterdata/ListPrintouts.h"
#include "documents/ui/PrintoutWindow.h"
#include "ui/lists/ListPrinting.h"
#include "ui/lists/MasterListKit.h"
#include "masterdata/ui/TableGrid.h"
#include "masterdata/ui/TForm_EdycjaTabeli.h"
#include "notifications/MailHandOver.h"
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

namespace col = schema::col;

using masterlist::themed;

} // namespace

TForm_Klienci::TForm_Klienci(QWidget *parent)
    : ListDialog(parent, QStringLiteral("Form_Klienci"), QStringLiteral("Klienci"), QSize(900, 520),
                 placementSection())
{
    createActions();
    createLayout();
    finishBuilding();

    m_filterTimer.setSingleShot(true);
    m_filterTimer.setInterval(500);
    connect(&m_filterTimer, &QTimer::timeout, this, &TForm_Klienci::reloadList);
    m_buttonRelease.setSingleShot(true);
    m_buttonRelease.setInterval(50);
    connect(&m_buttonRelease, &QTimer::timeout, this, [this] { m_fieldButton->setDown(false); });

    takeSettingsSlot(SettingsSlot::Clients);
    if (MainFrame *mw = mainWindow()) {
        QPointer<TForm_Klienci> self(this);
        mw->addParameterReader([self] {
            if (self)
                self->readParameters();
        });
    }
    takeOverInstance();
    Choosers::client() = [this](qint64 preselect) {
        execute(ChooseMode, preselect);
        return m_chosen;
    };
    Choosers::showClient() = [this](qint64 client) { execute(ListMode, client); };
    updateActions();
}

TForm_Klienci::~TForm_Klienci()
{
    if (releaseInstance()) {
        Choosers::client() = nullptr;
        Choosers::showClient() = nullptr;
    }
    m_grid->setDataset(nullptr);
}

// --- building ------------------------------------------------------------------

void TForm_Klienci::createActions()
{
    using masterlist::makeAction;
    createListActions(Searching::Bar);
    aDrukuj = makeAction(this, "aDrukuj", QStringLiteral("Drukuj..."), themed(this, "document-print", QStyle::SP_FileIcon));
    aEMail = makeAction(this, "aEMail", QStringLiteral("EMail"), themed(this, "mail-message-new", QStyle::SP_DialogYesButton));
    // Has no text because it is put on neither the tool bar nor the context menu; it is handed to
    // createShortcuts instead.
    aWybierz = makeAction(this, "aWybierz", QString());

    connect(aEMail, &QAction::triggered, this, &TForm_Klienci::onEMail);
    connect(aWybierz, &QAction::triggered, this, &TForm_Klienci::choose);
    connect(aDrukuj, &QAction::triggered, this, &TForm_Klienci::onPrint);
}

void TForm_Klienci::createLayout()
{
    QVBoxLayout *layout = createListLayout();

    // Has to come before setUpGrid, which fills m_grid with columns and gives it its context menu.
    createGrid(Searching::Bar);
    createColumnMenu(ColumnMenuAt::ToolButton);

    layout->addWidget(createToolBar("tbKlienci", {aDodaj, aEdytuj, aUsun, nullptr, aDrukuj, nullptr, aPrzeladuj,
                                                  aEMail, aKolumny}));
    layout->addWidget(createFilterBar());
    layout->addWidget(m_searchBar);
    setUpGrid();
    layout->addWidget(m_grid, 1);
    createShortcuts(aDrukuj, aWybierz);
    // OK / Anuluj of choose mode.
    layout->addWidget(createChoosePanel());
}

// Three boxes, each narrowing the list to the clients whose column contains
// its text (the third box's column chosen from a menu), and "Filtruj:".
QWidget *TForm_Klienci::createFilterBar()
{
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
    for (const TableColumn &c : tables::clients().columns) {
        if (!c.filterable)
            continue;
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

    for (QLineEdit *edit : {m_nameEdit, m_addressEdit, m_fieldEdit}) {
        edit->setClearButtonEnabled(true);
        connect(edit, &QLineEdit::textEdited, this, &TForm_Klienci::onFilterEdited);
        connect(edit, &QLineEdit::returnPressed, this, &TForm_Klienci::onFilterReturn);
    }
    connect(m_filterCheck, &QCheckBox::toggled, this, [this] {
        m_filterTimer.stop();
        reloadList();
    });
    return filterBar;
}

void TForm_Klienci::setUpGrid()
{
    m_grid->setColumns(gridColumns(tables::clients(), [this](GridColumn &c) {
        if (c.field == col::ADRES)
            c.paintedBy(std::make_shared<GreyContinuationPainter>());
        else if (c.field == col::RABAT)
            c.formatted(cellformat::withSuffix(cellformat::money(), QStringLiteral(" %"))).bounded(0, m_maxRabat);
        else if (c.field == col::RODZAJ)
            c.formatted([](const QVariant &v) { return buyer::kindLabel(v.toString().trimmed()); });
        else if (c.field == col::KRAJ)   // no country is Poland
            c.formatted([](const QVariant &v) {
                const QString code = v.toString().trimmed();
                return code.isEmpty() ? buyer::kDefaultCountry : code;
            });
    }));
    m_grid->setFirstColumnPinned(true);
    createContextMenu("pmKlienci", {aDodaj, aUsun, aEdytuj, aKolumny});
    connect(m_grid, &ListGrid::sortRequested, this, &TForm_Klienci::onSortRequested);
    connect(m_grid, &ListGrid::fetchFailed, this,
            [](const QString &message) { masterlist::report("UK.OTK.405", fb::Error(fb::ErrorKind::Other, message)); });
}

bool TForm_Klienci::setFilterField(const QString &field)
{
    for (const TableColumn &c : tables::clients().columns) {
        if (!c.filterable || c.field.compare(field, Qt::CaseInsensitive) != 0)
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

void TForm_Klienci::loadOwnSettings(IniFile &ini)
{
    const QString sec = settingsSection();
    // The order goes into the statement: only a column of the list passes.
    m_orderBy = CheckedGridOrder(*m_grid, ini.readString(sec, QStringLiteral("OrderBy"), defaultOrder()),
                                 defaultOrder());
    m_filterCheck->blockSignals(true);
    m_filterCheck->setChecked(ini.readBool(sec, QStringLiteral("Filtruj"), false));
    m_filterCheck->blockSignals(false);
    if (setFilterField(ini.readString(sec, QStringLiteral("PoleFiltra"), col::KONTAKT))) {
        const QString caption = ini.readString(sec, QStringLiteral("EmptyText"), m_filterCaption);
        if (!caption.isEmpty()) {
            m_fieldEdit->setPlaceholderText(caption);
            m_fieldEdit->setToolTip(caption);
        }
    } else {
        setFilterField(col::KONTAKT);
    }
}

// Writes the same four keys that loadOwnSettings reads. The texts typed into the filter boxes are
// not kept.
void TForm_Klienci::saveOwnSettings(IniFile &ini)
{
    const QString sec = settingsSection();
    ini.writeString(sec, QStringLiteral("OrderBy"), m_orderBy);
    ini.writeBool(sec, QStringLiteral("Filtruj"), m_filterCheck->isChecked());
    ini.writeString(sec, QStringLiteral("PoleFiltra"), m_filterField);
    ini.writeString(sec, QStringLiteral("EmptyText"), m_fieldEdit->placeholderText());
}

// Without a data module the limit keeps its present value, which is 50 until something sets it.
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
    // The previous choice is cleared before the window is shown, so closing it without choosing
    // returns 0. For a given client the name box is preset with that client's name and the other
    // two boxes are emptied; loadList then moves to the client by ID, which tells namesakes apart.
    // An ID of 0 leaves all three boxes empty.
    beginOpening(mode);
    m_chosen = ChosenClient();
    m_filterTimer.stop();

    const QString name = clientId != 0 && TDM::exists() ? TDM::instance().ClientName(clientId) : QString();
    m_nameEdit->setText(name);
    m_addressEdit->clear();
    m_fieldEdit->clear();

    loadList(clientId);
    endOpening();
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
    m_dataset->setFetchBlock(fb::Dataset::kGridBlock);
    m_dataset->setFarJumps(true);
    m_dataset->setBeforePostHandler([this](fb::Dataset &ds) { warnOnPesel(ds); });
    m_grid->setDataset(m_dataset.get());
    connect(m_dataset.get(), &fb::Dataset::currentRowChanged, this, &TForm_Klienci::updateActions);
    connect(m_dataset.get(), &fb::Dataset::dataChanged, this, &TForm_Klienci::updateActions);
}

// Empty until the first load has created the dataset.
QStringList TForm_Klienci::listSql() const
{
    return m_dataset ? m_dataset->sqlLines() : QStringList();
}

void TForm_Klienci::reloadList()
{
    // The query below already reads the latest box contents, so a pending delayed reload is
    // dropped.
    m_filterTimer.stop();
    loadList(m_dataset && m_dataset->isOpen() ? m_dataset->currentId() : 0);
}

// The one place where the list is opened. Failures are reported here and not passed on, so callers
// cannot tell from the call whether it worked; updateActions at the end brings the buttons in line
// with either outcome.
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
        // Can be made only after ensureDataset, as it dereferences m_dataset. It lives to the end
        // of the try block and so spans both the opening and the move to the wanted row.
        fb::Dataset::AfterScrollBlocker guard(*m_dataset);
        ClientList::open(*m_dataset, filter, m_orderBy);
        if (locateId != 0)
            m_dataset->locate(locateId);
        // Reached only when the query succeeded, so the header does not show an order that failed
        // to load.
        m_grid->setSortMark(m_orderBy);
    } catch (const std::exception &e) {
        masterlist::report("UK.OTK.405", e);
    }
    updateActions();
}

void TForm_Klienci::closeLists()
{
    // Otherwise a delayed reload could open the list again right after it was closed.
    m_filterTimer.stop();
    try {
        // The dataset object itself is kept, with its grid and connections; the next ensureDataset
        // attaches it to the transaction then in use.
        if (m_dataset) {
            m_dataset->close();
            // Lets go of the prepared statements: none may outlive a reconnection.
            m_dataset->setTransaction(m_dataset->transaction());
        }
    } catch (const std::exception &e) {
        masterlist::report("UK.FC.72", e);
    }
}

// --- enabling -------------------------------------------------------------------

void TForm_Klienci::updateActions()
{
    const bool open = m_dataset && m_dataset->isOpen();
    const bool browsing = open && !m_dataset->isEditing();
    const qint64 id = open ? m_dataset->currentId() : 0;
    QString email;
    if (open && id != 0)
        email = m_dataset->value(col::EMAIL).toString().trimmed();
    aDodaj->setEnabled(browsing);
    aEdytuj->setEnabled(browsing && id != 0);
    aUsun->setEnabled(browsing && id != 0);
    aWybierz->setEnabled(browsing && id != 0 && m_mode == ChooseMode);
    m_okButton->setEnabled(browsing && id != 0);
    aEMail->setEnabled(!email.isEmpty());
    aDrukuj->setEnabled(browsing);
}

// --- sorting and filtering ------------------------------------------------------

void TForm_Klienci::onSortRequested(const QString &field)
{
    try {
        // If sorting throws, the assignment does not happen and the old order stays. The new order
        // is also the one later loads use and the settings store.
        m_orderBy = SortGridBy(*m_grid, field, m_orderBy);
    } catch (const std::exception &e) {
        masterlist::report("UK.OTK.405", e);
    }
    updateActions();
}

void TForm_Klienci::onFilterEdited()
{
    m_filterTimer.start();
}

// Return skips the delay and moves the focus to the list, ready for picking a row by keyboard.
void TForm_Klienci::onFilterReturn()
{
    reloadList();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TForm_Klienci::onFieldButton()
{
    // A click within 50 ms of the menu closing would otherwise let the old timer release the
    // button under the newly opened menu.
    m_buttonRelease.stop();
    m_fieldButton->setDown(true);
    m_fieldMenu->popup(m_fieldButton->mapToGlobal(QPoint(0, m_fieldButton->height())));
}

// --- actions ----------------------------------------------------------------------

void TForm_Klienci::choose()
{
    if (m_mode != ChooseMode || !m_okButton->isEnabled() || !m_dataset || !m_dataset->isOpen())
        return;
    const qint64 id = m_dataset->currentId();
    if (id == 0)
        return;
    m_chosen.id = id;
    m_chosen.name = m_dataset->value(col::NAZWISKO).toString();
    m_chosen.email = m_dataset->value(col::EMAIL).toString();
    accept();
}

ListDialog::RecordSteps TForm_Klienci::recordSteps()
{
    RecordSteps steps;
    steps.dataset = m_dataset.get();
    steps.addTag = "UK.aDE.161";
    steps.editTag = "UK.aEE.177";
    steps.deleteTag = "UK.aUE.193";
    steps.appendRow = [this] { m_dataset->append(); };
    steps.runEditor = [this] {
        // A new row has no PESEL yet, so only a changed one is warned about.
        m_peselBefore = m_dataset->value(col::PESEL).toString().trimmed();
        if (GridColumn *rabat = m_grid->mutableColumn(col::RABAT))
            rabat->spinMax = m_maxRabat;
        TForm_EdycjaTabeli *editor = TForm_EdycjaTabeli::instance();
        if (!editor)
            throw fb::Error(fb::ErrorKind::Usage, QStringLiteral("Brak okna edycji rekordu."));
        editor->setRowWatcher([this](TForm_EdycjaTabeli &e, const QString &field) { watchBuyer(e, field); });
        editor->execute(QStringLiteral("Edycja klienta"), *m_grid);
    };
    steps.reopenOnFollowingRow = true;
    steps.removeRow = [this](qint64) {
        return TDM::instance().DeleteRecord(*m_dataset, schema::table::KLIENCI, col::NAZWISKO, false);
    };
    return steps;
}

void TForm_Klienci::watchBuyer(TForm_EdycjaTabeli &editor, const QString &field)
{
    // A client without a kind or country (a new one) gets them from what is
    // typed as its identifier, until the user chooses them.
    if (field.isEmpty()) {
        m_kindFollows = editor.liveValue(col::RODZAJ).isEmpty();
        m_countryFollows = editor.liveValue(col::KRAJ).isEmpty();
        m_autoKind.clear();
        m_autoCountry.clear();
    } else if (field == col::RODZAJ && editor.liveValue(col::RODZAJ) != m_autoKind) {
        m_kindFollows = false;
    } else if (field == col::KRAJ && editor.liveValue(col::KRAJ) != m_autoCountry) {
        m_countryFollows = false;
    }
    const QString taxId = editor.liveValue(col::NIP);
    if (m_kindFollows) {
        m_autoKind = buyer::kindForTaxId(taxId);
        if (editor.liveValue(col::RODZAJ) != m_autoKind)
            editor.setFieldValue(col::RODZAJ, m_autoKind);
    }
    if (m_countryFollows) {
        const QString kind = editor.liveValue(col::RODZAJ);
        QString country = editor.liveValue(col::KRAJ);
        if (kind == buyer::EuCompany)
            country = buyer::countryOfVatEuNumber(taxId);
        else if (kind != buyer::Foreign || country.isEmpty())
            country = buyer::kDefaultCountry;
        if (!country.isEmpty() && country != editor.liveValue(col::KRAJ))
            editor.setFieldValue(col::KRAJ, country);
        m_autoCountry = editor.liveValue(col::KRAJ);
    }
    editor.setHint(buyer::taxIdWarning(editor.liveValue(col::RODZAJ), taxId, editor.liveValue(col::KRAJ)));
}

void TForm_Klienci::warnOnPesel(const fb::Dataset &ds) const
{
    // A wrong PESEL is written as typed (it may be corrected later), but said.
    if (!ds.hasField(col::PESEL))
        return;
    const QString pesel = ds.value(col::PESEL).toString().trimmed();
    if (pesel.isEmpty() || pesel == m_peselBefore || invoicing::isValidPesel(pesel))
        return;
    Prompts::instance().warn(appTitle(),
                             QStringLiteral("PESEL \"%1\" jest niepoprawny: powinien mieć 11 cyfr "
                                            "ze zgodną cyfrą kontrolną.\nDane klienta zostaną zapisane, "
                                            "ale sprawdź numer.")
                                 .arg(pesel));
}

void TForm_Klienci::onAdd()
{
    addRecord(recordSteps());
}

void TForm_Klienci::onEdit()
{
    editRecord(recordSteps());
}

void TForm_Klienci::onDelete()
{
    deleteRecord(recordSteps());
}

void TForm_Klienci::onEMail()
{
    if (!aEMail->isEnabled() || !m_dataset || !m_dataset->isOpen())
        return;
    MailMessage message;
    message.to = m_dataset->value(col::EMAIL).toString().trimmed();
    if (message.to.isEmpty())
        return;
    // The notifications' hand-over: the stored text reaches the mail program
    // only as one checked address, never as more recipients or headers.
    MailHandOver handOver(m_mailOpener);
    QString text;
    switch (handOver.open(message)) {
    case MailHandOver::Result::Opened:
        return;
    case MailHandOver::Result::BadAddress:
        text = QStringLiteral("Adres e-mail klienta jest nieprawidłowy:\n%1\n\n"
                              "Wpisz w polu „Email” jeden adres, np. jan.kowalski@example.com.")
                   .arg(message.to);
        break;
    case MailHandOver::Result::NoMailProgram:
        text = MailHandOver::noMailProgramText();
        break;
    case MailHandOver::Result::Failed:
        text = QStringLiteral("Nie można otworzyć programu pocztowego:\n") + handOver.error();
        break;
    }
    if (TDM::exists())
        TDM::instance().ReportError(QStringLiteral("UK.aEME.530"), handOver.error());
    Prompts::instance().warn(appTitle(), text);
}

// --- printing -----------------------------------------------------------------------

void TForm_Klienci::onPrint()
{
    if (!aDrukuj->isEnabled())
        return;
    masterlist::printList(this, m_grid, m_dataset.get(), openPrintout,
                          PrintoutId::Clients,
                          masterlist::clientsPrintValues(typedFilters()), "UK.aDrukuj");
}

QList<masterlist::TypedFilter> TForm_Klienci::typedFilters() const
{
    QList<masterlist::TypedFilter> boxes;
    for (const QLineEdit *edit : {m_nameEdit, m_addressEdit, m_fieldEdit})
        boxes.append({edit->placeholderText(), edit->text()});
    return boxes;
}

} // namespace hv
