#include "invoicing/ui/TForm_ZobowNFaktur.h"

#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/PolishFormat.h"
#include "data/Session.h"
#include "invoicing/StayLines.h"
#include "ui/grid/CheckBoxPainter.h"
#include "ui/WaitCursor.h"
#include "ui/grid/HeaderWidth.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace hv {

namespace {

// The check column holds "T" or "N" (nothing on the empty row).
constexpr int kChoiceRole = Qt::UserRole + 1;

QColor unchosenGrey()
{
    return QColor(128, 128, 128);
}

// Draws the check column as a check box and the rest of an unchosen row in grey.
class StaysDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Every cell looks up the tick in its own row's check column, so a change of tick affects the
    // look of the whole row, not just the box.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString choice = index.siblingAtColumn(TForm_ZobowNFaktur::CheckColumn).data(kChoiceRole).toString();
        if (index.column() != TForm_ZobowNFaktur::CheckColumn) {
            QStyleOptionViewItem opt(option);
            if (choice == u"N") {
                opt.palette.setColor(QPalette::Text, unchosenGrey());
                // Selected text uses its own palette colour, so it needs a grey too; lighter(160)
                // lifts 128 to about 205.
                opt.palette.setColor(QPalette::HighlightedText, unchosenGrey().lighter(160));
            }
            QStyledItemDelegate::paint(painter, opt, index);
            return;
        }
        // The cell's background and focus as any other, then the box.
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        opt.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        if (choice.isEmpty())
            return;
        QStyleOptionButton box;
        // eventFilter computes the clickable area with the same boxRect call, side and alignment;
        // change both together or clicks will miss the drawn box.
        box.rect = CheckBoxPainter::boxRect(option.rect, CheckBoxPainter::boxSide(widget), Qt::AlignHCenter);
        box.state = QStyle::State_Enabled | (choice == u"T" ? QStyle::State_On : QStyle::State_Off);
        if (widget)
            box.palette = widget->palette();
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, widget);
    }
};

} // namespace

TForm_ZobowNFaktur::TForm_ZobowNFaktur(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm_ZobowNFaktur"));
    setWindowTitle(QStringLiteral("Niefakturowane zobowiązania klienta"));

    auto *header = new QHBoxLayout;
    auto *clientLabel = new QLabel(QStringLiteral("&Klient:"), this);
    m_client = new QLineEdit(this);
    m_client->setObjectName(QStringLiteral("edKlient"));
    m_client->setReadOnly(true);
    m_client->setFocusPolicy(Qt::NoFocus);
    clientLabel->setBuddy(m_client);
    m_reload = new QPushButton(QStringLiteral("&Przeładuj"), this);
    m_reload->setObjectName(QStringLiteral("btnPrzeladuj"));
    m_reload->setAutoDefault(false);
    connect(m_reload, &QPushButton::clicked, this, &TForm_ZobowNFaktur::reload);
    header->addWidget(clientLabel);
    header->addWidget(m_client, 1);
    header->addWidget(m_reload);

    m_model = new QStandardItemModel(0, ColumnCount, this);
    m_model->setHorizontalHeaderLabels({QString(), QStringLiteral("Pokój"), QStringLiteral("Przyjazd"),
                                        QStringLiteral("Wyjazd"), QStringLiteral("Noce"), QStringLiteral("Nazwa 1"),
                                        QStringLiteral("Nazwa 2"), QStringLiteral("PKWiU"), QStringLiteral("Netto"),
                                        QStringLiteral("Stawka VAT"), QStringLiteral("Brutto")});
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("sgZobow"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new StaysDelegate(m_grid));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setTabKeyNavigation(false);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    m_grid->horizontalHeader()->setHighlightSections(false);
    // The stay's own columns fit a room number, a date and a count of nights;
    // every column is at least as wide as its header's text ("Stawka VAT") by the font.
    const QFontMetrics fm = m_grid->fontMetrics();
    const int dateWidth = fm.horizontalAdvance(QStringLiteral("00-00-0000")) + 16;
    const int widths[ColumnCount] = {30, fm.horizontalAdvance(QStringLiteral("Pokój")) + 24, dateWidth,
                                     dateWidth, fm.horizontalAdvance(QStringLiteral("Noce 00")) + 16,
                                     159, 159, 80, 80, 64, 80};
    for (int c = 0; c < ColumnCount; ++c) {
        const int w = qMax(widths[c], headerWidth(m_grid->horizontalHeader(),
                                                  m_model->headerData(c, Qt::Horizontal).toString()));
        m_grid->setColumnWidth(c, w);
        m_leastWidths[c] = w;
    }
    m_grid->viewport()->installEventFilter(this);
    m_grid->installEventFilter(this);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    m_cancel->setObjectName(QStringLiteral("btnAnuluj"));
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &TForm_ZobowNFaktur::acceptChosen);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    int width = 40;
    for (int c = 0; c < ColumnCount; ++c)
        width += m_grid->columnWidth(c);
    resize(width, 360);
}

TForm_ZobowNFaktur::~TForm_ZobowNFaktur() = default;

int TForm_ZobowNFaktur::Open(QList<invoicing::TZobow> &list, qint64 clientId, const QString &clientName)
{
    m_list = &list;
    m_clientId = clientId;
    m_client->setText(clientName);
    reload();
    widenToTheGrid();
    m_grid->setFocus(Qt::OtherFocusReason);
    const int result = exec();
    m_list = nullptr;
    return result;
}

void TForm_ZobowNFaktur::reload()
{
    if (!m_list)
        return;
    m_list->clear();
    m_stays.clear();
    WaitCursor wait;
    try {
        const invoicing::LineTemplates templates = invoicing::LineTemplates::read(TDM::instance());
        m_stays = invoicing::uninvoicedStays(requireSession().transaction(), m_clientId, templates);
    } catch (const std::exception &e) {
        if (TDM::exists())
            TDM::instance().ReportError(QStringLiteral("UZNF.WZ.99"), errorMessage(e));
    }
    for (const invoicing::UninvoicedStay &stay : std::as_const(m_stays))
        m_list->append(stay.line);
    wait.release();
    fillGrid();
}

void TForm_ZobowNFaktur::fillGrid()
{
    m_model->removeRows(0, m_model->rowCount());
    const auto cell = [](const QString &text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
        auto *item = new QStandardItem(text);
        item->setTextAlignment(align);
        item->setEditable(false);
        return item;
    };
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignVCenter;
    for (const invoicing::UninvoicedStay &stay : std::as_const(m_stays)) {
        const invoicing::TZobow &z = stay.line;
        QStandardItem *check = cell(QString());
        check->setData(QStringLiteral("T"), kChoiceRole);
        m_model->appendRow({check, cell(stay.room), cell(formatDate(stay.arrival), centre),
                            cell(formatDate(stay.departure), centre), cell(QString::number(stay.nights()), right),
                            cell(z.name1), cell(z.name2), cell(z.pkwiu), cell(formatMoney(z.net), right),
                            cell(z.vatRate, right), cell(formatMoney(z.gross), right)});
    }
    // With no stays the grid still shows one (empty) row.
    if (m_list->isEmpty()) {
        QList<QStandardItem *> empty;
        for (int c = 0; c < ColumnCount; ++c)
            empty << cell(QString());
        m_model->appendRow(empty);
    }
    m_grid->setCurrentIndex(m_model->index(0, CheckColumn));
    fitTextColumns();
    updateOk();
}

void TForm_ZobowNFaktur::widenToTheGrid()
{
    int columns = 0;
    for (int c = 0; c < ColumnCount; ++c)
        columns += m_grid->columnWidth(c);
    // The grid's frame and scroll bar, the window's margins, and a little to spare.
    const int scrollBar = m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
    const int wanted = columns + 2 * m_grid->frameWidth() + qMax(scrollBar, m_grid->verticalScrollBar()->sizeHint().width())
                       + layout()->contentsMargins().left() + layout()->contentsMargins().right() + 8;
    int most = wanted;
    if (const QScreen *screen = this->screen())
        most = screen->availableGeometry().width() - 40;
    if (width() < wanted)
        resize(qMin(wanted, qMax(most, width())), height());
}

void TForm_ZobowNFaktur::fitTextColumns()
{
    // Never narrower than at first, and wide enough that no text is cut.
    const QFontMetrics fm = m_grid->fontMetrics();
    for (int column : {RoomColumn, Name1Column, Name2Column, PkwiuColumn}) {
        int width = m_leastWidths[column];
        for (int r = 0; r < m_model->rowCount(); ++r)
            width = qMax(width, fm.horizontalAdvance(m_model->index(r, column).data().toString()) + 16);
        m_grid->setColumnWidth(column, width);
    }
}

int TForm_ZobowNFaktur::rowCount() const
{
    return m_model->rowCount();
}

bool TForm_ZobowNFaktur::isChosen(int row) const
{
    return m_model->index(row, CheckColumn).data(kChoiceRole).toString() == u"T";
}

void TForm_ZobowNFaktur::toggle(int row)
{
    // The list size is what rules out the blank row: with no stays, row 0 is already past the end
    // although the model has one row.
    if (!m_list || row < 0 || row >= m_list->size() || row >= m_model->rowCount())
        return;
    QStandardItem *item = m_model->item(row, CheckColumn);
    // Setting the item announces a change of the check cell alone; the other cells would keep
    // their old colour without the signal that follows.
    item->setData(isChosen(row) ? QStringLiteral("N") : QStringLiteral("T"), kChoiceRole);
    // The whole row changes colour.
    emit m_model->dataChanged(m_model->index(row, 0), m_model->index(row, ColumnCount - 1));
    updateOk();
}

// Enables OK while at least one row is ticked; the loop stops at the first one found.
void TForm_ZobowNFaktur::updateOk()
{
    bool any = false;
    for (int r = 0; r < m_model->rowCount() && !any; ++r)
        any = isChosen(r);
    m_ok->setEnabled(any);
}

void TForm_ZobowNFaktur::acceptChosen()
{
    if (!m_list || !m_ok->isEnabled())
        return;
    // Grid row n is list position n; from the last so positions stay valid.
    for (int r = qMin(int(m_list->size()), m_model->rowCount()) - 1; r >= 0; --r) {
        if (!isChosen(r)) {
            m_list->removeAt(r);
            if (r < m_stays.size())
                m_stays.removeAt(r);
        }
    }
    accept();
}

// Turns a left click released on the box, or a plain Space in the check column, into a toggle. The
// click still goes on to the grid's normal handling, while Space is consumed here. A click beside
// the box changes no tick.
bool TForm_ZobowNFaktur::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint pos = mouse->position().toPoint();
        const QModelIndex index = m_grid->indexAt(pos);
        if (mouse->button() == Qt::LeftButton && index.isValid() && index.column() == CheckColumn) {
            const QRect box = CheckBoxPainter::boxRect(m_grid->visualRect(index), CheckBoxPainter::boxSide(m_grid),
                                                       Qt::AlignHCenter);
            if (box.contains(pos))
                toggle(index.row());
        }
    } else if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier
            && m_grid->currentIndex().column() == CheckColumn) {
            toggle(m_grid->currentIndex().row());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace hv
