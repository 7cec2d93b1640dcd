#include "payments/ui/TForm_WplatyEdycja.h"

#include "data/DataServices.h"
#include "data/DbAccess.h"
#include "data/PolishFormat.h"
#include "data/Prompts.h"
#include "data/Session.h"
#include "data/fb/FbError.h"
#include "ui/AskToSave.h"
#include "ui/Choosers.h"
#include "ui/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QHeaderView>
#include <QVBoxLayout>

namespace hv {

namespace {

const QString kNoObligations = QStringLiteral("Brak zobowiązań klienta");

// The client box shows a name only: typing is ignored.
class NameBox : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Keys that produce text are swallowed, but Enter and Esc must go on so that the dialog's
        // default button and cancelling still work with the focus here.
        if (!e->text().isEmpty() && e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab
            && e->key() != Qt::Key_Return && e->key() != Qt::Key_Enter && e->key() != Qt::Key_Escape)
            return;
        QLineEdit::keyPressEvent(e);
    }
};

} // namespace

TForm_WplatyEdycja::TForm_WplatyEdycja(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TForm_WplatyEdycja"));
    setWindowTitle(QStringLiteral("Edycja wpłaty"));

    m_id = new QLineEdit(this);
    m_id->setObjectName(QStringLiteral("ID"));
    m_id->setReadOnly(true);
    m_id->setFocusPolicy(Qt::NoFocus);

    m_client = new NameBox(this);
    m_client->setObjectName(QStringLiteral("Klient"));
    m_client->setReadOnly(true);
    m_clientButton = new QToolButton(this);
    m_clientButton->setObjectName(QStringLiteral("btnKlient"));
    m_clientButton->setText(QStringLiteral("..."));
    m_clientButton->setToolTip(QStringLiteral("Wybierz klienta"));
    connect(m_clientButton, &QToolButton::clicked, this, &TForm_WplatyEdycja::chooseClient);
    auto *clientRow = new QHBoxLayout;
    clientRow->addWidget(m_client, 1);
    clientRow->addWidget(m_clientButton);

    // Three columns: the booking, its number and what is left to pay.
    m_obligations = new QComboBox(this);
    m_obligations->setObjectName(QStringLiteral("Zobowiazanie"));
    auto *view = new QTreeView(m_obligations);
    view->setRootIsDecorated(false);
    view->header()->hide();
    view->setAllColumnsShowFocus(true);
    m_obligations->setModel(new QStandardItemModel(0, 3, m_obligations));
    m_obligations->setView(view);
    // Column 1 is shown in the closed box, and itemData reads this column too, so the booking id
    // has to be stored under column 1's UserRole.
    m_obligations->setModelColumn(1);
    m_obligations->setMinimumWidth(320);
    // activated reports only the user's own choice, so the setCurrentIndex calls in this class do
    // not overwrite the amount.
    connect(m_obligations, &QComboBox::activated, this, &TForm_WplatyEdycja::selectObligation);

    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("Data"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    // dateChanged also fires for setDate, hence the m_loading test; textEdited on the other fields
    // ignores setText and needs none.
    connect(m_date, &QDateEdit::dateChanged, this, [this] { if (!m_loading) m_modified = true; });

    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("Kwota"));
    m_amount->setAlignment(Qt::AlignRight);
    // Takes an optional minus, up to 13 digits or spaces, then an optional comma or point with at
    // most two digits: 1 250,50 can be typed, 12,345 cannot. An empty box is accepted too.
    m_amount->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?[0-9 \\x{00A0}]{0,13}([,.][0-9]{0,2})?")), m_amount));
    connect(m_amount, &QLineEdit::textEdited, this, [this] { m_modified = true; });

    m_note = new QLineEdit(this);
    m_note->setObjectName(QStringLiteral("Opis"));
    m_note->setMaxLength(64);
    connect(m_note, &QLineEdit::textEdited, this, [this] { m_modified = true; });

    m_notify = new QCheckBox(QStringLiteral("Wyślij powiadomienie email"), this);
    m_notify->setObjectName(QStringLiteral("Powiadomienie"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("ID:"), m_id);
    // A row holding a layout gets no buddy by itself: without one the label shows its "&".
    auto *clientLabel = new QLabel(QStringLiteral("&Klient:"), this);
    clientLabel->setBuddy(m_client);
    form->addRow(clientLabel, clientRow);
    form->addRow(QStringLiteral("&Zobowiązanie:"), m_obligations);
    form->addRow(QStringLiteral("&Data:"), m_date);
    form->addRow(QStringLiteral("K&wota:"), m_amount);
    form->addRow(QStringLiteral("&Opis:"), m_note);
    form->addRow(QString(), m_notify);

    auto *buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnAnuluj"));
    // A refused entry or a failed save leaves the dialog open with what was typed.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        const QString why = validationMessage();
        if (!why.isEmpty()) {
            Prompts::instance().warn(appTitle(), why);
            return;
        }
        if (save())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &TForm_WplatyEdycja::cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

qint64 TForm_WplatyEdycja::execute(payments::Payment &payment, qint64 clientId, qint64 bookingId,
                                    const QString &clientName, const QString &email, bool &notify)
{
    m_loading = true;
    m_payment = payment;
    if (bookingId != 0)
        m_payment.bookingId = bookingId;
    m_clientId = clientId;
    m_bookingGiven = bookingId != 0;
    m_savedBooking = 0;
    m_closingChecked = false;
    m_id->setText(m_payment.id ? QString::number(m_payment.id) : QString());
    m_client->setText(clientName);
    m_clientButton->setEnabled(clientId == 0);
    m_date->setDate(m_payment.date.isValid() ? m_payment.date : QDate::currentDate());
    m_note->setText(m_payment.note);
    m_notify->setEnabled(!email.trimmed().isEmpty());
    m_notify->setChecked(notify);
    fillObligations();
    // The payment's own booking, when offered, gives the limit.
    int at = -1;
    for (int i = 0; i < m_obligations->count(); ++i)
        if (m_obligations->itemData(i).toLongLong() == m_payment.bookingId)
            at = i;
    m_obligations->setCurrentIndex(at);
    m_limit = at >= 0 ? Money::fromUnits(m_obligations->model()->index(at, 2).data(Qt::UserRole).toLongLong())
                      : Money();
    if (m_payment.id == 0)
        m_payment.amount = m_limit;
    showAmount(m_payment.amount);
    m_obligations->setEnabled(m_obligations->count() > 0 && !m_bookingGiven);
    m_modified = false;
    m_loading = false;
    m_amount->setFocus();
    m_amount->selectAll();

    exec();

    notify = m_notify->isEnabled() && m_notify->isChecked();
    if (m_savedBooking != 0)
        payment = m_payment;
    return m_savedBooking;
}

void TForm_WplatyEdycja::fillObligations()
{
    auto *model = static_cast<QStandardItemModel *>(m_obligations->model());
    model->removeRows(0, model->rowCount());
    if (m_clientId != 0) {
        try {
            const auto list = payments::openObligations(requireSession().transaction(), m_clientId, m_payment.id);
            for (const payments::Obligation &o : list) {
                auto *id = new QStandardItem(QString::number(o.bookingId));
                id->setData(o.bookingId, Qt::UserRole);
                auto *number = new QStandardItem(QStringLiteral("Rezerwacja ") + o.number);
                number->setData(o.bookingId, Qt::UserRole);
                auto *left = new QStandardItem(formatMoney(o.outstanding));
                // The exact units are kept beside the formatted text, so the limit never has to be
                // parsed back from a display string.
                left->setData(qint64(o.outstanding.units()), Qt::UserRole);
                left->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
                model->appendRow({id, number, left});
            }
        } catch (const std::exception &e) {
            TDM::instance().ReportError(QStringLiteral("UWE.PZ.268"), errorMessage(e), true);
        }
    }
    m_obligations->setPlaceholderText(m_clientId != 0 && model->rowCount() == 0 ? kNoObligations : QString());
    // Qt can select the first row added to an empty box; clearing that makes the user choose a
    // booking knowingly.
    m_obligations->setCurrentIndex(-1);
    m_obligations->setEnabled(model->rowCount() > 0 && !m_bookingGiven);
}

void TForm_WplatyEdycja::selectObligation(int index)
{
    if (index < 0)
        return;
    m_payment.bookingId = m_obligations->itemData(index).toLongLong();
    m_limit = Money::fromUnits(m_obligations->model()->index(index, 2).data(Qt::UserRole).toLongLong());
    showAmount(m_limit);
    m_modified = true;
}

void TForm_WplatyEdycja::chooseClient()
{
    if (!Choosers::client())
        return;
    const ChosenClient c = Choosers::client()(m_clientId);
    if (c.id == 0)
        return;
    m_clientId = c.id;
    m_client->setText(c.name);
    m_notify->setEnabled(!c.email.trimmed().isEmpty());
    // Bookings belong to a client, so the old one is dropped together with its limit, and
    // validationMessage asks for a new one before anything can be saved.
    m_payment.bookingId = 0;
    m_limit = Money();
    fillObligations();
}

void TForm_WplatyEdycja::showAmount(Money value)
{
    m_shownAmount = value;
    m_shownAmountText = formatMoneyEdit(value);
    m_amount->setText(m_shownAmountText);
}

Money TForm_WplatyEdycja::amount() const
{
    if (m_amount->text() == m_shownAmountText)
        return m_shownAmount;
    QString text = m_amount->text();
    text.remove(QLatin1Char(' ')).remove(polish::kThousandsSeparator);
    Money m;
    return tryParseMoney(text, m) ? m : Money();
}

QString TForm_WplatyEdycja::validationMessage() const
{
    if (m_clientId == 0)
        return QStringLiteral("Nie wybrano klienta");
    if (m_payment.bookingId == 0)
        return QStringLiteral("Nie wybrano zobowiązania");
    // In grosze, as the limit and the status count: a stored 1 582,1250 is
    // the 1 582,13 it shows, not more than an obligation of 1 582,13.
    if (amount().toGrosze() > m_limit.toGrosze())
        return QStringLiteral("Podana kwota jest większa niż kwota wybranego zobowiązania.");
    return {};
}

bool TForm_WplatyEdycja::save()
{
    payments::Payment p = m_payment;
    p.date = m_date->date();
    p.amount = amount();
    p.note = m_note->text().trimmed();
    try {
        WaitCursor wait;
        payments::savePayment(requireSession().transaction(), p);
    } catch (const std::exception &e) {
        auto *fe = dynamic_cast<const fb::Error *>(&e);
        // A lost race is the settlement's failure; the payment went with it.
        TDM::instance().ReportError(fe && fe->isLockConflict() ? QStringLiteral("UW.AUW.576") : QStringLiteral("UWE.ZD.136"),
                                    errorMessage(e));
        Prompts::instance().warn(appTitle(),
            fe && fe->isLockConflict()
                ? QStringLiteral("Rezerwacja jest właśnie zmieniana na innym stanowisku.\n"
                                 "Wpłata nie została zapisana. Spróbuj ponownie za chwilę.")
                : QStringLiteral("Nie udało się zapisać wpłaty:\n%1").arg(errorMessage(e)));
        return false;
    }
    m_payment = p;
    m_savedBooking = p.bookingId;
    m_modified = false;
    return true;
}

// Calls the base reject directly, going around the questions in this class's own reject.
void TForm_WplatyEdycja::cancel()
{
    m_modified = false;
    QDialog::reject();
}

void TForm_WplatyEdycja::keyPressEvent(QKeyEvent *event)
{
    // Esc is "Anuluj".
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog would turn Esc into reject(), which may ask about saving.
        cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm_WplatyEdycja::reject()
{
    // Closed any other way (the title bar) with changes: the closing rules.
    if (m_modified && !m_closingChecked) {
        // Set before any message so that a further reject meanwhile closes without asking twice.
        m_closingChecked = true;
        const QString why = validationMessage();
        if (!why.isEmpty()) {
            // An invalid entry cannot be saved, so after the warning the window closes and the
            // changes are dropped.
            Prompts::instance().warn(appTitle(), why);
        } else {
            bool saved = false;
            if (!closeAfterAskingToSave(appTitle(), [&] { return saved = save(); })) {
                // The dialog stays open, so the next attempt to close has to ask again.
                m_closingChecked = false;
                return;
            }
            if (saved) {
                QDialog::accept();
                return;
            }
        }
    }
    QDialog::reject();
}

} // namespace hv
