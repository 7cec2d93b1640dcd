#include "invoicing/ui/TForm_FakturyEdycja.h"

#include "core/schema/Schema.h"
#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/PolishFormat.h"
#include "data/Prompts.h"
#include "data/Session.h"
#include "data/fb/Dataset.h"
#include "data/fb/DatasetModel.h"
#include "documents/report/Printout.h"
#include "documents/ui/PrintoutWindow.h"
#include "invoicing/InvoiceEdit.h"
#include "invoicing/InvoiceNumbering.h"
#include "invoicing/ksef/GrossAmounts.h"
#include "invoicing/ui/CorrectedLineDialog.h"
#include "invoicing/ui/InvoicePrintout.h"
#include "invoicing/ui/TForm_ZobowNFaktur.h"
#include "ui/lists/MasterListKit.h"
#include "ui/WaitCursor.h"
#include "ui/grid/CellFormat.h"
#include "ui/grid/GridColumn.h"
#include "ui/grid/ListGrid.h"
#include "ui/grid/ListGridDelegate.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace hv {

namespace {

namespace col = schema::col;

const QString kId = col::ID;
const QString kClosed = col::ZAMKNIETE;
const QString kVatAmount = QStringLiteral("_KwotaVat");

// The lines grid edits only the columns that are not marked read-only, each
// within its column's length.
class LinesDelegate : public ListGridDelegate
{
public:
    explicit LinesDelegate(ListGrid *grid) : ListGridDelegate(grid), m_grid(grid) {}

    // A null editor makes the view skip the edit, so a read-only column stays shut even though the
    // edit triggers apply to the whole grid.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const GridColumn *column = m_grid->columnAt(index);
        if (!column || column->readOnly)
            return nullptr;
        QWidget *editor = ListGridDelegate::createEditor(parent, option, index);
        auto *edit = qobject_cast<QLineEdit *>(editor);
        const fb::Dataset *data = m_grid->dataset();
        // The length limit is taken from the field's own description, so an over-long text is
        // stopped while typing and not at the post. A size of 0 or less sets no limit, and editors
        // other than a line edit are left as they are.
        if (edit && data && data->hasField(column->field)) {
            const int size = data->field(column->field).info.size;
            if (size > 0)
                edit->setMaxLength(size);
        }
        return editor;
    }

private:
    ListGrid *m_grid;
};

void reportShown(const QString &tag, const QString &message)
{
    if (TDM::exists())
        TDM::instance().ReportError(tag, message, true);
}

} // namespace

TForm_FakturyEdycja::TForm_FakturyEdycja(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm_FakturyEdycja"));
    setWindowTitle(QStringLiteral("Edycja faktury"));

    aDrukuj = masterlist::makeAction(this, "aDrukuj", QStringLiteral("Drukuj..."),
                                     masterlist::themed(this, "document-print", QStyle::SP_FileDialogDetailedView));
    aDrukuj->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    aDodaj = masterlist::makeAction(this, "aDodaj", QStringLiteral("Dodaj pozycję"),
                                    masterlist::themed(this, "list-add", QStyle::SP_FileDialogNewFolder));
    aDodaj->setShortcut(QKeySequence(Qt::Key_Insert));
    aUsun = masterlist::makeAction(this, "aUsun", QStringLiteral("Usuń"),
                                   masterlist::themed(this, "list-remove", QStyle::SP_TrashIcon));
    aUsun->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    aZmienPozycje = masterlist::makeAction(this, "aZmienPozycje", QStringLiteral("Zmień pozycję"),
                                           masterlist::themed(this, "document-edit", QStyle::SP_FileDialogContentsView));
    aZmienPozycje->setShortcut(QKeySequence(Qt::Key_F2));
    for (QAction *a : {aDrukuj, aDodaj, aUsun, aZmienPozycje}) {
        a->setShortcutContext(Qt::WindowShortcut);
        QWidget::addAction(a);
    }
    connect(aDrukuj, &QAction::triggered, this, &TForm_FakturyEdycja::printInvoice);
    connect(aDodaj, &QAction::triggered, this, &TForm_FakturyEdycja::addLines);
    connect(aUsun, &QAction::triggered, this, &TForm_FakturyEdycja::deleteLine);
    connect(aZmienPozycje, &QAction::triggered, this, &TForm_FakturyEdycja::correctLine);

    m_grid = new ListGrid(this);
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setItemDelegate(new LinesDelegate(m_grid));
    m_grid->setIncrementalSearch(false);
    setUpGrid();
    connect(m_grid, &ListGrid::columnsChanged, this, &TForm_FakturyEdycja::layoutFooter);
    // A correction's line opens for its change on a double click too.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this] {
        if (aZmienPozycje->isEnabled())
            correctLine();
    });
    m_lineDialog = new CorrectedLineDialog(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(createHeader());
    layout->addWidget(m_grid, 1);
    layout->addWidget(createFooter());

    m_stays = new TForm_ZobowNFaktur(this);
    resize(760, 480);
    updateActions();
}

TForm_FakturyEdycja::~TForm_FakturyEdycja()
{
    // The grid is a child widget and is destroyed by the base class after the members, m_lines
    // among them. Detaching it here keeps it from holding a pointer to a dataset that is already
    // gone.
    m_grid->setDataset(nullptr);
}

// --- building ------------------------------------------------------------------

QWidget *TForm_FakturyEdycja::createHeader()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnNaglowek"));
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);

    m_typeLabel = new QLabel(panel);
    m_typeLabel->setObjectName(QStringLiteral("lbTyp"));
    QFont bold = m_typeLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    m_typeLabel->setFont(bold);
    m_number = new QLineEdit(panel);
    m_number->setObjectName(QStringLiteral("edNumer"));
    m_number->setReadOnly(true);
    m_number->setFocusPolicy(Qt::ClickFocus);
    m_client = new QLineEdit(panel);
    m_client->setObjectName(QStringLiteral("edKlient"));
    m_client->setReadOnly(true);
    m_client->setFocusPolicy(Qt::ClickFocus);

    const auto dateEdit = [&](const char *name) {
        auto *d = new QDateEdit(panel);
        d->setObjectName(QString::fromLatin1(name));
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        return d;
    };
    m_issued = dateEdit("dtDataW");
    m_sold = dateEdit("dtDataS");
    m_due = dateEdit("dtTermin");
    connect(m_issued, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_loading && m_edit)
            m_edit->setIssued(d);
    });
    connect(m_sold, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!m_loading && m_edit)
            m_edit->setSold(d);
    });
    connect(m_due, &QDateEdit::dateChanged, this, &TForm_FakturyEdycja::onDueChanged);

    m_days = new QSpinBox(panel);
    m_days->setObjectName(QStringLiteral("seDni"));
    // A due date before the issue date is shown as it is, not clamped.
    m_days->setRange(-9999, 9999);
    connect(m_days, &QSpinBox::valueChanged, this, &TForm_FakturyEdycja::onDaysChanged);

    m_currency = new QLineEdit(panel);
    m_currency->setObjectName(QStringLiteral("edWaluta"));
    m_currency->setMaxLength(invoicing::InvoiceEdit::kCurrencyLength);
    m_currency->setMaximumWidth(m_currency->fontMetrics().horizontalAdvance(QStringLiteral("WWWW")) + 12);
    connect(m_currency, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (!m_loading && m_edit)
            m_edit->setCurrency(t);
    });

    m_payment = new QComboBox(panel);
    m_payment->setObjectName(QStringLiteral("cbSposob"));
    m_payment->setEditable(true);
    m_payment->setInsertPolicy(QComboBox::NoInsert);
    m_payment->lineEdit()->setMaxLength(invoicing::InvoiceEdit::kPaymentLength);
    m_payment->setMinimumWidth(140);

    m_closed = new QCheckBox(QStringLiteral("Zamknięte"), panel);
    m_closed->setObjectName(QStringLiteral("cbZamkniete"));
    connect(m_closed, &QCheckBox::clicked, this, &TForm_FakturyEdycja::onClosedClicked);
    m_paid = new QCheckBox(QStringLiteral("Zapłacono"), panel);
    m_paid->setObjectName(QStringLiteral("cbZaplacono"));
    connect(m_paid, &QCheckBox::clicked, this, &TForm_FakturyEdycja::onPaidClicked);
    m_paidOn = new QLabel(panel);
    m_paidOn->setObjectName(QStringLiteral("lbDataZapl"));
    m_receipt = new QCheckBox(QStringLiteral("Do paragonu"), panel);
    m_receipt->setObjectName(QStringLiteral("cbDoParagonu"));
    m_receipt->setToolTip(QStringLiteral("Sprzedaż udokumentowana już paragonem fiskalnym"));
    connect(m_receipt, &QCheckBox::clicked, this, &TForm_FakturyEdycja::onReceiptClicked);
    m_state = new QLabel(panel);
    m_state->setObjectName(QStringLiteral("lbStan"));
    m_state->setTextInteractionFlags(Qt::TextSelectableByMouse);

    const auto button = [&](QAction *action, const char *name) {
        auto *b = new QPushButton(action->icon(), action->text(), panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setToolTip(action->text() + QStringLiteral(" (") + action->shortcut().toString(QKeySequence::NativeText)
                      + QLatin1Char(')'));
        connect(b, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
        return b;
    };
    m_printButton = button(aDrukuj, "btnDrukuj");
    m_addButton = button(aDodaj, "btnDodaj");
    m_deleteButton = button(aUsun, "btnUsun");
    m_correctButton = button(aZmienPozycje, "btnZmienPozycje");

    // A correction: what it corrects, why, and when it takes effect.
    m_correctionRow = new QWidget(panel);
    m_correctionRow->setObjectName(QStringLiteral("pnKorekta"));
    m_corrected = new QLabel(m_correctionRow);
    m_corrected->setObjectName(QStringLiteral("lbKorygowana"));
    m_reason = new QLineEdit(m_correctionRow);
    m_reason->setObjectName(QStringLiteral("edPrzyczyna"));
    m_reason->setMaxLength(256);
    m_reason->setPlaceholderText(QStringLiteral("np. zmiana długości pobytu"));
    m_effect = new QComboBox(m_correctionRow);
    m_effect->setObjectName(QStringLiteral("cbSkutek"));
    m_effect->addItem(QStringLiteral("w dacie faktury korygowanej"), 1);
    m_effect->addItem(QStringLiteral("w dacie korekty"), 2);
    m_effect->addItem(QStringLiteral("w innej dacie"), 3);
    {
        auto *row = new QHBoxLayout(m_correctionRow);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_corrected);
        row->addSpacing(12);
        auto *reasonLabel = new QLabel(QStringLiteral("&Przyczyna korekty:"), m_correctionRow);
        reasonLabel->setBuddy(m_reason);
        row->addWidget(reasonLabel);
        row->addWidget(m_reason, 1);
        auto *effectLabel = new QLabel(QStringLiteral("S&kutek:"), m_correctionRow);
        effectLabel->setBuddy(m_effect);
        row->addWidget(effectLabel);
        row->addWidget(m_effect);
    }
    m_correctionRow->hide();

    const auto label = [&](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, panel);
        l->setBuddy(buddy);
        return l;
    };

    auto *top = new QHBoxLayout;
    top->addWidget(m_typeLabel);
    top->addWidget(label(QStringLiteral("nr"), m_number));
    top->addWidget(m_number, 1);
    top->addSpacing(12);
    top->addWidget(label(QStringLiteral("Klient:"), m_client));
    top->addWidget(m_client, 2);
    grid->addLayout(top, 0, 0, 1, 6);

    grid->addWidget(label(QStringLiteral("Data &wystawienia:"), m_issued), 1, 0);
    grid->addWidget(m_issued, 1, 1);
    grid->addWidget(label(QStringLiteral("Data &sprzedaży:"), m_sold), 2, 0);
    grid->addWidget(m_sold, 2, 1);
    // The due date, its days and "dni" follow one another.
    auto *term = new QHBoxLayout;
    term->addWidget(m_due);
    term->addWidget(m_days);
    term->addWidget(new QLabel(QStringLiteral("dni"), panel));
    term->addStretch(1);
    grid->addWidget(label(QStringLiteral("&Termin:"), m_due), 3, 0);
    grid->addLayout(term, 3, 1, 1, 2);

    grid->addWidget(label(QStringLiteral("Wa&luta:"), m_currency), 1, 2, Qt::AlignRight);
    grid->addWidget(m_currency, 1, 3);
    grid->addWidget(label(QStringLiteral("Sposób &zapłaty:"), m_payment), 2, 2, Qt::AlignRight);
    grid->addWidget(m_payment, 2, 3);
    grid->addWidget(m_closed, 1, 4);
    auto *paid = new QHBoxLayout;
    paid->addWidget(m_paid);
    paid->addWidget(m_paidOn);
    paid->addStretch(1);
    grid->addLayout(paid, 2, 4);
    grid->addWidget(m_receipt, 3, 4);
    grid->addWidget(m_printButton, 1, 5);
    grid->addWidget(m_state, 4, 0, 1, 6);

    auto *lineButtons = new QHBoxLayout;
    lineButtons->addStretch(1);
    lineButtons->addWidget(m_addButton);
    lineButtons->addWidget(m_deleteButton);
    lineButtons->addWidget(m_correctButton);
    m_correctButton->hide();
    grid->addLayout(lineButtons, 3, 5);
    grid->addWidget(m_correctionRow, 5, 0, 1, 6);
    grid->setColumnStretch(2, 1);
    return panel;
}

void TForm_FakturyEdycja::setUpGrid(bool correction, bool lineAmounts)
{
    using GC = GridColumn;
    // By the gross method a line has only its gross (as printed); a stay's
    // stored net and VAT would not add up to the footer.
    const CellFormatter amount = lineAmounts ? cellformat::money()
                                             : CellFormatter([](const QVariant &) { return QString(); });
    QList<GridColumn> state;
    if (correction)
        state << GC::text(QStringLiteral("_Stan"), QStringLiteral("Stan"), 100).notEditable();
    m_grid->setColumns(state + QList<GridColumn>{
        GC::text(col::NAZWA1, QStringLiteral("Nazwa 1"), 150),
        GC::text(col::NAZWA2, QStringLiteral("Nazwa 2"), 150),
        GC::text(col::PKWIU, QStringLiteral("PKWiU"), 70),
        GC::text(col::NETTO, QStringLiteral("Netto"), 90).alignRight().formatted(amount).notEditable(),
        GC::text(col::SVAT, QStringLiteral("VAT %"), 50).alignRight().notEditable(),
        GC::text(kVatAmount, QStringLiteral("Kwota VAT"), 90).alignRight().formatted(amount).notEditable(),
        GC::text(col::BRUTTO, QStringLiteral("Brutto"), 90).alignRight().formatted(cellformat::money())
            .notEditable(),
        GC::key(kId),
    });
    m_grid->setFirstColumnPinned(false);
}

QWidget *TForm_FakturyEdycja::createFooter()
{
    auto *outer = new QWidget(this);
    auto *rows = new QVBoxLayout(outer);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto *panel = new QWidget(outer);
    rows->addWidget(panel);
    m_ratePanel = new QWidget(outer);
    m_ratePanel->setObjectName(QStringLiteral("pnStawki"));
    auto *rateRows = new QVBoxLayout(m_ratePanel);
    rateRows->setContentsMargins(0, 0, 0, 0);
    rateRows->setSpacing(0);
    rows->addWidget(m_ratePanel);
    panel->setObjectName(QStringLiteral("pnStopka"));
    auto *l = new QHBoxLayout(panel);
    l->setContentsMargins(m_grid->frameWidth(), 0, 0, 0);
    l->setSpacing(0);
    const char *names[5] = {"lbPozycji", "lbNetto", "lbPusta", "lbVat", "lbBrutto"};
    for (int i = 0; i < 5; ++i) {
        m_footer[i] = new QLabel(panel);
        m_footer[i]->setObjectName(QString::fromLatin1(names[i]));
        m_footer[i]->setFrameShape(QFrame::Panel);
        m_footer[i]->setFrameShadow(QFrame::Sunken);
        m_footer[i]->setMargin(2);
        m_footer[i]->setAlignment(i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
        l->addWidget(m_footer[i]);
    }
    l->addStretch(1);
    layoutFooter();
    showTotals();
    return outer;
}

void TForm_FakturyEdycja::layoutFooter()
{
    if (!m_footer[0])
        return;
    const auto width = [this](const QString &field) { return qMax(0, m_grid->fieldWidth(field)); };
    m_footer[0]->setFixedWidth(width(QStringLiteral("_Stan")) + width(col::NAZWA1) + width(col::NAZWA2)
                               + width(col::PKWIU));
    m_footer[1]->setFixedWidth(width(col::NETTO));
    m_footer[2]->setFixedWidth(width(col::SVAT));
    m_footer[3]->setFixedWidth(width(kVatAmount));
    m_footer[4]->setFixedWidth(width(col::BRUTTO));
    for (const auto &row : m_rateCells) {
        for (int i = 0; i < 5; ++i)
            row[i]->setFixedWidth(m_footer[i]->width());
    }
}

// --- opening ---------------------------------------------------------------------

int TForm_FakturyEdycja::Open(fb::Dataset &invoices, qint64 proformaId)
{
    m_invoices = &invoices;
    m_saveFailed = false;
    const qint64 id = invoices.currentId();
    // The edit works on its own copy of the row (the list's row, in edit mode
    // while the invoice is open, is not written); the list's row is read
    // again when the window closes.

    m_edit = std::make_unique<invoicing::InvoiceEdit>(requireSession().transaction());
    invoicing::InvoiceEdit::Outcome opened;
    {
        const WaitCursor wait;
        opened = m_edit->open(id);
    }
    if (!m_edit->isOpen()) {
        reportShown(QStringLiteral("UFE.OTFD.316"), opened.message);
        return finishOpen(QDialog::Rejected);
    }
    if (!opened.ok())
        reportShown(QStringLiteral("UFE.OTFD.316"), opened.message);

    showHeader();
    showLines();
    readTotals();
    if (proformaId != 0) {
        QString readError;
        invoicing::InvoiceEdit::Outcome copied;
        {
            const WaitCursor wait;
            copied = m_edit->copyProforma(proformaId, &readError);
        }
        if (!readError.isEmpty() && TDM::exists())
            TDM::instance().ReportError(QStringLiteral("UFE.BTLZP.368"), readError);
        if (copied.result == invoicing::InvoiceEdit::Result::Failed)
            reportShown(QStringLiteral("UFE.DZ.392"), copied.message);
        readTotals();
    }
    updateActions();
    m_grid->setFocus(Qt::OtherFocusReason);

    return finishOpen(exec());
}

int TForm_FakturyEdycja::finishOpen(int result)
{
    m_grid->setDataset(nullptr);
    const qint64 id = m_edit ? m_edit->header().id : 0;
    m_edit.reset();
    // The list shows what was saved.
    if (m_invoices && id != 0 && TDM::exists())
        TDM::instance().ReopenAndLocate(*m_invoices, id);
    m_invoices = nullptr;
    return result;
}

void TForm_FakturyEdycja::showHeader()
{
    const invoicing::InvoiceHeader &h = m_edit->header();
    m_loading = true;
    m_closed->setChecked(h.closed);
    m_paid->setChecked(h.paid);
    m_receipt->setChecked(h.receipt);
    m_receipt->setVisible(h.type == invoicing::kVatInvoice);
    m_paidOn->setText(h.paid && h.paidOn.isValid() ? h.paidOn.toString(QStringLiteral("dd-MM-yyyy")) : QString());
    m_state->setText(invoicing::issueStateText(h));
    m_state->setVisible(invoicing::isKsefDocument(h.type));
    TDM *dm = TDM::exists() ? &TDM::instance() : nullptr;
    const QString printAs = dm ? invoicing::printAsTitle(*dm) : QStringLiteral("Faktura");
    m_typeLabel->setText(invoicing::typeCaption(h.type, printAs, h.ksef == 'P'));
    m_correctionRow->setVisible(h.isCorrection());
    m_correctButton->setVisible(h.isCorrection());
    // A correction's lines are the corrected invoice's: changed, never added or deleted.
    m_addButton->setVisible(!h.isCorrection());
    m_deleteButton->setVisible(!h.isCorrection());
    if (h.isCorrection()) {
        // Room for the state column and the reason beside the usual columns.
        if (width() < 940)
            resize(940, height());
        m_corrected->setText(QStringLiteral("do faktury %1 z dnia %2")
                                 .arg(h.correctedNumber, h.correctedIssued.toString(QStringLiteral("dd-MM-yyyy"))));
        m_reason->setText(h.correctionReason);
        m_effect->setCurrentIndex(qBound(0, h.correctionEffect - 1, 2));
    }
    m_number->setText(invoicing::isKsefDocument(h.type) ? invoicing::shownNumber(h.number) : h.number);
    m_client->setText(h.clientName);
    m_issued->setDate(m_edit->shownIssued());
    m_sold->setDate(m_edit->shownSold());
    m_due->setDate(m_edit->shownDue());
    m_days->setValue(m_edit->termDays());
    m_currency->setText(h.currency);

    // A method not in the list is kept as typed.
    m_payment->clear();
    if (dm)
        m_payment->addItems(invoicing::InvoiceEdit::paymentMethods(*dm));
    m_payment->setCurrentIndex(-1);
    m_payment->setEditText(h.payment);
    m_loading = false;
}

void TForm_FakturyEdycja::showLines()
{
    fb::Dataset *lines = m_edit->linesView();
    const invoicing::InvoiceHeader &h = m_edit->header();
    setUpGrid(h.isCorrection(), h.type == invoicing::kProforma || h.ksef == 'P');
    m_grid->setDataset(lines);
    layoutFooter();
    if (!lines)
        return;
    connect(lines, &fb::Dataset::currentRowChanged, this, &TForm_FakturyEdycja::updateActions);
    // A line renamed in the grid is stored when the cursor leaves it; keep it at once.
    m_lineEdited = false;
    connect(lines, &fb::Dataset::stateChanged, this, [this](fb::Dataset::State state) {
        if (state == fb::Dataset::State::Edit) {
            m_lineEdited = true;
        } else if (m_lineEdited) {
            m_lineEdited = false;
            if (state == fb::Dataset::State::Browse && m_edit && !m_edit->isBusy())
                storeLineEdit();
        }
    });
}

// --- totals and states -------------------------------------------------------------

const invoicing::InvoiceFigures &TForm_FakturyEdycja::totals() const
{
    static const invoicing::InvoiceFigures none;
    return m_edit ? m_edit->totals() : none;
}

bool TForm_FakturyEdycja::isEditable() const
{
    return m_edit && m_edit->isEditable();
}

fb::Dataset *TForm_FakturyEdycja::lines() const
{
    return m_edit ? m_edit->linesView() : nullptr;
}

void TForm_FakturyEdycja::readTotals()
{
    if (m_edit) {
        const invoicing::InvoiceEdit::Outcome read = m_edit->refreshTotals();
        if (!read.ok() && TDM::exists())
            TDM::instance().ReportError(QStringLiteral("UFE.WS.488"), read.message);
    }
    showTotals();
}

void TForm_FakturyEdycja::showTotals()
{
    const invoicing::InvoiceFigures &t = totals();
    m_footer[0]->setText(QStringLiteral("Pozycji: %1").arg(t.lines.size()));
    m_footer[1]->setText(formatMoney(t.net));
    m_footer[2]->clear();
    m_footer[3]->setText(formatMoney(t.vat));
    m_footer[4]->setText(formatMoney(t.gross));

    // A row per rate under the totals, as the printout has them.
    if (!m_ratePanel)
        return;
    for (const auto &row : m_rateCells)
        delete row[0]->parentWidget();
    m_rateCells.clear();
    auto *rows = static_cast<QVBoxLayout *>(m_ratePanel->layout());
    for (int r = 0; r < t.rates.size(); ++r) {
        const invoicing::PrintedRate &rate = t.rates[r];
        auto *line = new QWidget(m_ratePanel);
        line->setObjectName(QStringLiteral("pnStawka%1").arg(r));
        auto *l = new QHBoxLayout(line);
        l->setContentsMargins(m_grid->frameWidth(), 0, 0, 0);
        l->setSpacing(0);
        std::array<QLabel *, 5> cells{};
        // The rate as the structure names it ("8 %", "zw", "0 KR"); an exempt one has no VAT.
        const std::optional<invoicing::ksef::KsefRate> known = invoicing::ksef::ksefRate(rate.vatRate);
        const QString c = known ? known->code : rate.vatRate.trimmed();
        const bool percent = !c.isEmpty() && c.at(0).isDigit() && !c.contains(u' ');
        const QString code = percent ? c + QStringLiteral(" %") : c;
        const QString texts[5] = {r == 0 ? QStringLiteral("W tym:") : QString(), formatMoney(rate.net), code,
                                  known && known->exempt ? QString() : formatMoney(rate.vat),
                                  formatMoney(rate.gross)};
        for (int i = 0; i < 5; ++i) {
            cells[i] = new QLabel(texts[i], line);
            cells[i]->setMargin(2);
            cells[i]->setAlignment(i == 0 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            cells[i]->setFixedWidth(m_footer[i]->width());
            l->addWidget(cells[i]);
        }
        l->addStretch(1);
        rows->addWidget(line);
        line->setVisible(m_ratePanel->isVisible() || !isVisible());
        m_rateCells.push_back(cells);
    }
}

void TForm_FakturyEdycja::updateActions()
{
    const invoicing::InvoiceEdit *e = m_edit.get();
    const bool editable = e && e->isEditable();
    aDrukuj->setEnabled(e && e->mayPrint());
    m_closed->setEnabled(e && (e->mayClose() || e->mayReopen()));
    m_paid->setEnabled(e && e->mayMarkPaid());
    for (QWidget *w : std::initializer_list<QWidget *>{m_issued, m_sold, m_due, m_days, m_currency, m_payment})
        w->setEnabled(editable);
    // A VAT invoice is in złoty from its creation.
    const bool vat = e && e->header().type == invoicing::kVatInvoice;
    m_currency->setEnabled(editable && !vat);
    m_receipt->setEnabled(editable && vat);
    // A draft VAT invoice is dated the day it is issued.
    const bool draft = e && e->header().isDraft();
    m_issued->setEnabled(editable && !draft);
    m_issued->setToolTip(draft ? QStringLiteral("Faktura otrzyma datę wystawienia w dniu wystawienia (zamknięcia).")
                               : QString());
    aDodaj->setEnabled(e && e->mayAddLines());
    aUsun->setEnabled(e && e->mayDeleteLine());
    aZmienPozycje->setEnabled(e && e->mayCorrectLine());
    m_reason->setReadOnly(!editable);
    m_effect->setEnabled(editable);
    const bool editing = e && e->mayDeleteLine();
    if (m_grid->datasetModel())
        m_grid->datasetModel()->setEditable(editing);
    m_grid->setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                          | QAbstractItemView::AnyKeyPressed
                                    : QAbstractItemView::NoEditTriggers);
}

// --- header ------------------------------------------------------------------------

void TForm_FakturyEdycja::onDaysChanged(int days)
{
    if (m_loading || !m_edit)
        return;
    m_edit->setTermDays(days);
    m_loading = true;
    m_due->setDate(m_edit->shownDue());
    m_loading = false;
}

void TForm_FakturyEdycja::onDueChanged()
{
    if (m_loading || !m_edit)
        return;
    m_edit->setDue(m_due->date());
    if (!isVisible())
        return;
    m_loading = true;
    m_days->setValue(m_edit->termDays());
    m_loading = false;
}

void TForm_FakturyEdycja::storeLineEdit()
{
    if (!m_edit)
        return;
    const invoicing::InvoiceEdit::Outcome stored = m_edit->storeLineEdit();
    if (!stored.ok())
        reportShown(QStringLiteral("UFE.ZZ.290"), stored.message);
}

void TForm_FakturyEdycja::onClosedClicked()
{
    if (!m_edit || !(m_edit->mayClose() || m_edit->mayReopen())) {
        m_closed->setChecked(m_edit && !m_edit->isEditable());
        return;
    }
    if (m_edit->isEditable()) {
        // Closing stores the header with it, payment method as typed; a draft
        // VAT invoice is issued (after the question).
        m_edit->setPayment(m_payment->currentText());
        takeCorrectionHeader();
        invoicing::InvoiceEdit::Outcome closed;
        {
            const WaitCursor wait;
            closed = m_edit->closeInvoice();
        }
        if (!closed.ok() && !closed.message.isEmpty())
            reportShown(QStringLiteral("UFE.ZF.256"), closed.message);
        if (m_edit->header().isIssued()) {
            // Number, dates and the stored amounts as issued.
            showHeader();
            readTotals();
        }
    } else {
        const invoicing::InvoiceEdit::Outcome reopened = m_edit->reopen();
        if (!reopened.ok() && !reopened.message.isEmpty())
            reportShown(QStringLiteral("UFE.ZF.271"), reopened.message);
    }
    m_closed->setChecked(!m_edit->isEditable());
    updateActions();
}

void TForm_FakturyEdycja::onPaidClicked(bool checked)
{
    if (!m_edit || !m_edit->mayMarkPaid()) {
        m_paid->setChecked(!checked);
        return;
    }
    // An open invoice stores it with the header when the window closes.
    const invoicing::InvoiceEdit::Outcome marked = m_edit->setPaid(checked);
    if (!marked.ok())
        reportShown(QStringLiteral("UFE.ZZ.290"), marked.message);
    m_paid->setChecked(m_edit->header().paid);
    const invoicing::InvoiceHeader &h = m_edit->header();
    m_paidOn->setText(h.paid && h.paidOn.isValid() ? h.paidOn.toString(QStringLiteral("dd-MM-yyyy")) : QString());
    updateActions();
}

void TForm_FakturyEdycja::onReceiptClicked(bool checked)
{
    if (m_edit)
        m_edit->setReceipt(checked);
    m_receipt->setChecked(m_edit && m_edit->header().receipt);
}

void TForm_FakturyEdycja::done(int result)
{
    // The window has no cancel: an open invoice is saved whenever it closes.
    if (m_edit && m_edit->isEditable()) {
        m_edit->setPayment(m_payment->currentText());
        takeCorrectionHeader();
        const invoicing::InvoiceEdit::Outcome saved = m_edit->save();
        if (!saved.ok()) {
            reportShown(QStringLiteral("UFE.ZZ.290"), saved.message);
            if (!m_saveFailed) {
                // Told once; closing again leaves the row as it is.
                m_saveFailed = true;
                return;
            }
        }
    } else if (m_edit) {
        storeLineEdit();
    }
    QDialog::done(result);
}

// --- lines ---------------------------------------------------------------------------

void TForm_FakturyEdycja::addLines()
{
    if (!aDodaj->isEnabled() || !m_edit)
        return;
    storeLineEdit();
    QList<invoicing::TZobow> chosen;
    if (m_stays->Open(chosen, m_edit->header().clientId, m_client->text()) != QDialog::Accepted || chosen.isEmpty()) {
        m_grid->setFocus(Qt::OtherFocusReason);
        return;
    }
    invoicing::InvoiceEdit::Outcome added;
    {
        const WaitCursor wait;
        added = m_edit->addLines(chosen);
    }
    if (!added.ok())
        reportShown(QStringLiteral("UFE.DZ.392"), added.message);
    readTotals();
    updateActions();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TForm_FakturyEdycja::deleteLine()
{
    if (!aUsun->isEnabled() || !m_edit || !TDM::exists())
        return;
    TDM &dm = TDM::instance();
    const invoicing::InvoiceEdit::Outcome deleted = m_edit->deleteLine([&dm](fb::Dataset &rows) {
        return dm.DeleteRecord(rows, schema::table::FAKTURYDETAL, col::NAZWA1, false);
    });
    if (deleted.result == invoicing::InvoiceEdit::Result::Failed
        || (deleted.result == invoicing::InvoiceEdit::Result::Refused && !deleted.message.isEmpty()))
        reportShown(QStringLiteral("UFE.aUE.200"), deleted.message);
    readTotals();
    updateActions();
    m_grid->setFocus(Qt::OtherFocusReason);
}

void TForm_FakturyEdycja::takeCorrectionHeader()
{
    if (!m_edit || !m_edit->header().isCorrection())
        return;
    m_edit->setCorrectionReason(m_reason->text().trimmed());
    m_edit->setCorrectionEffect(m_effect->currentData().toInt());
}

void TForm_FakturyEdycja::correctLine()
{
    updateActions();
    if (!aZmienPozycje->isEnabled() || !m_edit)
        return;
    const invoicing::InvoiceLine now = m_edit->line(m_edit->currentLine());
    // The line as it was: the one before the change with the same source.
    CorrectedLineDialog::Values before{now.name1, now.name2, now.vatRate, now.gross};
    for (int row = 0; row < m_edit->lineCount(); ++row) {
        const invoicing::InvoiceLine l = m_edit->line(row);
        if (l.before && l.record == now.record) {
            before = {l.name1, l.name2, l.vatRate, l.gross};
            break;
        }
    }
    CorrectedLineDialog::Values typed;
    if (m_lineDialog->edit(before, {now.name1, now.name2, now.vatRate, now.gross}, typed)) {
        invoicing::InvoiceEdit::Outcome changed;
        {
            const WaitCursor wait;
            changed = m_edit->correctLine(typed.name1, typed.name2, typed.vatRate, typed.gross);
        }
        if (!changed.ok())
            reportShown(QStringLiteral("UFE.ZP.610"), changed.message);
        showTotals();
    }
    updateActions();
    m_grid->setFocus(Qt::OtherFocusReason);
}

// --- printing --------------------------------------------------------------------------

void TForm_FakturyEdycja::printInvoice()
{
    if (!aDrukuj->isEnabled() || !m_invoices || !m_edit || !m_edit->linesView())
        return;
    storeLineEdit();
    fb::Dataset &lines = *m_edit->linesView();
    const int row = lines.recNo();
    // The header as saved, for the printout.
    if (TDM::exists())
        TDM::instance().ReopenAndLocate(*m_invoices, m_edit->header().id);
    m_grid->freeze();
    print(*m_invoices, QStringLiteral("UFE.aDE.152"));
    if (lines.isOpen() && row >= 0)
        lines.setRecNo(row);
    m_grid->thaw();
    updateActions();
}

void TForm_FakturyEdycja::Print(fb::Dataset &invoices, qint64 invoiceId, bool fromList)
{
    const QString tag = fromList ? QStringLiteral("UFE.DF.522") : QStringLiteral("UFE.aDE.152");
    if (invoiceId == 0 || invoices.currentId() != invoiceId)
        return;
    // Only a closed document goes on paper.
    if (invoices.value(kClosed).toString().trimmed() != u"T") {
        Prompts::instance().beep(Prompts::Beep::Warning);
        return;
    }
    print(invoices, tag);
}

// Figures, state and codes as the database holds them now (the lines read
// again in the shared transaction, edits included).
void TForm_FakturyEdycja::print(fb::Dataset &invoices, const QString &tag)
{
    if (!TDM::exists())
        return;
    openPrintout(this, tag, [&] {
        const invoicing::InvoiceReportContext context =
            invoicing::invoicePrintContext(invoices, requireSession().transaction(), TDM::instance());
        return invoicing::makeInvoicePrintout(invoices, context);
    });
}

} // namespace hv
