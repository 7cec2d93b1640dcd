#include "masterdata/ui/TForm_PokojeNPosprzatane.h"

#include "core/schema/Schema.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/Session.h"
#include "data/UnitOfWork.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "data/fb/Transaction.h"
#include "masterdata/MasterListQueries.h"
#include "masterdata/ListPrintouts.h"
#include "documents/ui/PrintoutWindow.h"
#include "ui/lists/ListPrinting.h"
#include "ui/lists/MasterListKit.h"
#include "ui/MainFrame.h"
#include "ui/grid/CellFormat.h"
#include "ui/grid/CheckBoxPainter.h"
#include "ui/grid/ListGrid.h"
#include "ui/grid/ListShortcuts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace hv {

namespace {

using masterlist::report;

} // namespace

TForm_PokojeNPosprzatane::TForm_PokojeNPosprzatane(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_PokojeNPosprzatane"));
    setWindowTitle(QStringLiteral("Pokoje nieposprzątane"));
    setModal(true);
    resize(560, 400);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(3);

    QToolBar *toolBar = masterlist::makeToolBar(this);
    toolBar->setObjectName(QStringLiteral("tbPokojeNP"));
    auto *label = new QLabel(QStringLiteral("Filtr:"), toolBar);
    label->setContentsMargins(2, 0, 6, 0);
    toolBar->addWidget(label);
    const auto toggle = [this, toolBar](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QToolButton(toolBar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(caption);
        b->setToolTip(hint);
        b->setCheckable(true);
        b->setChecked(true);
        b->setAutoRaise(true);
        toolBar->addWidget(b);
        connect(b, &QToolButton::toggled, this, [this] {
            if (m_opened)
                reload();
        });
        return b;
    };
    m_notCleaned = toggle("sbNieposprzatane", QStringLiteral("Nieposprzątane"), QStringLiteral("Tylko pokoje nieposprzątane"));
    m_active = toggle("sbAktywne", QStringLiteral("Aktywne"), QStringLiteral("Tylko pokoje aktywne"));
    toolBar->addSeparator();
    aDrukuj = masterlist::makeAction(this, "aDrukuj", QStringLiteral("Drukuj..."),
                                     masterlist::themed(this, "document-print", QStyle::SP_DialogSaveButton));
    connect(aDrukuj, &QAction::triggered, this, &TForm_PokojeNPosprzatane::print);
    toolBar->addAction(aDrukuj);
    layout->addWidget(toolBar);

    m_grid = new ListGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // Letters are not searched here: Space ticks the current room.
    m_grid->setIncrementalSearch(false);
    layout->addWidget(m_grid, 1);

    auto greyed = [this](const QModelIndex &index) {
        return !masterlist::rowFlagSet(m_dataset.get(), index.row(), schema::col::AKTYWNY);
    };
    m_grid->setColumns({
        GridColumn::text(schema::col::POSPRZATANY, QStringLiteral("Posprzątany"), 80)
            .centred()
            .paintedBy(std::make_shared<CheckBoxPainter>(Qt::AlignHCenter))
            .unsortable(),
        GridColumn::text(schema::col::NUMER, QStringLiteral("Numer"), 90)
            .paintedBy(std::make_shared<GreyRowPainter>(greyed))
            .unsortable(),
        GridColumn::text(schema::col::AKTYWNY, QStringLiteral("Aktywny"), 60)
            .formatted(cellformat::flag())
            .paintedBy(std::make_shared<GreyRowPainter>(greyed))
            .unsortable(),
        GridColumn::text(schema::col::OPIS, QStringLiteral("Opis"), 280)
            .paintedBy(std::make_shared<GreyRowPainter>(greyed))
            .unsortable(),
        GridColumn::key(schema::col::ID),
    });
    masterlist::placeByColumns(this, m_grid);
    new ListShortcuts(m_grid, {nullptr, nullptr, aDrukuj, nullptr, nullptr, nullptr}, this);

    connect(m_grid, &ListGrid::checkBoxClicked, this, [this](const QModelIndex &index, const QString &field) {
        if (field.compare(schema::col::POSPRZATANY, Qt::CaseInsensitive) != 0)
            return;
        if (m_grid->goToRow(index.row()))
            toggleCurrent();
    });
    m_grid->installEventFilter(this);

    claimInstance();
}

TForm_PokojeNPosprzatane::~TForm_PokojeNPosprzatane()
{
    releaseInstance();
    m_grid->setDataset(nullptr);
}

void TForm_PokojeNPosprzatane::execute()
{
    openWindow();
    exec();
    closeWindow();
}

void TForm_PokojeNPosprzatane::openWindow()
{
    {
        // Pressing the buttons would emit toggled, and with the window already open each would
        // load the list. Blocked signals leave the single reload() below, which sees both buttons
        // in their final state.
        const QSignalBlocker b1(m_notCleaned);
        const QSignalBlocker b2(m_active);
        m_notCleaned->setChecked(true);
        m_active->setChecked(true);
    }
    // Set before loading, so that closeWindow() closes the list even when reload() has reported an
    // error.
    m_opened = true;
    reload();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TForm_PokojeNPosprzatane::closeWindow()
{
    // Makes a second call harmless: done() closes first, and execute() calls again after the modal
    // loop.
    if (!m_opened)
        return;
    m_opened = false;
    masterlist::closeReporting(m_dataset.get(), QStringLiteral("UPNP.FC.46"));
}

void TForm_PokojeNPosprzatane::done(int result)
{
    // Ends the dialog first and closes the list afterwards; leaving by a button, Esc or the title
    // bar comes through here.
    QDialog::done(result);
    closeWindow();
}

void TForm_PokojeNPosprzatane::ensureDataset()
{
    fb::Transaction &tr = requireSession().transaction();
    // The dataset is kept as long as it belongs to the current transaction, together with the
    // position that reload() wants to return to.
    if (m_dataset && &m_dataset->transaction() == &tr)
        return;
    // The shared transaction is made anew at each connection.
    m_grid->setDataset(nullptr);
    m_dataset = std::make_unique<fb::Dataset>(tr);
    m_dataset->setObjectName(QStringLiteral("sqlPokojeNP"));
    // No SQL is set here, because the query depends on the filter and reload() leaves it to
    // openRoomsToClean().
    m_dataset->setUpdateTable(schema::table::POKOJE);
    m_grid->setDataset(m_dataset.get());
}

void TForm_PokojeNPosprzatane::reload()
{
    try {
        ensureDataset();
        const qint64 id = m_dataset->isOpen() ? m_dataset->currentId() : 0;
        masterlists::RoomCleaningFilter filter;
        filter.notCleanedOnly = m_notCleaned->isChecked();
        filter.activeOnly = m_active->isChecked();
        masterlists::openRoomsToClean(*m_dataset, filter);
        if (id != 0)
            m_dataset->locate(id);
    } catch (const std::exception &e) {
        masterlist::report("PNP.OTPNP.118", e);
    }
}

void TForm_PokojeNPosprzatane::toggleCurrent()
{
    if (!m_dataset || !m_dataset->isOpen() || m_dataset->currentId() == 0)
        return;
    try {
        UnitOfWork unit(m_dataset->transaction());
        const bool cleaned = m_dataset->value(schema::col::POSPRZATANY).toString().trimmed() == u"T";
        m_dataset->edit();
        m_dataset->setValue(schema::col::POSPRZATANY, cleaned ? QStringLiteral("N") : QStringLiteral("T"));
        try {
            m_dataset->post();
        } catch (const std::exception &) {
            // The row goes back to browsing before the unit undoes the work.
            try {
                if (m_dataset->isEditing())
                    m_dataset->cancel();
            } catch (const std::exception &) {
            }
            throw;
        }
        unit.commit();
    } catch (const std::exception &e) {
        masterlist::report("UU.UPP.135", e);
    }
}

bool TForm_PokojeNPosprzatane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier
            && m_grid->currentField().compare(schema::col::POSPRZATANY, Qt::CaseInsensitive) == 0) {
            toggleCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TForm_PokojeNPosprzatane::print()
{
    masterlist::printList(this, m_grid, m_dataset.get(), openPrintout,
                          PrintoutId::RoomsToClean,
                          masterlist::roomsToCleanPrintValues(m_notCleaned->isChecked(), m_active->isChecked()),
                          "PNP.aDrukuj");
}

} // namespace hv
