#include "reservations/ui/TForm_Kalkulator.h"

#include "data/PolishFormat.h"
#include "data/Session.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace hv {

namespace {

// The order must match the header labels and the widths array in the constructor. ColumnCount
// stays last because it sizes both.
enum Column { ColSezon, ColCena, ColCenaZa, ColDni, ColOsob, ColIlosc, ColNetto, ColumnCount };

const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);

QString chargeCaption(ChargeKind kind)
{
    switch (kind) {
    case ChargeKind::Pokoj: return QStringLiteral("Pokój");
    case ChargeKind::Miejsce: return QStringLiteral("Miejsce");
    case ChargeKind::Dostawke: return QStringLiteral("Dostawkę");
    }
    return QString();
}

// Builds a cell for a breakdown row. The flags leave out editing but keep selection, unlike the
// items of the total row.
QTableWidgetItem *cell(const QString &text, Qt::Alignment alignment)
{
    auto *item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

TForm_Kalkulator::TForm_Kalkulator(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm_Kalkulator"));
    setWindowTitle(QStringLiteral("Kalkulator Rezerwacji"));
    resize(640, 300);

    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("tabela"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Sezon"), QStringLiteral("Cena"), QStringLiteral("Cena za"),
                                        QStringLiteral("Dni"), QStringLiteral("Osób"), QStringLiteral("Ilość"),
                                        QStringLiteral("Netto")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(false);
    QHeaderView *header = m_table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setSectionResizeMode(ColSezon, QHeaderView::Stretch);
    const int widths[ColumnCount] = {0, 90, 80, 50, 50, 50, 100};
    for (int c = ColCena; c < ColumnCount; ++c)
        m_table->setColumnWidth(c, widths[c]);
    // A column squeezed below a row's height could no longer be grabbed again.
    connect(header, &QHeaderView::sectionResized, this, [this](int column, int, int newSize) {
        const int minimum = m_table->verticalHeader()->defaultSectionSize();
        if (newSize < minimum)
            m_table->setColumnWidth(column, minimum);
    });

    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("panelAktualizuj"));
    auto *panelLayout = new QHBoxLayout(m_panel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(new QLabel(QStringLiteral("Aktualna cena rezerwacji:"), m_panel));
    m_currentPrice = new QLabel(m_panel);
    QFont bold = m_currentPrice->font();
    bold.setBold(true);
    m_currentPrice->setFont(bold);
    panelLayout->addWidget(m_currentPrice);
    panelLayout->addStretch(1);
    m_update = new QPushButton(QStringLiteral("Aktualizuj cenę"), m_panel);
    m_update->setAutoDefault(false);
    panelLayout->addWidget(m_update);
    connect(m_update, &QPushButton::clicked, this, [this] { done(UpdatePrice); });
    m_panel->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_panel);

    claimInstance();
}

TForm_Kalkulator::~TForm_Kalkulator()
{
    releaseInstance();
}

Money TForm_Kalkulator::Compute(qint64 roomId, const QDate &arrival, const QDate &departure, int persons,
                                int places, int extraBeds, bool show, Money currentPrice, bool *confirmed,
                                fb::Transaction *transaction)
{
    Q_UNUSED(extraBeds);     // extra beds do not limit the charge; the editor warns about them
    // Cleared before any return or exception, so the caller does not act on an old value.
    if (confirmed)
        *confirmed = false;
    if (!transaction) {
        Session *session = Session::instance();
        // Without a connection no window opens, and a default Money is returned with confirmed
        // still false.
        if (!session || !session->isConnected())
            return Money();
        transaction = &session->transaction();
    }
    // An exception from here leaves before the window is filled or shown.
    const StayPrice price = priceLine(*transaction, roomId, arrival, departure, persons, places);
    if (show) {
        fill(price, currentPrice);
        const int result = exec();
        // Safe to empty now: the total is read from the local price, not from the table.
        clearTable();
        if (confirmed)
            *confirmed = result == UpdatePrice;
    }
    // Returned even when the user dismissed the window, so a caller using show must check
    // confirmed before storing it.
    return price.total;
}

void TForm_Kalkulator::fill(const StayPrice &price, Money currentPrice)
{
    // A leftover span would merge cells of a new breakdown: after two records the total's span
    // lies on row 2, which is the third record's row next time.
    clearTable();
    // One extra row for the total: three records give four rows, with the total in row 3.
    m_table->setRowCount(int(price.records.size()) + 1);
    int row = 0;
    for (const TRekord &r : price.records) {
        m_table->setItem(row, ColSezon, cell(r.seasonName, Qt::AlignLeft));
        m_table->setItem(row, ColCena, cell(formatMoney(r.price), Qt::AlignRight));
        m_table->setItem(row, ColCenaZa, cell(chargeCaption(r.kind), Qt::AlignHCenter));
        m_table->setItem(row, ColDni, cell(QString::number(r.nights), Qt::AlignHCenter));
        m_table->setItem(row, ColOsob, cell(r.kind == ChargeKind::Pokoj ? QStringLiteral("-")
                                                                        : QString::number(r.persons),
                                            Qt::AlignHCenter));
        m_table->setItem(row, ColIlosc, cell(QString::number(r.quantity()), Qt::AlignHCenter));
        m_table->setItem(row, ColNetto, cell(formatMoney(r.amount()), Qt::AlignRight));
        ++row;
    }

    // The total row: shown, never selected or clicked.
    auto *label = new QTableWidgetItem(QStringLiteral("RAZEM:"));
    label->setTextAlignment(Qt::AlignCenter);
    label->setBackground(kMoneyGreen);
    label->setForeground(QColor(Qt::black));
    label->setFlags(Qt::NoItemFlags);
    m_table->setItem(row, ColSezon, label);
    // ColNetto is 6, so the label covers columns 0 to 5 and leaves column 6 for the amount.
    m_table->setSpan(row, ColSezon, 1, ColNetto);
    auto *total = new QTableWidgetItem(formatMoney(price.total));
    total->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total->setBackground(QColor(Qt::yellow));
    QFont bold = m_table->font();
    bold.setBold(true);
    total->setFont(bold);
    total->setForeground(QColor(Qt::black));
    total->setFlags(Qt::NoItemFlags);
    m_table->setItem(row, ColNetto, total);
    m_table->setRowHeight(row, m_table->verticalHeader()->defaultSectionSize() + 4);

    m_currentPrice->setText(formatMoney(currentPrice));
    // With equal prices there is nothing to update, so the button stays out of reach.
    m_panel->setVisible(price.total != currentPrice);
    // With no records row is 0 and the total row is the first one, which must not become current.
    if (row > 0)
        m_table->setCurrentCell(0, ColSezon);
}

void TForm_Kalkulator::clearTable()
{
    // Drops spans, colours, alignments, fonts and row heights with the items.
    m_table->clearSpans();
    // Only the items go; clearContents keeps the header labels set in the constructor.
    m_table->clearContents();
    m_table->setRowCount(0);
    m_panel->hide();
}

} // namespace hv
