#include "invoicing/ui/TForm_Faktury.h"

#include "core/schema/Schema.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/Prompts.h"
#include "data/Session.h"
#include "data/base/AppPaths.h"
#include "data/base/IniFile.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "invoicing/InvoiceDocuments.h"
#include "invoicing/InvoiceEdit.h"
#include "invoicing/InvoiceNumbering.h"
#include "invoicing/IssuedInvoice.h"
#include "invoicing/KsefExport.h"
#include "invoicing/KsefState.h"
#include "invoicing/ksef/OfflineCode.h"
#include "invoicing/ksef/KsefDeadline.h"
#include "data/TaxIds.h"
#include "invoicing/ui/CorrectionSteps.h"
#include "invoicing/ui/KsefSendControl.h"
#include "invoicing/ui/TForm_FakturyEdycja.h"
#include "ui/lists/MasterListKit.h"
#include "ui/Choosers.h"
#include "ui/ChosenValueEdit.h"
#include "ui/WaitCursor.h"
#include "ui/DateRangeFilter.h"
#include "ui/grid/CellFormat.h"
#include "ui/grid/CellPainter.h"
#include "ui/grid/GridColumn.h"
#include "ui/grid/GridSort.h"
#include "ui/grid/IconPainter.h"
#include "ui/grid/ListGrid.h"

#include <QAction>
#include <QProgressBar>
#include <QFileInfo>
#include <QKeySequence>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace hv {

namespace {

namespace col = schema::col;

using masterlist::report;

const QString kType = col::TYP;
const QString kClosed = col::ZAMKNIETE;
const QString kLink = col::FAKTURAPROF;

// Reports under tag and shows the user what went wrong.
void reportShown(const char *tag, const QString &what, const std::exception &e)
{
    // Without the data module there is nothing to report through, so the error is dropped here.
    if (!TDM::exists())
        return;
    QString text = what;
    const auto *fe = dynamic_cast<const fb::Error *>(&e);
    // An InvoiceError already carries text meant for the user and is added as it is. A lock
    // conflict gets an explanation ahead of the database message, and other errors show that
    // message alone.
    if (dynamic_cast<const invoicing::InvoiceError *>(&e)) {
        text += QString::fromUtf8(e.what());
    } else if (fe && fe->isLockConflict()) {
        text += QStringLiteral("Dokument jest właśnie zmieniany na innym stanowisku.\n"
                               "Nic nie zostało zapisane. Spróbuj ponownie za chwilę.\n\n")
                + errorMessage(e);
    } else {
        text += errorMessage(e);
    }
    TDM::instance().ReportError(QString::fromLatin1(tag), text, true);
}

// A text the window makes of the whole row, in its colour ("Faktura wg
// Proformy", "KSeF"); the current cell keeps the selection's colour to stay readable.
class RowTextPainter : public CellPainter
{
public:
    using Cell = std::function<TForm_Faktury::LinkCell(int row)>;
    explicit RowTextPainter(Cell cellOf) : m_cellOf(std::move(cellOf)) {}
    void paint(const CellContext &cell) const override
    {
        const TForm_Faktury::LinkCell link = m_cellOf(cell.index.row());
        drawText(cell, link.text, cell.rect.adjusted(kTextMargin, 0, -kTextMargin, 0), cell.alignment,
                 cell.currentCell || !link.color.isValid() ? cell.foreground : link.color);
    }

private:
    Cell m_cellOf;
};

QColor ksefColor(invoicing::KsefStage stage)
{
    using S = invoicing::KsefStage;
    switch (stage) {
    case S::Draft:
    case S::Outside:
        return QColor(128, 128, 128);
    case S::Waiting:
        return QColor(176, 96, 0);
    case S::Late:
    case S::Rejected:
        return QColor(200, 0, 0);
    case S::Accepted:
        return QColor(0, 128, 0);
    case S::None:
        break;
    }
    return QColor(0, 0, 0);
}

// An order the list may be kept in: one of its shown columns that the list's
// statement can order by, optionally descending; anything else gives "ID".
QString listOrder(const ListGrid &grid, const QString &order)
{
    static const QRegularExpression form(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)(\\s+desc)?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(order);
    const GridColumn *c = m.hasMatch() ? grid.findColumn(m.captured(1)) : nullptr;
    if (!c || c->fixed || !c->sortable)
        return TForm_Faktury::defaultOrder();
    if (c->field != col::ID && invoicing::invoiceOrderBy(c->field) == col::ID)
        return TForm_Faktury::defaultOrder();
    return m.capturedLength(2) > 0 ? c->field + QStringLiteral(" desc") : c->field;
}

} // namespace

TForm_Faktury::TForm_Faktury(QWidget *parent)
    : ListDialog(parent, QStringLiteral("TForm_Faktury"), QStringLiteral("Faktury"), QSize(1080, 520),
                 placementSection())
{
    createActions();
    createLayout();
    finishBuilding();

    m_editor = new TForm_FakturyEdycja(this);
    m_workingDays = std::make_unique<invoicing::WorkingDays>(AppPaths::programFolder());
    // Read once: it opens the sealed certificate file.
    m_offlineCertificate = invoicing::ksef::hasOfflineCertificate();

    connect(m_dates, &DateRangeFilter::reloadRequested, this, &TForm_Faktury::reloadList);
    connect(m_dates, &DateRangeFilter::leaveRequested, this, [this] { m_grid->setFocus(Qt::OtherFocusReason); });
    // Without a client every change of the dates turns the date filter back on.
    m_dates->setRequiredWhen([this] { return m_clientId == 0; });
    // The month button sets the month it shows at once and leaves the tick box alone.
    m_dates->setMonthOnPress(true);
    m_dates->setMonthTicksFilter(false);

    takeSettingsSlot(SettingsSlot::InvoiceList);
    claimInstance();
    updateActions();
}

TForm_Faktury::~TForm_Faktury()
{
    releaseInstance();
    m_grid->setDataset(nullptr);
}

// --- building ------------------------------------------------------------------

void TForm_Faktury::createActions()
{
    using masterlist::makeAction;
    using masterlist::themed;
    createListActions(Searching::None);
    aDodaj->setText(QStringLiteral("Dodaj fakturę"));
    aDodaj->setToolTip(QStringLiteral("Dodaj Fakturę"));
    aDodajProforme = makeAction(this, "aDodajProforme", QStringLiteral("Dodaj Proformę"),
                                themed(this, "document-new", QStyle::SP_FileIcon));
    aDodajWgProformy = makeAction(this, "aDodajWgProformy", QStringLiteral("Dodaj Fakturę wg Proformy"),
                                  themed(this, "document-export", QStyle::SP_ArrowForward));
    aDrukuj = makeAction(this, "aDrukuj", QStringLiteral("Faktura"), themed(this, "document-print", QStyle::SP_DialogSaveButton));
    aDrukuj->setToolTip(QStringLiteral("Drukuj fakturę..."));
    aPrzeladuj = masterlist::makeListAction(this, masterlist::ListAction::Przeladuj);
    aEksportXml = makeAction(this, "aEksportXml", QStringLiteral("Eksport XML"),
                             themed(this, "document-save-as", QStyle::SP_DialogSaveButton));
    aEksportXml->setToolTip(QStringLiteral("Zapisz plik KSeF (XML) faktury... (Ctrl+E)"));
    aZapiszUpo = makeAction(this, "aZapiszUpo", QStringLiteral("Zapisz UPO"),
                            themed(this, "document-save", QStyle::SP_DialogSaveButton));
    aZapiszUpo->setToolTip(QStringLiteral("Zapisz urzędowe poświadczenie odbioru (UPO) faktury przyjętej w KSeF..."));

    aKorekta = makeAction(this, "aKorekta", QStringLiteral("Korekta"),
                          themed(this, "document-edit", QStyle::SP_FileDialogContentsView));
    aKorekta->setToolTip(QStringLiteral("Wystaw fakturę korygującą do wystawionej faktury (Ctrl+Shift+K)"));
    aBlednyNip = makeAction(this, "aBlednyNip", QStringLiteral("Błędny NIP nabywcy"),
                            themed(this, "edit-clear", QStyle::SP_DialogResetButton));
    aBlednyNip->setToolTip(QStringLiteral("Korekta do zera i nowa faktura dla właściwego nabywcy"));
    aKorektaTechniczna = makeAction(this, "aKorektaTechniczna", QStringLiteral("Korekta techniczna"),
                                    themed(this, "view-refresh", QStyle::SP_BrowserReload));
    aKorektaTechniczna->setToolTip(QStringLiteral("Plik faktury odrzuconej przez KSeF zbudowany ponownie i wysłany"));
    connect(aKorekta, &QAction::triggered, this, &TForm_Faktury::onCorrection);
    connect(aBlednyNip, &QAction::triggered, this, &TForm_Faktury::onWrongNip);
    connect(aKorektaTechniczna, &QAction::triggered, this, &TForm_Faktury::onTechnicalCorrection);
    m_correctionMenu = new QMenu(this);
    m_correctionMenu->setObjectName(QStringLiteral("pmKorekta"));
    m_correctionMenu->addActions({aKorekta, aBlednyNip, aKorektaTechniczna});
    connect(m_correctionMenu, &QMenu::aboutToShow, this, &TForm_Faktury::updateActions);

    connect(aDodajProforme, &QAction::triggered, this, [this] { addDocument(invoicing::kProforma); });
    connect(aDodajWgProformy, &QAction::triggered, this, &TForm_Faktury::addFromProforma);
    connect(aDrukuj, &QAction::triggered, this, &TForm_Faktury::onPrint);
    connect(aPrzeladuj, &QAction::triggered, this, &TForm_Faktury::onReload);
    connect(aEksportXml, &QAction::triggered, this, &TForm_Faktury::onExportXml);
    connect(aZapiszUpo, &QAction::triggered, this, &TForm_Faktury::onSaveUpo);

    m_addMenu = new QMenu(this);
    m_addMenu->setObjectName(QStringLiteral("pmDodaj"));
    m_addMenu->addActions({aDodaj, aDodajProforme, aDodajWgProformy});
    // The actions are brought up to date before the menu shows.
    connect(m_addMenu, &QMenu::aboutToShow, this, &TForm_Faktury::updateActions);
}

void TForm_Faktury::createLayout()
{
    QVBoxLayout *layout = createListLayout();
    createGrid(Searching::None);

    m_ksefSend = new KsefSendControl(this, [this] {
        if (!m_editor || !m_editor->isVisible())
            reloadList();
    });
    QToolBar *toolBar = createToolBar("tbFaktury", {aDodaj, aEdytuj, aUsun, nullptr, aDrukuj, aEksportXml,
                                                    m_ksefSend->action(), aPrzeladuj});
    m_ksefSend->placeIn(toolBar);
    // "Korekta" corrects; its arrow drops the wrong NIP and the technical correction down.
    // After the sending's progress, which it makes way for in a narrow window.
    toolBar->addSeparator();
    toolBar->addAction(aKorekta);
    if (auto *correct = qobject_cast<QToolButton *>(toolBar->widgetForAction(aKorekta))) {
        correct->setObjectName(QStringLiteral("btKorekta"));
        correct->setMenu(m_correctionMenu);
        correct->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // The add button adds a VAT invoice; its arrow drops the three ways down.
    m_addButton = qobject_cast<QToolButton *>(toolBar->widgetForAction(aDodaj));
    if (m_addButton) {
        m_addButton->setObjectName(QStringLiteral("btDodaj"));
        m_addButton->setMenu(m_addMenu);
        m_addButton->setPopupMode(QToolButton::MenuButtonPopup);
    }
    if (auto *reload = qobject_cast<QToolButton *>(toolBar->widgetForAction(aPrzeladuj)))
        reload->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(toolBar);
    // A row of its own, as in the other lists: inside the tool bar a narrow window would hide it.
    layout->addWidget(createFilterBar());

    setUpGrid();
    layout->addWidget(m_grid, 1);
    createShortcuts(aDrukuj, nullptr);
    // Like the list's other shortcuts: only while the list has the focus.
    aEksportXml->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    aEksportXml->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_grid->addAction(aEksportXml);
    aKorekta->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K));
    aKorekta->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_grid->addAction(aKorekta);
}

QWidget *TForm_Faktury::createFilterBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnFiltr"));
    auto *fl = new QHBoxLayout(bar);
    fl->setContentsMargins(2, 0, 2, 0);
    fl->setSpacing(4);
    fl->addWidget(new QLabel(QStringLiteral("Filtr:"), bar));

    // The client box shows what was chosen; typing does not change it.
    const ChosenValueBox client =
        addChosenValueBox(fl, m_grid, QStringLiteral("edKlient"), QStringLiteral("btKlient"), QStringLiteral("Klient"));
    m_clientEdit = client.edit;
    m_clientButton = client.button;
    m_clientEdit->setMinimumWidth(160);
    connect(client.edit, &ChosenValueEdit::cleared, this, &TForm_Faktury::clearClientFilter);
    connect(m_clientButton, &QToolButton::clicked, this, &TForm_Faktury::onClientButton);
    fl->addSpacing(6);

    m_dateKind = new QComboBox(bar);
    m_dateKind->setObjectName(QStringLiteral("cbRodzajDaty"));
    m_dateKind->addItem(QStringLiteral("Wystawiono"), QString(col::DATAW));
    m_dateKind->addItem(QStringLiteral("Sprzedano"), QString(col::DATAS));
    m_dateKind->addItem(QStringLiteral("Termin"), QString(col::TERMIN));
    connect(m_dateKind, &QComboBox::activated, this, [this] {
        m_dates->setOn(true);
        m_dates->scheduleReload();
    });
    fl->addWidget(m_dateKind);

    m_dates = new DateRangeFilter(bar);
    fl->addWidget(m_dates);
    fl->addSpacing(6);

    fl->addWidget(new QLabel(QStringLiteral("Typ"), bar));
    const auto typeButton = [&](QToolButton *&b, const char *name, const QString &text, const QString &hint) {
        b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setCheckable(true);
        b->setText(text);
        b->setToolTip(hint);
        connect(b, &QToolButton::toggled, this, [this, b](bool checked) { onTypeToggled(b, checked); });
        fl->addWidget(b);
    };
    typeButton(m_typeF, "btTypF", QStringLiteral("F"), QStringLiteral("Faktura"));
    typeButton(m_typeP, "btTypP", QStringLiteral("P"), QStringLiteral("Proforma"));
    fl->addStretch(1);
    return bar;
}

void TForm_Faktury::setUpGrid()
{
    using GC = GridColumn;
    const auto closedIcon = masterlist::themed(this, "object-locked", QStyle::SP_DialogApplyButton);
    m_grid->setColumns({
        GC::text(col::ID, QStringLiteral("ID"), 60).alignRight(),
        GC::text(kType, QStringLiteral("Typ"), 70)
            .formatted([](const QVariant &) { return QString(); })
            .paintedBy(std::make_shared<RowTextPainter>([this](int row) { return typeCell(row); })),
        // A draft has no number until it is issued.
        GC::text(col::NUMER, QStringLiteral("Numer"), 100).formatted([](const QVariant &v) {
            return invoicing::shownNumber(v.toString());
        }),
        // Beside the number: what may be done with the invoice depends on it.
        GC::text(col::KSEF, QStringLiteral("KSeF"), 250)
            .formatted([](const QVariant &) { return QString(); })
            .paintedBy(std::make_shared<RowTextPainter>([this](int row) { return ksefCell(row); })),
        GC::text(col::DATAW, QStringLiteral("Wystawiono"), 70).centred().formatted(cellformat::date()),
        GC::text(col::DATAS, QStringLiteral("Sprzedano"), 70).centred().formatted(cellformat::date()),
        GC::text(col::TERMIN, QStringLiteral("Termin"), 70).centred().formatted(cellformat::date()),
        GC::text(QStringLiteral("_TerminDni"), QStringLiteral("Dni"), 40).alignRight(),
        GC::text(col::SPOSOB, QStringLiteral("Sposób zapłaty"), 70),
        GC::text(col::WALUTA, QStringLiteral("Waluta"), 60),
        // The icon alone tells a closed document.
        GC::text(kClosed, QStringLiteral("Zamknięte"), 60)
            .formatted([](const QVariant &) { return QString(); })
            .paintedBy(std::make_shared<IconPainter>([closedIcon](const QModelIndex &, const QVariant &v) {
                return v.toString().trimmed() == QLatin1String("T") ? closedIcon : QIcon();
            })),
        GC::text(col::ZAPLACONO, QStringLiteral("Zapłacono"), 60).centred().formatted(cellformat::flag()),
        GC::text(col::NAZWISKO, QStringLiteral("Klient"), 200),
        GC::text(QStringLiteral("NRFAKPROF"), QStringLiteral("Faktura wg Proformy"), 100)
            .paintedBy(std::make_shared<RowTextPainter>([this](int row) { return proformaLink(row); })),
        GC::key(col::KLIENT_ID),
        GC::key(kLink),
    });
    m_grid->setFirstColumnPinned(true);
    createContextMenu("pmFaktury",
                      {aDodaj, aDodajProforme, aDodajWgProformy, aEdytuj, aUsun, nullptr, aDrukuj, aEksportXml, aZapiszUpo,
                       m_ksefSend->action(), m_ksefSend->outageAction(), nullptr, aKorekta, aBlednyNip,
                       aKorektaTechniczna});
    connect(m_grid, &ListGrid::sortRequested, this, &TForm_Faktury::onSortRequested);
    connect(m_grid, &ListGrid::fetchFailed, this,
            [](const QString &message) { report("UF.OTF.548", fb::Error(fb::ErrorKind::Other, message)); });
}

QToolButton *TForm_Faktury::typeButton(char type) const
{
    return type == invoicing::kVatInvoice ? m_typeF : type == invoicing::kProforma ? m_typeP : nullptr;
}

// Gives one of three answers: a document that is not a pro-forma has no link to show, a pro-forma
// without a link has no invoice yet, and otherwise the invoice's number is shown. Type and link
// are read from the given row, not from the current one.
TForm_Faktury::LinkCell TForm_Faktury::proformaLink(int row) const
{
    // Painting can ask while the dataset is missing or closed, or for a row that has gone; an
    // empty cell is returned then.
    if (!m_dataset || !m_dataset->isOpen() || row < 0 || row >= m_dataset->rowCount())
        return {};
    const QString type = m_dataset->value(row, m_dataset->fieldIndex(kType)).toString().trimmed();
    if (type != QLatin1String("P"))
        return {QStringLiteral("Nie dotyczy"), QColor(170, 170, 170)};
    if (m_dataset->value(row, m_dataset->fieldIndex(kLink)).toLongLong() <= 0)
        return {QStringLiteral("Nie utworzono"), QColor(128, 0, 0)};
    return {m_dataset->value(row, m_dataset->fieldIndex(QStringLiteral("NRFAKPROF"))).toString(), QColor(0, 0, 0)};
}

TForm_Faktury::LinkCell TForm_Faktury::typeCell(int row) const
{
    if (!m_dataset || !m_dataset->isOpen() || row < 0 || row >= m_dataset->rowCount())
        return {};
    const QString type = m_dataset->value(row, m_dataset->fieldIndex(kType)).toString().trimmed();
    if (type.isEmpty())
        return {};
    const bool outside = m_dataset->value(row, m_dataset->fieldIndex(col::KSEF)).toString().trimmed() == u"P";
    return {invoicing::typeCaption(type.at(0).toLatin1(), m_printAs, outside), QColor()};
}

TForm_Faktury::LinkCell TForm_Faktury::ksefCell(int row) const
{
    if (!m_dataset || !m_dataset->isOpen() || row < 0 || row >= m_dataset->rowCount())
        return {};
    const auto text = [&](const QString &field) {
        return m_dataset->value(row, m_dataset->fieldIndex(field)).toString();
    };
    const QString type = text(kType).trimmed();
    invoicing::KsefFacts facts{type == u"P" ? invoicing::kProforma : invoicing::kVatInvoice, text(col::KSEF),
                               text(col::KSEFNUMER), text(col::KSEFPOWOD),
                               m_dataset->value(row, m_dataset->fieldIndex(col::DATAW)).toDate()};
    if (m_outage.isSet())
        facts.deadline = invoicing::ksef::sendingDeadline(facts.issued, *m_workingDays, m_outage);
    const invoicing::KsefStatus status = invoicing::ksefStatus(facts, *m_workingDays, QDate::currentDate());
    QString shown = status.text;
    // KSeF takes a correction only after the invoice it corrects has its number.
    const QString original = text(QStringLiteral("_KsefKorygowanej")).trimmed();
    if (type == u"K" && facts.state.trimmed() == u"W" && (original == u"W" || original == u"O"))
        shown += QStringLiteral(", po numerze KSeF faktury korygowanej");
    // Without an Offline certificate a copy of it may not be handed over yet.
    if (status.notInKsef() && !m_offlineCertificate)
        shown += QStringLiteral(" · nie wydawać");
    return {shown, ksefColor(status.stage)};
}

// --- settings ---------------------------------------------------------------------

void TForm_Faktury::loadOwnSettings(IniFile &ini)
{
    // The order goes into the statement: only a column of the list passes.
    m_orderBy = listOrder(*m_grid, ini.readString(settingsSection(), QStringLiteral("OrderBy"), defaultOrder()));
}

void TForm_Faktury::saveOwnSettings(IniFile &ini)
{
    ini.writeString(settingsSection(), QStringLiteral("OrderBy"), m_orderBy);
}

// --- opening and reading -------------------------------------------------------------

void TForm_Faktury::prepare(qint64 clientId, const QString &clientName)
{
    beginOpening(ListMode);
    m_dates->cancelReload();
    m_ksefSend->attach();
    m_printAs = TDM::exists() ? invoicing::printAsTitle(TDM::instance()) : QStringLiteral("Faktura");

    m_clientId = clientId;
    QString name = clientName;
    if (clientId != 0 && name.isEmpty() && TDM::exists())
        name = TDM::instance().ClientName(clientId);
    m_clientEdit->setText(clientId != 0 ? name : QString());

    const QDate today = QDate::currentDate();
    m_dates->resetMonthChooser(today);
    // The first opening shows this month; later ones keep the range last used.
    if (m_firstOpening)
        m_dates->setRange(QDate(today.year(), today.month(), 1), QDate(today.year(), today.month(), today.daysInMonth()));
    m_firstOpening = false;
    m_dates->setOn(clientId == 0);
    for (QToolButton *b : {m_typeF, m_typeP}) {
        const QSignalBlocker block(b);
        b->setChecked(false);
    }
    m_dates->cancelReload();

    loadList(0);
    endOpening();
}

void TForm_Faktury::execute(qint64 clientId, const QString &clientName)
{
    prepare(clientId, clientName);
    exec();
}

void TForm_Faktury::ensureDataset()
{
    fb::Transaction &tr = requireSession().transaction();
    if (m_dataset) {
        masterlist::followTransaction(*m_dataset, tr);
        return;
    }
    m_dataset = std::make_unique<fb::Dataset>(tr);
    m_dataset->setObjectName(QStringLiteral("sqlFaktury"));
    m_dataset->setUpdateTable(schema::table::FAKTURY);
    m_dataset->setFetchBlock(fb::Dataset::kGridBlock);
    m_dataset->setFarJumps(true);
    m_grid->setDataset(m_dataset.get());
    connect(m_dataset.get(), &fb::Dataset::currentRowChanged, this, &TForm_Faktury::updateActions);
    connect(m_dataset.get(), &fb::Dataset::dataChanged, this, &TForm_Faktury::updateActions);
}

void TForm_Faktury::reloadList()
{
    // A reload still waiting would repeat the same work, so it is cancelled before the list is
    // read at once.
    m_dates->cancelReload();
    loadList(m_dataset && m_dataset->isOpen() ? m_dataset->currentId() : 0);
}

void TForm_Faktury::loadList(qint64 locateId)
{
    WaitCursor wait;
    try {
        ensureDataset();
        m_outage = invoicing::ksef::readKsefOutage(m_dataset->transaction());
        invoicing::InvoiceFilter filter;
        filter.clientId = m_clientId;
        filter.dates = m_dates->isOn();
        filter.dateColumn = m_dateKind->currentData().toString();
        filter.type = m_typeF->isChecked() ? invoicing::kVatInvoice
                      : m_typeP->isChecked() ? invoicing::kProforma
                                             : char(0);
        filter.orderBy = m_orderBy;
        fb::Dataset::AfterScrollBlocker guard(*m_dataset);
        m_dataset->close();
        m_dataset->setSql(invoicing::invoiceListSql(filter));
        if (m_clientId != 0)
            m_dataset->setParam(QStringLiteral("KlientID"), m_clientId);
        if (filter.dates) {
            m_dataset->setParam(QStringLiteral("Data1"), m_dates->from());
            m_dataset->setParam(QStringLiteral("Data2"), m_dates->to());
        }
        m_dataset->open();
        if (locateId != 0)
            m_dataset->locate(locateId);
        m_grid->setSortMark(m_orderBy);
    } catch (const std::exception &e) {
        report("UF.OTF.548", e);
        // What could not be read is not shown.
        try {
            if (m_dataset)
                m_dataset->close();
        } catch (const std::exception &) {
        }
    }
    wait.release();
    updateActions();
}

// After the editor or a delete: the list read again on the document, the
// focus back on it.
void TForm_Faktury::reopenAt(qint64 id)
{
    try {
        // An edit may still be open when the editor returns or fails, and it is cancelled before
        // the rows are read again. What was to be kept must have been posted by then.
        if (m_dataset->isEditing())
            m_dataset->cancel();
        TDM::instance().ReopenAndLocate(*m_dataset, id);
    } catch (const std::exception &e) {
        report("UF.OTF.548", e);
    }
    m_grid->setFocus(Qt::OtherFocusReason);
    updateActions();
}

void TForm_Faktury::closeLists()
{
    // A pending reload is cancelled first, as it would otherwise open the dataset again after it
    // has been closed.
    m_dates->cancelReload();
    m_dates->closeMonthPanel();
    masterlist::closeReporting(m_dataset.get(), QStringLiteral("UF.FC.62"));
}

// --- enabling -------------------------------------------------------------------------

bool TForm_Faktury::currentIs(QLatin1StringView field, const char *value) const
{
    return m_dataset->value(field).toString().trimmed() == QLatin1String(value);
}

void TForm_Faktury::updateActions()
{
    const bool open = m_dataset && m_dataset->isOpen();
    const bool current = open && m_dataset->currentId() != 0;
    const bool closed = current && currentIs(col::ZAMKNIETE, "T");
    aDodaj->setEnabled(open);
    aDodajProforme->setEnabled(open);
    aDodajWgProformy->setEnabled(closed && currentIs(col::TYP, "P") && m_dataset->value(kLink).toLongLong() == 0);
    aEdytuj->setEnabled(current);
    aUsun->setEnabled(current);
    aDrukuj->setEnabled(closed);
    // Every document: one without a file is told why.
    aEksportXml->setEnabled(current);
    aZapiszUpo->setEnabled(current);
    // Issued VAT invoices are corrected; a rejected one is put right technically first.
    const bool issuedInvoice = closed && currentIs(col::TYP, "F") && !currentIs(col::KSEF, "");
    aKorekta->setEnabled(issuedInvoice && !currentIs(col::KSEF, "O"));
    aBlednyNip->setEnabled(issuedInvoice && !currentIs(col::KSEF, "O"));
    aKorektaTechniczna->setEnabled(current && currentIs(col::KSEF, "O"));
    aPrzeladuj->setEnabled(true);
}

// --- sorting and filters ------------------------------------------------------------

void TForm_Faktury::onSortRequested(const QString &field)
{
    // Only what the list's statement can order by ("Dni" too, though no table column holds it).
    const QString next = NextSortOrder(field, m_orderBy);
    // A field the statement cannot order by comes back as the default order and so differs from
    // the request; the click is then ignored and the present order stays.
    if (listOrder(*m_grid, next) != next)
        return;
    m_orderBy = next;
    reloadList();
}

void TForm_Faktury::onTypeToggled(QToolButton *button, bool checked)
{
    // Pressing one button releases the other, with its signals blocked so that the list is read
    // once. Releasing the pressed button skips this and leaves both up, which shows both types.
    if (checked) {
        QToolButton *other = button == m_typeF ? m_typeP : m_typeF;
        const QSignalBlocker block(other);
        other->setChecked(false);
    }
    reloadList();
}

void TForm_Faktury::clearClientFilter()
{
    // The client is cleared before the date filter is touched, because the filter's required
    // condition looks at m_clientId.
    m_clientId = 0;
    m_clientEdit->clear();
    m_dates->setOn(true);
    reloadList();
}

void TForm_Faktury::onClientButton()
{
    const auto &chooser = Choosers::client();
    if (!chooser)
        return;
    const ChosenClient c = chooser(m_clientId);
    // ID 0 means that nobody was chosen. In that case, or when the same client is chosen again,
    // the list is left as it is.
    if (c.id == 0 || c.id == m_clientId)
        return;
    m_clientId = c.id;
    m_clientEdit->setText(c.name);
    reloadList();
}

// --- actions -------------------------------------------------------------------------

void TForm_Faktury::onAdd()
{
    addDocument(invoicing::kVatInvoice);
}

void TForm_Faktury::addDocument(char type)
{
    // Both kinds share this path, but each is tested against its own action.
    QAction *action = type == invoicing::kProforma ? aDodajProforme : aDodaj;
    updateActions();
    if (!action->isEnabled())
        return;
    const auto &chooser = Choosers::client();
    if (!chooser)
        return;
    const ChosenClient c = chooser(m_clientId);
    // No client, no document (and no number drawn).
    if (c.id == 0) {
        m_grid->setFocus(Qt::OtherFocusReason);
        return;
    }
    invoicing::TDaneDoFaktury data;
    try {
        // This only gathers the data; errors are reported at this point, and the document itself
        // is written by createDocument below.
        data = invoicing::newDocumentData(TDM::instance(), type, c.id, QDate::currentDate());
    } catch (const std::exception &e) {
        reportShown("UF.DFP.275", QStringLiteral("Nie utworzono dokumentu.\n"), e);
        return;
    }
    createDocument(data);
}

void TForm_Faktury::addFromProforma()
{
    updateActions();
    if (!aDodajWgProformy->isEnabled())
        return;
    invoicing::TDaneDoFaktury data;
    try {
        data = invoicing::dataFromProforma(m_dataset->transaction(), m_dataset->currentId(), QDate::currentDate());
    } catch (const std::exception &e) {
        reportShown("UF.DFP.275", QStringLiteral("Nie utworzono faktury z proformy.\n"), e);
        // The row may have changed since the list was read, for example by being invoiced at
        // another workstation, so the list is refreshed to show its present state.
        reloadList();
        return;
    }
    createDocument(data);
}

qint64 TForm_Faktury::createDocument(const invoicing::TDaneDoFaktury &data)
{
    const qint64 previous = m_dataset && m_dataset->isOpen() ? m_dataset->currentId() : 0;
    qint64 id = 0;
    WaitCursor wait;
    try {
        ensureDataset();
        // The number, the row, the pro-forma's link and its lines: all or nothing.
        id = invoicing::createDocument(m_dataset->transaction(), data);
    } catch (const std::exception &e) {
        wait.release();
        reportShown("UF.DFP.275",
                    data.proformaId != 0 ? QStringLiteral("Nie utworzono faktury z proformy.\n")
                                         : QStringLiteral("Nie utworzono dokumentu.\n"),
                    e);
        loadList(previous);
        m_grid->setFocus(Qt::OtherFocusReason);
        return 0;
    }
    wait.release();
    openCreated(id, data.clientId, data.type == invoicing::kVatInvoice);
    return id;
}

void TForm_Faktury::openCreated(qint64 id, qint64 clientId, bool warnNip)
{
    loadList(id);
    if (!m_dataset->isOpen() || m_dataset->currentId() != id) {
        // The filters hide the new document: the list shows its client's documents instead.
        m_clientId = clientId;
        m_clientEdit->setText(TDM::instance().ClientName(clientId));
        m_dates->setOn(false);
        for (QToolButton *b : {m_typeF, m_typeP}) {
            const QSignalBlocker block(b);
            b->setChecked(false);
        }
        loadList(id);
    }
    try {
        if (!m_dataset->isOpen() || m_dataset->currentId() != id)
            throw invoicing::InvoiceError(QStringLiteral("Nowy dokument nie jest widoczny na liście.").toStdString());
        if (warnNip)
            warnOnNip();
        if (currentIs(col::ZAMKNIETE, "N"))
            m_dataset->edit();
        m_editor->Open(*m_dataset, 0);
    } catch (const std::exception &e) {
        reportShown("UF.DFP.275", QStringLiteral("Dokument został zapisany, ale nie można go otworzyć.\n"), e);
    }
    reopenAt(id);
}

void TForm_Faktury::onCorrection()
{
    updateActions();
    if (!aKorekta->isEnabled())
        return;
    const qint64 clientId = m_dataset->value(col::KLIENT_ID).toLongLong();
    const qint64 id = correction_steps::startCorrection(m_dataset->transaction(), m_dataset->currentId());
    if (id != 0)
        openCreated(id, clientId, false);
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TForm_Faktury::onWrongNip()
{
    updateActions();
    if (!aBlednyNip->isEnabled())
        return;
    const qint64 original = m_dataset->currentId();
    if (!correction_steps::confirmWrongNip(m_dataset->transaction(), original))
        return;
    const auto &chooser = Choosers::client();
    if (!chooser)
        return;
    const ChosenClient c = chooser(0);
    if (c.id == 0) {
        m_grid->setFocus(Qt::OtherFocusReason);
        return;
    }
    const qint64 id = correction_steps::correctWrongNip(m_dataset->transaction(), TDM::instance(), original, c.id);
    if (id != 0)
        openCreated(id, c.id, true);
    else
        reopenAt(original);
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TForm_Faktury::onTechnicalCorrection()
{
    updateActions();
    if (!aKorektaTechniczna->isEnabled())
        return;
    const qint64 id = m_dataset->currentId();
    correction_steps::technicalCorrection(m_dataset->transaction(), TDM::instance(), id);
    reopenAt(id);
}

void TForm_Faktury::warnOnNip()
{
    const QString nip = m_dataset->value(col::NIP).toString().trimmed();
    if (nip.isEmpty() || invoicing::isValidNip(nip))
        return;
    Prompts::instance().warn(
        appTitle(),
        QStringLiteral("NIP nabywcy \"%1\" (%2) jest niepoprawny: suma kontrolna się nie zgadza.\n"
                       "Faktura z błędnym NIP-em nie jest ważna dla firmy klienta. "
                       "Popraw NIP w danych klienta przed wydrukiem faktury.")
            .arg(nip, m_dataset->value(col::NAZWISKO).toString()));
}

void TForm_Faktury::onEdit()
{
    updateActions();
    if (!aEdytuj->isEnabled())
        return;
    const qint64 id = m_dataset->currentId();
    try {
        // A closed document opens read-only; the editor can reopen it.
        if (currentIs(col::ZAMKNIETE, "N"))
            m_dataset->edit();
        m_editor->Open(*m_dataset, 0);
    } catch (const std::exception &e) {
        reportShown("UF.aEE.173", QString(), e);
    }
    reopenAt(id);
}

void TForm_Faktury::onDelete()
{
    updateActions();
    if (!aUsun->isEnabled())
        return;
    const qint64 id = m_dataset->currentId();
    qint64 stay = id;
    bool releaseFailed = false;
    try {
        // The row and the release of the pro-forma it was made from: both or neither.
        const auto removeRow = [](fb::Dataset &rows) {
            return TDM::instance().DeleteRecord(rows, schema::table::FAKTURY, col::NUMER, false);
        };
        const invoicing::InvoiceEdit::Outcome deleted =
            invoicing::InvoiceEdit::deleteInvoice(*m_dataset, removeRow, &releaseFailed);
        if (deleted.ok())
            stay = m_dataset->isOpen() ? m_dataset->currentId() : 0;
        else if (!deleted.message.isEmpty())
            Prompts::instance().warn(appTitle(), deleted.message);
    } catch (const std::exception &e) {
        reportShown(releaseFailed ? "UF.APFP.320" : "UF.aUE.196", QStringLiteral("Dokument nie został usunięty.\n"), e);
    }
    reopenAt(stay);
}

void TForm_Faktury::onPrint()
{
    updateActions();
    if (!aDrukuj->isEnabled())
        return;
    m_editor->Print(*m_dataset, m_dataset->currentId(), true);
    // The state is worked out again after printing, in case the dataset's current row or its
    // values changed meanwhile.
    updateActions();
}

void TForm_Faktury::onExportXml()
{
    saveStoredFile(false);
}

void TForm_Faktury::onSaveUpo()
{
    saveStoredFile(true);
}

// The invoice's stored file, or the official receipt KSeF sent for it, into a
// file the user chooses, byte for byte.
void TForm_Faktury::saveStoredFile(bool receipt)
{
    updateActions();
    if (!aEksportXml->isEnabled())
        return;
    const QString caption = receipt ? QStringLiteral("Zapisz UPO") : QStringLiteral("Eksport XML");
    const QString type = m_dataset->value(kType).toString().trimmed();
    const QString refusal = invoicing::ksefExportRefusal(type == u"P" ? invoicing::kProforma : invoicing::kVatInvoice,
                                                         m_dataset->value(col::KSEF).toString());
    if (!refusal.isEmpty()) {
        Prompts::instance().warn(caption, refusal);
        return;
    }
    std::optional<invoicing::IssuedInvoice> issued;
    try {
        issued = invoicing::readIssuedInvoice(m_dataset->transaction(), m_dataset->currentId());
    } catch (const std::exception &e) {
        reportShown("UF.EXML.1", QStringLiteral("Nie odczytano pliku KSeF faktury.\n"), e);
        return;
    }
    if (!issued) {
        Prompts::instance().warn(caption, QStringLiteral("Faktura nie ma zapisanego pliku KSeF. Przeładuj listę."));
        return;
    }
    if (receipt && issued->upo.isEmpty()) {
        Prompts::instance().warn(caption, QStringLiteral("Faktura nie ma jeszcze UPO: KSeF wydaje je, gdy przyjmie "
                                                         "fakturę i nada jej numer."));
        return;
    }
    if (m_exportFolder.isEmpty())
        m_exportFolder = AppPaths::documentsFolder();
    QString name = invoicing::ksefFileName(issued->number);
    if (receipt)
        name.insert(name.size() - 4, QStringLiteral("_UPO"));
    const QString path = Prompts::instance().saveFile(caption, m_exportFolder, name,
                                                      QStringLiteral("Pliki XML (*.xml);;Wszystkie pliki (*)"));
    if (path.isEmpty())
        return;
    m_exportFolder = QFileInfo(path).absolutePath();
    QString error;
    bool written = false;
    {
        WaitCursor wait;
        written = invoicing::writeKsefFile(path, receipt ? issued->upo : issued->xml, &error);
    }
    if (!written && TDM::exists())
        TDM::instance().ReportError(QStringLiteral("UF.EXML.2"), error, true);
}

void TForm_Faktury::onReload()
{
    reloadList();
}

} // namespace hv
