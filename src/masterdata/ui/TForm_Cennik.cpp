#include "masterdata/ui/TForm_Cennik.h"

#include "core/schema/Schema.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/Prompts.h"
#include "data/Session.h"
#include "data/UnitOfWork.h"
#include "data/fb/Dataset.h"
#include "data/fb/FbError.h"
#include "data/fb/Transaction.h"
#include "masterdata/PriceListRows.h"
#include "ui/AskToSave.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace hv {

namespace {

// Passes the error on under its tag. TDM::instance() is reached only after exists() agrees, so
// without a TDM the call does nothing.
void report(const char *tag, const std::exception &e, bool show = false)
{
    if (TDM::exists())
        TDM::instance().ReportError(QString::fromLatin1(tag), errorMessage(e), show);
}

// Price cells take non-negative decimal text only; leaving a cell shows what
// was typed as money text.
class PriceDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *edit = new QLineEdit(parent);
        edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setFrame(false);
        // Digits and ordinary or no-break spaces, then at most one comma or dot with more digits:
        // "1 234,50" can be typed, "-5" cannot. Empty text and a lone comma match as well, so
        // normalised() receives those too. The validator is a child of the editor and goes with
        // it.
        edit->setValidator(new QRegularExpressionValidator(
            QRegularExpression(QStringLiteral("[0-9 \\x{00A0}]*([,.][0-9]*)?")), edit));
        return edit;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QLineEdit *>(editor)->setText(index.data(Qt::EditRole).toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // Text that normalises to what the cell already holds is not written. No itemChanged
        // follows then, so opening a cell and leaving it as it was does not mark the price list as
        // modified.
        const QString text = PriceTable::normalised(static_cast<QLineEdit *>(editor)->text());
        if (text != index.data(Qt::EditRole).toString())
            model->setData(index, text, Qt::EditRole);
    }
};

// Indexed by page number, so the order has to match the page constants of PriceTable. The Polish
// letters are read back with fromUtf8().
const char *const kPageCaptions[PriceTable::kPages] = {"Cena za miejsce lub pokój", "Cena za dostawkę"};

} // namespace

TForm_Cennik::TForm_Cennik(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_Cennik"));
    setWindowTitle(QStringLiteral("Cennik"));
    setModal(true);
    createLayout();
    claimInstance();
}

TForm_Cennik::~TForm_Cennik()
{
    releaseInstance();
}

TForm_Cennik *TForm_Cennik::instance()
{
    if (!SingleInstance::instance())
        new TForm_Cennik(QApplication::activeWindow());
    return SingleInstance::instance();
}

bool TForm_Cennik::UsunCennikSezonu(qint64 seasonId)
{
    return removePriceRowsOfSeason(seasonId);
}

bool TForm_Cennik::UsunCennikStandardu(qint64 standardId)
{
    return removePriceRowsOfStandard(standardId);
}

// --- building ------------------------------------------------------------------

void TForm_Cennik::createLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    for (int page = 0; page < PriceTable::kPages; ++page) {
        auto *table = new QTableWidget(m_pages);
        table->setObjectName(page == 0 ? QStringLiteral("sgCenaZaMiejsce") : QStringLiteral("sgCenaZaDostawke"));
        table->setItemDelegate(new PriceDelegate(table));
        table->setSelectionMode(QAbstractItemView::ContiguousSelection);
        table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
        // Sections cannot be dragged: sizeWindow() computes one width per season and gives it to
        // both tables, which keeps the pages aligned.
        table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->verticalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_tables[size_t(page)] = table;
        m_pages->addTab(table, QString::fromUtf8(kPageCaptions[page]));
        connect(table, &QTableWidget::itemChanged, this,
                [this, page](QTableWidgetItem *item) { onItemChanged(page, item); });
        // Both signals are needed, because the current cell can move without the selection
        // changing, and the selection can change while the current cell stays.
        connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [this, page] { mirrorSelection(page); });
        connect(table->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, page] { mirrorSelection(page); });
    }
    // Connected after the pages were added, so adding the first page does not already move the
    // focus. Later a page change puts the keyboard straight into the table shown.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (QTableWidget *t = table(page))
            t->setFocus(Qt::OtherFocusReason);
    });
    layout->addWidget(m_pages, 1);

    auto *buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("pnPrzyciski"));
    auto *bl = new QHBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), buttons);
    m_ok->setObjectName(QStringLiteral("btOK"));
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Anuluj"), buttons);
    m_cancel->setObjectName(QStringLiteral("btAnuluj"));
    // A focused auto-default button would take Enter for itself; without that property Enter stays
    // with the default button, OK.
    m_cancel->setAutoDefault(false);
    bl->addWidget(m_ok);
    bl->addWidget(m_cancel);
    layout->addWidget(buttons);
    connect(m_ok, &QPushButton::clicked, this, &TForm_Cennik::onOk);
    connect(m_cancel, &QPushButton::clicked, this, &TForm_Cennik::onCancel);
}

// --- opening -------------------------------------------------------------------

void TForm_Cennik::execute()
{
    load();
    exec();
}

void TForm_Cennik::load()
{
    m_pages->setCurrentIndex(0);
    QList<Season> seasons;
    QList<PriceStandard> standards;
    try {
        seasons = pricelist::readSeasons(requireSession().transaction());
    } catch (const std::exception &e) {
        report("UC.WSez.105", e);
    }
    try {
        standards = pricelist::readStandards(requireSession().transaction());
    } catch (const std::exception &e) {
        report("UC.WStd.143", e);
    }
    m_table.setShape(seasons, standards);
    try {
        m_rows.reset();
        m_rows = std::make_unique<fb::Dataset>(requireSession().transaction());
        m_rows->setObjectName(QStringLiteral("sqlCennik"));
        m_rows->setUpdateTable(schema::table::CENNIK);
        m_rows->setSql(pricelist::rowsSql());
        m_rows->open();
        pricelist::loadPrices(m_table, *m_rows);
    } catch (const std::exception &e) {
        report("UC.WD.189", e);
    }
    fillTables();
    m_modified = false;
    sizeWindow();
    for (QTableWidget *t : m_tables)
        if (t->rowCount() > 0 && t->columnCount() > 0)
            t->setCurrentCell(0, 0);
    m_tables[0]->setFocus(Qt::OtherFocusReason);
}

void TForm_Cennik::fillTables()
{
    m_filling = true;
    for (int page = 0; page < PriceTable::kPages; ++page) {
        QTableWidget *t = table(page);
        t->clear();
        t->setRowCount(m_table.rowCount());
        t->setColumnCount(m_table.columnCount());
        QStringList columnHeads;
        for (const Season &s : m_table.seasons())
            columnHeads << s.name;
        QStringList rowHeads;
        for (const PriceStandard &s : m_table.standards())
            rowHeads << s.name;
        t->setHorizontalHeaderLabels(columnHeads);
        t->setVerticalHeaderLabels(rowHeads);
        for (int r = 0; r < m_table.rowCount(); ++r) {
            // Standards priced per room take no extra-bed price per person: written in grey.
            const bool grey = page == PriceTable::ExtraBedPrice
                              && m_table.standards().at(r).cenaZa == QLatin1String(schema::code::CenaZaPokoj);
            for (int c = 0; c < m_table.columnCount(); ++c) {
                auto *item = new QTableWidgetItem(m_table.text(page, r, c));
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                item->setForeground(grey ? QColor(Qt::gray) : QColor(Qt::black));
                t->setItem(r, c, item);
            }
        }
    }
    m_filling = false;
}

void TForm_Cennik::sizeWindow()
{
    // Each season column as wide as its widest text + 10, the same in both tables.
    const QFontMetrics fm = m_tables[0]->fontMetrics();
    // The heading of the current column is drawn in bold, with the style's margins.
    QFont headFont = m_tables[0]->horizontalHeader()->font();
    headFont.setBold(true);
    const QFontMetrics hm(headFont);
    const int headMargin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_tables[0]);
    int total = 0;
    for (int c = 0; c < m_table.columnCount(); ++c) {
        // The width starts from the bold heading and grows to the widest price on either page. A
        // heading of 60 pixels with margins of 8 and prices up to 52 wide gives 68, and the 10
        // added below makes 78.
        int w = hm.horizontalAdvance(m_table.seasons().at(c).name) + headMargin;
        for (int page = 0; page < PriceTable::kPages; ++page)
            for (int r = 0; r < m_table.rowCount(); ++r)
                w = std::max(w, fm.horizontalAdvance(m_table.text(page, r, c)));
        w += 10;
        for (QTableWidget *t : m_tables)
            t->setColumnWidth(c, w);
        total += w;
    }
    int rowHeadWidth = 0;
    for (const PriceStandard &s : m_table.standards())
        rowHeadWidth = std::max(rowHeadWidth, hm.horizontalAdvance(s.name));
    rowHeadWidth += headMargin + 10;
    for (QTableWidget *t : m_tables)
        t->verticalHeader()->setFixedWidth(rowHeadWidth);

    const int rowHeight = m_tables[0]->verticalHeader()->defaultSectionSize();
    const int headHeight = m_tables[0]->horizontalHeader()->sizeHint().height();
    int width = rowHeadWidth + total + 50;
    int height = headHeight + rowHeight * m_table.rowCount() + m_pages->tabBar()->sizeHint().height()
                 + m_ok->sizeHint().height() + 8 + 24;
    QRect area(0, 0, 1024, 768);
    if (const QScreen *screen = (parentWidget() ? parentWidget()->screen() : QApplication::primaryScreen()))
        area = screen->availableGeometry();
    // The limits are kept at 400 and 250 or more because std::clamp needs its lower bound not to
    // exceed the upper one. A work area of 1024 by 768 allows 974 by 718; one only 420 wide still
    // allows 400.
    const int maxWidth = std::max(400, area.width() - 50);
    const int maxHeight = std::max(250, area.height() - 50);
    width = std::clamp(width, 400, maxWidth);
    height = std::clamp(height, 250, maxHeight);
    setMaximumSize(maxWidth, maxHeight);
    resize(width, height);
}

// --- editing -------------------------------------------------------------------

void TForm_Cennik::onItemChanged(int page, QTableWidgetItem *item)
{
    // Changes made by fillTables() and release() are ignored here; what remains are edits that
    // belong in m_table.
    if (m_filling || !item)
        return;
    m_table.setText(page, item->row(), item->column(), item->text());
    m_modified = true;
}

// Copies the current cell and selection of one page to the other. 1 - fromPage turns 0 into 1 and
// 1 into 0, so it relies on there being exactly two pages. m_mirroring stops the other table's own
// signals from sending the selection back.
void TForm_Cennik::mirrorSelection(int fromPage)
{
    if (m_mirroring)
        return;
    m_mirroring = true;
    QTableWidget *from = table(fromPage);
    QTableWidget *to = table(1 - fromPage);
    const QModelIndex current = from->currentIndex();
    // NoUpdate moves the current cell without touching the selection, which is replaced as a whole
    // below. Indexes belong to one model, so they are made anew from row and column for the other
    // table.
    if (current.isValid())
        to->selectionModel()->setCurrentIndex(to->model()->index(current.row(), current.column()),
                                              QItemSelectionModel::NoUpdate);
    QItemSelection mirrored;
    for (const QItemSelectionRange &r : from->selectionModel()->selection())
        mirrored.select(to->model()->index(r.top(), r.left()), to->model()->index(r.bottom(), r.right()));
    to->selectionModel()->select(mirrored, QItemSelectionModel::ClearAndSelect);
    m_mirroring = false;
}

// --- saving and closing --------------------------------------------------------

bool TForm_Cennik::save()
{
    // A cell still being edited counts as left.
    for (QTableWidget *t : m_tables)
        if (QWidget *editor = t->indexWidget(t->currentIndex()))
            emit t->itemDelegate()->commitData(editor);
    bool ok = false;
    try {
        if (!m_rows || !m_rows->isOpen())
            throw fb::Error(fb::ErrorKind::Usage, QStringLiteral("Cennik nie został wczytany."));
        // Leaving the block by an exception skips commit(), so the prices are written together or
        // not at all.
        UnitOfWork unit(m_rows->transaction());
        pricelist::savePrices(m_table, *m_rows);
        unit.commit();
        ok = true;
    } catch (const std::exception &e) {
        // The window stays open after a failed save, so say so rather than only beep.
        report("UC.ZD.227", e, true);
        // What the dataset holds no longer matches the database.
        try {
            // A failure to reopen is swallowed, since the error that caused it has been reported
            // already.
            if (m_rows && m_rows->isOpen())
                m_rows->reopen();
        } catch (const std::exception &) {
        }
    }
    // What failed to save is still only in the tables: closing must ask again.
    if (ok)
        m_modified = false;
    return ok;
}

void TForm_Cennik::onOk()
{
    if (save())
        accept();
}

// Drops the changes without a question: the flag is cleared and reject() goes to done(), not
// through the asking in closeEvent().
void TForm_Cennik::onCancel()
{
    m_modified = false;
    reject();
}

void TForm_Cennik::keyPressEvent(QKeyEvent *event)
{
    // Plain Escape takes the same path as the Anuluj button. With a modifier held the key goes to
    // QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        onCancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm_Cennik::closeEvent(QCloseEvent *event)
{
    if (m_modified) {
        // False means the window has to stay, so the event is refused and the changes remain in
        // the tables.
        if (!closeAfterAskingToSave(appTitle(), [this] { return save(); })) {
            event->ignore();
            return;
        }
        m_modified = false;
    }
    QDialog::closeEvent(event);
}

void TForm_Cennik::done(int result)
{
    // Released before the dialog ends, so after execute() returns priceTable() is empty and the
    // dataset is closed.
    release();
    QDialog::done(result);
}

void TForm_Cennik::release()
{
    m_rows.reset();
    m_table.clear();
    m_filling = true;
    for (QTableWidget *t : m_tables) {
        t->clear();
        t->setRowCount(0);
        t->setColumnCount(0);
    }
    m_filling = false;
    m_modified = false;
}

} // namespace hv
