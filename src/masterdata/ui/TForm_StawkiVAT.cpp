#include "masterdata/ui/TForm_StawkiVAT.h"

#include "core/schema/Schema.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/Money.h"
#include "data/PolishFormat.h"
#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "data/fb/Transaction.h"
#include "masterdata/MasterListQueries.h"
#include "ui/lists/MasterListKit.h"
#include "masterdata/ui/TForm_EdycjaTabeli.h"
#include "masterdata/ui/TableGrid.h"
#include "ui/Choosers.h"
#include "ui/grid/CellFormat.h"
#include "ui/grid/ListGrid.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

namespace hv {

namespace {

using masterlist::report;

} // namespace

// The field is computed per row, so the dataset's query must supply STAWKA and ZWOL. The handler
// captures nothing and does not depend on a window being alive.
void TForm_StawkiVAT::addRateText(fb::Dataset &rates)
{
    rates.addCalculatedField(rateTextField(), fb::FieldType::String, 8);
    rates.setCalcHandler([](fb::Dataset::CalcRow &row) {
        // A missing rate counts as zero. ZWOL is trimmed before the test, so "T " also means
        // exempt; any other value, null included, does not.
        const QVariant rate = row.value(schema::col::STAWKA);
        const bool exempt = row.value(schema::col::ZWOL).toString().trimmed() == u"T";
        row.setValue(rateTextField(), vatRateText(rate.isValid() ? rate.value<Money>() : Money(), exempt));
    });
}

TForm_StawkiVAT::TForm_StawkiVAT(QWidget *parent)
    : ListDialog(parent, QStringLiteral("Form_StawkiVAT"), QStringLiteral("Stawki VAT"), QSize(300, 340),
                 placementSection())
{
    createListActions(Searching::None);
    aWybierz = masterlist::makeAction(this, "aWybierz", QString());
    connect(aWybierz, &QAction::triggered, this, &TForm_StawkiVAT::choose);

    QVBoxLayout *layout = createListLayout();
    layout->addWidget(createToolBar("tbStawkiVAT", {aDodaj, aEdytuj, aUsun}));

    createGrid(Searching::None);
    m_grid->setColumns(gridColumns(tables::vatRates(), [](GridColumn &c) {
        if (c.field == schema::col::STAWKA)
            c.formatted(cellformat::withSuffix(cellformat::money(), QStringLiteral(" %")));
    }));
    layout->addWidget(m_grid, 1);
    finishBuilding();

    createShortcuts(nullptr, aWybierz);
    createContextMenu("pmStawkiVAT", {aDodaj, aUsun, aEdytuj});

    claimInstance();
    Choosers::vatRate() = [this](qint64 preselect) { return execute(ChooseMode, preselect); };
    updateActions();
}

TForm_StawkiVAT::~TForm_StawkiVAT()
{
    if (releaseInstance()) {
        Choosers::vatRate() = nullptr;
    }
    m_grid->setDataset(nullptr);
}

// --- opening and closing -------------------------------------------------------

qint64 TForm_StawkiVAT::execute(int mode, qint64 rateId)
{
    openWindow(mode, rateId);
    exec();
    closeWindow();
    return m_mode == ChooseMode ? m_chosenId : 0;
}

void TForm_StawkiVAT::openWindow(int mode, qint64 rateId)
{
    beginOpening(mode);
    // Without this a cancelled choice would return the ID from an earlier opening.
    m_chosenId = 0;
    masterlist::openReporting("USVAT.FS.40", [&] {
        ensureDataset();
        // Closing first makes the query run again, so rates changed since the last opening show
        // up.
        m_rates->close();
        m_rates->open();
        if (rateId != 0)
            m_rates->locate(rateId);
    });
    endOpening();
}

void TForm_StawkiVAT::closeLists()
{
    masterlist::closeReporting(m_rates.get(), QStringLiteral("USVAT.FC.53"));
}

void TForm_StawkiVAT::ensureDataset()
{
    fb::Transaction &tr = requireSession().transaction();
    if (masterlist::onTransaction(m_rates.get(), tr))
        return;
    // The shared transaction is made anew at each connection.
    m_grid->setDataset(nullptr);
    // The assignment destroys the previous dataset, which is why the grid lets go of it first. Its
    // connections end with it and are made again below.
    m_rates = std::make_unique<fb::Dataset>(tr);
    m_rates->setObjectName(QStringLiteral("sqlStawkiVAT"));
    m_rates->setUpdateTable(schema::table::STAWKIVAT);
    m_rates->setSql(masterlists::vatRates());
    m_grid->setDataset(m_rates.get());
    connect(m_rates.get(), &fb::Dataset::currentRowChanged, this, &TForm_StawkiVAT::updateActions);
    connect(m_rates.get(), &fb::Dataset::dataChanged, this, &TForm_StawkiVAT::updateActions);
}

void TForm_StawkiVAT::updateActions()
{
    const bool open = m_rates && m_rates->isOpen();
    // An open but empty list has the current ID 0, which leaves only adding enabled. Unlike the
    // last standard, the last rate may be deleted.
    const bool onRate = open && m_rates->currentId() != 0;
    aDodaj->setEnabled(open);
    aEdytuj->setEnabled(onRate);
    aUsun->setEnabled(onRate);
    aWybierz->setEnabled(onRate && m_mode == ChooseMode);
}

// --- actions -------------------------------------------------------------------

void TForm_StawkiVAT::choose()
{
    // Tests the state itself, so it does not rely on the action having been disabled.
    if (m_mode != ChooseMode || !m_rates || !m_rates->isOpen() || m_rates->currentId() == 0)
        return;
    // Stored before accept() ends the modal loop, as execute() reads it once the list is closed.
    m_chosenId = m_rates->currentId();
    accept();
}

void TForm_StawkiVAT::onAdd()
{
    addRecord(recordSteps());
}

void TForm_StawkiVAT::onEdit()
{
    editRecord(recordSteps());
}

ListDialog::RecordSteps TForm_StawkiVAT::recordSteps()
{
    RecordSteps steps;
    steps.dataset = m_rates.get();
    steps.addTag = "USVAT.aDE.86";
    steps.editTag = "USVAT.aEE.99";
    steps.deleteTag = "USVAT.aUE.108";
    steps.appendRow = [this] {
        m_rates->append();
        m_rates->setValue(schema::col::STAWKA, QVariant::fromValue(Money()));
        m_rates->setValue(schema::col::ZWOL, QStringLiteral("N"));
    };
    steps.runEditor = [this] {
        if (TForm_EdycjaTabeli *editor = TForm_EdycjaTabeli::instance())
            editor->execute(QStringLiteral("Edycja stawki VAT"), *m_grid);
    };
    // Standards that use the rate make the delete refuse.
    steps.reopenOnFollowingRow = true;
    steps.removeRow = [this](qint64) {
        return TDM::instance().DeleteRecord(*m_rates, schema::table::STAWKIVAT, schema::col::STAWKA, false);
    };
    return steps;
}

void TForm_StawkiVAT::onDelete()
{
    deleteRecord(recordSteps());
}

} // namespace hv
